// CardTask: the exchange runs on a worker thread, its result comes back on the UI thread, and
// only one exchange runs at a time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <future>

#include "ui/common/card_task.h"

namespace ledsign {
namespace {

// Both the exchange and the finished handler record which thread they run on. ranOnUiThread is
// atomic because the worker writes it and the test thread reads it. It starts true, so the check
// fails if the exchange never runs.
TEST(CardTaskTest, ExchangeRunsOffTheUiThreadAndItsResultArrivesOnIt) {
    CardTask task;
    std::atomic<bool> ranOnUiThread{true};
    bool deliveredOnUiThread = false;
    CommandResult delivered;
    QObject::connect(&task, &CardTask::finished, [&](const CommandResult& r) {
        deliveredOnUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        delivered = r;
    });
    // busyChanged is expected twice: true when Start accepts, false once the result has been
    // handled.
    QSignalSpy busy(&task, &CardTask::busyChanged);

    ASSERT_TRUE(task.Start([&] {
        ranOnUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return CommandResult{CommandOutcome::kNotAcknowledged, "failed"};
    }));
    EXPECT_TRUE(task.busy());
    // qWaitFor spins the event loop, which is what lets the worker's result be delivered on the UI
    // thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !task.busy(); }, 5000));

    EXPECT_FALSE(ranOnUiThread);
    EXPECT_TRUE(deliveredOnUiThread);
    EXPECT_EQ(delivered.outcome, CommandOutcome::kNotAcknowledged);
    EXPECT_EQ(delivered.message, "failed");
    ASSERT_EQ(busy.size(), 2);
    EXPECT_TRUE(busy[0][0].toBool());
    EXPECT_FALSE(busy[1][0].toBool());
}

// The exchange blocks on a shared future, so the first run is surely still in flight when the
// second Start is tried.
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
    // The second Start is refused while busy. runs staying at 1 after release shows the refused
    // request never ran.
    EXPECT_FALSE(task.Start(exchange));
    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 1; }, 5000));
    EXPECT_EQ(runs, 1);

    // Once the first result has been delivered, the task accepts a new exchange.
    ASSERT_TRUE(task.Start(exchange));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 5000));
    EXPECT_EQ(runs, 2);
}

TEST(CardTaskTest, DestroyingABusyTaskWaitsForTheExchangeAndDropsItsResult) {
    std::atomic<bool> ended{false};
    int delivered = 0;
    {
        // The task goes out of scope while its exchange sleeps for 50 ms. ended being true right
        // after the block shows the destructor waited for it. Processing events afterwards would
        // deliver any queued result, so delivered staying at 0 shows it was dropped.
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

// While the card is asked the busy cursor shows and the status says so; the outcome follows
// with the time it came, on one line.
TEST(CardTaskTest, StatusAndBusyCursorFollowTheExchange) {
    CardTask task;
    QSignalSpy status(&task, &CardTask::statusChanged);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The second argument names the command; it prefixes both status texts, followed by a
    // full-width colon.
    ASSERT_TRUE(task.Start(
        [&] {
            released.wait();
            return CommandResult{CommandOutcome::kOpenFailed, "打开串口失败！请检查串口\nCOM1 忙"};
        },
        QStringLiteral("对时")));

    // The "communicating" status and the busy cursor are set by Start itself, before the exchange
    // is released.
    ASSERT_EQ(status.size(), 1);
    EXPECT_EQ(status[0][0].toString(), QStringLiteral("对时：正在与控制卡通讯…"));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);

    release.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !task.busy(); }, 5000));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ASSERT_EQ(status.size(), 2);
    // The message's newline turns into a space, and the text ends with the time in full-width
    // parentheses. The part after the last "（", minus the closing "）", must parse as HH:mm:ss.
    const QString ended = status[1][0].toString();
    EXPECT_TRUE(ended.startsWith(QStringLiteral("对时：打开串口失败！请检查串口 COM1 忙（")))
        << ended.toStdString();
    const QTime at = QTime::fromString(ended.section(QStringLiteral("（"), -1).chopped(1),
                                       QStringLiteral("HH:mm:ss"));
    EXPECT_TRUE(at.isValid()) << ended.toStdString();
}

TEST(CardTaskTest, CommandNamesDropTheirMnemonicAndTheEndedTextCarriesTheTime) {
    // A trailing "(&X)" mnemonic is cut off, and a name without one is returned unchanged.
    EXPECT_EQ(CardCommandName(QStringLiteral("对时(&X)")), QStringLiteral("对时"));
    EXPECT_EQ(CardCommandName(QStringLiteral("系统复位(&R)")), QStringLiteral("系统复位"));
    EXPECT_EQ(CardCommandName(QStringLiteral("强制关机")), QStringLiteral("强制关机"));
    // English menus mark the key inside the word; "&&" is a literal ampersand.
    EXPECT_EQ(CardCommandName(QStringLiteral("S&ync Clock")), QStringLiteral("Sync Clock"));
    EXPECT_EQ(CardCommandName(QStringLiteral("Force O&ff")), QStringLiteral("Force Off"));
    EXPECT_EQ(CardCommandName(QStringLiteral("On && &Off")), QStringLiteral("On & Off"));
    // The time is zero-padded, so QTime(9, 5, 7) becomes "09:05:07".
    EXPECT_EQ(CardTaskEndedText(QStringLiteral("复位"), QStringLiteral("复位成功"), QTime(9, 5, 7)),
              QStringLiteral("复位：复位成功（09:05:07）"));
}

// The busy cursor set by Start must also be removed when the task is destroyed before its result
// arrives.
TEST(CardTaskTest, DestroyingABusyTaskGivesTheCursorBack) {
    {
        CardTask task;
        ASSERT_TRUE(task.Start([] { return CommandResult{}; }));
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace ledsign
