#pragma once
// The undo steps of the project. Each QUndoCommand changes the model by itself (nodes are
// found by position, node_address.h) and remembers the node the editor should show after it
// was undone or redone. UI thread only.

#include <QString>
#include <QUndoCommand>
#include <QVariant>
#include <memory>
#include <string>

#include "ui/undo/node_address.h"

namespace ledsign {

class ProjectModel;

class ProjectCommand : public QUndoCommand {
  public:
    // The node the last undo or redo changed.
    NodeAddress landing() const { return landing_; }

  protected:
    ProjectCommand(ProjectModel& project, const QString& text, NodeAddress landing);

    ProjectModel& project_;
    NodeAddress landing_;
};

// The project's programs as the project file holds them, with the number the next new program
// is named after (which the file does not keep).
struct ProgramsSnapshot {
    std::string xml;
    int32_t nextProgramNumber = 0;
};
using SharedSnapshot = std::shared_ptr<const ProgramsSnapshot>;

SharedSnapshot TakeSnapshot(const ProjectModel& project);

// Programs or areas added or deleted: the whole project before and after. The first redo (the
// push) finds the change made already. A restore replaces every program and area object and
// keeps the screen's fields, which the settings dialogs change outside the history.
class SnapshotCommand : public ProjectCommand {
  public:
    SnapshotCommand(ProjectModel& project, const QString& text, SharedSnapshot before,
                    NodeAddress beforeAt, SharedSnapshot after, NodeAddress afterAt);

    void undo() override;
    void redo() override;

  private:
    void Restore(const ProgramsSnapshot& snapshot, NodeAddress at);

    SharedSnapshot before_;
    SharedSnapshot after_;
    NodeAddress beforeAt_;
    NodeAddress afterAt_;
    bool pushed_ = false;
};

// One value of one node.
enum class NodeField {
    kScreenName,
    kNodeName,  // a program's or an area's name
    kEnterMode,
    kEnterSpeed,
    kStillTime,
    kClockStyle,  // at the clock area; moves the program's text area too
};

// Command ids of the steps that merge: a typing burst in one text or one name box.
enum MergeId : int { kMergeText = 1, kMergeName = 2 };

class ValueCommand : public ProjectCommand {
  public:
    // burst: the typing burst the edit belongs to (0: none); edits of one burst merge.
    ValueCommand(ProjectModel& project, const QString& text, NodeField field, NodeAddress at,
                 QVariant before, QVariant after, int burst);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

  private:
    void Apply(const QVariant& value);

    NodeField field_;
    QVariant before_;
    QVariant after_;
    int burst_;
};

// A text area's rich text (its stored bytes) before and after.
class TextCommand : public ProjectCommand {
  public:
    TextCommand(ProjectModel& project, NodeAddress at, std::string before, std::string after,
                int burst);

    void undo() override;
    void redo() override;
    int id() const override { return kMergeText; }
    bool mergeWith(const QUndoCommand* other) override;

  private:
    void Apply(const std::string& bytes);

    std::string before_;
    std::string after_;
    int burst_;
};

// The node an undo or redo of command (a ProjectCommand or a group of them) changed.
NodeAddress LandingOf(const QUndoCommand* command);

}  // namespace ledsign
