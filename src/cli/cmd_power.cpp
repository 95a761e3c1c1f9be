#include "cli_command.h"
#include "link_options.h"

namespace ledsign::cli {

int RunPower(const QStringList& args) {
    QStringList rest = args;
    LinkOptions options;
    if (!TakeLinkOptions(rest, options))
        return 2;
    if (rest.size() != 1 || (rest[0] != QStringLiteral("on") && rest[0] != QStringLiteral("off")))
        return UsageError("power");
    const bool on = rest[0] == QStringLiteral("on");
    const auto link = ResolveLink(options);
    if (!link)
        return 1;
    SerialPortOpener opener(link->ports);
    return ReportCommand(
        on ? ForceOnCommand(opener, link->line) : ForceOffCommand(opener, link->line), *link);
}

}  // namespace ledsign::cli
