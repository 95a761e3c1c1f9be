// A sign's worker against a scripted card: one send at a time, the newest show next,
// refusals that leave the sign as it was, retries until the card answers.
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include "agent/show_text.h"
#include "agent/sign_worker.h"
#include "model/project_file.h"
#include "scripted_delivery.h"

namespace ledsign::agent {
namespace {

// Fixture with the same worker-on-a-thread setup as the shows tests but no schedule layer. Tests
// call the worker's order methods directly and read its Report.
class SignWorkerTest : public testing::Test {
  protected:
    SignWorkerTest() {
        auto delivery = std::make_unique<ScriptedDelivery>();
        card_ = delivery.get();
        SignConfig config;
        config.name = QStringLiteral("hall");
        config.port = QStringLiteral("/dev/null");
        worker_ = std::make_unique<SignWorker>(config, std::move(delivery), 1);
        worker_->moveToThread(&thread_);
        thread_.start();
    }
    ~SignWorkerTest() override {
        // Releasing the hold first lets a send a test left blocked return before the worker is
        // stopped and the thread joined.
        card_->Hold(false);
        worker_->Stop();
        thread_.quit();
        thread_.wait();
    }
    // Polls Report every 10 ms for up to about a minute, without running the event loop.
    bool WaitReport(const std::function<bool(const SignReport&)>& done) {
        for (int i = 0; i < 6000; ++i) {
            if (done(worker_->Report()))
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    QThread thread_;
    ScriptedDelivery* card_ = nullptr;
    std::unique_ptr<SignWorker> worker_;
};

TEST_F(SignWorkerTest, ShowsOrderedDuringASend_OnlyTheNewestFollows) {
    // Holding keeps "a" in the middle of its send while "b" and "c" are ordered.
    card_->Hold(true);
    worker_->SetText(QStringLiteral("a"));
    ASSERT_TRUE(card_->WaitStarted());
    worker_->SetText(QStringLiteral("b"));
    worker_->SetText(QStringLiteral("c"));
    card_->Hold(false);
    ASSERT_TRUE(card_->WaitSent(2));
    ASSERT_TRUE(WaitReport([](const SignReport& r) { return r.queue == 0; }));
    const auto sent = card_->sent();
    // "c" replaced "b" while both waited in the queue, so the card saw only two sends.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].text, QStringLiteral("a"));
    EXPECT_EQ(sent[1].text, QStringLiteral("c"));
    EXPECT_EQ(worker_->Report().showingText, QStringLiteral("c"));
}

TEST_F(SignWorkerTest, RefusedProject_SignKeepsItsShow_LaterTextsGoIntoIt) {
    worker_->SetText(QStringLiteral("one"));
    ASSERT_TRUE(card_->WaitSent(1));

    QFile file(QStringLiteral(LEDSIGN_EXAMPLES_DIR "/single_line.pro"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ProjectModel wide;
    ASSERT_TRUE(LoadProjectFromBytes(file.readAll().toStdString(), wide));
    ASSERT_EQ(wide.programCount(), 2);
    PutText(wide, QStringLiteral("refuse me"));
    // SetProject only queues the project, so it returns empty here. The refusal shows up later in
    // the report.
    EXPECT_TRUE(worker_->SetProject(QByteArray::fromStdString(ProjectToXml(wide))).isEmpty());
    ASSERT_TRUE(WaitReport([](const SignReport& r) {
        return r.lastResult == QStringLiteral("refused") &&
               r.lastReason == QStringLiteral("too wide");
    }));
    // The refused project never replaced what the sign was showing.
    EXPECT_EQ(worker_->Report().showingText, QStringLiteral("one"));

    worker_->SetText(QStringLiteral("two"));
    ASSERT_TRUE(card_->WaitSent(2));
    EXPECT_EQ(card_->sent()[1].text, QStringLiteral("two"));
    EXPECT_EQ(card_->sent()[1].programs, 1);  // the show that was on the sign, not the refused one
}

TEST_F(SignWorkerTest, UnreachableCard_OrderStaysQueuedUntilItAnswers) {
    // The first two sends fail. The text stays queued (queue 1) as "retrying" with the card
    // offline, and it goes through on the third try.
    card_->FailNext(2);
    worker_->SetText(QStringLiteral("hello"));
    ASSERT_TRUE(WaitReport([](const SignReport& r) {
        return r.lastResult == QStringLiteral("retrying") && r.online == false && r.queue == 1 &&
               r.lastReason == QStringLiteral("no card answered");
    }));
    ASSERT_TRUE(card_->WaitSent(1));
    ASSERT_TRUE(WaitReport([](const SignReport& r) {
        return r.lastResult == QStringLiteral("sent") && r.online == true && r.queue == 0;
    }));
    EXPECT_EQ(card_->sent().front().text, QStringLiteral("hello"));
}

TEST_F(SignWorkerTest, PowerNeverAcknowledged_FailsAfterBoundedTries_ShowsGoAhead) {
    // Every power attempt fails with this reason.
    card_->SetPowerResult({DeliveryOutcome::kFailed, QStringLiteral("no acknowledgement")});
    worker_->SetPower(false);
    worker_->SetText(QStringLiteral("meanwhile"));
    // The text does not wait for the power order's retries.
    ASSERT_TRUE(card_->WaitSent(1));
    // Checked as soon as the text is sent: the power order has not used up its tries yet, which
    // shows the text was not kept waiting behind it.
    EXPECT_LT(card_->powerTries(), kMaxCommandTries);
    ASSERT_TRUE(WaitReport([](const SignReport& r) {
        return r.lastOrder == QStringLiteral("power") && r.lastResult == QStringLiteral("failed") &&
               r.queue == 0;
    }));
    // Once the worker gives up, the try count is exactly kMaxCommandTries and the reason names it.
    // power stays unset because no attempt was acknowledged.
    EXPECT_EQ(card_->powerTries(), kMaxCommandTries);
    EXPECT_TRUE(worker_->Report().lastReason.contains(
        QStringLiteral("no acknowledgement; gave up after %1 tries").arg(kMaxCommandTries)));
    EXPECT_FALSE(worker_->Report().power.has_value());

    // A new power order is tried afresh; the newest of each kind is what stays queued.
    card_->SetPowerResult({});
    worker_->SetPower(true);
    // The false order replaces the queued true order. The bound allows the earlier tries plus at
    // most two more.
    worker_->SetPower(false);
    ASSERT_TRUE(WaitReport([](const SignReport& r) { return r.power == false && r.queue == 0; }));
    EXPECT_LE(card_->powerTries(), kMaxCommandTries + 2);
}

TEST_F(SignWorkerTest, Notice_ThenTheRegularShowReturns) {
    worker_->SetText(QStringLiteral("regular"));
    ASSERT_TRUE(card_->WaitSent(1));
    // The notice is sent, and then the regular text is sent again on its own, for three sends in
    // all.
    worker_->Notify(QStringLiteral("notice"), 0, 1);
    ASSERT_TRUE(card_->WaitSent(3));
    EXPECT_EQ(card_->sent()[1].text, QStringLiteral("notice"));
    EXPECT_EQ(card_->sent()[2].text, QStringLiteral("regular"));
    // After the notice, the report goes back to showing plain text.
    EXPECT_TRUE(WaitReport([](const SignReport& r) {
        return r.showingKind == QStringLiteral("text") && r.queue == 0;
    }));
}

}  // namespace
}  // namespace ledsign::agent
