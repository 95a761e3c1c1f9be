/*
 * Edits whether the daily power schedule is on and its two times, and sends them to the card
 * before the project keeps them. Send copies the screen parameters into pending_, applies the
 * controls, and hands the command to a CardTask; its finished signal runs OnSent, which copies the
 * schedule fields into the caller's parameters only on success. The task's busy state gates every
 * control, reject, the close box and key handling, so nothing ends the dialog mid-exchange.
 */
#include "ui/dialogs/power_schedule_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/card_commands.h"
#include "ui/common/card_task.h"
#include "ui/common/editor_panel.h"
#include "ui/common/time_picker.h"
#include "ui/dialogs/prompter.h"

namespace ledsign {

namespace {

const QString kTimeFormat = QStringLiteral("HH:mm");

// An invalid stored time becomes a null QTime.
QTime ToQTime(TimeOfDay time) {
    return time.IsValid() ? QTime(time.hour, time.minute) : QTime();
}

TimeOfDay FromQTime(const QTime& time) {
    return {time.hour(), time.minute()};
}

// A stored time that is no time of day goes out as FF FF.
PowerTime ToPowerTime(TimeOfDay time) {
    return {time.hour, time.minute};
}

// With no valid stored time the picker keeps its own starting time rather than a null one.
QTimeEdit* MakeTimeEdit(TimeOfDay time, QWidget* parent) {
    auto* edit = new TimePicker(parent);
    edit->setDisplayFormat(kTimeFormat);
    if (time.IsValid())
        edit->setTime(ToQTime(time));
    return edit;
}

}  // namespace

// Disabling leaves the times untouched, so enabling again later offers the previous times.
void StorePowerSchedule(ScreenParams& screen, bool enabled, TimeOfDay on, TimeOfDay off) {
    screen.OpenColseFlag = enabled;
    if (!enabled)
        return;
    screen.openTime = on;
    screen.closeTime = off;
}

CDiaSetOpenColseTimer::CDiaSetOpenColseTimer(ScreenParams& screen, PortOpener& opener,
                                             Prompter& prompter, QWidget* parent)
    : QDialog(parent), screen_(screen), opener_(opener), prompter_(prompter) {
    setWindowTitle(QCoreApplication::translate("PowerScheduleDialog", "定时开关机"));
    setAccessibleName(windowTitle());
    task_ = new CardTask(this);
    // Connected before any send can start, so no outcome is missed.
    connect(task_, &CardTask::finished, this, &CDiaSetOpenColseTimer::OnSent);

    auto* group =
        new QGroupBox(QCoreApplication::translate("PowerScheduleDialog", "定时开关时间设置"), this);
    enabled_ =
        new QCheckBox(QCoreApplication::translate("PowerScheduleDialog", "启用定时开关机"), group);
    enabled_->setAccessibleName(AccessibleNameFromLabel(enabled_->text()));
    // The controls start from the caller's parameters, not from any earlier send.
    enabled_->setChecked(screen_.OpenColseFlag);
    auto* onLabel = new QLabel(QCoreApplication::translate("PowerScheduleDialog", "开机："), group);
    onTime_ = MakeTimeEdit(screen_.openTime, group);
    LabelField(onLabel, onTime_);
    auto* offLabel = new QLabel(QCoreApplication::translate("PowerScheduleDialog", "关机:"), group);
    offTime_ = MakeTimeEdit(screen_.closeTime, group);
    LabelField(offLabel, offTime_);

    auto* grid = new QGridLayout(group);
    grid->addWidget(enabled_, 0, 0, 2, 1, Qt::AlignVCenter);
    grid->addWidget(onLabel, 0, 1);
    grid->addWidget(onTime_, 0, 2);
    grid->addWidget(offLabel, 1, 1);
    grid->addWidget(offTime_, 1, 2);

    send_ = new QPushButton(QCoreApplication::translate("PowerScheduleDialog", "发 送"), this);
    cancel_ = new QPushButton(QCoreApplication::translate("PowerScheduleDialog", "取 消"), this);
    for (QPushButton* button : {send_, cancel_}) {
        // Enter does nothing here, not even on a focused button.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setAccessibleName(button->text());
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(send_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(enabled_, &QCheckBox::toggled, this, &CDiaSetOpenColseTimer::UpdateControls);
    connect(send_, &QPushButton::clicked, this, &CDiaSetOpenColseTimer::Send);
    connect(cancel_, &QPushButton::clicked, this, &CDiaSetOpenColseTimer::reject);
    // Sets the initial enabled state for the checkbox's starting value.
    UpdateControls();
}

// The task waits for a running exchange, which still refers to the opener.
CDiaSetOpenColseTimer::~CDiaSetOpenColseTimer() = default;

bool CDiaSetOpenColseTimer::sending() const {
    return task_->busy();
}

void CDiaSetOpenColseTimer::UpdateControls() {
    // While sending every control is greyed, cancel included; the time fields are editable only
    // when idle and the schedule is enabled.
    const bool idle = !task_->busy();
    const bool enabled = enabled_->isChecked();
    enabled_->setEnabled(idle);
    onTime_->setEnabled(idle && enabled);
    offTime_->setEnabled(idle && enabled);
    send_->setEnabled(idle);
    cancel_->setEnabled(idle);
}

void CDiaSetOpenColseTimer::Send() {
    // A second click during a send is ignored.
    if (task_->busy())
        return;
    // The project takes the schedule only once the card has it (OnSent), so that a saved
    // project never carries a schedule the card did not receive.
    pending_ = screen_;
    StorePowerSchedule(pending_, enabled_->isChecked(), FromQTime(onTime_->time()),
                       FromQTime(offTime_->time()));
    // The line comes from the caller's parameters, which a send never changes.
    const CardLine line{screen_.port, screen_.baudRate};
    const bool enabled = pending_.OpenColseFlag;
    const PowerTime on = ToPowerTime(pending_.openTime);
    const PowerTime off = ToPowerTime(pending_.closeTime);
    // The command runs off the UI thread, so it captures plain copies of the values and only the
    // opener by reference; later edits to the controls or pending_ cannot reach it.
    PortOpener& opener = opener_;
    task_->Start([&opener, line, enabled, on, off] {
        return PowerScheduleCommand(opener, line, enabled, on, off);
    });
    // Called after Start so busy() is already true and the controls grey out.
    UpdateControls();
}

void CDiaSetOpenColseTimer::OnSent(const CommandResult& result) {
    if (result.succeeded()) {
        // Only the three schedule fields are copied back, so other fields of the caller's
        // parameters keep their current values rather than those of the copy.
        screen_.OpenColseFlag = pending_.OpenColseFlag;
        screen_.openTime = pending_.openTime;
        screen_.closeTime = pending_.closeTime;
    }
    // Controls are re-enabled before the message, so after a failure the operator can retry at
    // once with the same values.
    UpdateControls();
    prompter_.Inform(this, QString::fromStdString(result.message));
    emit sendFinished(result.succeeded());
    if (result.succeeded())
        accept();
}

void CDiaSetOpenColseTimer::reject() {
    // A cancel during a send is ignored.
    if (!task_->busy())
        QDialog::reject();
}

void CDiaSetOpenColseTimer::keyPressEvent(QKeyEvent* event) {
    // Both keys are swallowed, so Enter never sends and Escape never closes.
    if (IsEnterOrEscape(*event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CDiaSetOpenColseTimer::closeEvent(QCloseEvent* event) {
    // The close box is ignored while the task runs.
    if (task_->busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace ledsign
