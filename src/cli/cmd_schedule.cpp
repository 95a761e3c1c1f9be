#include <QTime>

#include "cli_command.h"
#include "link_options.h"
#include "model/screen_params.h"

namespace ledsign::cli {

namespace {

// "HH:MM" or "H:MM", 00:00 to 23:59.
std::optional<PowerTime> ParseTimeOfDay(const QString& text) {
    QTime time = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return std::nullopt;
    return PowerTime{time.hour(), time.minute()};
}

}  // namespace

int RunSchedule(const QStringList& args) {
    QStringList rest = args;
    LinkOptions options;
    if (!TakeLinkOptions(rest, options))
        return 2;
    // Without a time the project's defaults go: the card gets both times in any case.
    const ScreenParams defaults;
    PowerTime on{defaults.openTime.hour, defaults.openTime.minute};
    PowerTime off{defaults.closeTime.hour, defaults.closeTime.minute};
    bool enabled = true;
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QString& arg = rest[i];
        if (arg == QStringLiteral("--disable")) {
            enabled = false;
        } else if ((arg == QStringLiteral("--on") || arg == QStringLiteral("--off")) &&
                   i + 1 < rest.size()) {
            const auto time = ParseTimeOfDay(rest[++i]);
            if (!time)
                return Fail(
                    QStringLiteral("bad time \"%1\": give HH:MM from 00:00 to 23:59").arg(rest[i]));
            (arg == QStringLiteral("--on") ? on : off) = *time;
        } else {
            return UsageError("schedule");
        }
    }
    const auto link = ResolveLink(options);
    if (!link)
        return 1;
    SerialPortOpener opener(link->ports);
    return ReportCommand(PowerScheduleCommand(opener, link->line, enabled, on, off), *link);
}

}  // namespace ledsign::cli
