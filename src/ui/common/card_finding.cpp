/*
 * Turns a probe report into the editor's texts. ProbeOutcomeText picks a line by the report's
 * result, CardFindingText puts that line (or the plain no-card text) with a time, and
 * AskedPortsText gives one line per asked port, built from SkippedPortText, ProbeOutcomeText or
 * PortLabel.
 */
#include "ui/common/card_finding.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

#include "link/open_failure.h"
#include "link/serial_port_list.h"
#include "model/screen_params.h"

namespace ledsign {

QString PortLabel(int port, const PortMap& map) {
    return QString::fromStdString(SerialPortText(port, map.DevicePath(port)));
}

QString SkippedPortText(const SkippedPort& skip, const PortMap& map) {
    // A port that opened but stayed silent, or whose open failure has no text, falls through to
    // the no-answer line.
    if (!skip.opened) {
        const std::string reason = OpenFailureText(skip.failure);
        if (!reason.empty())
            return QString::fromStdString(reason);
    }
    return QCoreApplication::translate("CardFinding", "COM%1 %2：控制卡没有应答")
        .arg(skip.port)
        .arg(QString::fromStdString(map.DevicePath(skip.port)));
}

QString ProbeOutcomeText(const ProbeReport& report, const PortMap& map) {
    switch (report.result) {
        case kProbeFound:
            return QCoreApplication::translate("CardFinding", "%1 在 %2 应答")
                .arg(CardTypeName(*report.cardType), PortLabel(report.port, map));
        case kProbeUnknownFamily:
            return QCoreApplication::translate("CardFinding", "%1 的控制卡应答了未知型号 0x%2")
                .arg(PortLabel(report.port, map))
                .arg(report.familyReply, 2, 16, QLatin1Char('0'));
        default:
            // One skipped port's reason stands for the whole outcome; with none or several only
            // the general no-card text is given.
            if (report.skipped.size() == 1)
                return SkippedPortText(report.skipped.front(), map);
            return QCoreApplication::translate("CardFinding", "未找到控制卡");
    }
}

QString CardFindingText(const ProbeReport& report, const PortMap& map, const QDateTime& at) {
    // For kProbeNoCard the general text is always used, even when a single port was skipped and
    // ProbeOutcomeText would have given its reason.
    const QString outcome = report.result == kProbeNoCard
                                ? QCoreApplication::translate("CardFinding", "未找到控制卡")
                                : ProbeOutcomeText(report, map);
    return QCoreApplication::translate("CardFinding", "控制卡：%1，时间 %2")
        .arg(outcome, at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

QString AskedPortsText(const ProbeReport& report, const std::vector<int>& asked,
                       const PortMap& map) {
    if (asked.empty())
        return QCoreApplication::translate("CardFinding", "没有找到任何串口或网络端口。");
    QStringList lines{QCoreApplication::translate("CardFinding", "已询问的端口：")};
    for (const int port : asked) {
        // A port found among the skipped ones gets its reason even when it equals report.port; a
        // port neither skipped nor answering gets its bare label.
        const auto skip = std::find_if(report.skipped.begin(), report.skipped.end(),
                                       [port](const SkippedPort& s) { return s.port == port; });
        if (skip != report.skipped.end())
            lines << SkippedPortText(*skip, map);
        else if (port == report.port)
            lines << ProbeOutcomeText(report, map);
        else
            lines << PortLabel(port, map);
    }
    return lines.join(u'\n');
}

}  // namespace ledsign
