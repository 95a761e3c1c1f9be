#pragma once
// CDiaSend: the modal dialog that sends the project to the card. When first shown it starts a
// worker thread that compiles the project, checks it against the card model's limits and
// transfers it (ProjectDelivery); the dialog follows through queued updates and cannot be
// closed until the worker has finished.
//
// UI thread only, except that the worker reads the project while it compiles: nothing may edit
// the project while the dialog runs (it is modal). The project, opener and prompter must
// outlive the dialog.

#include <QCoreApplication>
#include <QDialog>
#include <memory>
#include <thread>

#include "delivery/project_delivery.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace ledsign {

class ProjectModel;
class Prompter;

inline QString SendDialogTitle() {
    return QCoreApplication::translate("SendDialog", "发送数据");
}
inline QString SendWaitText() {
    return QCoreApplication::translate("SendDialog", "请等待发送完毕!");
}

class CDiaSend : public QDialog {
    Q_OBJECT

  public:
    // Where the card model comes from for the limits: the project's, or, when no card
    // answered at start-up and none was chosen since, the one the card on the project's port
    // names (the project's when none answers there).
    enum class CardModel { kFromProject, kAskTheCard };

    // The card is reached through `opener` at the project's port and baud rate.
    CDiaSend(ProjectModel& project, PortOpener& opener, Prompter& prompter,
             QWidget* parent = nullptr, CardModel cardModel = CardModel::kFromProject);
    // Joins the worker. A transfer still running (only when the dialog is destroyed without
    // being closed) is asked to stop before its next block first.
    ~CDiaSend() override;

    // 0 while the worker runs (and before it starts), then 1 after a successful transfer or -1
    // after any failure. Any thread.
    TransferState transferState() const;

    QProgressBar* progressBar() const { return progress_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* summaryLabel() const { return summary_; }
    QPushButton* closeButton() const { return button_; }

    // The dialog's OK action (Enter) and its close command: both ask to close.
    void accept() override;
    void reject() override;

  signals:
    // The worker has ended and its last update is on screen; state is 1 or -1.
    void transferEnded(int state);

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    class Relay;

    // Ends the dialog once the worker has finished; before that, asks the user to wait.
    void RequestClose();
    void StartWorker();

    void ShowStatus(const QString& text);
    void ShowSummary(const QString& text);
    void ShowCloseButton(const QString& text);

    ProjectModel& project_;
    PortOpener& opener_;
    Prompter& prompter_;
    CardModel cardModel_;

    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* button_ = nullptr;

    std::unique_ptr<Relay> relay_;
    std::unique_ptr<ProjectDelivery> delivery_;
    std::thread worker_;
};

}  // namespace ledsign
