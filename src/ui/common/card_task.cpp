#include "ui/common/card_task.h"

#include <system_error>

namespace ledsign {

CardTask::CardTask(QObject* parent) : QObject(parent) {}

CardTask::~CardTask() {
    // The result posted back to this object is discarded with it.
    if (worker_.joinable())
        worker_.join();
}

bool CardTask::Start(Exchange exchange) {
    if (busy_ || !exchange)
        return false;
    if (worker_.joinable())
        worker_.join();
    try {
        worker_ = std::thread([this, exchange = std::move(exchange)] {
            const CommandResult result = exchange();
            QMetaObject::invokeMethod(
                this, [this, result] { Deliver(result); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error&) {
        return false;
    }
    busy_ = true;
    emit busyChanged(true);
    return true;
}

void CardTask::Deliver(const CommandResult& result) {
    worker_.join();
    busy_ = false;
    emit busyChanged(false);
    emit finished(result);
}

}  // namespace ledsign
