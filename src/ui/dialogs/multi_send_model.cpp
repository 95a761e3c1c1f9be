/*
 * Holds the ports offered in the multi-send dialog with their check marks and, once sending
 * starts, one progress row per checked port. SetPorts or AddPort fill the port list, while
 * SetChecked and CheckOnly change the marks. StartRows copies the checked ports into rows in list
 * order, and the per-row setters then index into that row list. finished and SummaryText read the
 * row states back.
 */
#include "ui/dialogs/multi_send_model.h"

#include <QCoreApplication>
#include <algorithm>

namespace ledsign {

namespace {
// Linear search over port numbers, used both for the remembered ports and for the ports that
// answered.
bool Contains(const std::vector<int>& ports, int port) {
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}
}  // namespace

void MultiSendModel::SetPorts(const std::vector<SerialPortEntry>& entries,
                              const std::vector<int>& remembered) {
    // The list is rebuilt from scratch, so earlier check marks and any ports added by AddPort are
    // dropped.
    ports_.clear();
    for (const SerialPortEntry& entry : entries)
        ports_.append(
            {entry.port, QString::fromStdString(entry.text), Contains(remembered, entry.port)});
}

void MultiSendModel::SetChecked(int index, bool checked) {
    if (index >= 0 && index < ports_.size())
        ports_[index].checked = checked;
}

int MultiSendModel::AddPort(int port, const QString& text) {
    // Ports are unique by number: an already listed port keeps its text and check mark, and only
    // its index is returned.
    for (int i = 0; i < ports_.size(); ++i) {
        if (ports_[i].port == port)
            return i;
    }
    ports_.append({port, text, false});
    return static_cast<int>(ports_.size()) - 1;
}

void MultiSendModel::CheckOnly(const std::vector<int>& answering) {
    for (MultiSendPort& port : ports_)
        port.checked = Contains(answering, port.port);
}

std::vector<int> MultiSendModel::CheckedPorts() const {
    std::vector<int> checked;
    for (const MultiSendPort& port : ports_) {
        if (port.checked)
            checked.push_back(port.port);
    }
    return checked;
}

void MultiSendModel::StartRows() {
    // rows_ is a snapshot, so checking or unchecking ports afterwards leaves the running rows
    // unchanged.
    rows_.clear();
    for (const MultiSendPort& port : ports_) {
        if (!port.checked)
            continue;
        MultiSendRow row;
        row.port = port.port;
        row.label = port.text;
        rows_.append(row);
    }
}

void MultiSendModel::SetRange(int row, int frames) {
    rows_[row].frames = frames;
    // A new frame count restarts the row's progress from zero.
    rows_[row].position = 0;
}

bool MultiSendModel::finished() const {
    // started() is needed because all_of is true on an empty list; without it finished() would be
    // true before StartRows has made any row.
    return started() && std::all_of(rows_.begin(), rows_.end(), [](const MultiSendRow& row) {
               return row.state != kTransferRunning;
           });
}

QString MultiSendModel::ResultText(TransferState state) {
    switch (state) {
        case kTransferRunning:
            return MultiSendSendingText();
        case kTransferSucceeded:
            // Only the text before the first full-width comma of the button text is kept; section
            // returns the whole text when there is no such comma.
            return QString::fromUtf8(kTransferDoneButton).section(u'，', 0, 0);
        case kTransferFailed:
            return QString::fromUtf8(kTransferFailedButton).section(u'，', 0, 0);
    }
    // Reached only for a state value outside the three handled cases.
    return {};
}

QString MultiSendModel::SummaryText() const {
    const auto count = [this](TransferState state) {
        return std::count_if(rows_.begin(), rows_.end(),
                             [state](const MultiSendRow& row) { return row.state == state; });
    };
    const qsizetype sent = count(kTransferSucceeded);
    const qsizetype failed = count(kTransferFailed);
    // Example: three rows with one succeeded, one failed and one still running give "发送中 (2/3)";
    // once all three have ended with none failed, the text is "3 个显示屏发送完成".
    if (!finished())
        return QStringLiteral("%1 (%2/%3)")
            .arg(MultiSendSendingText())
            .arg(sent + failed)
            .arg(rows_.size());
    if (failed == 0)
        return QCoreApplication::translate("MultiSendModel", "%1 个显示屏发送完成").arg(sent);
    return QCoreApplication::translate("MultiSendModel", "%1 个显示屏发送完成，%2 个发送失败")
        .arg(sent)
        .arg(failed);
}

}  // namespace ledsign
