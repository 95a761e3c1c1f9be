// ledsign-cli schedule: the card's daily switch-on and switch-off times, from a project (its
// stored flag and times, as the timed power dialog sends them) or from --on and --off.
#include <QTime>

#include "cli_command.h"
#include "link_options.h"
#include "project_info.h"
#include "project_loading.h"

namespace ledsign::cli {

namespace {

// "HH:MM" or "H:MM", 00:00 to 23:59.
std::optional<TimeOfDay> ParseTimeOfDay(const QString& text) {
    // H:mm is tried first, then HH:mm. QTime gives an invalid time for hours past 23 or minutes
    // past 59, so "24:00" yields nothing.
    QTime time = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return std::nullopt;
    return TimeOfDay{time.hour(), time.minute()};
}

int ScheduleUsage(const QString& why) {
    return UsageError("schedule", why);
}

// What the command line asked for: either a project whose stored times are sent, or both --on and
// --off. disable only turns off a project's schedule.
struct ScheduleRequest {
    QString project;
    std::optional<TimeOfDay> on;
    std::optional<TimeOfDay> off;
    bool disable = false;
};

// 0 when the arguments make one schedule, else the exit status after saying why.
int ParseSchedule(const QStringList& args, ScheduleRequest& request) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QStringLiteral("--disable")) {
            request.disable = true;
        } else if (arg == QStringLiteral("--on") || arg == QStringLiteral("--off")) {
            if (i + 1 >= args.size())
                return ScheduleUsage(QStringLiteral("%1 needs a time (HH:MM)").arg(arg));
            const auto time = ParseTimeOfDay(args[++i]);
            if (!time)
                return ScheduleUsage(QStringLiteral("bad time \"%1\" for %2: give HH:MM from "
                                                    "00:00 to 23:59")
                                         .arg(args[i], arg));
            // slot refers to the field this option fills, so a repeated --on or --off is refused
            // instead of overwriting the first value.
            auto& slot = arg == QStringLiteral("--on") ? request.on : request.off;
            if (slot)
                return ScheduleUsage(QStringLiteral("%1 given twice").arg(arg));
            slot = time;
        } else if (arg.startsWith(u'-')) {
            return ScheduleUsage(QStringLiteral("unknown option \"%1\"").arg(arg));
        } else if (!request.project.isEmpty()) {
            return ScheduleUsage(QStringLiteral("more than one project given (\"%1\")").arg(arg));
        } else {
            request.project = arg;
        }
    }
    // After these checks only two shapes remain: a project, optionally with --disable, or no
    // project with both times. For example, "--on 7:00" alone fails the last check.
    const bool timesGiven = request.on || request.off;
    if (request.disable && timesGiven)
        return ScheduleUsage(
            QStringLiteral("--disable keeps the project's times: it takes no --on or --off"));
    if (!request.project.isEmpty() && timesGiven)
        return ScheduleUsage(QStringLiteral("give either PROJECT.pro or --on and --off"));
    if (request.project.isEmpty() && request.disable)
        return ScheduleUsage(
            QStringLiteral("--disable needs PROJECT.pro, whose times the card keeps"));
    if (request.project.isEmpty() && !(request.on && request.off))
        return ScheduleUsage(QStringLiteral("give PROJECT.pro, or both --on and --off"));
    return 0;
}

}  // namespace

int RunSchedule(const QStringList& args) {
    QStringList rest = args;
    LinkOptions options;
    if (!TakeLinkOptions(rest, options))
        return 2;
    ScheduleRequest request;
    if (const int status = ParseSchedule(rest, request); status != 0)
        return status;

    // Times given on the command line are always sent enabled. For a project, its stored flag
    // decides, and --disable forces it off while keeping the stored times.
    bool enabled = true;
    TimeOfDay on, off;
    if (request.project.isEmpty()) {
        on = *request.on;
        off = *request.off;
    } else {
        ProjectModel project;
        if (!OpenProjectOrReport(request.project, project))
            return 1;
        enabled = project.screen.OpenColseFlag && !request.disable;
        on = project.screen.openTime;
        off = project.screen.closeTime;
    }

    // The link is resolved only after the arguments and any project have been checked, so bad
    // input fails first.
    const auto link = ResolveLink(options);
    if (!link)
        return 1;
    SerialPortOpener opener(link->ports);
    const CommandResult result = PowerScheduleCommand(opener, link->line, enabled,
                                                      {on.hour, on.minute}, {off.hour, off.minute});
    // A failed command goes through the shared reporter. A success prints the card's own message,
    // followed by the times and enabled state actually sent.
    if (!result.succeeded())
        return ReportCommand(result, *link);
    Out() << QString::fromStdString(result.message)
          << QStringLiteral(" (on %1, off %2, %3)")
                 .arg(FormatTimeOfDay(on), FormatTimeOfDay(off),
                      enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))
          << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
