#pragma once
// The options every card command shares: which port (--port COMn, a device path, or a network
// line tcp://HOST:PORT or rfc2217://HOST:PORT), the baud
// rate (--baud) and the card model (--card KV-S1 …), and the serial port opener for them.
// Without --port the card is looked for on every listed port, as the editor does at start-up.

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

#include "link/card_commands.h"
#include "link/card_probe.h"
#include "link/port_map.h"
#include "link/serial_port_opener.h"

namespace ledsign::cli {

struct LinkOptions {
    std::optional<QString> port;  // as given
    std::optional<int> baud;
    std::optional<int> cardType;
    // Without --card, ask the card on --port for its family too (the probe's query), as the
    // search without --port does: send needs the model's limits.
    bool askCardModel = false;
};

// Takes the link options out of args, leaving the rest. False (after printing why) for a bad
// value or an option without its value.
bool TakeLinkOptions(QStringList& args, LinkOptions& options);

// The port overrides of the settings file ("PORTS").
PortMap SettingsPortMap();

struct ResolvedLink {
    CardLine line;
    int cardType = 0;  // from --card, the card's answer, or KV-S1
    QString label;     // "COM3 (/dev/ttyS2)" for messages
    PortMap ports;     // with an entry for a device given by path
    // Set when asking the card for its model met a line that will not open now.
    std::optional<OpenFailure> lineFailure = std::nullopt;
};

// Decides port, baud and card model. Without --port, probes the listed ports (about 250 ms
// for each port that opens without a card, a few seconds for a network line that does not
// connect); with --port and askCardModel, probes that one, keeping KV-S1 when no card answers
// there (the command then reports why). Prints the reason and returns none when no card was
// found or the port is not usable.
std::optional<ResolvedLink> ResolveLink(const LinkOptions& options);

// True when text names the line itself: a device path or a network address.
bool NamesLineDirectly(const QString& text);

// The COM number for "COMn", "n", a device path or a network address (PortForText). Prints why
// and returns none when it is none of these or has no device.
std::optional<int> PortNumberFor(const QString& text, PortMap& ports);

inline QString NoCardFound() {
    return QCoreApplication::translate("LinkOptions", "未找到控制卡，请检查串口是否连接！");
}
// Prints on standard error, one line each, why the probe passed over each port. A port in
// `named` is called what the operator wrote; a device or line without a COM number of its own
// is called by itself, never by the number made up for it.
void ReportSkippedPorts(const ProbeReport& report, const PortMap& ports,
                        const std::map<int, QString>& named = {});
QString UnknownFamilyText(const QString& label, uint8_t reply);

// Prints a command's message: on standard output when it succeeded (returns 0), else on
// standard error with the port (returns 1).
int ReportCommand(const CommandResult& result, const ResolvedLink& link);

}  // namespace ledsign::cli
