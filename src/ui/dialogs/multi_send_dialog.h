#pragma once
// The dialog that sends the project to several signs at once: a check box a port (the signs the
// project was last sent to together checked), "所有应答的控制卡" to check every port where a card
// answers (asked in parallel off the UI thread), then one row a sign with its progress bar,
// status and result while FleetDelivery works on a thread of its own. The sign list chosen is
// remembered in the project. The dialog cannot be closed while a send or a search runs.
//
// UI thread only, except that the worker reads the project while it compiles: nothing may edit
// the project while the dialog runs (it is modal). The project, opener and prompter must
// outlive the dialog.

#include <QDialog>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "delivery/fleet_delivery.h"
#include "link/port_map.h"
#include "ui/dialogs/multi_send_model.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace ledsign {

class ProjectModel;
class Prompter;

class MultiSendDialog : public QDialog {
    Q_OBJECT

  public:
    // `ports` are the ports to offer (the serial port list with the network lines of LED.ini).
    MultiSendDialog(ProjectModel& project, PortOpener& opener, std::vector<SerialPortEntry> ports,
                    Prompter& prompter, QWidget* parent = nullptr);
    // Joins the worker; a send still running is asked to stop before its next block first.
    ~MultiSendDialog() override;

    // Lets the operator add a line the list lacks (a device path or tcp:// / rfc2217://
    // address) for this dialog only: it gets the highest COM number free in `ports` (the map
    // the list was made from) and is not remembered in the project.
    void AllowAddedLines(PortMap ports);
    // Adds `text` as a line and checks it; says why when it names no device or address.
    bool AddLine(const QString& text);
    QLineEdit* lineEdit() const { return lineEdit_; }

    const MultiSendModel& model() const { return model_; }
    QListWidget* portList() const { return portList_; }
    QPushButton* answeringButton() const { return answering_; }
    QPushButton* sendButton() const { return send_; }
    QPushButton* closeButton() const { return close_; }
    QTableWidget* signTable() const { return table_; }
    QLabel* summaryLabel() const { return summary_; }
    bool busy() const { return worker_.joinable() && !workerDone_; }

    void accept() override;
    void reject() override;

  public slots:
    // Checks every port where a card answers, searching off the UI thread.
    void FindAnsweringCards();
    // Sends to the checked ports; says so when none is checked.
    void SendToChecked();

  signals:
    // The search has ended and the check marks show its result.
    void searchEnded(int found);
    // Every sign has ended; its last update is on screen.
    void sendEnded(int failed);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    class RowRelay;
    class RoutingOpener;

    // Runs `work` on the worker thread; what it returns then runs on the UI thread.
    void StartWorker(std::function<std::function<void()>()> work);
    void ShowAnswering(const std::vector<int>& ports);
    void ShowRows();
    void UpdateRow(int row);
    void OnSignFinished(int row, TransferState state);
    void SetChoosing(bool enabled);

    ProjectModel& project_;
    PortOpener& opener_;
    Prompter& prompter_;
    MultiSendModel model_;

    QStackedWidget* pages_ = nullptr;
    QWidget* addRow_ = nullptr;
    QLineEdit* lineEdit_ = nullptr;
    QListWidget* portList_ = nullptr;
    QPushButton* answering_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* close_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* summary_ = nullptr;

    PortMap addedPorts_;
    std::vector<int> added_;  // COM numbers made up for added lines
    std::unique_ptr<RoutingOpener> routing_;
    std::vector<std::unique_ptr<RowRelay>> relays_;
    std::unique_ptr<FleetDelivery> fleet_;
    std::thread worker_;
    bool workerDone_ = false;
};

}  // namespace ledsign
