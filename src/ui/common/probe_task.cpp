/*
 * Runs ProbeCardParallel on worker_ and posts the report back to this object's thread, where
 * Deliver joins the thread and emits.
 */
#include "ui/common/probe_task.h"

#include <system_error>

#include "link/card_probe_parallel.h"
#include "link/serial_port_opener.h"

namespace ledsign {

ProbeTask::ProbeTask(QObject* parent) : QObject(parent) {}

ProbeTask::~ProbeTask() {
    if (worker_.joinable())
        worker_.join();
}

bool ProbeTask::Start(PortMap map, std::vector<int> ports) {
    // The opener is shared with the thread's lambda, which keeps it alive until the probe ends.
    auto opener = std::make_shared<SerialPortOpener>(std::move(map));
    return Run(opener, *opener, std::move(ports));
}

bool ProbeTask::Start(PortOpener& opener, std::vector<int> ports) {
    return Run(nullptr, opener, std::move(ports));
}

bool ProbeTask::Run(std::shared_ptr<PortOpener> keep, PortOpener& opener, std::vector<int> ports) {
    if (busy_)
        return false;
    // Assigning over a joinable std::thread ends the program, so any earlier thread is joined
    // first.
    if (worker_.joinable())
        worker_.join();
    try {
        worker_ = std::thread([this, keep = std::move(keep), &opener, ports = std::move(ports)] {
            const ProbeReport report = ProbeCardParallel(opener, ports);
            QMetaObject::invokeMethod(
                this, [this, report] { Deliver(report); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Set only after the thread started; Deliver, queued to this same thread, cannot run before
    // this.
    busy_ = true;
    emit busyChanged(true);
    return true;
}

void ProbeTask::Deliver(const ProbeReport& report) {
    worker_.join();
    busy_ = false;
    emit busyChanged(false);
    emit finished(report);
}

}  // namespace ledsign
