/*
 * Records every TransferObserver callback in public fields so tests can check what a transfer
 * dialog would have shown. List callbacks append to their vector, while range and finished are
 * overwritten. Every write takes one mutex, so callbacks may come from the transfer's own thread.
 * The public fields and the two accessors read without the lock.
 */
#pragma once
// A TransferObserver that writes down every call, for assertions on what a dialog would show.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "link/project_transfer.h"

namespace ledsign::test {

class RecordingObserver : public TransferObserver {
  public:
    void OnStatus(const std::string& text) override { Add(statuses, text); }
    void OnSummary(const std::string& text) override { Add(summaries, text); }
    void OnProgressRange(int frames) override { Set(range, frames); }
    void OnProgress(int position) override { Add(positions, position); }
    void OnCloseButton(const std::string& text) override { Add(buttons, text); }
    void OnFinished(const TransferReport& report) override {
        Set(finished, report);
        ++finishCalls;
    }

    std::vector<std::string> statuses;
    std::vector<std::string> summaries;
    // The value -1 tells a test that OnProgressRange never ran, as opposed to a range of 0 frames.
    int range = -1;
    std::vector<int> positions;
    std::vector<std::string> buttons;
    TransferReport finished;
    // finished keeps only the last report, so this count is what shows OnFinished ran exactly
    // once.
    int finishCalls = 0;

    // An empty string stands for "no status yet", so calling back() on an empty vector is avoided.
    std::string lastStatus() const { return statuses.empty() ? "" : statuses.back(); }
    int lastPosition() const { return positions.empty() ? 0 : positions.back(); }

  private:
    template <typename T, typename V>
    void Add(std::vector<T>& list, V value) {
        std::lock_guard lock(mutex_);
        list.push_back(value);
    }
    template <typename T, typename V>
    void Set(T& field, V value) {
        std::lock_guard lock(mutex_);
        field = value;
    }
    std::mutex mutex_;
};

}  // namespace ledsign::test
