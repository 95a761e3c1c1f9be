#pragma once
// Which show a sign should have at a given local time: entries by weekday, time of day and
// date range, each with a priority. Pure; any thread.
//
// An entry is due on a day its weekdays and date range allow, from `from` to `to` (to
// excluded). A range whose end comes before its start runs past midnight and belongs to the
// day it starts on: Friday 22:00–02:00 is due until Saturday 02:00 even when the date range
// ends on Friday. Without from and to (or with both equal) the entry is due all day. The
// date range includes its last day. Of the entries due, the highest priority wins; between
// equal priorities the later entry in the list wins.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>
#include <optional>
#include <string>
#include <vector>

namespace ledsign::agent {

inline constexpr int kEveryDay = 0x7f;  // bit 0 Monday … bit 6 Sunday
inline constexpr int kMaxScheduleEntries = 64;

struct ScheduleEntry {
    QString name;
    int days = kEveryDay;
    QTime from, to;           // both invalid: all day
    QDate firstDay, lastDay;  // invalid: open on that side
    int priority = 0;
    // The show: a project (a file from the configuration, or a document given inline), a
    // text put into the first text area of that project or of the sign's regular show.
    QString projectFile;
    std::string projectXml;
    std::optional<QString> text;

    bool DueAt(const QDateTime& local) const;
};

class Schedule {
  public:
    Schedule() = default;
    explicit Schedule(std::vector<ScheduleEntry> entries) : entries_(std::move(entries)) {}

    const std::vector<ScheduleEntry>& entries() const& { return entries_; }
    // A temporary's entries are moved out, so that a loop over them cannot outlive them.
    std::vector<ScheduleEntry> entries() && { return std::move(entries_); }
    bool empty() const { return entries_.empty(); }

    // The entry due at this time, -1 for none.
    int DueAt(const QDateTime& local) const;
    // The first moment after `local` at which another entry (or none) becomes due, looking a
    // little over a year ahead; none when nothing changes in that time. In the time zone of
    // `local`.
    std::optional<QDateTime> NextSwitchAfter(const QDateTime& local) const;

  private:
    std::vector<ScheduleEntry> entries_;
};

// "mon" … "sun", "weekdays", "weekend", "daily" as a day mask; 0 for none of these.
int DayMaskOf(const QString& word);
// "HH:MM" or "HH:MM:SS"; an invalid time for anything else.
QTime ParseTimeOfDay(const QString& text);

// Why an entry cannot be used (no show, half a time range, dates the wrong way round);
// empty when it can.
QString CheckScheduleEntry(const ScheduleEntry& entry);

struct ParsedSchedule {
    Schedule schedule;
    QString error;  // set when refused; names the entry
};

// A schedule/set payload: {"entries": [ … ]} or a bare array of entries, each
//   {"name", "days": ["mon", …] | "weekdays", "from": "11:00", "to": "14:00",
//    "start_date": "2026-12-01", "end_date": "2026-12-24", "priority": 0,
//    "project": "<.pro document>", "text": "…"}
// Projects come inline only: a path from the broker would let anyone who may publish read
// the agent's files.
ParsedSchedule ParseScheduleJson(const QByteArray& payload);

inline constexpr qsizetype kMaxScheduleBytes = 2 * 1024 * 1024;

}  // namespace ledsign::agent
