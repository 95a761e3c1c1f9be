/*
 * Runs callers' work on a few QThreads that share one mutex. Run() queues a Task held on its own
 * stack and waits, while Serve() on each thread takes tasks in queue order and marks them started,
 * then done. The first thread lasts until the destructor. Later ones are started from Run() when
 * every live thread has been held long, and each ends itself after kIdleRetire without work. An
 * ended thread leaves its QThread in retired_, and a later Run() joins it.
 */
#include "render_lane.h"

#include <malloc.h>

#include <algorithm>

namespace ledsign::agent {

namespace {

// Lets Run() see that it is already on a lane thread, where queueing and waiting could leave every
// thread waiting on the others.
thread_local bool onLaneThread = false;

}  // namespace

RenderLane::RenderLane() {
    const std::lock_guard lock(mutex_);
    StartThread();
}

RenderLane::~RenderLane() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    std::vector<std::unique_ptr<QThread>> threads;
    {
        // The threads are moved out and joined outside the lock, since each ending Serve() must
        // take the mutex to see closing_.
        const std::lock_guard lock(mutex_);
        threads.swap(threads_);
    }
    for (const auto& thread : threads)
        thread->wait();
}

void RenderLane::StartThread() {
    // Only the thread started while none exist is permanent; every later one may retire.
    const bool permanent = threads_.empty();
    auto thread =
        std::unique_ptr<QThread>(QThread::create([this, permanent] { Serve(permanent); }));
    thread->setObjectName(QStringLiteral("render%1").arg(threads_.size()));
    ++idle_;  // counted before it runs, so that a second Run() does not start another
    thread->start();
    threads_.push_back(std::move(thread));
}

void RenderLane::ReapFinished() {
    for (QThread* gone : retired_) {
        const auto it = std::find_if(threads_.begin(), threads_.end(),
                                     [gone](const auto& thread) { return thread.get() == gone; });
        if (it != threads_.end()) {
            (*it)->wait();
            threads_.erase(it);
        }
    }
    // The ended thread's fonts and pictures were freed into the heap: hand it back.
    if (!retired_.empty())
        malloc_trim(0);
    retired_.clear();
}

bool RenderLane::AllHeldLong() const {
    if (idle_ > 0 || running_.size() < threads_.size() - retired_.size())
        return false;
    // A thread's first work is slow as it loads the fonts: counted as long only later, or
    // every thread would start at once when all signs compile at start.
    const Clock::time_point now = Clock::now();
    return std::all_of(running_.begin(), running_.end(), [now](const Running& work) {
        // With kSpareAfter at 200 ms, work begun 250 ms ago counts as long; a thread's first work
        // counts only after 500 ms.
        return work.began <= now - (work.first ? kSpareAfterFirst : kSpareAfter);
    });
}

void RenderLane::Serve(bool permanent) {
    onLaneThread = true;
    bool first = true;
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto ready = [this] { return closing_ || !queue_.empty(); };
        if (permanent) {
            wake_.wait(lock, ready);
        } else if (!wake_.wait_for(lock, kIdleRetire, ready)) {
            --idle_;
            // A thread cannot join itself, so it leaves its QThread for ReapFinished() in a later
            // Run().
            retired_.push_back(QThread::currentThread());
            return;
        }
        if (closing_)
            return;
        Task* task = queue_.front();
        queue_.pop_front();
        task->started = true;
        --idle_;
        const Running work{Clock::now(), first};
        first = false;
        running_.push_back(work);
        lock.unlock();
        (*task->work)();
        lock.lock();
        running_.erase(std::find(running_.begin(), running_.end(), work));
        task->done = true;
        ++idle_;
        finished_.notify_all();
    }
}

void RenderLane::Run(const std::function<void()>& work) {
    if (onLaneThread) {
        work();
        return;
    }
    // The queued pointer stays valid because Run() returns only once done is set.
    Task task{&work};
    std::unique_lock lock(mutex_);
    ReapFinished();
    queue_.push_back(&task);
    wake_.notify_one();
    // Each kSpareAfter that passes with the task still unstarted is a chance to add a thread.
    while (!finished_.wait_for(lock, kSpareAfter, [&task] { return task.started; })) {
        ReapFinished();
        if (AllHeldLong() && static_cast<int>(threads_.size()) < kMaxThreads) {
            StartThread();
            wake_.notify_one();
        }
    }
    finished_.wait(lock, [&task] { return task.done; });
}

int RenderLane::Threads() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(threads_.size() - retired_.size());
}

}  // namespace ledsign::agent
