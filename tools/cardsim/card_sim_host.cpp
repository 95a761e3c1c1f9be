#include "cardsim/card_sim_host.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "link/line_settings.h"

namespace ledsign::cardsim {

namespace {

std::string ErrnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Sockets are written with send() so that a PC gone away is an error, not a SIGPIPE.
void WriteAll(int fd, std::span<const uint8_t> bytes, bool socket) {
    while (!bytes.empty()) {
        const ssize_t n = socket ? ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                 : ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // the line is gone; the PC notices the missing reply
        bytes = bytes.subspan(static_cast<size_t>(n));
    }
}

// Each PC may be a Telnet client that also proposes options of its own: the server takes binary
// transmission, suppressed go-ahead and COM-Port Control, and declines the rest.
std::vector<uint8_t> ServerAnswer(const telnet::TelnetCommand& command) {
    using namespace telnet;
    if (command.kind != TelnetCommand::Kind::kOption)
        return {};
    const bool wanted = command.option == kOptionBinary ||
                        command.option == kOptionSuppressGoAhead ||
                        command.option == kOptionComPort;
    if (command.verb == kWill)
        return OptionCommand(wanted ? kDo : kDont, command.option);
    if (command.verb == kDo)
        return OptionCommand(wanted && command.option != kOptionComPort ? kWill : kWont,
                             command.option);
    return {};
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
    for (int fd : waiting_)
        ::close(fd);
    if (listen_ >= 0)
        ::close(listen_);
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
    pacer_.Reset();
    std::lock_guard lock(mutex_);
    devicePath_ = name;
    return true;
}

bool CardSimHost::Listen(const std::string& host, uint16_t port, bool rfc2217, std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what;
        if (listen_ >= 0)
            ::close(listen_);
        listen_ = -1;
        return false;
    };
    CloseTerminal();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (const int status =
            ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found);
        status != 0)
        return fail(host + ": " + ::gai_strerror(status));
    std::string problem = "no address for " + host;
    for (const addrinfo* a = found; a && listen_ < 0; a = a->ai_next) {
        listen_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (listen_ < 0)
            continue;
        const int on = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(listen_, a->ai_addr, a->ai_addrlen) != 0 || ::listen(listen_, 8) != 0) {
            problem = ErrnoText("bind");
            ::close(listen_);
            listen_ = -1;
        }
    }
    ::freeaddrinfo(found);
    if (listen_ < 0)
        return fail(problem);
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    if (::getsockname(listen_, reinterpret_cast<sockaddr*>(&bound), &size) != 0)
        return fail(ErrnoText("getsockname"));
    const uint16_t boundPort =
        ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    rfc2217_ = rfc2217;
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::lock_guard lock(mutex_);
    devicePath_ = std::string(rfc2217 ? "rfc2217://" : "tcp://") + shownHost + ":" +
                  std::to_string(boundPort);
    return true;
}

CardSimHost::LineRequest CardSimHost::lineRequest() const {
    std::lock_guard lock(mutex_);
    return lineRequest_;
}

void CardSimHost::AcceptPc() {
    const int pc = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (pc < 0)
        return;
    const int on = 1;
    ::setsockopt(pc, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (master_ < 0) {
        master_ = pc;
        telnet_ = {};
    } else if (waiting_.size() < 8) {
        waiting_.push_back(pc);
    } else {
        ::close(pc);
    }
}

void CardSimHost::DropConnection() {
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
    telnet_ = {};
    pacer_.Reset();
    if (!waiting_.empty()) {
        master_ = waiting_.front();
        waiting_.pop_front();
    }
}

std::vector<uint8_t> CardSimHost::TakeTelnet(std::span<const uint8_t> received) {
    std::vector<uint8_t> data;
    std::vector<telnet::TelnetCommand> commands;
    telnet_.Feed(received, data, commands);
    std::optional<LineRequest> asked;
    for (const telnet::TelnetCommand& command : commands) {
        std::vector<uint8_t> answer = ServerAnswer(command);
        if (const auto setting = telnet::ParseComPortSetting(command);
            setting && setting->command < telnet::kServerReplyOffset) {
            LineRequest request;
            {
                std::lock_guard lock(mutex_);
                std::optional<uint32_t>* fields[] = {&lineRequest_.baud, &lineRequest_.dataSize,
                                                     &lineRequest_.parity, &lineRequest_.stopSize};
                *fields[setting->command - telnet::kSetBaudRate] = setting->value;
                request = lineRequest_;
            }
            asked = request;
            // The server confirms what it set: here, whatever was asked.
            const size_t size = setting->command == telnet::kSetBaudRate ? 4 : 1;
            std::vector<uint8_t> value(command.payload.end() - static_cast<ptrdiff_t>(size),
                                       command.payload.end());
            answer = telnet::ComPortCommand(
                static_cast<uint8_t>(setting->command + telnet::kServerReplyOffset), value);
        }
        WriteAll(master_, answer, true);
    }
    if (asked) {
        changed_.notify_all();
        if (onLineRequest)
            onLineRequest(*asked);
    }
    return data;
}

void CardSimHost::WriteToPc(std::span<const uint8_t> bytes) {
    if (rfc2217_)
        WriteAll(master_, telnet::EscapeData(bytes), true);
    else
        WriteAll(master_, bytes, listen_ >= 0);
}

uint32_t CardSimHost::lineBaud() const {
    if (listen_ >= 0) {
        if (!rfc2217_)
            return pacing.rawTcpBaud;
        std::lock_guard lock(mutex_);
        return lineRequest_.baud.value_or(pacing.rawTcpBaud);
    }
    // The PC sets the speed on its side of the terminal; both sides share one setting.
    const std::optional<int> speed = slave_ >= 0 ? LineSpeed(slave_) : std::nullopt;
    return speed && *speed > 0 ? static_cast<uint32_t>(*speed) : 0;
}

bool CardSimHost::SleepUntil(Clock::time_point when) {
    for (Clock::time_point now = Clock::now(); now < when; now = Clock::now()) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(when - now);
        const timespec wait = {static_cast<time_t>(left.count() / 1'000'000'000),
                               static_cast<long>(left.count() % 1'000'000'000)};
        pollfd wake = {wake_[0], POLLIN, 0};
        if (::ppoll(&wake, 1, &wait, nullptr) > 0)
            return false;
    }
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
    pollfd fds[4] = {
        {master_, POLLIN, 0}, {wake_[0], POLLIN, 0}, {watch_, POLLIN, 0}, {listen_, POLLIN, 0}};
    const int ready = ::poll(fds, 4, -1);
    if (ready < 0)
        return errno == EINTR;
    if (fds[1].revents != 0)
        return false;
    if (listen_ >= 0) {
        if (fds[3].revents & POLLIN)
            AcceptPc();
        if (master_ < 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            return true;
        uint8_t buffer[4096];
        const ssize_t n = ::recv(master_, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return true;
        if (n <= 0) {
            DropConnection();
            return PcWentAway();
        }
        std::span<const uint8_t> received(buffer, static_cast<size_t>(n));
        std::vector<uint8_t> data;
        if (rfc2217_) {
            data = TakeTelnet(received);
            received = data;
            if (received.empty())
                return true;
        }
        return HandleReceived(received);
    }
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
    if (slave_ >= 0)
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
    // Measured before pacing: the time the bytes spend on the line is not a pause.
    const bool quiet = Clock::now() - quietSince_ >= kResyncGap;
    const uint32_t baud = pacing.enabled ? lineBaud() : 0;
    if (baud > 0 && !SleepUntil(pacer_.Inbound(received.size(), baud, Clock::now())))
        return false;
    std::vector<uint8_t> replies;
    int delayMs = 0;
    bool hungUp = false;
    {
        std::lock_guard lock(mutex_);
        if (quiet)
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

    if (hungUp && listen_ >= 0) {
        // A device server whose line drops closes the connection and takes the next one.
        DropConnection();
        {
            std::lock_guard lock(mutex_);
            card_.LineReset();
        }
        changed_.notify_all();
        quietSince_ = Clock::now();
        return true;
    }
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
        if (baud > 0 && !SleepUntil(pacer_.Outbound(replies.size(), baud, Clock::now())))
            return false;
        WriteToPc(replies);
        if (onTraffic) {
            std::lock_guard lock(mutex_);
            onTraffic(false, replies);
        }
    }
    quietSince_ = Clock::now();
    return true;
}

}  // namespace ledsign::cardsim
