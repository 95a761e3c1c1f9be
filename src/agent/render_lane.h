#pragma once
// One thread that compiles the shows of every sign of the agent. Qt keeps its font engines
// per thread, so compiling on each sign's own thread would load the same font data once a
// sign; the signs' threads keep the line work, and wait here only for the compile.

#include <QObject>
#include <QThread>
#include <functional>

namespace ledsign::agent {

class RenderLane {
  public:
    RenderLane();
    ~RenderLane();  // after every caller of Run() has returned
    RenderLane(const RenderLane&) = delete;
    RenderLane& operator=(const RenderLane&) = delete;

    // Runs `work` on the lane's thread and returns when it is done; one work at a time, in
    // the order asked. Any thread, the lane's own included.
    void Run(const std::function<void()>& work);

  private:
    QThread thread_;
    QObject context_;  // lives on thread_: the queued calls run there
};

}  // namespace ledsign::agent
