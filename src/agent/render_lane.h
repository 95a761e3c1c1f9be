#pragma once
// The threads that compile the shows of every sign of the agent. Qt keeps its font engines
// per thread, so compiling on each sign's own thread would load the same font data once a
// sign; the signs' threads keep the line work and wait here only for the compile.
//
// A few threads, not one: a sign whose show takes long to compile (many large pictures) holds
// one of them, and another sign's work goes to the next idle one, so it never waits behind
// it. A thread is started only for work that waits while every running thread has been held
// by one work for kSpareAfter (for kSpareAfterFirst when it is the thread's first, which loads
// the fonts), at most kMaxThreads: a burst of short compiles (every sign at start) stays on the
// threads there are, since each thread loads the fonts again (some 20 MB with three CJK faces) and
// keeps its own heap. Those beyond the first end after kIdleRetire without work, so a quiet agent
// keeps one.

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ledsign::agent {

class RenderLane {
  public:
    static constexpr int kMaxThreads = 4;
    static constexpr std::chrono::seconds kIdleRetire{10};
    static constexpr std::chrono::milliseconds kSpareAfter{200};
    static constexpr std::chrono::milliseconds kSpareAfterFirst{500};

    RenderLane();
    ~RenderLane();  // after every caller of Run() has returned
    RenderLane(const RenderLane&) = delete;
    RenderLane& operator=(const RenderLane&) = delete;

    // Runs `work` on one of the lane's threads and returns when it is done. Works asked while
    // every thread is busy and no more may start run in the order asked. Any thread; work
    // asked from a lane thread runs there at once.
    void Run(const std::function<void()>& work);

    // Threads running now (busy or idle): for tests and the memory figures.
    int Threads() const;

  private:
    using Clock = std::chrono::steady_clock;
    struct Task {
        const std::function<void()>* work = nullptr;
        bool started = false;
        bool done = false;
    };

    void StartThread();  // mutex_ held
    void Serve(bool permanent);
    void ReapFinished();  // mutex_ held
    // Every thread is held by one work begun kSpareAfter (first: kSpareAfterFirst) ago or
    // earlier. mutex_ held.
    bool AllHeldLong() const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // a task queued, or the lane closing
    std::condition_variable finished_;  // a task done
    std::deque<Task*> queue_;
    std::vector<std::unique_ptr<QThread>> threads_;
    std::vector<QThread*> retired_;  // ended on their own, to be joined and freed
    struct Running {
        Clock::time_point began;
        bool first = false;  // the thread's first work
        friend bool operator==(const Running&, const Running&) = default;
    };
    std::vector<Running> running_;
    int idle_ = 0;
    bool closing_ = false;
};

}  // namespace ledsign::agent
