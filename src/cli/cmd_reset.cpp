/*
 * Sends a reset command to the card on the resolved line; only link options are accepted, and any
 * leftover argument is refused.
 */
#include "cli_command.h"
#include "link_options.h"

namespace ledsign::cli {

int RunReset(const QStringList& args) {
    QStringList rest = args;
    LinkOptions options;
    if (!TakeLinkOptions(rest, options))
        return 2;
    if (!rest.isEmpty())
        return UnexpectedArgument("reset", rest.front());
    const auto link = ResolveLink(options);
    if (!link)
        return 1;
    SerialPortOpener opener(link->ports);
    return ReportCommand(ResetCommand(opener, link->line), *link);
}

}  // namespace ledsign::cli
