// The agent's one compile thread: work from many signs' threads runs there, one at a time,
// and work asked from the lane's own thread does not wait on itself.
#include "agent/render_lane.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace ledsign::agent {
namespace {

TEST(RenderLaneTest, WorkFromManyThreadsRunsOnTheLaneOneAtATime) {
    RenderLane lane;
    std::mutex mutex;
    std::set<std::thread::id> ranOn;
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> done{0};
    std::vector<std::thread> signs;
    std::set<std::thread::id> callers;
    for (int i = 0; i < 8; ++i) {
        signs.emplace_back([&] {
            for (int k = 0; k < 20; ++k) {
                lane.Run([&] {
                    if (running.fetch_add(1) != 0)
                        ++overlaps;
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
    for (std::thread& sign : signs) {
        callers.insert(sign.get_id());
        sign.join();
    }
    EXPECT_EQ(done, 8 * 20);
    EXPECT_EQ(overlaps, 0);
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_FALSE(callers.count(*ranOn.begin()));
    EXPECT_NE(*ranOn.begin(), std::this_thread::get_id());
}

TEST(RenderLaneTest, WorkAskedFromTheLaneItselfRunsAtOnce) {
    RenderLane lane;
    bool inner = false;
    lane.Run([&] { lane.Run([&] { inner = true; }); });
    EXPECT_TRUE(inner);
}

}  // namespace
}  // namespace ledsign::agent
