/*
 * Parses the link options shared by the card commands and turns them into a ResolvedLink: a port
 * number and label, a baud rate and a card type. TakeLinkOptions removes --port, --baud and --card
 * from the argument list and checks their values. ResolveLink then either uses the given port,
 * probing it for the card model when asked to, or probes every listed serial port to find a card
 * and its baud rate. The port map from the settings file is built first, so that port text and
 * probe results refer to the same devices. The remaining helpers word probe failures and command
 * results for the standard streams.
 */
#include "link_options.h"

#include <algorithm>
#include <iterator>

#include "cli_command.h"
#include "link/card_probe.h"
#include "link/network_address.h"
#include "link/port_text.h"
#include "link/serial_port_list.h"
#include "model/screen_params.h"
#include "model/settings.h"
#include "project_loading.h"

namespace ledsign::cli {

namespace {

// Takes "--name VALUE" or "--name=VALUE" out of args. False with the reason when the value
// is missing or the option is given twice.
bool TakeValue(QStringList& args, const QString& name, std::optional<QString>& value,
               QString& why) {
    // i advances only past arguments that are not the option, because removing entries shifts the
    // next argument into place at i.
    for (qsizetype i = 0; i < args.size();) {
        std::optional<QString> found;
        if (args[i] == name) {
            if (i + 1 >= args.size()) {
                why = QStringLiteral("%1 needs a value").arg(name);
                return false;
            }
            found = args[i + 1];
            // Removes the name and its value together.
            args.remove(i, 2);
        } else if (args[i].startsWith(name + u'=')) {
            found = args[i].mid(name.size() + 1);
            args.remove(i);
        } else {
            ++i;
            continue;
        }
        // A second occurrence in either form is refused, even when both values agree; value keeps
        // the first.
        if (value) {
            why = QStringLiteral("%1 given twice").arg(name);
            return false;
        }
        value = found;
    }
    return true;
}

// The label comes from SerialPortText for the number and the device path that the map gives it.
QString Label(const PortMap& ports, int port) {
    return QString::fromStdString(SerialPortText(port, ports.DevicePath(port)));
}

// The family of the card on the link's port, by the probe's query on that port alone.
void AskCardModel(ResolvedLink& link) {
    SerialPortOpener opener(link.ports);
    // Only the link's own port is probed.
    const int port[] = {link.line.port};
    const ProbeReport report = ProbeCard(opener, port);
    // The failure is kept only when the port did not open and FailureOutlastsARetry holds for it,
    // so that the command can report it.
    if (!report.skipped.empty() && !report.skipped.front().opened &&
        FailureOutlastsARetry(report.skipped.front().failure))
        link.lineFailure = report.skipped.front().failure;
    // Without a card type in the answer, cardType keeps the value ResolveLink set; an unknown
    // family reply is printed as a warning only.
    if (report.cardType)
        link.cardType = *report.cardType;
    else if (report.result == kProbeUnknownFamily)
        Err() << "ledsign-cli: " << UnknownFamilyText(link.label, report.familyReply) << Qt::endl;
}

}  // namespace

bool TakeLinkOptions(QStringList& args, LinkOptions& options) {
    std::optional<QString> port, baud, card;
    QString why;
    // The || chain stops at the first failing option, so why holds that option's reason.
    if (!TakeValue(args, QStringLiteral("--port"), port, why) ||
        !TakeValue(args, QStringLiteral("--baud"), baud, why) ||
        !TakeValue(args, QStringLiteral("--card"), card, why)) {
        Fail(why);
        return false;
    }
    options.port = port;
    if (baud) {
        bool ok = false;
        const int rate = baud->toInt(&ok);
        // Text that is not a number is refused, and so is a number that kBaudRates does not list.
        if (!ok ||
            std::find(std::begin(kBaudRates), std::end(kBaudRates), rate) == std::end(kBaudRates)) {
            Fail(QStringLiteral("bad baud rate \"%1\": the card speaks 9600, 28800, 57600 or "
                                "115200")
                     .arg(*baud));
            return false;
        }
        options.baud = rate;
    }
    if (card) {
        const int type = CardTypeFromName(*card);
        if (type < 0) {
            Fail(QStringLiteral("unknown card model \"%1\" (KV-S1, KV-S2, KV-S3, KV-M1, KV-M2)")
                     .arg(*card));
            return false;
        }
        options.cardType = type;
    }
    return true;
}

PortMap SettingsPortMap() {
    PortMap ports;
    // Each override maps a COM number to a device path.
    for (const auto& [number, device] : ProjectFolderSettings().PortOverrides())
        ports.SetOverride(number, device.toStdString());
    return ports;
}

std::optional<ResolvedLink> ResolveLink(const LinkOptions& options) {
    ResolvedLink link;
    link.ports = SettingsPortMap();
    // Without --baud, the ScreenParams default is used; further down, a probe without --port may
    // replace it with the rate it found.
    link.line.baud = options.baud.value_or(ScreenParams{}.baudRate);
    link.cardType = options.cardType.value_or(kCardKvS1);

    if (options.port) {
        // PortNumberFor prints its own reason, so a failure here only returns none. It may also
        // add an entry to ports for a device given by path.
        const auto number = PortNumberFor(*options.port, link.ports);
        if (!number)
            return std::nullopt;
        link.line.port = *number;
        // A device or address is named as given; a made-up COM number would only confuse.
        link.label = NamesLineDirectly(*options.port) ? *options.port : Label(link.ports, *number);
        // The card is asked only when the caller wants the model and --card did not give it; if no
        // card answers, the default type stays.
        if (options.askCardModel && !options.cardType)
            AskCardModel(link);
        return link;
    }

    std::vector<int> numbers;
    // Without --port, every listed serial port becomes a candidate for the probe.
    for (const SerialPortEntry& entry : ListSerialPorts(link.ports))
        numbers.push_back(entry.port);
    SerialPortOpener opener(link.ports);
    const ProbeReport report = ProbeCard(opener, numbers);
    // When no card is found, the reason and each passed-over port are printed before returning
    // none.
    if (report.result == kProbeNoCard) {
        Fail(NoCardFound());
        ReportSkippedPorts(report, link.ports);
        return std::nullopt;
    }
    link.line.port = report.port;
    // The rate the probe found is used only when --baud was absent.
    if (!options.baud)
        link.line.baud = report.baud;
    link.label = Label(link.ports, link.line.port);
    // A type given with --card wins over the probe's answer.
    if (report.cardType && !options.cardType)
        link.cardType = *report.cardType;
    // When the probe gives no card type, the type from --card or the default stays, and a warning
    // is printed.
    if (!report.cardType)
        Err() << "ledsign-cli: " << UnknownFamilyText(link.label, report.familyReply) << Qt::endl;
    return link;
}

bool NamesLineDirectly(const QString& text) {
    return ledsign::NamesLineDirectly(text.toStdString());
}

std::optional<int> PortNumberFor(const QString& text, PortMap& ports) {
    const PortTextResult result = PortForText(text.toStdString(), ports);
    // Each error case prints its own message; the return after the switch covers values outside
    // these four.
    switch (result.error) {
        case PortTextError::kNone:
            return result.port;
        case PortTextError::kBadNetworkAddress:
            Fail(QStringLiteral("bad network port \"%1\": give tcp://HOST:PORT or "
                                "rfc2217://HOST:PORT")
                     .arg(text));
            return std::nullopt;
        case PortTextError::kBadText:
            Fail(QStringLiteral("bad port \"%1\": give COMn, a device path, tcp://HOST:PORT or "
                                "rfc2217://HOST:PORT")
                     .arg(text));
            return std::nullopt;
        case PortTextError::kNoDevice:
            // The COM number has no device mapped; the message points at the settings file of the
            // default project folder.
            Fail(QStringLiteral("COM%1 has no device: map it in the PORTS section of %2")
                     .arg(result.port)
                     .arg(Settings(DefaultProjectFolder()).FilePath()));
            return std::nullopt;
    }
    return std::nullopt;
}

void ReportSkippedPorts(const ProbeReport& report, const PortMap& ports,
                        const std::map<int, QString>& named) {
    for (const SkippedPort& skip : report.skipped) {
        const QString device = QString::fromStdString(ports.DevicePath(skip.port));
        // By default the name shows both number and device. A name the operator wrote wins; a
        // direct device or network line is named by its path alone.
        QString name = QStringLiteral("COM%1 %2").arg(skip.port).arg(device);
        if (const auto given = named.find(skip.port); given != named.end())
            name = given->second;
        else if (ports.IsDirect(skip.port))
            name = device;
        // A port that opened but did not answer gets a different message from a port that failed
        // to open.
        const QString reason =
            skip.opened ? QCoreApplication::translate("LinkOptions", "%1：控制卡没有应答").arg(name)
                        : QString::fromStdString(OpenFailureText(skip.failure));
        Err() << "ledsign-cli: " << reason << Qt::endl;
    }
}

QString UnknownFamilyText(const QString& label, uint8_t reply) {
    // The reply is shown as two lower-case hex digits: 10 gives 0x0a.
    return QStringLiteral(
               "the card on %1 answered the family query with 0x%2, which is no known "
               "card family")
        .arg(label)
        .arg(reply, 2, 16, QLatin1Char('0'));
}

// On failure, the exit status is what Fail returns; on success it is 0.
int ReportCommand(const CommandResult& result, const ResolvedLink& link) {
    if (!result.succeeded())
        return Fail(
            QStringLiteral("%1 (%2)").arg(QString::fromStdString(result.message), link.label));
    Out() << QString::fromStdString(result.message) << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
