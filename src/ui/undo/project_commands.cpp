/*
 * Undo commands that change the project and remember the landing address of the node they touched.
 * Snapshot commands swap the whole program list through its XML form, value commands set one field
 * of the screen, a program or an area, and text commands set an area's rich text bytes. Value and
 * text commands with the same nonzero burst merge into one step.
 */
#include "ui/undo/project_commands.h"

#include <QCoreApplication>
#include "model/clock_area.h"
#include "model/project_file.h"
#include "model/project_model.h"
#include "model/text_area.h"

namespace ledsign {

ProjectCommand::ProjectCommand(ProjectModel& project, const QString& text, NodeAddress landing)
    : QUndoCommand(text), project_(project), landing_(landing) {}

// Macro commands are followed down their first child until a ProjectCommand is reached; a null
// command, or one with no such child chain, gives the screen address.
NodeAddress LandingOf(const QUndoCommand* command) {
    if (command == nullptr)
        return {};
    if (const auto* own = dynamic_cast<const ProjectCommand*>(command))
        return own->landing();
    return command->childCount() > 0 ? LandingOf(command->child(0)) : NodeAddress{};
}

// --- Programs and areas ---------------------------------------------------------------------

SharedSnapshot TakeSnapshot(const ProjectModel& project) {
    // The snapshot keeps the program counter next to the XML, so a restore brings back the
    // numbering as well as the programs.
    return std::make_shared<const ProgramsSnapshot>(
        ProgramsSnapshot{ProjectToXml(project), project.nextProgramNumber});
}

SnapshotCommand::SnapshotCommand(ProjectModel& project, const QString& text, SharedSnapshot before,
                                 NodeAddress beforeAt, SharedSnapshot after, NodeAddress afterAt)
    : ProjectCommand(project, text, afterAt),
      before_(std::move(before)),
      after_(std::move(after)),
      beforeAt_(beforeAt),
      afterAt_(afterAt) {}

void SnapshotCommand::undo() {
    Restore(*before_, beforeAt_);
}

// The first redo comes from QUndoStack::push, after the caller has already changed the project, so
// it is skipped; later redos restore the after snapshot.
void SnapshotCommand::redo() {
    if (!pushed_) {
        pushed_ = true;
        return;
    }
    Restore(*after_, afterAt_);
}

void SnapshotCommand::Restore(const ProgramsSnapshot& snapshot, NodeAddress at) {
    // The landing is moved even if the load below fails and the project is left as it was.
    landing_ = at;
    ProjectModel restored;
    restored.screen = project_.screen;
    // The editor's own document of this screen: it always loads.
    if (!LoadProjectFromBytes(snapshot.xml, restored))
        return;
    // The current screen values are put back after TakeContentFrom, so undoing a program change
    // never alters the screen settings.
    const ScreenParams screen = project_.screen;
    project_.TakeContentFrom(std::move(restored));
    project_.screen = screen;
    project_.nextProgramNumber = snapshot.nextProgramNumber;
}

// --- Node values ----------------------------------------------------------------------------

ValueCommand::ValueCommand(ProjectModel& project, const QString& text, NodeField field,
                           NodeAddress at, QVariant before, QVariant after, int burst)
    : ProjectCommand(project, text, at),
      field_(field),
      before_(std::move(before)),
      after_(std::move(after)),
      burst_(burst) {}

void ValueCommand::undo() {
    Apply(before_);
}

void ValueCommand::redo() {
    Apply(after_);
}

// Screen and node name edits share kMergeName, so the stack offers them to mergeWith; every other
// field returns -1 and never merges.
int ValueCommand::id() const {
    return field_ == NodeField::kScreenName || field_ == NodeField::kNodeName ? kMergeName : -1;
}

// Merging needs the same nonzero burst and the same field; e.g. typing "A" then "AB" in one burst
// leaves a single step from the start to "AB", and typing back to the start marks the step
// obsolete so the stack drops it.
bool ValueCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const ValueCommand*>(other);
    if (next == nullptr || burst_ == 0 || next->burst_ != burst_ || next->field_ != field_)
        return false;
    after_ = next->after_;
    // Typed back to where it began: no step at all.
    setObsolete(after_ == before_);
    return true;
}

void ValueCommand::Apply(const QVariant& value) {
    if (field_ == NodeField::kScreenName) {
        project_.screen.NodeName = value.toString();
        return;
    }
    // A program address {p, -1} gives a null area, so a name then goes to the program; an address
    // that names nothing changes nothing.
    ProgramNode* program = ProgramAt(project_, landing_);
    CUnit* area = AreaAt(project_, landing_);
    switch (field_) {
        case NodeField::kNodeName:
            if (area != nullptr)
                area->NodeName = value.toString();
            else if (program != nullptr)
                program->NodeName = value.toString();
            return;
        case NodeField::kEnterMode:
            if (area != nullptr)
                area->EnterMode = value.toInt();
            return;
        case NodeField::kEnterSpeed:
            if (area != nullptr)
                area->EnterSpeed = value.toInt();
            return;
        case NodeField::kStillTime:
            if (area != nullptr)
                area->StillTime = value.toInt();
            return;
        case NodeField::kClockStyle:
            if (program != nullptr)
                program->SetClockStyle(value.toInt());
            return;
        case NodeField::kScreenName:
            return;
    }
}

// --- Rich text ------------------------------------------------------------------------------

TextCommand::TextCommand(ProjectModel& project, NodeAddress at, std::string before,
                         std::string after, int burst)
    : ProjectCommand(project, QCoreApplication::translate("ProjectCommands", "编辑文本"), at),
      before_(std::move(before)),
      after_(std::move(after)),
      burst_(burst) {}

void TextCommand::undo() {
    Apply(before_);
}

void TextCommand::redo() {
    Apply(after_);
}

// Same burst rule as the value merge, without a field check; equal before and after bytes make the
// step obsolete.
bool TextCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = dynamic_cast<const TextCommand*>(other);
    if (next == nullptr || burst_ == 0 || next->burst_ != burst_)
        return false;
    after_ = next->after_;
    setObsolete(after_ == before_);
    return true;
}

// Nothing changes when the address names no area or an area that is not a CText.
void TextCommand::Apply(const std::string& bytes) {
    if (auto* text = dynamic_cast<CText*>(AreaAt(project_, landing_)))
        text->SetRichTextBytes(bytes);
}

}  // namespace ledsign
