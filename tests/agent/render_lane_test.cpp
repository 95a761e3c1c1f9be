// The agent's compile threads: work from many signs' threads runs there, a long work never
// holds up another sign's, the threads stay few, and work asked from a lane thread does not
// wait on itself.
#include "agent/render_lane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace ledsign::agent {
namespace {

// A work that holds its thread until Open().
class Gate {
  public:
    void Wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    void WaitForWaiters(int count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ >= count; });
    }
    void Open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

TEST(RenderLaneTest, WorkFromManyThreads_RunsOnFewLaneThreadsAndAllIsDone) {
    RenderLane lane;
    std::mutex mutex;
    std::set<std::thread::id> ranOn;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> done{0};
    std::vector<std::thread> signs;
    // Marked on the callers' own threads: their ids may be reused by lane threads started
    // after a caller has ended, so ids cannot tell them apart.
    static thread_local bool onCaller = false;
    std::atomic<int> ranOnCaller{0};
    const std::thread::id mainThread = std::this_thread::get_id();
    for (int i = 0; i < 8; ++i) {
        signs.emplace_back([&] {
            onCaller = true;
            for (int k = 0; k < 20; ++k) {
                lane.Run([&] {
                    if (onCaller || std::this_thread::get_id() == mainThread)
                        ++ranOnCaller;
                    const int now = running.fetch_add(1) + 1;
                    int most = mostAtOnce.load();
                    while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
                    }
                    {
                        std::lock_guard lock(mutex);
                        ranOn.insert(std::this_thread::get_id());
                    }
                    running.fetch_sub(1);
                });
                // Run() returns only once the work is done.
                ++done;
            }
        });
    }
    for (std::thread& sign : signs)
        sign.join();
    EXPECT_EQ(done, 8 * 20);
    EXPECT_LE(mostAtOnce, RenderLane::kMaxThreads);
    EXPECT_LE(static_cast<int>(ranOn.size()), RenderLane::kMaxThreads);
    EXPECT_LE(lane.Threads(), RenderLane::kMaxThreads);
    EXPECT_EQ(ranOnCaller, 0);
}

// Every sign compiling at once at start: short works, each thread would load the fonts again.
TEST(RenderLaneTest, BurstOfShortWork_StaysOnOneThread) {
    RenderLane lane;
    std::atomic<int> done{0};
    std::vector<std::thread> signs;
    for (int i = 0; i < 50; ++i) {
        signs.emplace_back([&] {
            for (int k = 0; k < 4; ++k) {
                lane.Run([] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
                ++done;
            }
        });
    }
    for (std::thread& sign : signs)
        sign.join();
    EXPECT_EQ(done, 50 * 4);
    EXPECT_EQ(lane.Threads(), 1);
}

TEST(RenderLaneTest, LongWorkOfOneSign_DoesNotHoldUpAnotherSign) {
    RenderLane lane;
    Gate heavy;
    std::atomic<bool> heavyDone{false};
    std::thread first([&] {
        lane.Run([&] { heavy.Wait(); });
        heavyDone = true;
    });
    heavy.WaitForWaiters(1);
    // The first sign's work is still running: the second's runs beside it and returns.
    bool secondRan = false;
    lane.Run([&] { secondRan = true; });
    EXPECT_TRUE(secondRan);
    EXPECT_FALSE(heavyDone);
    heavy.Open();
    first.join();
    EXPECT_TRUE(heavyDone);
}

TEST(RenderLaneTest, EveryThreadBusy_FurtherWorkWaitsItsTurnAndNoMoreThreadsStart) {
    RenderLane lane;
    Gate gate;
    std::vector<std::thread> heavy;
    for (int i = 0; i < RenderLane::kMaxThreads; ++i)
        heavy.emplace_back([&] { lane.Run([&] { gate.Wait(); }); });
    gate.WaitForWaiters(RenderLane::kMaxThreads);
    EXPECT_EQ(lane.Threads(), RenderLane::kMaxThreads);
    std::atomic<bool> queuedRan{false};
    std::thread queued([&] { lane.Run([&] { queuedRan = true; }); });
    // Nothing can take it until a thread is free; opening the gate lets it run.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(queuedRan);
    EXPECT_EQ(lane.Threads(), RenderLane::kMaxThreads);
    gate.Open();
    queued.join();
    for (std::thread& thread : heavy)
        thread.join();
    EXPECT_TRUE(queuedRan);
}

TEST(RenderLaneTest, WorkAskedFromTheLaneItselfRunsAtOnce) {
    RenderLane lane;
    bool inner = false;
    lane.Run([&] { lane.Run([&] { inner = true; }); });
    EXPECT_TRUE(inner);
}

TEST(RenderLaneTest, QuietLane_KeepsOneThread) {
    RenderLane lane;
    EXPECT_EQ(lane.Threads(), 1);
    lane.Run([] {});
    lane.Run([] {});
    EXPECT_EQ(lane.Threads(), 1);
}

}  // namespace
}  // namespace ledsign::agent
