/*
 * Shows a port table built from the model and a form for network ports, and lets the operator add,
 * edit, remove or test ports. Every change goes through the model, and Done then shows the problem
 * text or refreshes the table. The table is always rebuilt from the model's rows, and the
 * selection is tracked by port number rather than by row. SelectionChanged loads the selected row
 * into the form and enables the buttons. A single ProbeTask tests one port at a time, and its
 * report becomes that row's state.
 */
#include "ui/dialogs/port_manager_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/common/card_finding.h"
#include "ui/common/editor_panel.h"
#include "ui/common/form_rows.h"
#include "ui/common/probe_task.h"

namespace ledsign {

namespace {

// The order of these values is the order of the table's columns and of the cells built in
// FillTable; kColumns counts them.
enum Column { kPortColumn, kDeviceColumn, kNameColumn, kAccessColumn, kStateColumn, kColumns };

QPushButton* Button(const QString& text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(text);
    // Without auto-default, pressing Enter in the host or port field does not press whichever of
    // these buttons last had focus.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

PortManagerDialog::PortManagerDialog(const QString& projectFolder, QWidget* parent,
                                     DeviceRoots roots)
    : QDialog(parent), model_(projectFolder, std::move(roots)) {
    setWindowTitle(QCoreApplication::translate("PortManagerDialog", "端口管理"));
    setAccessibleName(windowTitle());
    // The probe must exist before BuildControls, which connects to its finished signal.
    probe_ = new ProbeTask(this);
    BuildControls();
    FillTable();
    SelectionChanged();
}

PortManagerDialog::~PortManagerDialog() {
    // A test of a network line that does not answer may take seconds more: closing the dialog
    // does not wait for it; the test ends on its own and its answer is dropped.
    if (probe_->busy()) {
        // Freed from its parent, the probe is not destroyed with the dialog. Qt drops the
        // connection made with this dialog as its context, so the late report reaches no one, and
        // deleteLater then frees the probe.
        probe_->setParent(nullptr);
        connect(probe_, &ProbeTask::finished, probe_, &QObject::deleteLater);
    }
}

void PortManagerDialog::BuildControls() {
    table_ = new QTableWidget(0, kColumns, this);
    table_->setObjectName(QStringLiteral("ports"));
    table_->setAccessibleName(QCoreApplication::translate("PortManagerDialog", "端口列表"));
    table_->setHorizontalHeaderLabels(
        {QCoreApplication::translate("PortManagerDialog", "端口"),
         QCoreApplication::translate("PortManagerDialog", "设备或地址"),
         QCoreApplication::translate("PortManagerDialog", "名称"),
         QCoreApplication::translate("PortManagerDialog", "访问权限"),
         QCoreApplication::translate("PortManagerDialog", "测试结果")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be edited in place; all changes go through the form below the table.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setMinimumSize(760, 220);
    connect(table_, &QTableWidget::itemSelectionChanged, this,
            &PortManagerDialog::SelectionChanged);

    auto* networkGroup = new QGroupBox(
        QCoreApplication::translate("PortManagerDialog", "网络端口（串口服务器或模拟器）"), this);
    networkGroup->setAccessibleName(networkGroup->title());
    auto* form = new QFormLayout(networkGroup);
    scheme_ = AddLabelledRow<QComboBox>(
        form, QCoreApplication::translate("PortManagerDialog", "协议："), "scheme");
    scheme_->addItem(QCoreApplication::translate("PortManagerDialog", "tcp:// 原始 TCP"),
                     static_cast<int>(NetworkScheme::kRawTcp));
    scheme_->addItem(QStringLiteral("rfc2217:// RFC 2217"),
                     static_cast<int>(NetworkScheme::kRfc2217));
    host_ = AddLabelledRow<QLineEdit>(
        form, QCoreApplication::translate("PortManagerDialog", "主机："), "host");
    host_->setPlaceholderText(QCoreApplication::translate(
        "PortManagerDialog", "如 192.168.1.50、sign-2.shop.lan 或 ::1"));
    tcpPort_ = AddLabelledRow<QLineEdit>(
        form, QCoreApplication::translate("PortManagerDialog", "端口号："), "tcpPort");
    tcpPort_->setPlaceholderText(QStringLiteral("1–65535"));
    number_ = AddLabelledRow<QSpinBox>(
        form, QCoreApplication::translate("PortManagerDialog", "COM 编号："), "number");
    // Number 0 is shown as "自动", meaning the model is asked to pick the COM number itself.
    number_->setRange(0, kLastPortNumber);
    number_->setPrefix(QStringLiteral("COM"));
    number_->setSpecialValueText(QCoreApplication::translate("PortManagerDialog", "自动"));

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setAccessibleName(QCoreApplication::translate("PortManagerDialog", "提示"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00000"));

    add_ = Button(QCoreApplication::translate("PortManagerDialog", "添加网络端口"), "add", this);
    edit_ = Button(QCoreApplication::translate("PortManagerDialog", "修改"), "edit", this);
    remove_ = Button(QCoreApplication::translate("PortManagerDialog", "删除"), "remove", this);
    test_ = Button(QCoreApplication::translate("PortManagerDialog", "测试"), "test", this);
    close_ = Button(QCoreApplication::translate("PortManagerDialog", "关闭"), "close", this);
    connect(add_, &QPushButton::clicked, this, &PortManagerDialog::AddNetworkPort);
    connect(edit_, &QPushButton::clicked, this, &PortManagerDialog::EditNetworkPort);
    connect(remove_, &QPushButton::clicked, this, &PortManagerDialog::RemovePort);
    connect(test_, &QPushButton::clicked, this, &PortManagerDialog::TestPort);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    connect(probe_, &ProbeTask::finished, this, [this](const ProbeReport& report) {
        // testedMap_ is the map as it was when the test started, so the report text matches the
        // port being tested even if the ports have been edited since.
        model_.SetState(testedPort_, ProbeOutcomeText(report, testedMap_));
        FillTable();
        SelectionChanged();
        // testedPort_ is emitted after the table shows the result, so listeners see the updated
        // state.
        emit tested(testedPort_);
    });

    auto* where = new QLabel(
        QCoreApplication::translate("PortManagerDialog", "端口映射保存在 %1 的 [PORTS] 段。")
            .arg(model_.settingsPath()),
        this);
    where->setObjectName(QStringLiteral("where"));
    where->setAccessibleName(where->text());
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(edit_);
    buttons->addWidget(remove_);
    buttons->addWidget(test_);
    buttons->addStretch(1);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_, 1);
    layout->addWidget(where);
    layout->addWidget(networkGroup);
    layout->addWidget(message_);
    layout->addLayout(buttons);
}

void PortManagerDialog::FillTable() {
    // The selection is remembered by port number, because a rebuild can move the port to another
    // row or remove it.
    const int keep = selectedPort();
    // Signals are blocked so the rebuild does not fire SelectionChanged for each cleared or
    // inserted row; callers run SelectionChanged themselves afterwards.
    const QSignalBlocker blocker(table_);
    table_->setRowCount(0);
    for (const PortRow& row : model_.rows()) {
        const int r = table_->rowCount();
        table_->insertRow(r);
        const QString cells[kColumns] = {QStringLiteral("COM%1").arg(row.port), row.device,
                                         row.name, row.access, row.state};
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setToolTip(cells[c]);
            // Every cell carries the port number, so selectedPort can read it from whichever
            // selected cell comes first.
            item->setData(Qt::UserRole, row.port);
            table_->setItem(r, c, item);
        }
    }
    // If the kept port is gone, the table is left with no selection.
    if (const int r = model_.RowOf(keep); r >= 0)
        table_->selectRow(r);
}

int PortManagerDialog::selectedPort() const {
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    // 0 stands for no selection.
    return selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toInt();
}

void PortManagerDialog::SelectPort(int port) {
    const int row = model_.RowOf(port);
    if (row < 0)
        table_->clearSelection();
    else
        table_->selectRow(row);
    SelectionChanged();
}

void PortManagerDialog::SelectionChanged() {
    const int row = model_.RowOf(selectedPort());
    // The pointer is into the model's row list and is only used within this call, before anything
    // can rebuild the list.
    const PortRow* selected = row >= 0 ? &model_.rows()[row] : nullptr;
    if (selected != nullptr) {
        // The form is only loaded when InputFromRow gives a value for the row; otherwise it keeps
        // what was typed.
        if (const auto input = InputFromRow(*selected)) {
            scheme_->setCurrentIndex(scheme_->findData(static_cast<int>(input->scheme)));
            host_->setText(input->host);
            tcpPort_->setText(input->port);
            number_->setValue(input->number);
        }
    }
    // Only network ports that are stored in the settings can be edited, and only ports stored in
    // the settings can be removed.
    edit_->setEnabled(selected != nullptr && selected->network && selected->inSettings);
    remove_->setEnabled(selected != nullptr && selected->inSettings);
    // Testing is blocked while a probe is running, because the dialog tracks only one tested port.
    test_->setEnabled(selected != nullptr && !probe_->busy());
}

NetworkPortInput PortManagerDialog::Input() const {
    NetworkPortInput input;
    // The scheme is read from the item data set in BuildControls, not from the list position.
    input.scheme = static_cast<NetworkScheme>(scheme_->currentData().toInt());
    input.host = host_->text();
    input.port = tcpPort_->text();
    input.number = number_->value();
    return input;
}

void PortManagerDialog::Done(const QString& problem, int selectPort) {
    message_->setText(problem);
    // On a problem, the table and selection are left unchanged, so the operator can correct the
    // form; a successful change clears the old message.
    if (!problem.isEmpty())
        return;
    // changed_ records that the port mapping was altered while the dialog was open.
    changed_ = true;
    FillTable();
    SelectPort(selectPort);
}

void PortManagerDialog::AddNetworkPort() {
    NetworkPortInput input = Input();
    // A number shown from the selected row is that row's: adding picks a free one unless the
    // operator changed it.
    if (const int row = model_.RowOf(selectedPort());
        row >= 0 && input.number == model_.rows()[row].port)
        input.number = 0;
    int added = 0;
    // Add reports the number it used through added, which Done then selects.
    const QString problem = model_.Add(input, &added);
    Done(problem, added);
}

void PortManagerDialog::EditNetworkPort() {
    const int port = selectedPort();
    NetworkPortInput input = Input();
    const QString problem = model_.Edit(port, input);
    // After an edit, the row is found under its new number, or under its old number when the
    // number was left at 0 ("自动").
    Done(problem, input.number != 0 ? input.number : port);
}

void PortManagerDialog::RemovePort() {
    // 0 is the value selectedPort uses for no port, passed here as the port to select after the
    // removal.
    Done(model_.Remove(selectedPort()), 0);
}

void PortManagerDialog::TestPort() {
    const int port = selectedPort();
    // Does nothing with no port selected or while a test is still running.
    if (port == 0 || probe_->busy())
        return;
    testedPort_ = port;
    // A snapshot of the map is kept for the report handler, which formats the result against it.
    testedMap_ = model_.ports();
    // If the probe does not start, the row's state is left unchanged.
    if (!probe_->Start(testedMap_, {port}))
        return;
    model_.SetState(port, QCoreApplication::translate("PortManagerDialog", "正在询问控制卡…"));
    // The table is rebuilt to show the waiting text, and SelectionChanged then greys out the test
    // button while the probe is busy.
    FillTable();
    SelectionChanged();
}

}  // namespace ledsign
