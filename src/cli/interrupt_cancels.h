#pragma once
// Ctrl-C (or a termination request) while a send runs: the first stops the transfer before its
// next block, a second ends the program at once. One send at a time; main thread only.

#include <signal.h>

#include <atomic>

namespace ledsign::cli {

// `Sending` has a Cancel() that is async-signal-safe (atomic stores only).
template <typename Sending>
class InterruptCancels {
  public:
    explicit InterruptCancels(Sending& sending) {
        current().store(&sending);
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~InterruptCancels() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
        current().store(nullptr);
    }
    InterruptCancels(const InterruptCancels&) = delete;
    InterruptCancels& operator=(const InterruptCancels&) = delete;

  private:
    static std::atomic<Sending*>& current() {
        static std::atomic<Sending*> sending{nullptr};
        return sending;
    }
    static void OnInterrupt(int signal) {
        if (Sending* sending = current().load())
            sending->Cancel();
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
    }

    struct sigaction previousInt_ = {};
    struct sigaction previousTerm_ = {};
};

}  // namespace ledsign::cli
