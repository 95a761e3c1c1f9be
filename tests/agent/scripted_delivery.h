#pragma once
// A card for the agent's tests that answers as scripted: sends may be held mid-way, made to
// find no card, or refused (a project whose text is "refuse me"), and every show sent is kept.

#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "agent/show_text.h"
#include "agent/sign_delivery.h"

namespace ledsign::agent {

struct Sent {
    QString text;
    int programs = 0;
};

class ScriptedDelivery : public SignDelivery {
  public:
    DeliveryResult SendProject(ProjectModel& project) override {
        std::unique_lock lock(mutex_);
        ++started_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return !held_; });
        if (!unreachable_.empty() && unreachable_.front()) {
            unreachable_.pop_front();
            return {DeliveryOutcome::kUnreachable, QStringLiteral("no card answered")};
        }
        if (!unreachable_.empty())
            unreachable_.pop_front();
        if (ShowText(project) == QStringLiteral("refuse me"))
            return {DeliveryOutcome::kRefused, QStringLiteral("too wide")};
        sent_.push_back({ShowText(project), project.programCount()});
        changed_.notify_all();
        return {};
    }
    DeliveryResult Power(bool) override {
        std::lock_guard lock(mutex_);
        ++powerTries_;
        return powerResult_;
    }
    DeliveryResult SyncTime() override { return {}; }
    std::optional<int> CardType(QString*) override { return 0; }
    void Cancel() override {}

    void Hold(bool held) {
        std::lock_guard lock(mutex_);
        held_ = held;
        changed_.notify_all();
    }
    // Every power order meets this result.
    void SetPowerResult(DeliveryResult result) {
        std::lock_guard lock(mutex_);
        powerResult_ = std::move(result);
    }
    int powerTries() {
        std::lock_guard lock(mutex_);
        return powerTries_;
    }
    void FailNext(int times) {
        std::lock_guard lock(mutex_);
        unreachable_.assign(times, true);
    }
    // Until a send has begun (and waits while held).
    bool WaitStarted() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return started_ > 0; });
    }
    bool WaitSent(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60),
                                 [&] { return sent_.size() >= count; });
    }
    std::vector<Sent> sent() {
        std::lock_guard lock(mutex_);
        return sent_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int started_ = 0;
    std::deque<bool> unreachable_;
    std::vector<Sent> sent_;
    DeliveryResult powerResult_;
    int powerTries_ = 0;
};

}  // namespace ledsign::agent
