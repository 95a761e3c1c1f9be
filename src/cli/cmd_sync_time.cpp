#include "cli_command.h"
#include "link_options.h"

namespace ledsign::cli {

int RunSyncTime(const QStringList& args) {
    QStringList rest = args;
    LinkOptions options;
    if (!TakeLinkOptions(rest, options))
        return 2;
    if (!rest.isEmpty())
        return UsageError("sync-time");
    const auto link = ResolveLink(options);
    if (!link)
        return 1;
    SerialPortOpener opener(link->ports);
    return ReportCommand(SyncTimeCommand(opener, link->line), *link);
}

}  // namespace ledsign::cli
