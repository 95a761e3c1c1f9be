// CardTask: the exchange runs on a worker thread, its result comes back on the UI thread, and
// only one exchange runs at a time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <future>

#include "ui/common/card_task.h"

namespace ledsign {
namespace {

TEST(CardTaskTest, ExchangeRunsOffTheUiThreadAndItsResultArrivesOnIt) {
    CardTask task;
    std::atomic<bool> ranOnUiThread{true};
    bool deliveredOnUiThread = false;
    CommandResult delivered;
    QObject::connect(&task, &CardTask::finished, [&](const CommandResult& r) {
        deliveredOnUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        delivered = r;
    });
    QSignalSpy busy(&task, &CardTask::busyChanged);

    ASSERT_TRUE(task.Start([&] {
        ranOnUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return CommandResult{CommandOutcome::kNotAcknowledged, "failed"};
    }));
    EXPECT_TRUE(task.busy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !task.busy(); }, 5000));

    EXPECT_FALSE(ranOnUiThread);
    EXPECT_TRUE(deliveredOnUiThread);
    EXPECT_EQ(delivered.outcome, CommandOutcome::kNotAcknowledged);
    EXPECT_EQ(delivered.message, "failed");
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());
}

TEST(CardTaskTest, SecondRequestWhileBusyIsRefusedAndTheTaskServesAgainAfterwards) {
    CardTask task;
    QSignalSpy finished(&task, &CardTask::finished);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};
    auto exchange = [&] {
        ++runs;
        released.wait();
        return CommandResult{};
    };

    ASSERT_TRUE(task.Start(exchange));
    EXPECT_FALSE(task.Start(exchange));
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 5000));
    EXPECT_EQ(runs, 1);

    ASSERT_TRUE(task.Start(exchange));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 5000));
    EXPECT_EQ(runs, 2);
}

TEST(CardTaskTest, DestroyingABusyTaskWaitsForTheExchangeAndDropsItsResult) {
    std::atomic<bool> ended{false};
    int delivered = 0;
    {
        CardTask task;
        QObject::connect(&task, &CardTask::finished, [&] { ++delivered; });
        ASSERT_TRUE(task.Start([&] {
            QThread::msleep(50);
            ended = true;
            return CommandResult{};
        }));
    }
    EXPECT_TRUE(ended);
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 0);
}

}  // namespace
}  // namespace ledsign
