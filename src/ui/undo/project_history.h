#pragma once
// ProjectHistory: the project's undo history, the one road by which the editor's commands and
// panels change the project. Each edit becomes an undo step (project_commands.h) named in
// Chinese for the 撤销 and 重做 actions; typing in one text or one name box is one step until
// the typing pauses (kBurstPauseMs), the caret or focus leaves, or another edit comes between.
// New, Open and a screen size change start a new history (Clear).
//
// Undo and Redo report the node the step changed through restored(); the project's program
// and area objects may be new ones then (programs and areas added or deleted are restored from
// the project file's form). UI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QUndoStack>
#include <functional>
#include <string>

#include "ui/undo/node_address.h"
#include "ui/undo/project_commands.h"

class QAction;

namespace ledsign {

class CText;
class CTimeItem;
class CUnit;
class ProgramNode;
class ProjectModel;

class ProjectHistory : public QObject {
    Q_OBJECT

  public:
    // Keystrokes further apart than this begin a new step.
    static constexpr int kBurstPauseMs = 1500;
    // Steps kept; older ones are forgotten.
    static constexpr int kUndoLimit = 200;

    // project must outlive the history.
    explicit ProjectHistory(ProjectModel& project, QObject* parent = nullptr);
    ~ProjectHistory() override;

    const QUndoStack& stack() const { return stack_; }
    // "撤销 <step>" and "重做 <step>", enabled while there is one; Ctrl+Z, and Ctrl+Y or
    // Ctrl+Shift+Z. Owned by the history.
    QAction* undoAction() const { return undo_; }
    QAction* redoAction() const { return redo_; }

    // Edits of one node's values; nothing happens when the value is already so. Names typed in
    // a name box (every keystroke) merge per burst.
    void RenameScreen(const QString& name);
    void RenameNode(const ProgramNode& program, const QString& name);
    void RenameNode(const CUnit& area, const QString& name);
    void SetEnterMode(const CUnit& area, int mode);
    void SetEnterSpeed(const CUnit& area, int speed);
    void SetStillTime(const CUnit& area, int seconds);
    void SetClockStyle(const CTimeItem& clock, int style);

    // The text area's rich text becomes bytes. Typed changes (keys that insert or delete) merge
    // per burst; others (formats, pastes, pictures, loaded files) are steps of their own.
    enum class TextChange { kTyped, kOther };
    void EditText(const CText& area, std::string bytes, TextChange how);

    // Programs or areas added or deleted: change runs and says whether it changed anything;
    // the step keeps the project before and after. selected: the node shown before; after
    // the change the project's current program and area are where the step lands.
    bool Restructure(const QString& text, NodeAddress selected,
                     const std::function<bool()>& change);

    // Edits made between Begin and End are one step named text (nested groups join the outer).
    void BeginGroup(const QString& text);
    void EndGroup();

    // The typing burst, if any, has ended: the next keystroke begins a new step.
    void EndBurst();
    // A save: later edits never merge into the steps before it.
    void MarkSaved();
    // A new history: nothing to undo or redo.
    void Clear();

    void Undo();
    void Redo();

    // For tests and benchmarks: the pause that ends a burst.
    void setBurstPauseMs(int ms) { burstPauseMs_ = ms; }

  signals:
    // After an undo or redo: the node the step changed (the project's objects may be new).
    void restored(ledsign::NodeAddress at);

  private:
    // The burst a keystroke belongs to: the open one when it is of the same kind and node and
    // soon enough, else a new one.
    int BurstOf(int kind, NodeAddress at);
    void Push(QUndoCommand* command);
    void SetValue(const QString& text, NodeField field, NodeAddress at, const QVariant& before,
                  const QVariant& after, bool typed);

    ProjectModel& project_;
    QUndoStack stack_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
    int groupDepth_ = 0;
    QString groupText_;
    bool groupOpen_ = false;  // the group's macro has begun
    bool restoring_ = false;

    int burstKind_ = 0;  // MergeId of the open burst, 0 for none
    int burst_ = 0;      // its number
    NodeAddress burstAt_;
    QElapsedTimer burstClock_;
    int burstPauseMs_ = kBurstPauseMs;
};

}  // namespace ledsign
