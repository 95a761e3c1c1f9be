#include "cardsim/card_sim_host.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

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
}

CardSimHost::~CardSimHost() {
    Stop();
    CloseTerminal();
    for (int fd : wake_) {
        if (fd >= 0)
            ::close(fd);
    }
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
    std::lock_guard lock(mutex_);
    devicePath_ = name;
    return true;
}

std::string CardSimHost::devicePath() const {
    std::lock_guard lock(mutex_);
    return devicePath_;
}

void CardSimHost::CloseTerminal() {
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

// One round: wait for bytes from the PC, feed them to the card, send its replies. False when
// serving ends (Stop(), or a hang-up without a new terminal).
bool CardSimHost::ServeChunk() {
    pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, -1);
    if (ready < 0)
        return errno == EINTR;
    if (fds[1].revents != 0)
        return false;
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
        return true;

    uint8_t buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (n <= 0)
        return false;  // cannot happen while the host holds the terminal's side open
    const std::span<const uint8_t> received(buffer, static_cast<size_t>(n));

    std::vector<uint8_t> replies;
    int delayMs = 0;
    bool hungUp = false;
    {
        std::lock_guard lock(mutex_);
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
        return true;
    }
    if (replies.empty())
        return true;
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
    return true;
}

}  // namespace ledsign::cardsim
