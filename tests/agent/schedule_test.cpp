// Which show is due when: weekdays, times of day (past midnight too), date ranges with their
// last day included, priorities with the later entry winning a tie, the next switch across
// days and a clock change; and schedule/set payloads with their errors.
#include <gtest/gtest.h>

#include <QTimeZone>

#include "agent/live_fields.h"
#include "agent/schedule.h"

namespace ledsign::agent {
namespace {

ScheduleEntry Entry(const char* name, int days, const char* from = nullptr,
                    const char* to = nullptr, int priority = 0) {
    ScheduleEntry entry;
    entry.name = QString::fromUtf8(name);
    entry.days = days;
    if (from)
        entry.from = ParseTimeOfDay(QString::fromUtf8(from));
    if (to)
        entry.to = ParseTimeOfDay(QString::fromUtf8(to));
    entry.priority = priority;
    entry.text = entry.name;
    return entry;
}

const QTimeZone kBerlin("Europe/Berlin");

QDateTime At(const char* text) {
    return QDateTime(QDateTime::fromString(QString::fromUtf8(text), Qt::ISODate).date(),
                     QDateTime::fromString(QString::fromUtf8(text), Qt::ISODate).time(), kBerlin);
}

// A shop's week. 2026-12-16 is a Wednesday.
Schedule ShopSchedule() {
    ScheduleEntry promo = Entry("promo", kEveryDay, "12:00", "13:00", 2);
    promo.firstDay = QDate(2026, 12, 20);
    promo.lastDay = QDate(2026, 12, 24);
    ScheduleEntry night = Entry("night", DayMaskOf("fri"), "22:00", "02:00");
    night.lastDay = QDate(2026, 12, 18);
    return Schedule({Entry("lunch", DayMaskOf("weekdays"), "11:00", "14:00", 1),
                     Entry("weekend", DayMaskOf("weekend")), promo, night});
}

QString DueName(const Schedule& schedule, const QDateTime& at) {
    const int due = schedule.DueAt(at);
    return due < 0 ? QStringLiteral("-") : schedule.entries()[due].name;
}

TEST(Schedule, DueAt) {
    ASSERT_TRUE(kBerlin.isValid());
    const Schedule shop = ShopSchedule();
    struct Case {
        const char* at;
        const char* due;
    };
    const Case cases[] = {
        {"2026-12-16T10:59:59", "-"},
        {"2026-12-16T11:00:00", "lunch"},
        {"2026-12-16T13:59:59", "lunch"},
        {"2026-12-16T14:00:00", "-"},      // the end is not part of the range
        {"2026-12-20T12:30:00", "promo"},  // first day included, and over the weekend
        {"2026-12-24T12:30:00", "promo"},  // last day included, over lunch by priority
        {"2026-12-24T13:00:00", "lunch"},
        {"2026-12-25T12:30:00", "lunch"},  // the day after the last
        {"2026-12-18T23:00:00", "night"},
        {"2026-12-19T01:59:00", "night"},  // the night began on its last day; ties: later wins
        {"2026-12-19T02:00:00", "weekend"},
        {"2026-12-26T01:00:00", "weekend"},  // Friday the 25th is past the night's last day
    };
    for (const Case& c : cases)
        EXPECT_EQ(DueName(shop, At(c.at)), QString::fromUtf8(c.due)) << c.at;
}

TEST(Schedule, EqualPriorities_TheLaterEntryWins) {
    const Schedule both({Entry("first", kEveryDay), Entry("second", kEveryDay)});
    EXPECT_EQ(DueName(both, At("2026-12-16T09:00:00")), "second");
    const Schedule higherFirst(
        {Entry("first", kEveryDay, nullptr, nullptr, 1), Entry("second", kEveryDay)});
    EXPECT_EQ(DueName(higherFirst, At("2026-12-16T09:00:00")), "first");
}

TEST(Schedule, NextSwitchAfter) {
    const Schedule shop = ShopSchedule();
    struct Case {
        const char* after;
        const char* next;
    };
    const Case cases[] = {
        {"2026-12-16T10:00:00", "2026-12-16T11:00:00"},
        {"2026-12-16T11:30:00", "2026-12-16T14:00:00"},
        {"2026-12-16T14:00:00", "2026-12-17T11:00:00"},
        {"2026-12-18T15:00:00", "2026-12-18T22:00:00"},
        {"2026-12-18T23:00:00", "2026-12-19T02:00:00"},  // past midnight, night to weekend
        {"2026-12-19T03:00:00", "2026-12-20T12:00:00"},  // weekend to promo
        {"2026-12-20T13:00:00", "2026-12-21T00:00:00"},  // the weekend ends at midnight
        {"2026-12-25T20:00:00", "2026-12-26T00:00:00"},
    };
    for (const Case& c : cases) {
        const auto next = shop.NextSwitchAfter(At(c.after));
        ASSERT_TRUE(next.has_value()) << c.after;
        EXPECT_EQ(*next, At(c.next)) << c.after << " gave " << next->toString().toStdString();
    }
    EXPECT_FALSE(Schedule().NextSwitchAfter(At("2026-12-16T10:00:00")));
    EXPECT_FALSE(Schedule({Entry("always", kEveryDay)}).NextSwitchAfter(At("2026-12-16T10:00:00")));
    // A date range months ahead is still found.
    ScheduleEntry summer = Entry("summer", kEveryDay);
    summer.firstDay = QDate(2027, 6, 1);
    EXPECT_EQ(Schedule({summer}).NextSwitchAfter(At("2026-12-16T10:00:00")),
              At("2027-06-01T00:00:00"));
}

TEST(Schedule, ClockChanges) {
    // 2027-03-28: clocks go from 02:00 to 03:00 in Berlin; 2027-10-31 back from 03:00 to 02:00.
    const Schedule early({Entry("early", kEveryDay, "02:00", "04:00")});
    const auto spring = early.NextSwitchAfter(At("2027-03-28T01:30:00"));
    ASSERT_TRUE(spring.has_value());
    // 02:00 does not happen that night: the entry starts when the clock jumps.
    EXPECT_EQ(spring->toUTC(), QDateTime(QDate(2027, 3, 28), QTime(1, 0), Qt::UTC));
    EXPECT_EQ(DueName(early, *spring), "early");
    const auto springEnd = early.NextSwitchAfter(*spring);
    ASSERT_TRUE(springEnd.has_value());
    EXPECT_EQ(spring->secsTo(*springEnd), 3600);  // only one real hour of it that night

    // In autumn the range lasts three real hours; what is due follows the wall clock.
    const QDateTime autumnStart =
        QDateTime(QDate(2027, 10, 31), QTime(0, 0), Qt::UTC).toTimeZone(kBerlin);  // 02:00 CEST
    EXPECT_EQ(early.NextSwitchAfter(autumnStart.addSecs(-1800)), autumnStart);
    EXPECT_EQ(DueName(early, autumnStart), "early");
    EXPECT_EQ(DueName(early, autumnStart.addSecs(3600 + 1800)), "early");  // 02:30 again
    const auto autumnEnd = early.NextSwitchAfter(autumnStart);
    ASSERT_TRUE(autumnEnd.has_value());
    EXPECT_EQ(autumnStart.secsTo(*autumnEnd), 3 * 3600);

    // A clock set back or forward: what is due depends on the time alone, never on the past.
    const Schedule shop = ShopSchedule();
    EXPECT_EQ(DueName(shop, At("2026-12-16T12:00:00")), "lunch");
    EXPECT_EQ(DueName(shop, At("2026-12-15T23:00:00")), "-");
}

TEST(ScheduleJson, ReadsEntries_RefusesBadOnesByName) {
    const ParsedSchedule good = ParseScheduleJson(R"({"entries": [
        {"name": "lunch", "days": "weekdays", "from": "11:00", "to": "14:00",
         "text": "Menu {field:dish}", "priority": 1},
        {"name": "xmas", "start_date": "2026-12-24", "end_date": "2026-12-26",
         "days": ["sat", "sun"], "text": "Merry"}]})");
    ASSERT_TRUE(good.error.isEmpty()) << good.error.toStdString();
    ASSERT_EQ(good.schedule.entries().size(), 2u);
    const ScheduleEntry& lunch = good.schedule.entries()[0];
    EXPECT_EQ(lunch.days, 0x1f);
    EXPECT_EQ(lunch.from, QTime(11, 0));
    EXPECT_EQ(lunch.priority, 1);
    EXPECT_EQ(good.schedule.entries()[1].days, 0x60);
    EXPECT_EQ(good.schedule.entries()[1].lastDay, QDate(2026, 12, 26));
    EXPECT_TRUE(ParseScheduleJson("[]").error.isEmpty());

    struct Case {
        QByteArray payload;
        const char* error;
    };
    const Case cases[] = {
        {"{", "{\"entries\""},
        {R"({"entries": [{"name": "a", "from": "11:00", "text": "x"}]})",
         "entry \"a\": from and to go together"},
        {R"([{"from": "25:00", "to": "26:00", "text": "x"}])", "entry 1: from must be a time"},
        {R"([{"text": "x"}, {"days": ["mon", "someday"], "text": "x"}])",
         "entry 2: unknown day \"someday\""},
        {R"([{"start_date": "2026-12-24", "end_date": "2026-12-01", "text": "x"}])",
         "end_date is before start_date"},
        {R"([{"name": "b"}])", "entry \"b\": needs a project or a text"},
        {R"([{"text": "x", "project": "/etc/passwd"}])", ""},  // inline only: checked later
        {R"([{"text": "x", "colour": "red"}])", "unknown key \"colour\""},
        {R"([{"text": "x", "priority": 1.5}])", "priority must be a whole number"},
        {QByteArray(3 * 1024 * 1024, ' '), "bytes, more than"},
    };
    for (const Case& c : cases) {
        const QString error = ParseScheduleJson(c.payload).error;
        if (*c.error) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error)))
                << c.payload.left(80).toStdString() << " gave " << error.toStdString();
        }
    }
    QByteArray many = "[";
    for (int i = 0; i <= kMaxScheduleEntries; ++i)
        many += QByteArray(i ? "," : "") + R"({"text": "x"})";
    EXPECT_TRUE(ParseScheduleJson(many + "]").error.contains("at most"));
}

TEST(LiveFields, FillsClockAndFields_LeavesOtherBracesAlone) {
    const QDateTime now(QDate(2026, 12, 16), QTime(23, 5, 42));
    const FieldValues fields = {{QStringLiteral("dish"), QStringLiteral("Soup 汤")}};
    struct Case {
        const char* text;
        const char* filled;
        bool clock;
    };
    const Case cases[] = {
        {"Plain", "Plain", false},
        {"{date} {time}", "2026-12-16 23:05", true},
        {"Today: {field:dish}!", "Today: Soup 汤!", false},
        {"{field:missing}|", "|", false},
        {"{other} {field:} {", "{other} {field:} {", false},
        {"{field:dish} at {time}", "Soup 汤 at 23:05", true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(FillPlaceholders(text, now, fields), QString::fromUtf8(c.filled)) << c.text;
        EXPECT_EQ(UsesClock(text), c.clock) << c.text;
    }
}

}  // namespace
}  // namespace ledsign::agent
