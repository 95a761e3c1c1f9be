// CnComm's optional modes: worker threads, the receive and send buffers, notifications.
#include "link/cn_comm.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include "link/line_settings.h"
#include "link/line_state.h"

namespace ledsign {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The port whose worker runs on this thread, so that a notification handler calling back
// into Close or StopWorkers is refused instead of joining its own thread.
thread_local const CnComm* tWorkerOwner = nullptr;

// Each pass of EventLoopTimed waits this long for a wake before it checks for input and pushes one
// chunk.
constexpr int kTimedPassMs = 50;
// The receive worker checks the driver's input queue about this often when nothing wakes it.
constexpr int kReceivePollMs = 50;
// Kept short because the overlapped loop also polls modem lines and output-empty on each pass, so
// those events are seen within about 10 ms.
constexpr int kLineEventPassMs = 10;
// The longest time a queued byte waits for the send worker when no wake arrives.
constexpr int kSendPeriodMs = 200;
// How often DrainSendBuffer looks at the send buffer's size to judge progress.
constexpr int kDrainStepMs = 50;

}  // namespace

// True only on threads started by RunWorker for this object, because RunWorker is the only place
// that sets tWorkerOwner.
bool CnComm::IsWorkerThread() const {
    return tWorkerOwner == this;
}

bool CnComm::AnyWorker() const {
    return startedWorkers_ != 0;
}

// Becomes false as soon as StopWorkers clears running_, even while the threads are still being
// joined.
bool CnComm::WorkersRunning() const {
    return AnyWorker() && running_;
}

// The event worker counts as a sender because both of its loops push from the send buffer.
bool CnComm::HasSendingWorker() const {
    return (startedWorkers_ & ((1u << kEventWorker) | (1u << kSendWorker))) != 0;
}

bool CnComm::HasReceivingWorker() const {
    return (startedWorkers_ & ((1u << kEventWorker) | (1u << kReceiveWorker))) != 0;
}

// Writing to the eventfd makes it readable, so every WaitWake on this worker returns true until
// ResetWake. Several SetWake calls still need only one reset.
void CnComm::SetWake(WorkerKind kind) {
    const uint64_t one = 1;
    if (workers_[kind].wakeFd >= 0) [[maybe_unused]]
        const ssize_t ignored = ::write(workers_[kind].wakeFd, &one, sizeof one);
}

// The read takes the whole counter, which turns the event off. It is done only when the descriptor
// exists.
void CnComm::ResetWake(WorkerKind kind) {
    uint64_t value = 0;
    if (workers_[kind].wakeFd >= 0) [[maybe_unused]]
        const ssize_t ignored = ::read(workers_[kind].wakeFd, &value, sizeof value);
}

// Returns true only for the wake. If `fd` becomes readable first, the result is false, and the
// caller then looks at the port itself.
bool CnComm::WaitWake(WorkerKind kind, int ms, int fd) {
    pollfd fds[2] = {{workers_[kind].wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = ::poll(fds, fd >= 0 ? 2 : 1, ms);
    if (ready > 0 && (fds[0].revents & POLLIN))
        return true;
    // A hung-up or failed line answers every poll at once: wait the pass out on the wake
    // alone, so a worker on an unplugged adapter does not spin.
    if (fd >= 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)))
        return WaitWake(kind, ms);
    return false;
}

// running_ is set before any thread exists so a new worker does not see a stop and exit at once. A
// slot without a wake eventfd counts as a failed start, like a thread that cannot be created. In
// both cases the workers already started are stopped and the call returns false.
bool CnComm::StartWorkers() {
    if (AnyWorker())
        return false;
    running_ = true;
    {
        const std::lock_guard lock(resumeMutex_);
        // Chosen again on every start, so a ResumeWorkers call made before StartWorkers has no
        // effect.
        resumed_ = !(mode_ & ModeWorkersSuspended);
    }
    const std::pair<uint32_t, WorkerKind> wanted[] = {
        {ModeEventWorker, kEventWorker},
        {ModeReceiveWorker, kReceiveWorker},
        {ModeSendWorker, kSendWorker},
    };
    for (const auto& [bit, kind] : wanted) {
        if (!(mode_ & bit))
            continue;
        // A worker is started only when its wake eventfd exists.
        bool started = workers_[kind].wakeFd >= 0;
        if (started) {
            // Clears a wake left over from an earlier stop, so the new worker does not begin with
            // a false wake.
            ResetWake(kind);
            try {
                workers_[kind].thread = std::thread([this, kind = kind] { RunWorker(kind); });
                startedWorkers_ |= 1u << kind;
            } catch (const std::system_error&) {
                started = false;
            }
        }
        if (!started) {
            StopWorkers(kCloseWaitMs);
            return false;
        }
    }
    return true;
}

// resumed_ is set under the mutex so a worker that is testing the wait predicate cannot miss the
// notify.
void CnComm::ResumeWorkers() {
    {
        const std::lock_guard lock(resumeMutex_);
        resumed_ = true;
    }
    resumeSignal_.notify_all();
}

// tWorkerOwner is set before anything else, so any notification this thread delivers already sees
// itself as a worker. A worker that is stopped while still suspended returns without running its
// loop.
void CnComm::RunWorker(WorkerKind kind) {
    tWorkerOwner = this;
    {
        std::unique_lock lock(resumeMutex_);
        resumeSignal_.wait(lock, [this] { return resumed_ || !running_; });
    }
    if (!running_)
        return;
    if (mode_ & ModeWorkersAboveNormal) {
        // Best effort: raising a thread's priority needs a privilege we may not have.
        const id_t self = static_cast<id_t>(gettid());
        // getpriority may really return -1, so only the errno check tells a failure apart from a
        // nice value of -1. A lower nice value gives the thread a higher priority, and a failed
        // setpriority is ignored.
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, self);
        if (errno == 0)
            setpriority(PRIO_PROCESS, self, nice - 1);
    }
    switch (kind) {
        // ModeOverlapped picks the loop that reports line events. Without it, the event worker
        // only handles input and sending on a timer. The loop's exit code is discarded.
        case kEventWorker:
            (mode_ & ModeOverlapped) ? EventLoopOverlapped() : EventLoopTimed();
            break;
        case kReceiveWorker:
            ReceivePollLoop();
            break;
        case kSendWorker:
            SendLoop();
            break;
        case kWorkerCount:
            break;
    }
}

// The steps run in order. The drain happens while the workers are still sending. Then come the
// stop flag, the resume wake, the stop eventfd and the join. Last, the stop eventfd is cleared so
// that later waits on this thread are not cut short.
bool CnComm::StopWorkers(uint32_t waitMs) {
    if (!AnyWorker() || IsWorkerThread())
        return false;
    if ((mode_ & ModeDrainOnStop) && (mode_ & ModeBufferedSend))
        DrainSendBuffer(waitMs);
    running_ = false;
    {
        // Taken so that a suspended worker between its check and its wait cannot miss this.
        const std::lock_guard lock(resumeMutex_);
    }
    resumeSignal_.notify_all();
    // Cuts short whatever port wait a worker is in: an overlapped write may otherwise take 10 s.
    const uint64_t one = 1;
    if (stopFd_ >= 0) [[maybe_unused]]
        const ssize_t ignored = ::write(stopFd_, &one, sizeof one);
    JoinWorkers();
    uint64_t cleared = 0;
    if (stopFd_ >= 0) [[maybe_unused]]
        const ssize_t ignored = ::read(stopFd_, &cleared, sizeof cleared);
    // What the workers could not send goes out now, or is given up when the line takes none.
    if ((mode_ & ModeDrainOnStop) && (mode_ & ModeBufferedSend) && IsOpen()) {
        // Runs on the owning thread, so no stop cuts these writes short. It ends when the buffer
        // is empty or a push sends nothing.
        while (sendBuffer_.Size() > 0 && PushFromSendBuffer() > 0) {
        }
    }
    return true;
}

// Example: with waitMs 500, a buffer that shrinks at least every 500 ms keeps the wait going. If
// its size stays the same for 500 ms, about ten steps, the wait ends. With waitMs 0 it returns at
// once. Growth does not count as progress, but it raises the size that later shrinking is measured
// against.
void CnComm::DrainSendBuffer(uint32_t waitMs) {
    // Waits while the workers make progress; a stalled line ends the wait after waitMs.
    size_t lastSize = sendBuffer_.Size();
    Clock::time_point lastProgress = Clock::now();
    while (lastSize > 0 && Clock::now() - lastProgress < milliseconds(waitMs)) {
        std::this_thread::sleep_for(milliseconds(kDrainStepMs));
        const size_t size = sendBuffer_.Size();
        if (size < lastSize)
            lastProgress = Clock::now();
        lastSize = size;
    }
}

void CnComm::JoinWorkers() {
    for (int kind = kEventWorker; kind < kWorkerCount; ++kind) {
        WorkerSlot& slot = workers_[kind];
        if (!slot.thread.joinable())
            continue;
        // The wake ends the worker's current wait early. running_ is already false, so the worker
        // leaves its loop and the join does not sit out a whole pass.
        SetWake(static_cast<WorkerKind>(kind));
        slot.thread.join();
        slot.thread = std::thread();
        ResetWake(static_cast<WorkerKind>(kind));
    }
    // Cleared only after every thread is joined, so AnyWorker stays true until then.
    startedWorkers_ = 0;
}

// With ModeBufferedReceive the threshold is compared with the whole buffer, including bytes not
// read earlier. Example: threshold 16, 10 bytes waiting and 8 already buffered gives 18, so
// OnReceive fires. With nothing waiting it returns before notifying, even when the buffer holds
// bytes.
void CnComm::HandleWaitingInput() {
    const size_t waiting = PendingInput(fd_);
    if (waiting == 0)
        return;
    size_t count = waiting;
    if (mode_ & ModeBufferedReceive) {
        PullToReceiveBuffer(waiting);
        count = receiveBuffer_.Size();
    }
    if (count >= receiveThreshold_)
        OnReceive();
}

int CnComm::EventLoopTimed() {
    if (!IsOpen())
        return 1;
    while (running_ && IsOpen()) {
        const bool woken = WaitWake(kEventWorker, kTimedPassMs);
        // Checked after the wait so that a stop starts no new work on the port.
        if (!running_)
            break;
        // After a wake the loop pushes until the buffer is empty or a push stalls. A timeout
        // instead handles input and sends at most one chunk.
        if (woken) {
            ResetWake(kEventWorker);
            while ((mode_ & ModeBufferedSend) && running_ && sendBuffer_.Size() > 0) {
                if (PushFromSendBuffer() == 0)
                    break;
            }
        } else {
            HandleWaitingInput();
            if ((mode_ & ModeBufferedSend) && sendBuffer_.Size() > 0)
                PushFromSendBuffer();
        }
    }
    return 0;
}

int CnComm::EventLoopOverlapped() {
    if (!IsOpen())
        return 1;
    LineWatch lines(fd_);
    while (running_ && IsOpen()) {
        uint32_t events = 0;
        bool woken = false;
        // When input is already waiting, the port would make poll return at once. So the loop
        // waits on the wake alone, which keeps it from spinning while the bytes stay unread.
        if (PendingInput(fd_) > 0) {
            // Bytes nobody has taken yet count as a receive event on every pass.
            woken = WaitWake(kEventWorker, kLineEventPassMs);
            events |= EventReceiveChar;
        } else {
            woken = WaitWake(kEventWorker, kLineEventPassMs, fd_);
            if (PendingInput(fd_) > 0)
                events |= EventReceiveChar;
        }
        if (!running_)
            break;
        if (woken)
            ResetWake(kEventWorker);
        events |= lines.Poll();
        // outputSinceEmpty_ is cleared here, so a send-empty event is reported once each time the
        // output queue empties.
        if (outputSinceEmpty_ && PendingOutput(fd_) == 0) {
            outputSinceEmpty_ = false;
            events |= EventSendEmpty;
        }
        events &= eventMask_;
        if (events != 0) {
            DispatchEvents(events);
        } else if ((mode_ & ModeBufferedSend) && !(mode_ & ModeSendWorker) &&
                   sendBuffer_.Size() > 0) {
            PushFromSendBuffer();
        }
    }
    return 0;
}

int CnComm::ReceivePollLoop() {
    while (running_ && IsOpen()) {
        // A wake only sends the loop back to test running_. That is how JoinWorkers ends it, and
        // input waits until the next timed pass.
        if (WaitWake(kReceiveWorker, kReceivePollMs)) {
            ResetWake(kReceiveWorker);
            continue;
        }
        HandleWaitingInput();
    }
    return 0;
}

int CnComm::SendLoop() {
    while (running_ && IsOpen()) {
        // The pass ends at a wake or after the period, and the loop pushes in either case, so a
        // wake only makes sending happen sooner.
        WaitWake(kSendWorker, kSendPeriodMs);
        ResetWake(kSendWorker);
        while (running_ && sendBuffer_.Size() > 0) {
            if (PushFromSendBuffer() == 0)
                break;
        }
    }
    return 0;
}

void CnComm::DispatchEvents(uint32_t events) {
    // Skipped when a receive worker exists, because that worker takes input itself.
    if ((events & EventReceiveChar) && !(mode_ & ModeReceiveWorker)) {
        if (const size_t waiting = PendingInput(fd_); waiting > 0) {
            size_t count = waiting;
            if (mode_ & ModeBufferedReceive) {
                // Asks for more than is waiting so bytes that arrive during the read go into the
                // same pull. Example: 100 waiting asks for up to 264. The port timeouts end the
                // read.
                PullToReceiveBuffer(2 * waiting + 64);
                count = receiveBuffer_.Size();
            }
            if (count >= receiveThreshold_)
                OnReceive();
        }
    }
    if (events & EventSendEmpty) {
        // The next chunk goes out before the listener hears that output is empty.
        if ((mode_ & ModeBufferedSend) && !(mode_ & ModeSendWorker) && sendBuffer_.Size() > 0)
            PushFromSendBuffer();
        OnSendEmpty();
    }
    if (events & EventChar)
        OnEventChar();
    if (events & EventCts)
        OnCts();
    if (events & EventDsr)
        OnDsr();
    if (events & EventRing)
        OnRing();
    if (events & EventCarrier)
        OnCarrier();
    if (events & EventBreak)
        OnBreak();
    if (events & EventLineError)
        OnError();
}

size_t CnComm::PullToReceiveBuffer(size_t count) {
    if (!IsOpen() || count == 0)
        return 0;
    // Fill asks ReadBytes for chunks of the buffer's space, each bounded by the port timeouts. The
    // result is the count that Fill reports.
    return receiveBuffer_.Fill(
        count, [this](uint8_t* into, size_t n) { return ReadBytes(into, n, kInfinite); });
}

size_t CnComm::PushFromSendBuffer() {
    // Peek, send, then remove only what the port took: a stalled line loses nothing, and the
    // lock keeps two pushing workers from reordering the stream.
    const std::lock_guard lock(pushMutex_);
    uint8_t chunk[kPushChunk];
    const size_t count = sendBuffer_.Peek(chunk, kPushChunk);
    size_t sent = 0;
    // The driver may take only part of the chunk, so writes repeat until the chunk is sent or a
    // write takes nothing. The unsent rest stays at the front of the buffer.
    while (sent < count) {
        const size_t written = WritePort(chunk + sent, count - sent);
        if (written == 0)
            break;
        sent += written;
    }
    sendBuffer_.Take(nullptr, sent);
    return sent;
}

// The lock is the one Notify holds during a call, so SetListener waits for a call in progress to
// end. It is recursive so a handler may call SetListener from inside a notification.
void CnComm::SetListener(CommListener* listener) {
    const std::lock_guard lock(listenerMutex_);
    listener_ = listener;
}

void CnComm::Notify(CommNotification notification, uint32_t value) {
    const std::lock_guard lock(listenerMutex_);
    // The listener is called while the lock is held and gets port_, which is -1 after OpenPath of
    // an unmapped device.
    if (listener_ != nullptr)
        listener_->OnCommNotification(port_, notification, value);
}

namespace {
// Gives 0 when the port is closed or the modem lines cannot be read. The member pointer picks
// which line is reported.
uint32_t LineState(int fd, bool ModemLines::*line) {
    const std::optional<ModemLines> lines = fd >= 0 ? ReadModemLines(fd) : std::nullopt;
    return lines && (*lines).*line ? 1 : 0;
}
}  // namespace

void CnComm::OnReceive() {
    Notify(CommNotification::Receive, 0);
}
void CnComm::OnDsr() {
    Notify(CommNotification::Dsr, LineState(fd_, &ModemLines::dsr));
}
void CnComm::OnCts() {
    Notify(CommNotification::Cts, LineState(fd_, &ModemLines::cts));
}
void CnComm::OnRing() {
    Notify(CommNotification::Ring, LineState(fd_, &ModemLines::ring));
}
void CnComm::OnCarrier() {
    Notify(CommNotification::Carrier, LineState(fd_, &ModemLines::carrier));
}
void CnComm::OnSendEmpty() {
    Notify(CommNotification::SendEmpty, 0);
}
void CnComm::OnEventChar() {
    Notify(CommNotification::EventChar, 0);
}
void CnComm::OnError() {
    // ClearLineErrors also resets its baseline, so each notification carries only the errors since
    // the last one.
    Notify(CommNotification::Error, ClearLineErrors());
}

void CnComm::OnBreak() {
    // Clears the port's break state with TIOCCBRK, only while the port is open, and then notifies.
    if (IsOpen())
        ioctl(fd_, TIOCCBRK);
    Notify(CommNotification::Break, 0);
}

}  // namespace ledsign
