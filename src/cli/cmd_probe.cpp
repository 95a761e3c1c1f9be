/*
 * Probes serial ports for a sign card. The port numbers come from repeated --port options, or,
 * when no arguments are given, from every listed serial port. ProbeCard tries them in that order,
 * and the port that answers is printed with its baud rate and card type. Paths given directly are
 * kept, so the result names the port as the user typed it. When no card answers, the skipped ports
 * are reported.
 */
#include <map>

#include "cli_command.h"
#include "link/card_probe.h"
#include "link/serial_port_list.h"
#include "link_options.h"
#include "model/screen_params.h"

namespace ledsign::cli {

int RunProbe(const QStringList& args) {
    PortMap ports = SettingsPortMap();
    std::vector<int> numbers;
    std::map<int, QString> givenPaths;  // named as given in the result
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] != QStringLiteral("--port"))
            return UnexpectedArgument("probe", args[i]);
        if (i + 1 >= args.size())
            return UsageError("probe", QStringLiteral("--port needs a value"));
        const QString& text = args[++i];
        const auto number = PortNumberFor(text, ports);
        if (!number)
            return 1;
        numbers.push_back(*number);
        if (NamesLineDirectly(text))
            givenPaths[*number] = text;
    }
    // Only an empty argument list falls back to listing ports, because every argument is either
    // --port with a value or an early error above.
    if (args.isEmpty()) {
        for (const SerialPortEntry& entry : ListSerialPorts(ports))
            numbers.push_back(entry.port);
    }
    SerialPortOpener opener(ports);
    const ProbeReport report = ProbeCard(opener, numbers);
    if (report.result == kProbeNoCard) {
        Fail(NoCardFound());
        ReportSkippedPorts(report, ports, givenPaths);
        return 1;
    }
    // A port given as a path is named by that path. Any other port is named from its number and
    // the device path the settings map holds.
    const QString label =
        givenPaths.contains(report.port)
            ? givenPaths[report.port]
            : QString::fromStdString(SerialPortText(report.port, ports.DevicePath(report.port)));
    if (report.result == kProbeUnknownFamily)
        return Fail(QStringLiteral("%1 (%2)").arg(NoCardFound(),
                                                  UnknownFamilyText(label, report.familyReply)));
    Out() << label << ' ' << report.baud << ' ' << CardTypeName(*report.cardType) << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
