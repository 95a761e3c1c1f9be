#pragma once
// Runs jobs one after another, in the order given, on a thread of its own, so that slow work
// (writing a received transfer as pictures) does not keep the card from answering. Nothing
// queued is dropped: the destructor runs what is still waiting, then joins.
// Post() may be called from any thread; jobs must not call Post() on their own queue's
// destructor path.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ledsign::cardsim {

class JobQueue {
  public:
    JobQueue();
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Returns at once; the job runs after every job posted before it.
    void Post(std::function<void()> job);
    // Waits until every job posted so far has run.
    void Drain();

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

}  // namespace ledsign::cardsim
