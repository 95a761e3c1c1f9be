/*
 * Exercises CnComm's background workers against a pseudo-terminal pair. Each test maps port 9 to
 * the pty's device, opens a CnComm with a mode word of worker and buffering flags, and drives
 * bytes from the far end with PtyPair Send and Receive. It then checks the buffers, notifications,
 * ordering and timings. RecordingListener keeps every notification under a mutex, so the test
 * thread can block on one while workers report from their own threads. Workers start at Open only
 * as the mode word set beforehand says, and StopWorkers or Close must end them within a bounded
 * time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "link/cn_comm.h"
#include "pty_pair.h"

namespace ledsign {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::PtyPair;

// Key in every PortMap here; notifications are expected to carry it back, as LastPort checks.
constexpr int kPort = 9;
constexpr int kBaud = 115200;

// Records notifications and lets a test wait for one.
class RecordingListener : public CommListener {
  public:
    // Runs on worker threads. The record is added under the lock, then waiters are woken and the
    // optional hook runs after the lock is released, so a hook that calls into CnComm never holds
    // this mutex.
    void OnCommNotification(int port, CommNotification notification, uint32_t value) override {
        {
            const std::lock_guard lock(mutex_);
            seen_.push_back({port, notification, value});
        }
        changed_.notify_all();
        if (onNotification)
            onNotification(notification);
    }

    // True as soon as at least one notification of this kind has ever been recorded, including
    // ones before the call; the count is cumulative, so a second wait for the same kind returns at
    // once. False only on timeout.
    bool WaitFor(CommNotification notification, std::chrono::milliseconds timeout = 2s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return CountLocked(notification) > 0; });
    }
    size_t Count(CommNotification notification) {
        const std::lock_guard lock(mutex_);
        return CountLocked(notification);
    }
    // Returns 0 when nothing has been recorded yet.
    int LastPort() {
        const std::lock_guard lock(mutex_);
        return seen_.empty() ? 0 : seen_.back().port;
    }

    // Optional hook called on the notifying thread after the record is stored; tests set it before
    // any traffic starts.
    std::function<void(CommNotification)> onNotification;

  private:
    struct Seen {
        int port;
        CommNotification notification;
        uint32_t value;
    };
    // Caller must already hold mutex_.
    size_t CountLocked(CommNotification notification) const {
        size_t count = 0;
        for (const Seen& seen : seen_)
            count += seen.notification == notification ? 1 : 0;
        return count;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Seen> seen_;
};

// Byte i is the low 8 bits of i*7 + i/256, so the pattern does not repeat every 256 bytes: byte 0
// is 0 but byte 256 is 0x701 & 0xFF = 1. A misplaced or repeated block therefore shows up in a
// comparison.
std::vector<uint8_t> Sequence(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

// Takes from the receive buffer until `count` bytes came or the time is up.
std::vector<uint8_t> TakeFromBuffer(CnComm& comm, size_t count, std::chrono::milliseconds timeout) {
    std::vector<uint8_t> bytes;
    const auto end = Clock::now() + timeout;
    // Ends on whichever comes first, so the result can be shorter than count when the time runs
    // out.
    while (bytes.size() < count && Clock::now() < end) {
        uint8_t chunk[256];
        // Asks for no more than is still missing, capped at 256, so bytes beyond count stay
        // buffered for later reads; the 5 ms sleep follows only an empty take.
        const size_t n =
            comm.ReceiveBuffer().Take(chunk, std::min(sizeof chunk, count - bytes.size()));
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n == 0)
            std::this_thread::sleep_for(5ms);
    }
    return bytes;
}

class CnCommWorkersTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()) << "openpty failed"; }

    // The listener is attached before Open so notifications from workers started by Open are
    // recorded. A failed Open is an EXPECT, not an ASSERT, so the test goes on with a closed comm.
    std::unique_ptr<CnComm> OpenWith(uint32_t mode) {
        auto comm = std::make_unique<CnComm>(mode, PortMap({{kPort, pty.device()}}));
        comm->SetListener(&listener);
        EXPECT_TRUE(comm->Open(kPort, kBaud));
        return comm;
    }

    PtyPair pty;
    RecordingListener listener;
};

// With mode 0 no workers start, and StopWorkers reports false when there is nothing to stop.
TEST_F(CnCommWorkersTest, StopWithoutWorkers_ReturnsFalse) {
    auto comm = OpenWith(0);
    EXPECT_FALSE(comm->WorkersRunning());
    EXPECT_FALSE(comm->StopWorkers(500));
}

// Only one set of workers may run at a time: StartWorkers is refused while they run and accepted
// again once StopWorkers has returned true.
TEST_F(CnCommWorkersTest, StartWhileWorkersExist_IsRefused) {
    auto comm = OpenWith(ModeEventWorker);
    EXPECT_TRUE(comm->WorkersRunning());
    EXPECT_FALSE(comm->StartWorkers());
    EXPECT_TRUE(comm->StopWorkers(500));
    EXPECT_FALSE(comm->WorkersRunning());
    EXPECT_TRUE(comm->StartWorkers()) << "after a stop they can start again";
}

// SetMode is accepted while closed and refused after Open, which leaves Mode() at the 0 set before
// it.
TEST_F(CnCommWorkersTest, ModeWord_MustBeSetWhileClosed) {
    CnComm comm(ModeEventWorker | ModeOverlapped, PortMap({{kPort, pty.device()}}));
    EXPECT_TRUE(comm.SetMode(0));
    ASSERT_TRUE(comm.Open(kPort, kBaud));
    EXPECT_FALSE(comm.WorkersRunning()) << "the mode word set before Open decides";
    EXPECT_FALSE(comm.SetMode(ModeEventWorker));
    EXPECT_EQ(comm.Mode(), 0u);
}

// Each worker that gathers input fills the receive buffer and reports it.
TEST_F(CnCommWorkersTest, ReceivingWorkers_FillTheBufferAndNotify) {
    // Each case builds its own pty and listener, so bytes or a recorded notification from one case
    // cannot satisfy the next.
    const struct {
        const char* name;
        uint32_t mode;
    } cases[] = {
        {"timed event worker", ModeEventWorker | ModeBufferedReceive},
        {"line-event worker", ModeEventWorker | ModeOverlapped | ModeBufferedReceive},
        {"receive worker", ModeReceiveWorker | ModeBufferedReceive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyPair line;
        ASSERT_TRUE(line.ok());
        RecordingListener heard;
        CnComm comm(c.mode, PortMap({{kPort, line.device()}}));
        comm.SetListener(&heard);
        ASSERT_TRUE(comm.Open(kPort, kBaud));

        line.Send({'h', 'e', 'l', 'l', 'o'});
        EXPECT_TRUE(heard.WaitFor(CommNotification::Receive));
        EXPECT_EQ(heard.LastPort(), kPort);
        EXPECT_EQ(TakeFromBuffer(comm, 5, 2s), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));

        // Waits until both bytes are buffered so ReadTerminated with a zero timeout finds them;
        // reply[2] stays 0 because nothing else arrives.
        line.Send({'!', '?'});
        uint8_t reply[3] = {};
        const auto end = Clock::now() + 2s;
        while (comm.ReceiveBuffer().Size() < 2 && Clock::now() < end)
            std::this_thread::sleep_for(5ms);
        comm.ReadTerminated(reply, 3, 0);
        EXPECT_EQ(reply[0], '!') << "ReadTerminated takes from the buffer";
        EXPECT_EQ(reply[1], '?');
        EXPECT_EQ(reply[2], 0);
    }
}

// With a threshold of 6, three bytes are buffered but raise no Receive within 200 ms; three more
// bring the total to 6 and the notification follows.
TEST_F(CnCommWorkersTest, ReceiveThreshold_HoldsTheNotificationUntilEnoughIsBuffered) {
    auto comm = std::make_unique<CnComm>(ModeEventWorker | ModeBufferedReceive,
                                         PortMap({{kPort, pty.device()}}));
    comm->SetListener(&listener);
    comm->SetReceiveThreshold(6);
    ASSERT_TRUE(comm->Open(kPort, kBaud));

    pty.Send({1, 2, 3});
    EXPECT_FALSE(listener.WaitFor(CommNotification::Receive, 200ms));
    EXPECT_EQ(comm->ReceiveBuffer().Size(), 3u) << "the bytes were gathered all the same";
    pty.Send({4, 5, 6});
    EXPECT_TRUE(listener.WaitFor(CommNotification::Receive));
}

TEST_F(CnCommWorkersTest, BufferedSendWithSendWorker_SendsEverythingInOrder) {
    auto comm = OpenWith(ModeBufferedSend | ModeSendWorker);
    // 20000 bytes in writes of 777 make 25 full writes and a last one of 20000 - 19425 = 575
    // bytes.
    const std::vector<uint8_t> data = Sequence(20'000);  // many push chunks
    size_t queued = 0;
    for (size_t at = 0; at < data.size(); at += 777) {
        const size_t n = std::min<size_t>(777, data.size() - at);
        EXPECT_EQ(comm->Write(n, data.data() + at), 0u) << "queued, not written";
        queued += n;
    }
    EXPECT_EQ(pty.Receive(data.size(), 5s), data);
    const auto end = Clock::now() + 2s;
    // BytesWritten is compared only once the send queue is empty, after the far end already holds
    // every byte.
    while (comm->SendBuffer().Size() > 0 && Clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(comm->BytesWritten(), queued);
}

TEST_F(CnCommWorkersTest, TwoSendingWorkers_KeepTheOrder) {
    // The timed event worker and the send worker both push; the stream must stay whole.
    auto comm = OpenWith(ModeBufferedSend | ModeSendWorker | ModeEventWorker);
    const std::vector<uint8_t> data = Sequence(50'000);
    std::vector<uint8_t> received;
    // Reading on its own thread keeps the pty from filling, so neither pushing worker ever stalls
    // while the 50000 bytes go out in 100-byte writes.
    std::thread farEnd([&] { received = pty.Receive(data.size(), 10s); });
    for (size_t at = 0; at < data.size(); at += 100)
        comm->Write(
            std::span<const uint8_t>(data).subspan(at, std::min<size_t>(100, data.size() - at)));
    farEnd.join();
    EXPECT_EQ(received, data);
}

// A receive worker alone never pushes the send queue, so the write must go to the port at once and
// leave the send buffer empty.
TEST_F(CnCommWorkersTest, BufferedSendWithoutAnySendingWorker_SendsAtOnce) {
    // Nothing would ever push the queue; the bytes must not wait to be purged at Close.
    auto comm = OpenWith(ModeBufferedSend | ModeReceiveWorker);
    const uint8_t bytes[] = {0x70, 0x01};
    comm->Write(2, bytes);
    EXPECT_EQ(comm->SendBuffer().Size(), 0u);
    EXPECT_EQ(pty.Receive(2), (std::vector<uint8_t>{0x70, 0x01}));
}

TEST_F(CnCommWorkersTest, DrainOnStop_SendsTheQueueBeforeClosing) {
    auto comm = OpenWith(ModeBufferedSend | ModeSendWorker | ModeDrainOnStop);
    const std::vector<uint8_t> data = Sequence(3000);
    std::vector<uint8_t> received;
    std::thread farEnd([&] { received = pty.Receive(data.size(), 5s); });
    comm->Write(data.size(), data.data());
    // Close returns 1 only after the 3000 queued bytes have been drained to the far end, which
    // reads them on another thread.
    EXPECT_EQ(comm->Close(), 1);
    farEnd.join();
    EXPECT_EQ(received, data);
}

TEST_F(CnCommWorkersTest, DrainOnStopWithStalledLine_GivesUpInsteadOfHanging) {
    // The far end reads nothing, so the terminal fills and writes stop making progress.
    auto comm = OpenWith(ModeBufferedSend | ModeSendWorker | ModeDrainOnStop);
    const std::vector<uint8_t> data = Sequence(256 * 1024);
    comm->Write(data.size(), data.data());
    const auto start = Clock::now();
    // Nothing reads the 256 KiB, so draining stalls; Close(200) must still return 1 well within 5
    // s.
    EXPECT_EQ(comm->Close(200), 1);
    EXPECT_LT(Clock::now() - start, 5s);

    // Whatever left before the stall must be shorter than the data and match its start byte for
    // byte.
    const std::vector<uint8_t> received = pty.Receive(data.size(), 500ms);
    ASSERT_LT(received.size(), data.size());
    EXPECT_TRUE(std::equal(received.begin(), received.end(), data.begin()))
        << "what did go out is an unbroken prefix";
}

TEST_F(CnCommWorkersTest, CloseOnAStalledOverlappedLine_EndsWritingWorkersAtOnce) {
    // Overlapped writes may take 10 s each to be accepted; a worker stuck in one must still
    // end when the port closes instead of holding Close for that long.
    const struct {
        const char* what;
        uint32_t mode;
    } cases[] = {
        {"send worker", ModeOverlapped | ModeBufferedSend | ModeSendWorker},
        {"line-event worker", ModeOverlapped | ModeBufferedSend | ModeEventWorker},
        {"both", ModeOverlapped | ModeBufferedSend | ModeEventWorker | ModeSendWorker},
    };
    for (const auto& c : cases) {
        // A fresh pty per case; its far end is never read, so the terminal fills.
        PtyPair line;  // the far end reads nothing
        auto comm = std::make_unique<CnComm>(c.mode, PortMap({{kPort, line.device()}}));
        ASSERT_TRUE(comm->Open(kPort, kBaud)) << c.what;
        const std::vector<uint8_t> data = Sequence(512 * 1024);
        comm->Write(data.size(), data.data());
        // Until the terminal is full and the worker waits inside a write.
        size_t before = comm->SendBuffer().Size();
        // Up to 100 samples 20 ms apart (about 2 s). The loop stops when the send buffer size is
        // unchanged between two samples and still nonzero, meaning the worker is blocked in a
        // write.
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(20ms);
            const size_t now = comm->SendBuffer().Size();
            if (now == before && now > 0)
                break;
            before = now;
        }
        ASSERT_GT(comm->SendBuffer().Size(), 0u) << c.what << ": the line never stalled";

        const auto start = Clock::now();
        // Close(500) must return 1 within 3 s and leave no workers running, even with a worker
        // blocked inside a write.
        EXPECT_EQ(comm->Close(500), 1) << c.what;
        EXPECT_LT(Clock::now() - start, 3s) << c.what << ": a worker sat out its write timeout";
        EXPECT_FALSE(comm->WorkersRunning()) << c.what;
    }
}

TEST_F(CnCommWorkersTest, LineEventWorker_ReportsSendEmptyAfterAWrite) {
    auto comm = OpenWith(ModeEventWorker | ModeOverlapped);
    const uint8_t bytes[] = {1, 2, 3};
    comm->Write(3, bytes);
    EXPECT_TRUE(listener.WaitFor(CommNotification::SendEmpty));
}

// Without ModeBufferedReceive, the Receive notification comes from the line itself, and
// ReadTerminated with a 1000 ms timeout reads the byte straight from the port.
TEST_F(CnCommWorkersTest, LineEventWorkerWithoutBuffer_KeepsReportingUntilTheBytesAreRead) {
    auto comm = OpenWith(ModeEventWorker | ModeOverlapped);
    pty.Send({0x06});
    ASSERT_TRUE(listener.WaitFor(CommNotification::Receive));
    uint8_t reply[2] = {};
    comm->ReadTerminated(reply, 2, 1000);
    EXPECT_EQ(reply[0], 0x06) << "without a receive buffer the owner reads the port itself";
}

TEST_F(CnCommWorkersTest, LineEventWorkerOnAHungUpLine_WaitsInsteadOfSpinning) {
    auto comm = OpenWith(ModeEventWorker | ModeOverlapped);
    // After the far end hangs up, the 50 ms pause lets the worker see the hang-up before CPU time
    // is sampled.
    pty.HangUp();
    std::this_thread::sleep_for(50ms);
    // The worker's CPU use over a stretch of wall time: a worker polling a line that answers
    // every poll at once burns the whole stretch.
    const auto cpu = [] {
        timespec t{};
        // CLOCK_PROCESS_CPUTIME_ID sums all threads of the process, so the worker's time is
        // included.
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    };
    const auto before = cpu();
    std::this_thread::sleep_for(400ms);
    // Less than 150 ms of CPU over 400 ms of wall time means the worker mostly waits.
    EXPECT_LT(cpu() - before, 150ms);
    EXPECT_EQ(comm->Close(500), 1);
}

TEST_F(CnCommWorkersTest, SuspendedWorkers_WaitForResume) {
    // Workers created suspended: the three bytes sit unread for 150 ms, and after ResumeWorkers
    // all three are gathered and reported.
    auto comm = OpenWith(ModeReceiveWorker | ModeBufferedReceive | ModeWorkersSuspended);
    pty.Send({1, 2, 3});
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(comm->ReceiveBuffer().Size(), 0u) << "a suspended worker gathers nothing";
    comm->ResumeWorkers();
    EXPECT_TRUE(listener.WaitFor(CommNotification::Receive));
    EXPECT_EQ(comm->ReceiveBuffer().Size(), 3u);
}

TEST_F(CnCommWorkersTest, StoppingSuspendedWorkers_EndsThemWithoutResume) {
    auto comm = OpenWith(ModeEventWorker | ModeSendWorker | ModeWorkersSuspended);
    const auto start = Clock::now();
    // Suspended workers must end on a stop within 1 s without a ResumeWorkers call.
    EXPECT_TRUE(comm->StopWorkers(500));
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST_F(CnCommWorkersTest, StopWorkers_WakesSleepingWorkersPromptly) {
    // The send worker sleeps up to 200 ms between passes; a stop must not wait that out.
    auto comm = OpenWith(ModeEventWorker | ModeReceiveWorker | ModeSendWorker);
    // Gives the workers time to start and enter their waits, so the stop has to wake them rather
    // than catch them before they sleep.
    std::this_thread::sleep_for(30ms);
    const auto start = Clock::now();
    EXPECT_TRUE(comm->StopWorkers(500));
    EXPECT_LT(Clock::now() - start, 150ms);
}

TEST_F(CnCommWorkersTest, CloseFromANotification_IsRefusedWithoutDeadlock) {
    auto comm = OpenWith(ModeReceiveWorker | ModeBufferedReceive);
    // Atomics because the hook writes them on a worker thread and the test thread reads them.
    std::atomic<int> closeResult = -1;
    std::atomic<bool> stopResult = true;
    listener.onNotification = [&](CommNotification) {
        // Called on the notifying worker's thread: Close must return 0 and StopWorkers false, and
        // the port must stay open.
        closeResult = comm->Close();
        stopResult = comm->StopWorkers(500);
    };
    pty.Send({1});
    ASSERT_TRUE(listener.WaitFor(CommNotification::Receive));
    // Cleared before the owner's own Close so no further hook call tries to close the comm from a
    // worker.
    comm->SetListener(nullptr);
    EXPECT_EQ(closeResult, 0);
    EXPECT_FALSE(stopResult);
    EXPECT_TRUE(comm->IsOpen());
    EXPECT_EQ(comm->Close(), 1) << "the owner still closes it";
}

TEST_F(CnCommWorkersTest, ClearedListener_IsNoLongerCalled) {
    // The listener is removed right after Open, so the byte sent 150 ms earlier must leave its
    // Receive count at 0.
    auto comm = OpenWith(ModeReceiveWorker);
    comm->SetListener(nullptr);
    pty.Send({1});
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(listener.Count(CommNotification::Receive), 0u);
}

TEST_F(CnCommWorkersTest, PullAndPush_MoveBytesBetweenPortAndBuffers) {
    // Mode 0 runs no workers, so the test moves bytes by hand; the 20 ms pause lets the three
    // bytes reach the port first.
    auto comm = OpenWith(0);
    pty.Send({5, 6, 7});
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(comm->PullToReceiveBuffer(3), 3u);
    EXPECT_EQ(comm->ReceiveBuffer().Size(), 3u);

    const std::vector<uint8_t> data = Sequence(1500);
    comm->SendBuffer().Append(data.data(), data.size());
    // 1500 bytes take two pushes: the first moves kPushChunk bytes, the second the rest, and a
    // third finds nothing.
    EXPECT_EQ(comm->PushFromSendBuffer(), CnComm::kPushChunk);
    EXPECT_EQ(comm->PushFromSendBuffer(), data.size() - CnComm::kPushChunk);
    EXPECT_EQ(comm->PushFromSendBuffer(), 0u);
    EXPECT_EQ(pty.Receive(data.size()), data);
}

}  // namespace
}  // namespace ledsign
