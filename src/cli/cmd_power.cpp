/*
 * Switches the screen on or off now. The link options are taken out first; exactly one word, on or
 * off, must remain. The link is then resolved, and the force command goes out through a
 * SerialPortOpener, with ReportCommand giving the exit status.
 */
#include "cli_command.h"
#include "link_options.h"

namespace ledsign::cli {

int RunPower(const QStringList& args) {
    QStringList rest = args;
    LinkOptions options;
    // What is left in rest after this call is checked below as the command's own words.
    if (!TakeLinkOptions(rest, options))
        return 2;
    if (rest.isEmpty())
        return UsageError("power", QStringLiteral("say on or off"));
    if (rest[0] != QStringLiteral("on") && rest[0] != QStringLiteral("off"))
        return UnexpectedArgument("power", rest[0]);
    if (rest.size() > 1)
        return UnexpectedArgument("power", rest[1]);
    const bool on = rest[0] == QStringLiteral("on");
    const auto link = ResolveLink(options);
    // A link that cannot be resolved exits with 1.
    if (!link)
        return 1;
    SerialPortOpener opener(link->ports);
    return ReportCommand(
        on ? ForceOnCommand(opener, link->line) : ForceOffCommand(opener, link->line), *link);
}

}  // namespace ledsign::cli
