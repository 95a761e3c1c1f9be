/*
 * Describes a loaded project in two forms: ProjectInfoJson builds a JSON object of the screen
 * settings and each program's areas, keyed by the model's field names, and ProjectInfoText builds
 * a readable report of the same content. Both walk programs and then their areas in model order.
 * Clock areas report their timeFlag, while other areas report enter mode, speed and still time.
 * The name helpers turn numeric codes into words and fall back to a neutral text for a code they
 * do not know.
 */
#include "project_info.h"

#include <QJsonArray>

#include "cli_command.h"
#include "model/clock_area.h"
#include "model/clock_style.h"
#include "render/card_ranges.h"
#include "render/enter_mode.h"

namespace ledsign::cli {

namespace {

// An unknown type code shows as "type N": 7 gives "type 7".
QString AreaTypeName(int type) {
    switch (type) {
        case kAreaSingleLine:
            return QStringLiteral("single-line text");
        case kAreaMultiLine:
            return QStringLiteral("multi-line text");
        case kAreaClock:
            return QStringLiteral("clock");
        default:
            return QStringLiteral("type %1").arg(type);
    }
}

// The name is that of the style EffectiveClockStyle resolves the flag to, so two different flags
// can print the same name.
QString ClockStyleName(int flag) {
    switch (EffectiveClockStyle(flag)) {
        case kClockSingleLine:
            return QStringLiteral("one line, a band along the top");
        case kClockTwoLine112:
            return QStringLiteral("two lines, a 112-dot column");
        case kClockTwoLine80:
            return QStringLiteral("two lines, an 80-dot column");
        case kClockThreeLine112:
            return QStringLiteral("three lines, a 112-dot column");
        case kClockThreeLine80:
            return QStringLiteral("three lines, an 80-dot column");
        default:
            return QStringLiteral("no style");
    }
}

// Searches kScanModeList in order; the first entry with the code gives its text, read as UTF-8.
QString ScanModeName(int code) {
    for (const ScanModeEntry& entry : kScanModeList) {
        if (entry.code == code)
            return QString::fromUtf8(entry.text);
    }
    return QStringLiteral("unknown");
}

// Keys are the model's field names as they stand, so the JSON matches the field names of the
// project model.
QJsonObject AreaJson(const CUnit& area) {
    QJsonObject o{{"NodeName", area.NodeName}, {"type", area.type},   {"left", area.left},
                  {"top", area.top},           {"right", area.right}, {"bottom", area.bottom}};
    if (area.IsClock()) {
        // The static cast relies on IsClock() being true only for CTimeItem areas.
        o.insert("timeFlag", static_cast<const CTimeItem&>(area).timeFlag);
    } else {
        o.insert("EnterMode", area.EnterMode);
        o.insert("EnterSpeed", area.EnterSpeed);
        o.insert("StillTime", area.StillTime);
    }
    return o;
}

}  // namespace

// Each part has two digits with a leading zero: hour 7 and minute 5 give 07:05.
QString FormatTimeOfDay(const TimeOfDay& t) {
    return QStringLiteral("%1:%2")
        .arg(t.hour, 2, 10, QChar(u'0'))
        .arg(t.minute, 2, 10, QChar(u'0'));
}

QJsonObject ProjectInfoJson(const ProjectModel& project) {
    const ScreenParams& s = project.screen;
    QJsonArray programs;
    for (const auto& program : project.programs()) {
        QJsonArray areas;
        for (const auto& area : program->areas())
            areas.append(AreaJson(*area));
        programs.append(QJsonObject{{"NodeName", program->NodeName}, {"areas", areas}});
    }
    // openTime and closeTime appear as HH:MM text, not as numbers.
    return QJsonObject{{"NodeName", s.NodeName},
                       {"Width", s.Width},
                       {"Height", s.Height},
                       {"ScanMode", s.ScanMode},
                       {"OE", s.OE},
                       {"OpenColseFlag", s.OpenColseFlag},
                       {"openTime", FormatTimeOfDay(s.openTime)},
                       {"closeTime", FormatTimeOfDay(s.closeTime)},
                       {"programs", programs}};
}

QString ProjectInfoText(const ProjectModel& project) {
    const ScreenParams& s = project.screen;
    QString text;
    // The scan mode appears both as its code and as its name from ScanModeName.
    text += QStringLiteral("Screen \"%1\": %2 x %3 dots, scan mode %4 (%5), OE %6\n")
                .arg(s.NodeName)
                .arg(s.Width)
                .arg(s.Height)
                .arg(s.ScanMode)
                .arg(ScanModeName(s.ScanMode))
                .arg(s.OE);
    text += QStringLiteral("Daily on/off: %1, on %2, off %3\n")
                .arg(s.OpenColseFlag ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                     FormatTimeOfDay(s.openTime), FormatTimeOfDay(s.closeTime));
    text += QStringLiteral("Programs: %1\n").arg(project.programCount());
    for (const auto& program : project.programs()) {
        text += QStringLiteral("  %1 (%2)\n")
                    .arg(program->NodeName, Counted(program->areaCount(), "area", "areas"));
        for (const auto& area : program->areas()) {
            // The rectangle is printed as left, top, right, bottom, in that order.
            text += QStringLiteral("    %1: %2, rect (%3, %4, %5, %6)")
                        .arg(area->NodeName, AreaTypeName(area->type))
                        .arg(area->left)
                        .arg(area->top)
                        .arg(area->right)
                        .arg(area->bottom);
            if (area->IsClock()) {
                // The same cast as in AreaJson; it relies on IsClock() having been checked.
                const int flag = static_cast<const CTimeItem&>(*area).timeFlag;
                text +=
                    QStringLiteral(", clock style %1 (%2)\n").arg(flag).arg(ClockStyleName(flag));
            } else {
                // EnterModeName may give an empty string, which the report shows as unknown.
                const QString effect = EnterModeName(area->EnterMode);
                text += QStringLiteral(", enter mode %1 (%2), speed %3, still %4 s\n")
                            .arg(area->EnterMode)
                            .arg(effect.isEmpty() ? QStringLiteral("unknown") : effect)
                            .arg(area->EnterSpeed)
                            .arg(area->StillTime);
            }
        }
    }
    return text;
}

}  // namespace ledsign::cli
