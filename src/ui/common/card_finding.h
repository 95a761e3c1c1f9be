#pragma once
// The editor's texts for what a card probe found: the screen panel's line, the answer of the
// port manager's "测试" and the ports the no-card notice names. Plain functions; any thread.

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <vector>

#include "link/card_probe.h"
#include "link/port_map.h"

namespace ledsign {

inline QString NoCardText() {
    return QCoreApplication::translate("CardFinding", "未找到控制卡，请检查串口是否连接！");
}
inline QString NoCardCaption() {
    return QCoreApplication::translate("CardFinding", "友情提示！");
}
// The no-card notice's button that opens the port manager.
inline QString OpenPortManagerText() {
    return QCoreApplication::translate("CardFinding", "端口管理…");
}

// "COM5 (tcp://127.0.0.1:5000)", as the port lists show a port.
QString PortLabel(int port, const PortMap& map);
// Why the probe went past a port: "COM5 /dev/pts/3：控制卡没有应答", or why it did not open
// (no device, in use, no access and its fix, connection refused, …).
QString SkippedPortText(const SkippedPort& skip, const PortMap& map);
// One answer: "KV-S3 在 COM5 (tcp://…) 应答", "COM5 (…) 的控制卡应答了未知型号 0x5A", the reason
// when the one port asked gave no card, else "未找到控制卡".
QString ProbeOutcomeText(const ProbeReport& report, const PortMap& map);
// The screen panel's line: "控制卡：KV-S3 在 COM5 (tcp://…) 应答，时间 2026-12-16 23:05:12", or
// "控制卡：未找到控制卡，时间 …".
QString CardFindingText(const ProbeReport& report, const PortMap& map, const QDateTime& at);
// Beneath the no-card notice: every port asked, one a line, with why it gave no card; says so
// when there was no port to ask.
QString AskedPortsText(const ProbeReport& report, const std::vector<int>& asked,
                       const PortMap& map);

}  // namespace ledsign
