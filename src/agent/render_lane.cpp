#include "render_lane.h"

namespace ledsign::agent {

RenderLane::RenderLane() {
    thread_.setObjectName(QStringLiteral("render"));
    context_.moveToThread(&thread_);
    thread_.start();
}

RenderLane::~RenderLane() {
    thread_.quit();
    thread_.wait();
}

void RenderLane::Run(const std::function<void()>& work) {
    if (QThread::currentThread() == &thread_) {
        work();
        return;
    }
    QMetaObject::invokeMethod(&context_, work, Qt::BlockingQueuedConnection);
}

}  // namespace ledsign::agent
