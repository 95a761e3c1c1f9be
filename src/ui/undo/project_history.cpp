/*
 * The project's undo history on a QUndoStack. Each edit method finds the node's address with
 * AddressOf, records nothing when the node cannot be placed or the value is unchanged, and
 * otherwise pushes a ValueCommand, TextCommand or SnapshotCommand through Push. Push drops
 * commands while a restored step is being shown, and opens the group's macro only when the group's
 * first command arrives. Typed edits carry a burst number from BurstOf, and edits of one burst
 * merge on the stack. Undo and Redo emit restored with the landing of the step they ran; the two
 * actions' texts and enabled states follow the stack's signals.
 */
#include "ui/undo/project_history.h"

#include <QAction>
#include <QCoreApplication>
#include <limits>

#include "model/clock_area.h"
#include "model/project_model.h"
#include "model/text_area.h"

namespace ledsign {

namespace {

QString UndoText() {
    return QCoreApplication::translate("ProjectHistory", "撤销");
}
QString RedoText() {
    return QCoreApplication::translate("ProjectHistory", "重做");
}

// An empty step text, as on an empty stack, leaves the verb alone; otherwise the verb, a space and
// the step's text.
QString ActionText(const QString& verb, const QString& step) {
    return step.isEmpty() ? verb : verb + QLatin1Char(' ') + step;
}

}  // namespace

ProjectHistory::ProjectHistory(ProjectModel& project, QObject* parent)
    : QObject(parent), project_(project) {
    // QUndoStack takes an undo limit only while it is empty, so the limit is set before anything
    // can be pushed.
    stack_.setUndoLimit(kUndoLimit);
    undo_ = new QAction(UndoText(), this);
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Both actions start disabled to match the empty stack; the canUndoChanged and canRedoChanged
    // connections below keep them in step from then on.
    undo_->setEnabled(false);
    redo_ = new QAction(RedoText(), this);
    // Redo answers to two keys; UndoKeyRouter compares typed keys against these shortcut lists.
    redo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    redo_->setEnabled(false);
    connect(undo_, &QAction::triggered, this, &ProjectHistory::Undo);
    connect(redo_, &QAction::triggered, this, &ProjectHistory::Redo);
    connect(&stack_, &QUndoStack::canUndoChanged, undo_, &QAction::setEnabled);
    connect(&stack_, &QUndoStack::canRedoChanged, redo_, &QAction::setEnabled);
    connect(&stack_, &QUndoStack::undoTextChanged, undo_,
            [this](const QString& step) { undo_->setText(ActionText(UndoText(), step)); });
    connect(&stack_, &QUndoStack::redoTextChanged, redo_,
            [this](const QString& step) { redo_->setText(ActionText(RedoText(), step)); });
}

ProjectHistory::~ProjectHistory() = default;

// Example with the default 1500 ms pause: keystrokes in one name box at 0 ms and 1200 ms share a
// burst number, and one at 3000 ms (1800 ms after the last) gets the next number. The clock
// restarts on every keystroke, so the pause is measured from the previous key, not from the start
// of the burst.
int ProjectHistory::BurstOf(int kind, NodeAddress at) {
    const bool continues = burstKind_ == kind && burstAt_ == at && burstClock_.isValid() &&
                           burstClock_.elapsed() <= burstPauseMs_;
    if (!continues) {
        burstKind_ = kind;
        burstAt_ = at;
        // After the largest int the count goes back to 1, never to 0, because 0 on a command means
        // it belongs to no burst.
        burst_ = burst_ < std::numeric_limits<int>::max() ? burst_ + 1 : 1;
    }
    burstClock_.start();
    return burst_;
}

void ProjectHistory::EndBurst() {
    // No MergeId is 0, so the next BurstOf cannot continue; the burst number and clock stay as
    // they are.
    burstKind_ = 0;
}

void ProjectHistory::Push(QUndoCommand* command) {
    // Showing a restored node fills controls, which must never record anything.
    if (restoring_) {
        delete command;
        return;
    }
    // A group becomes a step with its first edit: one that changed nothing is none.
    if (groupDepth_ > 0 && !groupOpen_) {
        stack_.beginMacro(groupText_);
        groupOpen_ = true;
    }
    // QUndoStack::push runs the command's redo and, when its id equals the top command's id,
    // offers it to that command's mergeWith.
    stack_.push(command);
}

void ProjectHistory::SetValue(const QString& text, NodeField field, NodeAddress at,
                              const QVariant& before, const QVariant& after, bool typed) {
    // Every typed value edit uses kMergeName as its burst kind. The burst is taken before the
    // equality test, so a keystroke that changes nothing still restarts the burst clock.
    const int burst = typed ? BurstOf(kMergeName, at) : 0;
    if (!typed)
        EndBurst();
    if (before == after)
        return;
    Push(new ValueCommand(project_, text, field, at, before, after, burst));
}

void ProjectHistory::RenameScreen(const QString& name) {
    // The screen's address is the default NodeAddress.
    SetValue(QCoreApplication::translate("ProjectHistory", "修改屏幕名称"), NodeField::kScreenName,
             {}, project_.screen.NodeName, name, true);
}

void ProjectHistory::RenameNode(const ProgramNode& program, const QString& name) {
    const NodeAddress at = AddressOf(project_, &program);
    // A program that AddressOf cannot place (program below zero) is not in this project, so
    // nothing is recorded.
    if (at.program >= 0)
        SetValue(QCoreApplication::translate("ProjectHistory", "重命名"), NodeField::kNodeName, at,
                 program.NodeName, name, true);
}

void ProjectHistory::RenameNode(const CUnit& area, const QString& name) {
    const NodeAddress at = AddressOf(project_, &area);
    if (at.program >= 0)
        SetValue(QCoreApplication::translate("ProjectHistory", "重命名"), NodeField::kNodeName, at,
                 area.NodeName, name, true);
}

void ProjectHistory::SetEnterMode(const CUnit& area, int mode) {
    const NodeAddress at = AddressOf(project_, &area);
    if (at.program >= 0)
        SetValue(QCoreApplication::translate("ProjectHistory", "修改特技"), NodeField::kEnterMode,
                 at, area.EnterMode, mode, false);
}

void ProjectHistory::SetEnterSpeed(const CUnit& area, int speed) {
    const NodeAddress at = AddressOf(project_, &area);
    if (at.program >= 0)
        SetValue(QCoreApplication::translate("ProjectHistory", "修改速度"), NodeField::kEnterSpeed,
                 at, area.EnterSpeed, speed, false);
}

void ProjectHistory::SetStillTime(const CUnit& area, int seconds) {
    const NodeAddress at = AddressOf(project_, &area);
    if (at.program >= 0)
        SetValue(QCoreApplication::translate("ProjectHistory", "修改停留时间"),
                 NodeField::kStillTime, at, area.StillTime, seconds, false);
}

void ProjectHistory::SetClockStyle(const CTimeItem& clock, int style) {
    const NodeAddress at = AddressOf(project_, &clock);
    if (at.program >= 0)
        SetValue(QCoreApplication::translate("ProjectHistory", "修改时钟样式"),
                 NodeField::kClockStyle, at, clock.timeFlag, style, false);
}

// The before bytes are read from the area here, so the call must come while the area still holds
// its old text. If the area already holds bytes, they compare equal and nothing is recorded.
void ProjectHistory::EditText(const CText& area, std::string bytes, TextChange how) {
    const NodeAddress at = AddressOf(project_, &area);
    if (at.program < 0)
        return;
    const bool typed = how == TextChange::kTyped;
    const int burst = typed ? BurstOf(kMergeText, at) : 0;
    if (!typed)
        EndBurst();
    if (bytes == area.RichTextBytes())
        return;
    Push(new TextCommand(project_, at, area.RichTextBytes(), std::move(bytes), burst));
}

// The before snapshot is taken before change runs. When change reports false, the snapshot is
// dropped and no step is pushed.
bool ProjectHistory::Restructure(const QString& text, NodeAddress selected,
                                 const std::function<bool()>& change) {
    EndBurst();
    SharedSnapshot before = TakeSnapshot(project_);
    if (!change())
        return false;
    // The step lands on the current area when the current program has one, and otherwise on the
    // current program.
    const ProgramNode* current = project_.currentProgram;
    NodeAddress after = AddressOf(project_, current);
    if (current != nullptr && current->currentArea != nullptr)
        after = AddressOf(project_, current->currentArea);
    Push(new SnapshotCommand(project_, text, std::move(before), selected, TakeSnapshot(project_),
                             after));
    return true;
}

void ProjectHistory::BeginGroup(const QString& text) {
    EndBurst();
    // Only the outermost BeginGroup names the step; nested Begin calls only deepen the count.
    if (groupDepth_++ == 0)
        groupText_ = text;
}

void ProjectHistory::EndGroup() {
    // An End without a matching Begin is ignored.
    if (groupDepth_ == 0)
        return;
    // The macro closes only when the outermost group ends and a command actually opened it.
    if (--groupDepth_ == 0 && groupOpen_) {
        groupOpen_ = false;
        stack_.endMacro();
    }
    EndBurst();
}

void ProjectHistory::MarkSaved() {
    EndBurst();
    stack_.setClean();
}

void ProjectHistory::Clear() {
    EndBurst();
    stack_.clear();
}

// Undo is refused while a group is open, so no step can be undone in the middle of a macro.
void ProjectHistory::Undo() {
    if (!stack_.canUndo() || groupDepth_ > 0)
        return;
    EndBurst();
    // Before the undo, command(index() - 1) is the step about to be undone; it is read first
    // because undo moves the index.
    const QUndoCommand* step = stack_.command(stack_.index() - 1);
    stack_.undo();
    // restoring_ covers the whole emit, so slots that reload panels cannot record edits.
    restoring_ = true;
    emit restored(LandingOf(step));
    restoring_ = false;
}

void ProjectHistory::Redo() {
    if (!stack_.canRedo() || groupDepth_ > 0)
        return;
    EndBurst();
    // command(index()) is the next step to redo, read before redo moves the index.
    const QUndoCommand* step = stack_.command(stack_.index());
    stack_.redo();
    restoring_ = true;
    emit restored(LandingOf(step));
    restoring_ = false;
}

}  // namespace ledsign
