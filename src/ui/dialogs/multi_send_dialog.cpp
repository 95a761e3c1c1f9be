/*
 * Runs the multi-sign dialog: a page of checkable ports, replaced by a page with one table row per
 * sign once sending starts. Two kinds of background work share the single worker_ thread, the
 * answering-card search and the FleetDelivery run. StartWorker hands each result back to the UI
 * thread in one queued call that also ends busy(). During a send, RowRelay turns each sign's
 * observer callbacks into queued updates of model_ and its table row. Lines the operator adds get
 * free COM numbers in addedPorts_, and RoutingOpener routes those numbers to their own opener and
 * every other port to the editor's.
 */
#include "ui/dialogs/multi_send_dialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "link/answering_cards.h"
#include "link/network_address.h"
#include "link/serial_port_opener.h"
#include "model/project_model.h"
#include "ui/dialogs/prompter.h"
#include "ui/dialogs/send_dialog.h"

namespace ledsign {

namespace {
// Table column order; kColumns, after the last column, is the column count, 4.
enum Column { kPortColumn, kProgressColumn, kStatusColumn, kResultColumn, kColumns };
}  // namespace

// Carries one sign's updates to the dialog's thread as queued invocations: the worker never
// touches a widget and never waits for the UI.
class MultiSendDialog::RowRelay : public TransferObserver {
  public:
    // row_ is the sign's index in model_.rows() and in the table, fixed when the relay is made.
    RowRelay(MultiSendDialog& dialog, int row) : dialog_(dialog), row_(row) {}

    // The std::string becomes a QString here, on the worker thread, so the queued call carries its
    // own value; the lambda then runs on the dialog's thread.
    void OnStatus(const std::string& text) override {
        Post([d = &dialog_, r = row_, t = QString::fromStdString(text)] {
            d->model_.SetStatus(r, t);
            d->UpdateRow(r);
        });
    }
    // The summary and close-button callbacks are ignored per sign; the dialog builds its own
    // summary from model_.
    void OnSummary(const std::string&) override {}
    void OnProgressRange(int frames) override {
        Post([d = &dialog_, r = row_, frames] {
            d->model_.SetRange(r, frames);
            d->UpdateRow(r);
        });
    }
    void OnProgress(int position) override {
        Post([d = &dialog_, r = row_, position] {
            d->model_.SetProgress(r, position);
            d->UpdateRow(r);
        });
    }
    void OnCloseButton(const std::string&) override {}
    // Only the final state crosses over; OnSignFinished updates the row and may end the whole
    // send.
    void OnFinished(const TransferReport& report) override {
        Post([d = &dialog_, r = row_, state = report.state] { d->OnSignFinished(r, state); });
    }

  private:
    // With the dialog as context and a queued connection, the functor runs later in the dialog's
    // thread, never in the caller's, and the caller does not wait for it.
    template <typename F>
    void Post(F&& update) {
        QMetaObject::invokeMethod(&dialog_, std::forward<F>(update), Qt::QueuedConnection);
    }

    MultiSendDialog& dialog_;
    int row_;
};

// Added lines go through an opener of their own; every other port through the editor's.
class MultiSendDialog::RoutingOpener : public PortOpener {
  public:
    // ports is taken by value, so a RoutingOpener routes only the numbers added before it was
    // made; AddLine rebuilds it after each new number.
    RoutingOpener(PortOpener& base, const PortMap& added, std::vector<int> ports)
        : base_(base), added_(added), ports_(std::move(ports)) {}
    std::unique_ptr<ByteStream> Open(int port, int baud) override {
        return Route(port).Open(port, baud);
    }
    std::unique_ptr<ByteStream> OpenWithReason(int port, int baud, OpenFailure& why) override {
        return Route(port).OpenWithReason(port, baud, why);
    }

  private:
    // A number listed in ports_ goes to the added-lines opener and any other to base_; e.g. with
    // ports_ holding only n, Open(n, …) uses added_ and Open(3, …) uses the editor's opener.
    PortOpener& Route(int port) {
        return std::find(ports_.begin(), ports_.end(), port) != ports_.end() ? added_ : base_;
    }
    PortOpener& base_;
    SerialPortOpener added_;
    std::vector<int> ports_;
};

// model_.SetPorts is given the remembered project_.sendPorts, from which the first check marks
// come. The list is built from model_.ports() in order, so list row i and model port i are the
// same port.
MultiSendDialog::MultiSendDialog(ProjectModel& project, PortOpener& opener,
                                 std::vector<SerialPortEntry> ports, Prompter& prompter,
                                 QWidget* parent)
    : QDialog(parent), project_(project), opener_(opener), prompter_(prompter) {
    setWindowTitle(MultiSendTitle());
    setAccessibleName(MultiSendTitle());
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    model_.SetPorts(ports, project_.sendPorts);

    portList_ = new QListWidget(this);
    portList_->setAccessibleName(QCoreApplication::translate("MultiSendDialog", "显示屏串口"));
    for (const MultiSendPort& port : model_.ports()) {
        auto* item = new QListWidgetItem(port.text, portList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(port.checked ? Qt::Checked : Qt::Unchecked);
    }
    // Each check-box click passes to the model by row; ShowAnswering blocks this signal while it
    // sets many marks at once.
    connect(portList_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        model_.SetChecked(portList_->row(item), item->checkState() == Qt::Checked);
    });
    answering_ = new QPushButton(MultiSendAnsweringText(), this);
    answering_->setAccessibleName(MultiSendAnsweringText());
    // Not auto-default, so Enter keeps going to send_, the default button.
    answering_->setAutoDefault(false);
    connect(answering_, &QPushButton::clicked, this, &MultiSendDialog::FindAnsweringCards);
    send_ = new QPushButton(QCoreApplication::translate("MultiSendDialog", "发送(&S)"), this);
    send_->setAccessibleName(QCoreApplication::translate("MultiSendDialog", "发送"));
    send_->setDefault(true);
    connect(send_, &QPushButton::clicked, this, &MultiSendDialog::SendToChecked);

    table_ = new QTableWidget(0, kColumns, this);
    table_->setAccessibleName(QCoreApplication::translate("MultiSendDialog", "发送进度"));
    table_->setHorizontalHeaderLabels({QCoreApplication::translate("MultiSendDialog", "串口"),
                                       QCoreApplication::translate("MultiSendDialog", "进度"),
                                       QCoreApplication::translate("MultiSendDialog", "状态"),
                                       QCoreApplication::translate("MultiSendDialog", "结果")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->horizontalHeader()->setSectionResizeMode(kStatusColumn, QHeaderView::Stretch);

    auto* choosing = new QWidget(this);
    auto* chooseLayout = new QVBoxLayout(choosing);
    chooseLayout->setContentsMargins(0, 0, 0, 0);
    chooseLayout->addWidget(new QLabel(
        QCoreApplication::translate("MultiSendDialog", "选择要发送的显示屏："), choosing));
    chooseLayout->addWidget(portList_);
    addRow_ = new QWidget(choosing);
    auto* addLayout = new QHBoxLayout(addRow_);
    addLayout->setContentsMargins(0, 0, 0, 0);
    auto* addLabel =
        new QLabel(QCoreApplication::translate("MultiSendDialog", "其他串口或网络地址："), addRow_);
    lineEdit_ = new QLineEdit(addRow_);
    lineEdit_->setAccessibleName(addLabel->text());
    lineEdit_->setPlaceholderText(
        QCoreApplication::translate("MultiSendDialog", "/dev/ttyUSB0 或 tcp://192.168.1.50:8899"));
    addLabel->setBuddy(lineEdit_);
    auto* addButton =
        new QPushButton(QCoreApplication::translate("MultiSendDialog", "添加"), addRow_);
    addButton->setAccessibleName(addButton->text());
    addButton->setAutoDefault(false);
    connect(addButton, &QPushButton::clicked, this, [this] {
        if (AddLine(lineEdit_->text().trimmed()))
            lineEdit_->clear();
    });
    addLayout->addWidget(addLabel);
    addLayout->addWidget(lineEdit_, 1);
    addLayout->addWidget(addButton);
    // Stays hidden until AllowAddedLines is called.
    addRow_->hide();
    chooseLayout->addWidget(addRow_);
    // Page 0 is the port choice and page 1 the progress table; SendToChecked switches to the
    // table, and nothing switches back.
    auto* pages = new QStackedWidget(this);
    pages->addWidget(choosing);
    pages->addWidget(table_);
    pages_ = pages;

    summary_ = new QLabel(this);
    summary_->setAccessibleName(QCoreApplication::translate("MultiSendDialog", "发送概况"));
    close_ = new QPushButton(QCoreApplication::translate("MultiSendDialog", "关闭"), this);
    close_->setAccessibleName(close_->text());
    close_->setAutoDefault(false);
    // Close goes through reject, which refuses while work is in progress.
    connect(close_, &QPushButton::clicked, this, &MultiSendDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(answering_);
    buttons->addStretch();
    buttons->addWidget(send_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(summary_);
    layout->addLayout(buttons);
    resize(640, 360);
}

// joinable() stays true after the thread ends until it is joined, so this also joins a finished
// worker. Cancel is sent first only when a send was started; a running search is simply waited
// for.
MultiSendDialog::~MultiSendDialog() {
    if (worker_.joinable()) {
        if (fleet_)
            fleet_->Cancel();
        worker_.join();
    }
}

// Replaces the map from which free numbers for added lines are chosen.
void MultiSendDialog::AllowAddedLines(PortMap ports) {
    addedPorts_ = std::move(ports);
    addRow_->show();
}

// Refused while the worker runs or once sending has begun, since the rows and the routing opener
// are fixed from then on.
bool MultiSendDialog::AddLine(const QString& text) {
    if (busy() || model_.started() || text.isEmpty())
        return false;
    std::string device = text.toStdString();
    // A network address must parse, and anything else must name an existing file; on failure the
    // operator is told and nothing changes.
    if (LooksLikeNetworkAddress(device) ? !ParseNetworkAddress(device) : !QFileInfo::exists(text)) {
        prompter_.Inform(
            this,
            QCoreApplication::translate("MultiSendDialog", "找不到串口或网络地址：%1").arg(text));
        return false;
    }
    // Device paths are made absolute and cleaned, so the same device typed relatively or with
    // extra separators maps to one entry.
    if (!LooksLikeNetworkAddress(device))
        device = QDir::cleanPath(QFileInfo(text).absoluteFilePath()).toStdString();
    // A device already in the map keeps its number, and no new routing is built.
    int port = addedPorts_.PortForDevice(device).value_or(0);
    if (port == 0) {
        // Searches down from kLastPortNumber, so the highest free number is used; when every
        // number is taken, the line is refused without a message.
        for (int n = kLastPortNumber; n >= kFirstPortNumber && port == 0; --n) {
            if (addedPorts_.DevicePath(n).empty())
                port = n;
        }
        if (port == 0)
            return false;
        addedPorts_.SetDirect(port, device);
        added_.push_back(port);
        // Rebuilt with the new number; a search or send started afterwards uses this opener.
        routing_ = std::make_unique<RoutingOpener>(opener_, addedPorts_, added_);
    }
    // AddPort returns the model row. A row equal to the list's count is new and gets a list item;
    // a smaller one is a port already listed. Setting the check fires itemChanged, which marks it
    // in the model too.
    const int index = model_.AddPort(port, QString::fromStdString(SerialPortText(port, device)));
    if (index == portList_->count()) {
        auto* item = new QListWidgetItem(model_.ports()[index].text, portList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    }
    portList_->item(index)->setCheckState(Qt::Checked);
    return true;
}

// workerDone_ is cleared before the new thread is assigned, so busy() reads true from the moment
// worker_ holds it.
void MultiSendDialog::StartWorker(std::function<std::function<void()>()> work) {
    if (worker_.joinable())
        worker_.join();  // the last one has ended: busy() was false
    workerDone_ = false;
    // The end and what it brings reach the UI thread in one piece, so that nothing can start
    // between them.
    worker_ = std::thread([this, work = std::move(work)] {
        // work runs wholly on the worker thread; the function it returns is moved into the queued
        // call and runs on the UI thread just after workerDone_ is set.
        std::function<void()> then = work();
        QMetaObject::invokeMethod(
            this,
            [this, then = std::move(then)] {
                workerDone_ = true;
                if (then)
                    then();
            },
            Qt::QueuedConnection);
    });
}

// Close is disabled with the rest; Escape or the window's close button still reach reject, which
// checks busy().
void MultiSendDialog::SetChoosing(bool enabled) {
    portList_->setEnabled(enabled);
    addRow_->setEnabled(enabled);
    answering_->setEnabled(enabled);
    send_->setEnabled(enabled);
    close_->setEnabled(enabled);
}

// Every listed port is searched, checked or not; added lines go through routing_ once any exist.
void MultiSendDialog::FindAnsweringCards() {
    if (busy() || model_.started())
        return;
    SetChoosing(false);
    summary_->setText(QCoreApplication::translate("MultiSendDialog", "正在查找控制卡…"));
    std::vector<int> ports;
    for (const MultiSendPort& port : model_.ports())
        ports.push_back(port.port);
    PortOpener* opener = routing_ ? static_cast<PortOpener*>(routing_.get()) : &opener_;
    StartWorker([this, opener, ports = std::move(ports)] {
        std::vector<int> found;
        for (const AnsweringCard& card : ledsign::FindAnsweringCards(*opener, ports))
            found.push_back(card.port);
        // found is copied into the closure, which shows it on the UI thread after the worker ends.
        return std::function<void()>([this, found] { ShowAnswering(found); });
    });
}

// The model is updated first; the signal blocker keeps the list's itemChanged from feeding every
// mark back into the model one at a time.
void MultiSendDialog::ShowAnswering(const std::vector<int>& ports) {
    model_.CheckOnly(ports);
    const QSignalBlocker quiet(portList_);
    for (int i = 0; i < model_.ports().size(); ++i)
        portList_->item(i)->setCheckState(model_.ports()[i].checked ? Qt::Checked : Qt::Unchecked);
    SetChoosing(true);
    summary_->setText(
        ports.empty()
            ? QCoreApplication::translate("MultiSendDialog", "未找到控制卡，请检查串口是否连接！")
            : QCoreApplication::translate("MultiSendDialog", "找到 %1 个控制卡").arg(ports.size()));
    // Emitted after the marks and summary are shown and the controls are enabled again.
    emit searchEnded(static_cast<int>(ports.size()));
}

// Refused while any worker runs and after a send has begun, so the send runs at most once per
// dialog.
void MultiSendDialog::SendToChecked() {
    if (busy() || model_.started())
        return;
    const std::vector<int> ports = model_.CheckedPorts();
    if (ports.empty()) {
        prompter_.Inform(this, MultiSendNoPortText());
        return;
    }
    // Lines added here have numbers made up for this dialog: only listed ports are kept.
    std::vector<int> remembered;
    // Only ports not added here are remembered: with ports 3 and an added n checked, sendPorts
    // becomes {3}; if only added ports are checked, sendPorts is left as it was.
    for (const int port : ports) {
        if (std::find(added_.begin(), added_.end(), port) == added_.end())
            remembered.push_back(port);
    }
    if (!remembered.empty())
        project_.sendPorts = remembered;
    model_.StartRows();
    ShowRows();
    SetChoosing(false);
    pages_->setCurrentWidget(table_);

    std::vector<FleetSign> signs;
    std::vector<TransferObserver*> observers;
    // Signs and observers are built in row order, and each relay carries its row number. relays_
    // owns the relays, and the destructor joins the worker before they are destroyed.
    for (int row = 0; row < model_.rows().size(); ++row) {
        // Each card is asked for its model: the signs of a depot need not be alike.
        signs.push_back({.line = {model_.rows()[row].port, project_.screen.baudRate},
                         .cardType = project_.screen.cardType,
                         .askCardModel = true});
        relays_.push_back(std::make_unique<RowRelay>(*this, row));
        observers.push_back(relays_.back().get());
    }
    PortOpener& opener = routing_ ? static_cast<PortOpener&>(*routing_) : opener_;
    fleet_ =
        std::make_unique<FleetDelivery>(project_, opener, std::move(signs), std::move(observers));
    // The fleet is captured by raw pointer; fleet_ owns it and is assigned only here. The closure
    // returned is empty, so the end only clears busy(); each sign's end arrives through its relay.
    StartWorker([fleet = fleet_.get()] {
        fleet->Run();
        return std::function<void()>();
    });
}

// Every cell item and bar is created before UpdateRow writes into them; the 0..1 range is a
// placeholder until UpdateRow sets the real one.
void MultiSendDialog::ShowRows() {
    table_->setRowCount(static_cast<int>(model_.rows().size()));
    for (int row = 0; row < model_.rows().size(); ++row) {
        table_->setItem(row, kPortColumn, new QTableWidgetItem(model_.rows()[row].label));
        auto* bar = new QProgressBar(table_);
        bar->setAccessibleName(QCoreApplication::translate("MultiSendDialog", "%1 发送进度")
                                   .arg(model_.rows()[row].label));
        bar->setRange(0, 1);
        bar->setValue(0);
        table_->setCellWidget(row, kProgressColumn, bar);
        table_->setItem(row, kStatusColumn, new QTableWidgetItem);
        table_->setItem(row, kResultColumn, new QTableWidgetItem);
        UpdateRow(row);
    }
    table_->resizeColumnToContents(kPortColumn);
    summary_->setText(model_.SummaryText());
}

void MultiSendDialog::UpdateRow(int row) {
    const MultiSendRow& sign = model_.rows()[row];
    auto* bar = static_cast<QProgressBar*>(table_->cellWidget(row, kProgressColumn));
    // The maximum is at least 1: before a frame count arrives, frames is 0, and a 0..0 range would
    // turn the bar into a busy indicator.
    bar->setRange(0, std::max(sign.frames, 1));
    bar->setValue(sign.position);
    table_->item(row, kStatusColumn)->setText(sign.status);
    table_->item(row, kResultColumn)->setText(MultiSendModel::ResultText(sign.state));
}

// Each sign's end arrives here through its relay; the rest of the method runs only once the model
// counts every sign finished.
void MultiSendDialog::OnSignFinished(int row, TransferState state) {
    model_.SetFinished(row, state);
    UpdateRow(row);
    summary_->setText(model_.SummaryText());
    if (!model_.finished())
        return;
    // Only Close comes back; the port choice, search and send stay disabled because the send
    // cannot be repeated.
    close_->setEnabled(true);
    close_->setFocus();
    int failed = 0;
    for (const MultiSendRow& sign : model_.rows())
        failed += sign.state == kTransferFailed ? 1 : 0;
    emit sendEnded(failed);
}

void MultiSendDialog::keyPressEvent(QKeyEvent* event) {
    // Enter in the line box adds the line; it is no order to send.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Handled and consumed here, so QDialog never turns this Enter into a click on the default
    // Send button.
    if (enter && lineEdit_->hasFocus()) {
        if (AddLine(lineEdit_->text().trimmed()))
            lineEdit_->clear();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Accepting sends instead of closing; reject is the path by which this dialog closes.
void MultiSendDialog::accept() {
    SendToChecked();
}

void MultiSendDialog::reject() {
    // A finished search or a completed send allows closing; a running search, or a send with any
    // sign still going, is refused with SendWaitText.
    if (busy() || (model_.started() && !model_.finished())) {
        prompter_.Inform(this, SendWaitText());
        return;
    }
    done(QDialog::Rejected);
}

}  // namespace ledsign
