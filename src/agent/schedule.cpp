/*
 * Parses schedule payloads into entries and answers which entry is due at a local time and when
 * that next changes. ReadEntry checks one JSON object key by key, then hands the filled entry to
 * CheckScheduleEntry for the rules across fields. ParseScheduleJson stops at the first bad entry
 * and names it. NextSwitchAfter tries only midnight and each entry's from and to times, day after
 * day. For each one it asks Schedule::DueAt whether the winning entry differs from the current
 * one. MomentsAt maps each wall time to real moments so that daylight-saving days neither skip nor
 * repeat a switch.
 */
#include "schedule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace ledsign::agent {

namespace {

// Just over a year, so that an entry whose date range starts up to a year ahead is still found.
constexpr int kLookAheadDays = 400;

bool AllDay(const ScheduleEntry& entry) {
    // Equal from and to count as all day, not as an empty range.
    return !entry.from.isValid() || entry.from == entry.to;
}

bool DayAllowed(const ScheduleEntry& entry, const QDate& day) {
    // dayOfWeek() runs 1 for Monday to 7 for Sunday, so Sunday tests bit 6 (0x40).
    if (!(entry.days & (1 << (day.dayOfWeek() - 1))))
        return false;
    if (entry.firstDay.isValid() && day < entry.firstDay)
        return false;
    return !entry.lastDay.isValid() || day <= entry.lastDay;
}

QString EntryName(const ScheduleEntry& entry, qsizetype index) {
    return entry.name.isEmpty() ? QStringLiteral("entry %1").arg(index + 1)
                                : QStringLiteral("entry \"%1\"").arg(entry.name);
}

// Reads one JSON entry; the reason when it cannot be used.
QString ReadEntry(const QJsonObject& object, ScheduleEntry& entry) {
    // Any other key refuses the entry, so a misspelt key is reported instead of being ignored.
    static const QStringList known = {"name",     "days",     "from",    "to",  "start_date",
                                      "end_date", "priority", "project", "text"};
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()))
            return QStringLiteral("unknown key \"%1\"").arg(it.key());
    }
    // The name is read before the other fields, so an entry refused for an unknown key is reported
    // by its index.
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!name.isUndefined() && !name.isString())
        return QStringLiteral("name must be a string");
    entry.name = name.toString();

    const QJsonValue days = object.value(QStringLiteral("days"));
    if (days.isString()) {
        entry.days = DayMaskOf(days.toString());
        if (!entry.days)
            return QStringLiteral("unknown days \"%1\"").arg(days.toString());
    } else if (days.isArray()) {
        // An empty list leaves days at 0, which CheckScheduleEntry refuses as having no day.
        entry.days = 0;
        for (const QJsonValue& day : days.toArray()) {
            // A non-string element gives an empty string and so mask 0, which is refused here.
            const int mask = DayMaskOf(day.toString());
            if (!mask)
                return QStringLiteral("unknown day \"%1\" (mon … sun, weekdays, weekend, daily)")
                    .arg(day.toString());
            entry.days |= mask;
        }
    } else if (!days.isUndefined()) {
        return QStringLiteral("days must be a list such as [\"mon\", \"tue\"] or \"weekdays\"");
    }

    for (const auto& [key, time] : {std::pair{"from", &entry.from}, {"to", &entry.to}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            continue;
        *time = ParseTimeOfDay(value.toString());
        if (!time->isValid())
            return QStringLiteral("%1 must be a time of day such as \"11:00\"")
                .arg(QLatin1String(key));
    }
    for (const auto& [key, date] :
         {std::pair{"start_date", &entry.firstDay}, {"end_date", &entry.lastDay}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            continue;
        *date = QDate::fromString(value.toString(), Qt::ISODate);
        if (!date->isValid())
            return QStringLiteral("%1 must be a date such as \"2026-12-24\"")
                .arg(QLatin1String(key));
    }
    const QJsonValue priority = object.value(QStringLiteral("priority"));
    if (!priority.isUndefined()) {
        // toInt() gives 0 for a non-integral double, so 2.5 fails the equality test; 3.0 passes.
        if (!priority.isDouble() || priority.toDouble() != priority.toInt() ||
            std::abs(priority.toInt()) > 1000000)
            return QStringLiteral("priority must be a whole number");
        entry.priority = priority.toInt();
    }
    const QJsonValue project = object.value(QStringLiteral("project"));
    if (!project.isUndefined()) {
        if (!project.isString() || project.toString().isEmpty())
            return QStringLiteral("project must be a .pro document given inline");
        entry.projectXml = project.toString().toStdString();
    }
    const QJsonValue text = object.value(QStringLiteral("text"));
    if (!text.isUndefined()) {
        if (!text.isString())
            return QStringLiteral("text must be a string");
        entry.text = text.toString();
    }
    // The cross-field rules (both times or neither, date order, a show, a day) are checked only
    // after every field is read.
    return CheckScheduleEntry(entry);
}

// The moments the wall clock shows `time` on `day`, the earlier first: none, one, or two when
// the clock is set back. A time the clock skips is the moment it jumped over it.
std::vector<QDateTime> MomentsAt(const QDate& day, const QTime& time, const QTimeZone& zone) {
    const QDateTime moment(day, time, zone);
    // An invalid moment means the clock skips this time that day.
    if (!moment.isValid()) {
        const QDateTime wall(day, time, Qt::UTC);
        // The offset of the day before is the one in force before the jump. With an offset of
        // +3600, 02:30 on the wall is taken as 01:30 UTC.
        const int before = zone.offsetFromUtc(wall.addDays(-1));
        return {wall.addSecs(-before).toTimeZone(zone)};
    }
    const QDateTime hourEarlier = moment.addSecs(-3600);
    // If the moment an hour earlier shows the same wall time, the clock was set back, and both
    // moments are returned in order.
    if (hourEarlier.date() == day && hourEarlier.time() == time)
        return {hourEarlier, moment};
    return {moment};
}

}  // namespace

bool ScheduleEntry::DueAt(const QDateTime& local) const {
    const QDate day = local.date();
    const QTime time = local.time();
    if (AllDay(*this))
        return DayAllowed(*this, day);
    // An entry from 09:00 to 17:00 is due at 09:00 but not at 17:00.
    if (from < to)
        return from <= time && time < to && DayAllowed(*this, day);
    // Past midnight: the evening belongs to today, the small hours to yesterday.
    if (time >= from)
        return DayAllowed(*this, day);
    // With 22:00–02:00, Saturday 01:00 is due when Friday is allowed; Saturday 12:00 fails both
    // tests.
    return time < to && DayAllowed(*this, day.addDays(-1));
}

int Schedule::DueAt(const QDateTime& local) const {
    int due = -1;
    for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
        // The >= lets a later entry of equal priority replace an earlier one. With entries 0 and 1
        // both at priority 5 and both due, the result is 1.
        if (entries_[i].DueAt(local) && (due < 0 || entries_[i].priority >= entries_[due].priority))
            due = i;
    }
    return due;
}

std::optional<QDateTime> Schedule::NextSwitchAfter(const QDateTime& local) const {
    if (entries_.empty())
        return std::nullopt;
    const int now = DueAt(local);
    // Whatever is due can only change at midnight or where an entry starts or ends.
    std::vector<QTime> times = {QTime(0, 0)};
    for (const ScheduleEntry& entry : entries_) {
        if (!AllDay(entry))
            times.insert(times.end(), {entry.from, entry.to});
    }
    std::sort(times.begin(), times.end());
    // Duplicate times are dropped so that each moment is tried once.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    const QTimeZone zone = local.timeZone();
    for (int offset = 0; offset <= kLookAheadDays; ++offset) {
        const QDate day = local.date().addDays(offset);
        for (const QTime& time : times) {
            for (const QDateTime& candidate : MomentsAt(day, time, zone)) {
                // Candidates before or equal to `local` on the first day are skipped. The first
                // moment where the due entry differs is the answer, including a change to none
                // (-1).
                if (candidate > local && DueAt(candidate) != now)
                    return candidate;
            }
        }
    }
    return std::nullopt;
}

int DayMaskOf(const QString& word) {
    static const char* const kDays[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    const QString lower = word.trimmed().toLower();
    for (int i = 0; i < 7; ++i) {
        if (lower == QLatin1String(kDays[i]))
            return 1 << i;
    }
    if (lower == QStringLiteral("weekdays"))
        return 0x1f;
    if (lower == QStringLiteral("weekend"))
        return 0x60;
    if (lower == QStringLiteral("daily"))
        return kEveryDay;
    return 0;
}

QTime ParseTimeOfDay(const QString& text) {
    // "H" takes one or two digits, so both "9:05" and "11:00" parse.
    QTime time = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    return time;
}

QString CheckScheduleEntry(const ScheduleEntry& entry) {
    if (entry.from.isValid() != entry.to.isValid())
        return QStringLiteral("from and to go together");
    if (entry.firstDay.isValid() && entry.lastDay.isValid() && entry.lastDay < entry.firstDay)
        return QStringLiteral("end_date is before start_date");
    // projectFile can only come from the configuration, since ReadEntry knows no key for it.
    if (entry.projectFile.isEmpty() && entry.projectXml.empty() && !entry.text)
        return QStringLiteral("needs a project or a text");
    if (entry.days == 0)
        return QStringLiteral("has no day");
    return {};
}

ParsedSchedule ParseScheduleJson(const QByteArray& payload) {
    ParsedSchedule parsed;
    // The size is checked before parsing, so an oversized payload is never handed to the JSON
    // parser.
    if (payload.size() > kMaxScheduleBytes) {
        parsed.error = QStringLiteral("the schedule is %1 bytes, more than the %2 taken")
                           .arg(payload.size())
                           .arg(kMaxScheduleBytes);
        return parsed;
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(payload, &error);
    QJsonArray list;
    // Malformed JSON gives neither an array nor an object, so it gets the same message as a wrong
    // shape.
    if (json.isArray())
        list = json.array();
    else if (json.isObject() && json.object().value(QStringLiteral("entries")).isArray())
        list = json.object().value(QStringLiteral("entries")).toArray();
    else {
        parsed.error = QStringLiteral("a schedule is a JSON object {\"entries\": [ … ]}");
        return parsed;
    }
    if (list.size() > kMaxScheduleEntries) {
        parsed.error = QStringLiteral("a schedule has at most %1 entries").arg(kMaxScheduleEntries);
        return parsed;
    }
    std::vector<ScheduleEntry> entries;
    for (qsizetype i = 0; i < list.size(); ++i) {
        ScheduleEntry entry;
        const QString why = list[i].isObject() ? ReadEntry(list[i].toObject(), entry)
                                               : QStringLiteral("must be a JSON object");
        if (!why.isEmpty()) {
            // The entry is named by its name once ReadEntry has read one, otherwise by its
            // position counted from 1.
            parsed.error = QStringLiteral("schedule %1: %2").arg(EntryName(entry, i), why);
            return parsed;
        }
        entries.push_back(std::move(entry));
    }
    parsed.schedule = Schedule(std::move(entries));
    return parsed;
}

}  // namespace ledsign::agent
