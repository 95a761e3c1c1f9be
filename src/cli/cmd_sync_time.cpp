/*
 * Takes the link options out of the arguments, refuses any argument left over, resolves a port,
 * then runs SyncTimeCommand on it and reports its result as the exit status.
 */
#include "cli_command.h"
#include "link_options.h"

namespace ledsign::cli {

int RunSyncTime(const QStringList& args) {
    QStringList rest = args;
    LinkOptions options;
    if (!TakeLinkOptions(rest, options))
        return 2;
    if (!rest.isEmpty())
        return UnexpectedArgument("sync-time", rest.front());
    const auto link = ResolveLink(options);
    if (!link)
        return 1;
    SerialPortOpener opener(link->ports);
    return ReportCommand(SyncTimeCommand(opener, link->line), *link);
}

}  // namespace ledsign::cli
