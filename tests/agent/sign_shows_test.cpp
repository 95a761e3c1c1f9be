// A sign's shows against a scripted card and a clock the test sets: the schedule's switches,
// a clock set back, live fields, bursts coalesced to the newest, schedules refused whole.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include "agent/sign_shows.h"
#include "model/project_file.h"
#include "scripted_delivery.h"

namespace ledsign::agent {
namespace {

// Fixture for the shows tests. A SignWorker runs on its own thread against a ScriptedDelivery, and
// Make builds SignShows on top of it. Tests move time by setting now_ and then calling Update.
class SignShowsTest : public testing::Test {
  protected:
    SignShowsTest() {
        // card_ keeps a raw pointer to the delivery, whose ownership moves into the worker. It
        // stays valid as long as worker_ lives.
        auto delivery = std::make_unique<ScriptedDelivery>();
        card_ = delivery.get();
        SignConfig config;
        config.name = QStringLiteral("hall");
        config.port = QStringLiteral("/dev/null");
        worker_ = std::make_unique<SignWorker>(config, std::move(delivery), 1);
        // The worker is moved to thread_ before the thread starts, so its work runs off the test
        // thread while the test polls Report.
        worker_->moveToThread(&thread_);
        thread_.start();
    }
    // Teardown order: shows_ goes first so nothing orders more shows. The card is released from
    // Hold so a held send can return. Only then is the worker stopped and the thread quit and
    // joined, before worker_ and card_ are destroyed.
    ~SignShowsTest() override {
        shows_.reset();
        card_->Hold(false);
        worker_->Stop();
        thread_.quit();
        thread_.wait();
    }
    void Make(std::vector<ScheduleEntry> configured = {}) {
        // The clock lambda reads now_ on every call, so a later change to now_ is what the shows
        // see at the next Update.
        shows_ = std::make_unique<SignShows>(*worker_, Schedule(std::move(configured)),
                                             [this] { return now_; });
    }
    // Waits until the sign shows text and nothing is queued.
    bool Shows(const QString& text) {
        // Polls 6000 times at 10 ms, about a minute. Each turn runs the event loop so signals
        // queued from the worker thread reach objects living on the test thread.
        for (int i = 0; i < 6000; ++i) {
            const SignReport report = worker_->Report();
            // Both checks are needed: the text alone could already match while a newer order is
            // still queued behind it.
            if (report.showingText == text && report.queue == 0)
                return true;
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return false;
    }
    // Weekdays from 11:00 to 14:00. Until the dish field is set, the sign is expected to show
    // plain "Lunch".
    static ScheduleEntry Lunch() {
        ScheduleEntry lunch;
        lunch.name = QStringLiteral("lunch");
        lunch.days = DayMaskOf(QStringLiteral("weekdays"));
        lunch.from = QTime(11, 0);
        lunch.to = QTime(14, 0);
        lunch.text = QStringLiteral("Lunch {field:dish}");
        return lunch;
    }

    // One minute before lunch starts, so the first status reports 11:00 as the next switch and no
    // active entry.
    QDateTime now_{QDate(2026, 12, 16), QTime(10, 59)};  // a Wednesday
    QThread thread_;
    ScriptedDelivery* card_ = nullptr;
    std::unique_ptr<SignWorker> worker_;
    std::unique_ptr<SignShows> shows_;
};

TEST_F(SignShowsTest, ScheduleSwitches_FieldsFillIn_ClockSetBackIsFollowed) {
    Make({Lunch()});
    // An empty returned string means the text was accepted.
    EXPECT_TRUE(shows_->SetText(QStringLiteral("Welcome")).isEmpty());
    ASSERT_TRUE(Shows(QStringLiteral("Welcome")));
    EXPECT_TRUE(shows_->Status().active.isEmpty());
    EXPECT_EQ(shows_->Status().nextSwitch, QDateTime(now_.date(), QTime(11, 0)));

    // 11:00 is the entry's from time, so this Update makes lunch due.
    now_.setTime(QTime(11, 0));
    shows_->Update();  // as the timer does at the switch
    ASSERT_TRUE(Shows(QStringLiteral("Lunch")));
    EXPECT_EQ(worker_->Report().showingKind, QStringLiteral("schedule"));
    EXPECT_EQ(shows_->Status().active, QStringLiteral("lunch"));
    EXPECT_EQ(shows_->Status().source, QStringLiteral("config"));
    EXPECT_EQ(shows_->Status().nextSwitch, QDateTime(now_.date(), QTime(14, 0)));

    // Setting the field re-sends the scheduled text with the field filled in.
    shows_->SetField(QStringLiteral("dish"), "Soup");
    ASSERT_TRUE(Shows(QStringLiteral("Lunch Soup")));
    // Looking again with nothing changed sends nothing.
    shows_->Update();
    // Lunch is still due, yet this order still reaches the card as another "Lunch Soup" send, the
    // fourth one checked below.
    shows_->SetText(QStringLiteral("After lunch"));  // kept for when no entry is due
    shows_->Update();
    ASSERT_TRUE(Shows(QStringLiteral("Lunch Soup")));

    // 10:00 falls before the lunch window, so no entry is due and the kept text takes over.
    now_.setTime(QTime(10, 0));  // the clock is set back
    shows_->Update();
    ASSERT_TRUE(Shows(QStringLiteral("After lunch")));
    const auto sent = card_->sent();
    ASSERT_EQ(sent.size(), 5u);  // Welcome, Lunch, Lunch Soup, Lunch Soup (ordered), After lunch
    EXPECT_EQ(sent[3].text, QStringLiteral("Lunch Soup"));
}

TEST_F(SignShowsTest, BurstOfFieldUpdates_AtMostTwoSends_TheNewestLast) {
    Make();
    // Hold blocks the card inside its first send, and WaitStarted confirms that send is under way.
    // All twenty field updates therefore arrive while the card is busy.
    card_->Hold(true);
    shows_->SetText(QStringLiteral("Queue: {field:number}"));
    ASSERT_TRUE(card_->WaitStarted());
    for (int i = 1; i <= 20; ++i)
        shows_->SetField(QStringLiteral("number"), QByteArray::number(i));
    card_->Hold(false);
    ASSERT_TRUE(Shows(QStringLiteral("Queue: 20")));
    const auto sent = card_->sent();
    // The first send is what was ordered before the burst, with the field still empty. The second
    // carries the newest value, 20; the nineteen values in between are never sent.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].text, QStringLiteral("Queue:"));
}

TEST_F(SignShowsTest, ScheduleFromTheBroker_RefusedWhole_EmptyGoesBackToTheConfiguredOne) {
    Make({Lunch()});
    // Noon lies inside the lunch window.
    now_.setTime(QTime(12, 0));
    shows_->Update();
    ASSERT_TRUE(Shows(QStringLiteral("Lunch")));

    // The first entry is valid and the second has neither project nor text. The whole schedule is
    // refused, and the configured one stays the source.
    const QString why = shows_->SetSchedule(R"([{"text": "fine"}, {"name": "bad"}])");
    EXPECT_TRUE(why.contains(QStringLiteral("entry \"bad\": needs a project or a text")))
        << why.toStdString();
    EXPECT_EQ(shows_->Status().error, why);
    EXPECT_EQ(shows_->Status().source, QStringLiteral("config"));

    // This entry has no days or times, yet it replaces lunch at 12:00 and reports no next switch.
    // {time} is filled from the test clock.
    EXPECT_TRUE(shows_->SetSchedule(R"([{"name": "notice", "text": "{time} Closed"}])").isEmpty());
    ASSERT_TRUE(Shows(QStringLiteral("12:00 Closed")));
    EXPECT_EQ(shows_->Status().source, QStringLiteral("broker"));
    EXPECT_TRUE(shows_->Status().error.isEmpty());
    EXPECT_FALSE(shows_->Status().nextSwitch.has_value());

    // A project that does not parse is refused with the loader's message.
    const QString badProject = shows_->SetSchedule(R"([{"name": "p", "project": "<LEDProject"}])");
    EXPECT_TRUE(badProject.contains(QStringLiteral("项目文件已经损坏")))
        << badProject.toStdString();

    // An empty schedule reverts to the configured one. It is still 12:00, so lunch shows again.
    EXPECT_TRUE(shows_->SetSchedule({}).isEmpty());
    ASSERT_TRUE(Shows(QStringLiteral("Lunch")));
    EXPECT_EQ(shows_->Status().active, QStringLiteral("lunch"));
}

TEST_F(SignShowsTest, FieldsAreBounded) {
    Make();
    // A value of kMaxFieldBytes + 1 bytes is refused, and so are bytes that are not valid UTF-8.
    EXPECT_TRUE(shows_->SetField(QStringLiteral("x"), QByteArray(kMaxFieldBytes + 1, 'a'))
                    .contains(QStringLiteral("bytes")));
    EXPECT_TRUE(
        shows_->SetField(QStringLiteral("x"), "\xff\xfe").contains(QStringLiteral("UTF-8")));
    // kMaxFields distinct names fill every slot, so one more name is refused. Replacing a value is
    // still allowed, and an empty value removes the field, which frees the slot.
    for (int i = 0; i < kMaxFields; ++i)
        EXPECT_TRUE(shows_->SetField(QString::number(i), "v").isEmpty());
    EXPECT_FALSE(shows_->SetField(QStringLiteral("one more"), "v").isEmpty());
    EXPECT_TRUE(shows_->SetField(QStringLiteral("0"), "changed").isEmpty());
    EXPECT_TRUE(shows_->SetField(QStringLiteral("0"), {}).isEmpty());  // removed
    EXPECT_TRUE(shows_->SetField(QStringLiteral("one more"), "v").isEmpty());
    // No text or schedule was ever set, so field changes order nothing.
    EXPECT_TRUE(card_->sent().empty());  // nothing was ordered: nothing to send
}

TEST_F(SignShowsTest, RefusedProject_LaterTextsGoIntoTheShowTheSignKept) {
    Make();
    shows_->SetText(QStringLiteral("one"));
    ASSERT_TRUE(Shows(QStringLiteral("one")));
    // This sample project has two programs, which the scripted card refuses.
    QFile file(QStringLiteral(LEDSIGN_EXAMPLES_DIR "/single_line.pro"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ProjectModel wide;
    ASSERT_TRUE(LoadProjectFromBytes(file.readAll().toStdString(), wide));
    ASSERT_EQ(wide.programCount(), 2);
    PutText(wide, QStringLiteral("refuse me"));
    // Connected after the shows, so by the time this runs the shows have taken the refusal.
    QObject receiver;
    // receiver lives on the test thread, so the lambda only runs while the loop below pumps
    // events.
    bool refusalArrived = false;
    QObject::connect(worker_.get(), &SignWorker::showRefused, &receiver,
                     [&refusalArrived] { refusalArrived = true; });
    EXPECT_TRUE(shows_->SetProject(QByteArray::fromStdString(ProjectToXml(wide))).isEmpty());
    for (int i = 0; i < 6000 && !refusalArrived; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    ASSERT_TRUE(refusalArrived);

    shows_->SetText(QStringLiteral("two"));
    ASSERT_TRUE(Shows(QStringLiteral("two")));
    // The text went into the one-program show the sign kept, not into the refused project.
    EXPECT_EQ(card_->sent().back().programs, 1);
}

}  // namespace
}  // namespace ledsign::agent
