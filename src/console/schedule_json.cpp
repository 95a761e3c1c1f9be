/*
 * Writes a schedule out as a JSON object that holds one object for each entry under "entries".
 * Keys whose values are unset are left out, and "days" and "priority" are always written.
 */
#include "schedule_json.h"

#include <QJsonArray>

namespace ledsign::console {

namespace {

// Seconds are shown only when they are not zero, so 07:30:00 gives "07:30" and 07:30:15 gives
// "07:30:15".
QString TimeText(const QTime& time) {
    return time.toString(time.second() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
}

}  // namespace

QJsonObject ScheduleJson(const agent::Schedule& schedule) {
    // The index is the bit position in entry.days, so a days value of 5 (bits 0 and 2) gives
    // ["mon", "wed"]. Bits above 6 are never read.
    static const char* const kDays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    QJsonArray entries;
    for (const agent::ScheduleEntry& entry : schedule.entries()) {
        QJsonObject out;
        if (!entry.name.isEmpty())
            out[QStringLiteral("name")] = entry.name;
        QJsonArray days;
        for (int day = 0; day < 7; ++day) {
            if (entry.days & (1 << day))
                days.append(QString::fromLatin1(kDays[day]));
        }
        out[QStringLiteral("days")] = days;
        // From and to are written as a pair: when either one is invalid, both are left out.
        if (entry.from.isValid() && entry.to.isValid()) {
            out[QStringLiteral("from")] = TimeText(entry.from);
            out[QStringLiteral("to")] = TimeText(entry.to);
        }
        if (entry.firstDay.isValid())
            out[QStringLiteral("start_date")] = entry.firstDay.toString(Qt::ISODate);
        if (entry.lastDay.isValid())
            out[QStringLiteral("end_date")] = entry.lastDay.toString(Qt::ISODate);
        out[QStringLiteral("priority")] = entry.priority;
        if (entry.text)
            out[QStringLiteral("text")] = *entry.text;
        if (!entry.projectXml.empty())
            out[QStringLiteral("project")] = QString::fromStdString(entry.projectXml);
        entries.append(out);
    }
    return {{QStringLiteral("entries"), entries}};
}

}  // namespace ledsign::console
