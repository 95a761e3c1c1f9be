#include "cardsim/card_sim_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ledsign::cardsim {

namespace {

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

void WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // the line is gone; the PC notices the missing reply
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
}

}  // namespace

CardSimHost::CardSimHost(CardOptions options) : card_(options) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
        wake_[0] = wake_[1] = -1;
    // Without it the card still resynchronises on a pause; only a close goes unnoticed.
    watch_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
}

CardSimHost::~CardSimHost() {
    Stop();
    CloseTerminal();
    for (int fd : {wake_[0], wake_[1], watch_}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool CardSimHost::WatchDevice(const std::string& path) {
    openers_ = 0;
    if (watch_ < 0)
        return false;
    watchedDevice_ =
        ::inotify_add_watch(watch_, path.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
    return watchedDevice_ >= 0;
}

bool CardSimHost::Open(std::string* error) {
    auto fail = [&](const char* what) {
        if (error)
            *error = ErrnoText(what);
        CloseTerminal();
        return false;
    };
    CloseTerminal();
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return fail("posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail("unlockpt");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        return fail("ptsname");
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0)
        return fail("open terminal");
    termios raw{};
    if (::tcgetattr(slave_, &raw) != 0)
        return fail("tcgetattr");
    ::cfmakeraw(&raw);
    if (::tcsetattr(slave_, TCSANOW, &raw) != 0)
        return fail("tcsetattr");
    // After the host's own open, so that only the PC's opens and closes are counted.
    WatchDevice(name);
    std::lock_guard lock(mutex_);
    devicePath_ = name;
    return true;
}

std::string CardSimHost::devicePath() const {
    std::lock_guard lock(mutex_);
    return devicePath_;
}

void CardSimHost::CloseTerminal() {
    if (watchedDevice_ >= 0)
        ::inotify_rm_watch(watch_, watchedDevice_);
    watchedDevice_ = -1;
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = master_ = -1;
    std::lock_guard lock(mutex_);
    devicePath_.clear();
}

void CardSimHost::Start() {
    if (!thread_.joinable())
        thread_ = std::thread([this] { Serve(); });
}

void CardSimHost::Stop() {
    if (!thread_.joinable())
        return;
    RequestStop();
    thread_.join();
}

void CardSimHost::Run() {
    Serve();
}

void CardSimHost::RequestStop() {
    const char stop = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &stop, 1);
}

bool CardSimHost::WaitUntil(const std::function<bool(const CardSimulator&)>& done,
                            std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(card_); });
}

void CardSimHost::Serve() {
    while (ServeChunk()) {
    }
}

// One round: wait for bytes from the PC or for the PC closing the device, and deal with them.
// False when serving ends (Stop(), or a hang-up without a new terminal).
bool CardSimHost::ServeChunk() {
    pollfd fds[3] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}, {watch_, POLLIN, 0}};
    const int ready = ::poll(fds, 3, -1);
    if (ready < 0)
        return errno == EINTR;
    if (fds[1].revents != 0)
        return false;
    // A close first: bytes waiting now may already be the next PC's handshake. The closing PC's
    // last bytes may still be behind them, which does no harm, since only a frame left
    // half-way is dropped.
    if ((fds[2].revents & POLLIN) && TakeDeviceEvents() && !PcWentAway())
        return false;
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
        return true;

    uint8_t buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0)
        return false;  // cannot happen while the host holds the terminal's side open
    return HandleReceived(std::span<const uint8_t>(buffer, static_cast<size_t>(n)));
}

bool CardSimHost::TakeDeviceEvents() {
    bool lastClosed = false;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = ::read(watch_, events, sizeof events);
        if (n <= 0)
            return lastClosed;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->wd != watchedDevice_)
                continue;  // a device of before a hang-up
            // A close to none counts even when a new PC opened right after: the old exchange is
            // over either way.
            if (event->mask & IN_OPEN) {
                ++openers_;
            } else if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                openers_ = std::max(openers_ - 1, 0);
                lastClosed = lastClosed || openers_ == 0;
            }
        }
    }
}

bool CardSimHost::PcWentAway() {
    // A PC killed with the port open leaves the terminal exclusive; nobody but root could
    // open it again.
    ::ioctl(slave_, TIOCNXCL);
    // Only a frame left half-way is dropped: between frames the last bytes of a finished
    // exchange (its closing 's') may still be on their way through the terminal.
    {
        std::lock_guard lock(mutex_);
        card_.LineQuiet();
        if (onEvent) {
            for (const CardEvent& event : card_.TakeEvents())
                onEvent(event, card_);
        } else {
            card_.TakeEvents();
        }
    }
    changed_.notify_all();
    return true;
}

bool CardSimHost::HandleReceived(std::span<const uint8_t> received) {
    std::vector<uint8_t> replies;
    int delayMs = 0;
    bool hungUp = false;
    {
        std::lock_guard lock(mutex_);
        if (Clock::now() - quietSince_ >= kResyncGap)
            card_.LineQuiet();
        if (onTraffic)
            onTraffic(true, received);
        replies = card_.Receive(received);
        if (onEvent) {
            for (const CardEvent& event : card_.TakeEvents())
                onEvent(event, card_);
        } else {
            card_.TakeEvents();
        }
        delayMs = card_.options().faults.replyDelayMs;
        hungUp = card_.hungUp();
    }
    changed_.notify_all();

    if (hungUp) {
        CloseTerminal();
        std::string path;
        if (reopenAfterHangUp && Open()) {
            path = devicePath();
            std::lock_guard lock(mutex_);
            card_.LineReset();
        }
        changed_.notify_all();
        if (path.empty())
            return false;
        if (onReopened)
            onReopened(path);
        quietSince_ = Clock::now();
        return true;
    }
    if (!replies.empty()) {
        if (delayMs > 0) {
            // Waiting here is the card being slow; a Stop() still ends it at once.
            pollfd wake = {wake_[0], POLLIN, 0};
            if (::poll(&wake, 1, delayMs) > 0)
                return false;
        }
        WriteAll(master_, replies);
        if (onTraffic) {
            std::lock_guard lock(mutex_);
            onTraffic(false, replies);
        }
    }
    quietSince_ = Clock::now();
    return true;
}

}  // namespace ledsign::cardsim
