/*
 * Runs posted jobs in order on its own thread, with one mutex and condition variable shared by
 * Post, Drain, Work and the destructor.
 */
#include "cardsim/job_queue.h"

#include <utility>

namespace ledsign::cardsim {

JobQueue::JobQueue() : thread_([this] { Work(); }) {}

JobQueue::~JobQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void JobQueue::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void JobQueue::Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void JobQueue::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;  // stopping, and everything has run
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // busy_ keeps Drain waiting while a popped job runs, though jobs_ may already be empty.
        busy_ = true;
        // Unlocked during the job, so Post can queue more meanwhile.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace ledsign::cardsim
