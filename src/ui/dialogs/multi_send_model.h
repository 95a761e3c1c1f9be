#pragma once
// The state of the dialog that sends the project to several signs at once: the ports to choose
// from with their check marks (the project's remembered signs checked first), then one row a
// sign with its progress, status and result. Plain data; UI thread only.

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <vector>

#include "link/project_transfer.h"
#include "link/serial_port_list.h"

namespace ledsign {

inline QString MultiSendTitle() {
    return QCoreApplication::translate("MultiSendModel", "发送到多个显示屏");
}
inline QString MultiSendAnsweringText() {
    return QCoreApplication::translate("MultiSendModel", "所有应答的控制卡");
}
inline QString MultiSendNoPortText() {
    return QCoreApplication::translate("MultiSendModel", "请至少选择一个显示屏！");
}
inline QString MultiSendSendingText() {
    return QCoreApplication::translate("MultiSendModel", "发送中");
}

struct MultiSendPort {
    int port = 0;  // COM number
    QString text;  // "COM33 (/dev/ttyUSB0)"
    bool checked = false;
};

struct MultiSendRow {
    int port = 0;
    QString label;
    int frames = 0;  // 0 until the frame count is known
    int position = 0;
    QString status;
    TransferState state = kTransferRunning;
};

class MultiSendModel {
  public:
    // The ports to choose from, in list order; those in `remembered` are checked.
    void SetPorts(const std::vector<SerialPortEntry>& entries, const std::vector<int>& remembered);
    const QList<MultiSendPort>& ports() const { return ports_; }
    void SetChecked(int index, bool checked);
    // Appends a port the list lacks (unchecked); the index of its entry, new or already there.
    int AddPort(int port, const QString& text);
    // Checks exactly the ports where a card answered.
    void CheckOnly(const std::vector<int>& answering);
    std::vector<int> CheckedPorts() const;

    // One row for every checked port, in list order; the send starts.
    void StartRows();
    const QList<MultiSendRow>& rows() const { return rows_; }
    void SetStatus(int row, const QString& text) { rows_[row].status = text; }
    void SetRange(int row, int frames);
    void SetProgress(int row, int position) { rows_[row].position = position; }
    void SetFinished(int row, TransferState state) { rows_[row].state = state; }

    bool started() const { return !rows_.isEmpty(); }
    bool finished() const;
    // "发送中" while running, then "发送完成" or "发送失败".
    static QString ResultText(TransferState state);
    // "2 个显示屏发送完成，1 个发送失败" once every row has ended; "发送中 (1/3)" before.
    QString SummaryText() const;

  private:
    QList<MultiSendPort> ports_;
    QList<MultiSendRow> rows_;
};

}  // namespace ledsign
