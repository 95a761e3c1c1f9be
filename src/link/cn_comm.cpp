// CnComm: opening, line settings, synchronous reads and writes, closing.
#include "link/cn_comm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "link/line_settings.h"
#include "link/line_state.h"

namespace ledsign {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Milliseconds to wait for poll(), rounded up so that a wait never ends just short of its
// deadline and spins.
int PollMs(Clock::duration remaining) {
    const auto ms = std::chrono::ceil<milliseconds>(remaining).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
}

// 10 bits a byte on an 8N1 line.
milliseconds LineTime(size_t bytes, int baud) {
    if (baud <= 0)
        return milliseconds(0);
    return milliseconds((static_cast<long long>(bytes) * 10'000 + baud - 1) / baud);
}

}  // namespace

CnComm::CnComm(uint32_t mode, PortMap ports) : mode_(mode), ports_(std::move(ports)) {
    InitObjects();
}

CnComm::~CnComm() {
    if (IsOpen())
        Close(kCloseWaitMs);
    else if (AnyWorker())
        StopWorkers(kCloseWaitMs);
    FreeObjects();
}

void CnComm::InitObjects() {
    for (WorkerSlot& slot : workers_)
        slot.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void CnComm::FreeObjects() {
    for (WorkerSlot& slot : workers_) {
        if (slot.wakeFd >= 0)
            ::close(slot.wakeFd);
        slot.wakeFd = -1;
    }
    if (stopFd_ >= 0)
        ::close(stopFd_);
    stopFd_ = -1;
}

int CnComm::StopFdForThisThread() const {
    return IsWorkerThread() ? stopFd_ : -1;
}

bool CnComm::PollUnlessStopped(int fd, short events, int ms, short* revents) {
    pollfd fds[2] = {{fd, events, 0}, {StopFdForThisThread(), POLLIN, 0}};
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, ms);
    *revents = fds[0].revents;
    if (ready < 0)
        return errno == EINTR;
    return !(fds[1].fd >= 0 && (fds[1].revents & POLLIN));
}

bool CnComm::SetMode(uint32_t mode) {
    if (IsOpen())
        return false;
    mode_ = mode;
    return true;
}

bool CnComm::Open(int port, int baud) {
    if (port < kFirstPortNumber || port > kLastPortNumber) {
        lastOpenFailure_ = {OpenFailureKind::kBadNumber, port, {}, 0, baud};
        return false;
    }
    // The old line closes first: its workers may still report under the old number.
    if (IsOpen())
        Close(kCloseWaitMs);
    port_ = port;
    devicePath_ = ports_.DevicePath(port);
    return OpenDevice(baud);
}

bool CnComm::OpenPath(const std::string& device, int baud) {
    if (IsOpen())
        Close(kCloseWaitMs);
    port_ = ports_.PortForDevice(device).value_or(-1);
    devicePath_ = device;
    return OpenDevice(baud);
}

bool CnComm::OpenDevice(int baud) {
    lastOpenFailure_ = {OpenFailureKind::kUnknown, port_, devicePath_, 0, baud};
    lineDropped_ = false;
    if (!OpenHandle())
        return false;
    if (!ApplyLineSettings(baud)) {
        lastOpenFailure_.kind = OpenFailureKind::kLineSettings;
        Close(kCloseWaitMs);
        return false;
    }
    if (!SetupPort()) {
        lastOpenFailure_ = OpenFailureFromErrno(port_, devicePath_, errno);
        Close(kCloseWaitMs);
        return false;
    }
    {
        const std::lock_guard lock(lineErrorMutex_);
        errorBaseline_ = ReadLineCounters(fd_);
    }
    if ((mode_ & (ModeEventWorker | ModeReceiveWorker | ModeSendWorker)) && !StartWorkers()) {
        lastOpenFailure_ = OpenFailureFromErrno(port_, devicePath_, EAGAIN);
        Close(kCloseWaitMs);
        return false;
    }
    lastOpenFailure_ = {};
    return true;
}

bool CnComm::OpenHandle() {
    if (IsOpen())
        Close(kCloseWaitMs);
    if (devicePath_.empty()) {
        SetOpenFailure({OpenFailureKind::kNoDeviceForNumber, port_, {}, 0, 0});
        return false;
    }
    // Non-blocking, so that opening a modem line without carrier does not hang; poll() paces
    // every read and write.
    const int fd = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // EBUSY here is another program's TIOCEXCL.
        SetOpenFailure(OpenFailureFromErrno(port_, devicePath_, errno));
        return false;
    }
    if (!isatty(fd)) {
        ::close(fd);
        SetOpenFailure({OpenFailureKind::kNotATerminal, port_, devicePath_, ENOTTY, 0});
        return false;
    }
    // The lock keeps out every other opener, root and this process included; TIOCEXCL adds
    // the kernel's refusal for programs that do not lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        SetOpenFailure(OpenFailureFromErrno(port_, devicePath_, errno));
        ::close(fd);
        return false;
    }
    ioctl(fd, TIOCEXCL);
    fd_ = fd;
    return true;
}

bool CnComm::ApplyLineSettings(int baud) {
    if (!IsOpen() || !ApplyRawLine(fd_, baud))
        return false;
    baud_ = baud;
    return true;
}

bool CnComm::SetupPort() {
    // The driver's queues are the kernel's (4 KiB and more); only timeouts and a clean start
    // are ours to set.
    timeouts_ = (mode_ & ModeOverlapped) ? kOverlappedTimeouts : kSynchronousTimeouts;
    return Purge(kPurgeAll);
}

int CnComm::Close(uint32_t waitMs) {
    if (!IsOpen() || IsWorkerThread())
        return 0;
    StopWorkers(waitMs);
    if (mode_ & (ModeFlushOnClose | ModeDrainOnStop))
        WaitForOutputToLeave(PendingOutput(fd_), waitMs);
    Purge(kPurgeAll);
    ioctl(fd_, TIOCNXCL);
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 1 : 0;
}

bool CnComm::Purge(uint32_t purge) {
    if (!IsOpen())
        return false;
    // Only bytes the driver still holds are discarded. On a pseudo-terminal nothing is ever
    // held (sent bytes are already with the far end), yet a flush there would drop bytes in
    // flight to it: the closing byte of an exchange, for one.
    const bool clearOutput = (purge & PurgeClearOutput) && PendingOutput(fd_) > 0;
    return DiscardQueues(fd_, purge & PurgeClearInput, clearOutput);
}

uint32_t CnComm::ClearLineErrors(size_t* queued) {
    if (queued != nullptr)
        *queued = IsOpen() ? PendingInput(fd_) : 0;
    if (!IsOpen())
        return 0;
    const std::lock_guard lock(lineErrorMutex_);
    const std::optional<LineCounters> now = ReadLineCounters(fd_);
    if (!now)
        return 0;
    const uint32_t errors = errorBaseline_ ? LineErrorsBetween(*errorBaseline_, *now) : 0;
    errorBaseline_ = now;
    return errors;
}

size_t CnComm::ReadBytes(uint8_t* buffer, size_t count, uint32_t timeoutMs) {
    if (!IsOpen() || count == 0)
        return 0;
    ClearLineErrors();
    if ((mode_ & ModeOverlapped) && timeoutMs != kInfinite) {
        // Too short to wait for anything: only what has already arrived.
        if (timeoutMs < 6)
            return ReadTimed(buffer, count, 0, 0, 0);
        const uint32_t perByte = timeouts_.readTotalConstant;
        return ReadTimed(buffer, count, std::min(timeoutMs, perByte), perByte, timeoutMs);
    }
    const uint32_t total =
        timeouts_.readTotalConstant + timeouts_.readTotalMultiplier * static_cast<uint32_t>(count);
    return ReadTimed(buffer, count, total, timeouts_.readInterval, total);
}

size_t CnComm::ReadTimed(uint8_t* buffer, size_t count, uint32_t firstByteMs, uint32_t intervalMs,
                         uint32_t totalMs) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point totalEnd = start + milliseconds(totalMs);
    Clock::time_point lastByte = start;
    size_t got = 0;
    bool hungUp = false;
    while (got < count) {
        const ssize_t n = ::read(fd_, buffer + got, count - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            lastByte = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // With VMIN and VTIME 0 the driver reports "nothing yet" as 0; a hang-up shows in poll.
        // A hung-up terminal also reads as 0 (and polls readable): once what was left has been
        // read, nothing more will come.
        if ((n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) || hungUp) {
            lineDropped_ = true;
            break;
        }
        const Clock::time_point deadline = std::min(
            got == 0 ? start + milliseconds(firstByteMs) : lastByte + milliseconds(intervalMs),
            totalEnd);
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            break;
        short revents = 0;
        if (!PollUnlessStopped(fd_, POLLIN, PollMs(deadline - now), &revents))
            break;
        if (revents != 0 && !(revents & POLLIN)) {
            lineDropped_ = true;  // hung up, nothing more will come
            break;
        }
        hungUp = (revents & (POLLHUP | POLLERR)) != 0;
    }
    bytesRead_ += got;
    return got;
}

uint8_t* CnComm::ReadTerminated(uint8_t* buffer, int capacity, uint32_t timeoutMs) {
    if (capacity < 1)
        return buffer;
    const size_t wanted = static_cast<size_t>(capacity) - 1;
    size_t got = 0;
    if (wanted > 0) {
        if (mode_ & ModeBufferedReceive) {
            // Nobody else fills the buffer: fetch what the port holds.
            if (!HasReceivingWorker() && IsOpen()) {
                if (const size_t waiting = PendingInput(fd_); waiting > 0)
                    PullToReceiveBuffer(waiting);
            }
            got = receiveBuffer_.Take(buffer, wanted);
        } else {
            got = ReadBytes(buffer, wanted, timeoutMs);
        }
    }
    buffer[got] = 0;
    return buffer;
}

size_t CnComm::Write(size_t count, const uint8_t* data) {
    if (!(mode_ & ModeBufferedSend))
        return WritePort(data, count);
    if (count == 0)
        return 0;
    sendBuffer_.Append(data, count);
    if (HasSendingWorker()) {
        SetWake(kEventWorker);
        SetWake(kSendWorker);
    } else if (IsOpen()) {
        // No worker will send it: send it now rather than leave it to be discarded.
        while (sendBuffer_.Size() > 0 && PushFromSendBuffer() > 0) {
        }
    }
    return 0;
}

size_t CnComm::WritePort(const uint8_t* data, size_t count) {
    if (!IsOpen() || count == 0)
        return 0;
    ClearLineErrors();
    const uint32_t total = timeouts_.writeTotalConstant +
                           timeouts_.writeTotalMultiplier * static_cast<uint32_t>(count);
    const size_t written = WriteTimed(data, count, total);
    if (written > 0) {
        outputSinceEmpty_ = true;
        // The kernel takes the bytes at once but sends them at line speed. Waiting until they
        // are out lets the reply read start when the card can answer, and keeps Close's purge
        // from discarding a closing byte still in the queue.
        WaitForOutputToLeave(written, timeouts_.writeTotalConstant);
    }
    bytesWritten_ += written;
    return written;
}

size_t CnComm::WriteTimed(const uint8_t* data, size_t count, uint32_t totalMs) {
    const Clock::time_point end = Clock::now() + milliseconds(totalMs);
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, data + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            break;
        const Clock::time_point now = Clock::now();
        if (now >= end)
            break;
        short revents = 0;
        if (!PollUnlessStopped(fd_, POLLOUT, PollMs(end - now), &revents))
            break;
        if (revents != 0 && !(revents & POLLOUT))
            break;
    }
    return done;
}

void CnComm::WaitForOutputToLeave(size_t count, uint32_t graceMs) {
    const Clock::time_point deadline =
        Clock::now() + LineTime(count, baud_) + milliseconds(graceMs);
    // Flow control may hold the queue forever; the deadline bounds the wait.
    for (size_t pending = PendingOutput(fd_); pending > 0; pending = PendingOutput(fd_)) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return;
        const auto nap = std::clamp(LineTime(pending, baud_), milliseconds(1), milliseconds(20));
        // Only the stop descriptor is waited on: it doubles as an interruptible sleep.
        short ignored = 0;
        if (!PollUnlessStopped(-1, 0, PollMs(std::min<Clock::duration>(nap, deadline - now)),
                               &ignored))
            return;
    }
}

size_t CnComm::Write(std::span<const uint8_t> bytes) {
    if (mode_ & ModeBufferedSend) {
        Write(bytes.size(), bytes.data());
        return bytes.size();
    }
    return WritePort(bytes.data(), bytes.size());
}

std::vector<uint8_t> CnComm::Read(size_t count) {
    std::vector<uint8_t> bytes(count);
    if (!(mode_ & ModeBufferedReceive)) {
        bytes.resize(ReadBytes(bytes.data(), count, kInfinite));
        return bytes;
    }
    // Buffered: the same timing, watching the receive buffer instead of the device.
    const Clock::time_point start = Clock::now();
    const milliseconds total(timeouts_.readTotalConstant);
    Clock::time_point lastByte = start;
    size_t got = 0;
    while (got < count) {
        if (!HasReceivingWorker() && IsOpen()) {
            if (const size_t waiting = PendingInput(fd_); waiting > 0)
                PullToReceiveBuffer(waiting);
        }
        if (const size_t taken = receiveBuffer_.Take(bytes.data() + got, count - got)) {
            got += taken;
            lastByte = Clock::now();
            continue;
        }
        const Clock::time_point now = Clock::now();
        const Clock::time_point deadline =
            got == 0 ? start + total
                     : std::min(lastByte + milliseconds(timeouts_.readInterval), start + total);
        if (now >= deadline)
            break;
        std::this_thread::sleep_for(std::min<Clock::duration>(milliseconds(5), deadline - now));
    }
    bytes.resize(got);
    return bytes;
}

}  // namespace ledsign
