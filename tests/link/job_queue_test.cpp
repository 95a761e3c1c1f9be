// The simulator's background jobs: the poster is never held up, order is kept, nothing queued
// is lost at the end.
#include "cardsim/job_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <numeric>
#include <vector>

namespace ledsign::cardsim {
namespace {

using namespace std::chrono_literals;

TEST(JobQueueTest, SlowJob_DoesNotHoldUpThePoster) {
    JobQueue queue;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished = false;
    queue.Post([&] {
        released.wait_for(10s);
        finished = true;
    });
    EXPECT_FALSE(finished) << "Post ran the job on the poster's thread";
    release.set_value();
    queue.Drain();
    EXPECT_TRUE(finished);
}

TEST(JobQueueTest, JobsRunInOrderAndAllRunBeforeTheQueueGoes) {
    std::vector<int> ran;
    {
        JobQueue queue;
        for (int i = 0; i < 100; ++i)
            queue.Post([&ran, i] { ran.push_back(i); });
    }
    std::vector<int> expected(100);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ran, expected);
}

}  // namespace
}  // namespace ledsign::cardsim
