#pragma once
// CDiaSetOpenColseTimer: the daily power schedule. The operator enables or disables it, picks
// the switch-on and switch-off times (hours and minutes) and "发 送" sends them to the card,
// storing them in the screen parameters once the card has accepted them. The exchange runs off
// the user-interface thread; while it runs the buttons are greyed and the dialog cannot be
// closed. A failure keeps the dialog open with its values for another try and the screen
// parameters unchanged; success ends it with Accepted.
//
// The screen parameters, the opener and the prompter belong to the caller and must outlive the
// dialog. UI thread only.

#include <QDialog>

#include "model/screen_params.h"

class QCheckBox;
class QPushButton;
class QTimeEdit;

namespace ledsign {

class CardTask;
class PortOpener;
class Prompter;
struct CommandResult;

// What "发 送" sends and, once the card accepted it, stores: enabled, the flag and both times;
// disabled, only the flag (the stored times are kept and still sent).
void StorePowerSchedule(ScreenParams& screen, bool enabled, TimeOfDay on, TimeOfDay off);

class CDiaSetOpenColseTimer : public QDialog {
    Q_OBJECT

  public:
    CDiaSetOpenColseTimer(ScreenParams& screen, PortOpener& opener, Prompter& prompter,
                          QWidget* parent = nullptr);
    ~CDiaSetOpenColseTimer() override;

    // "发 送": send, and store on success; does nothing while a send is running.
    void Send();
    // True from "发 送" until the card's outcome has been shown.
    bool sending() const;

    // "取 消" and the close box; ignored while sending.
    void reject() override;

    QCheckBox* enabledBox() const { return enabled_; }
    QTimeEdit* onTimeEdit() const { return onTime_; }
    QTimeEdit* offTimeEdit() const { return offTime_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }

  signals:
    // After the outcome's message has been dismissed.
    void sendFinished(bool succeeded);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void OnSent(const CommandResult& result);
    void UpdateControls();

    ScreenParams& screen_;
    ScreenParams pending_;  // what the running send carries
    PortOpener& opener_;
    Prompter& prompter_;
    CardTask* task_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    QTimeEdit* onTime_ = nullptr;
    QTimeEdit* offTime_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace ledsign
