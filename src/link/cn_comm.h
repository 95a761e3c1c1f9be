#pragma once
// CnComm: the serial port every card exchange goes through, on POSIX termios and poll().
//
// The card link runs it with mode word 0: synchronous reads and writes straight on the
// device, no buffers, no workers. A read then returns when the requested count has arrived,
// 250 ms after it began, or 100 ms after the last byte received; a write returns once the
// bytes have left the PC (or the write timeout passed). The other modes (comm_events.h) add a
// receive and a send buffer, up to three worker threads and notifications to a CommListener.
//
// A port is opened exclusively: TIOCEXCL plus an flock() on the device, so neither another
// program nor another CnComm in this process can open it at the same time. A pseudo-terminal's
// slave side works as a port.
//
// Threads: without workers, one thread uses the object. With workers, the owning thread may
// Write, ReadTerminated and query while they run; Open, Close, SetMode, StartWorkers and
// StopWorkers belong to the owning thread and must not race with its own reads and writes.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/block_buffer.h"
#include "link/byte_stream.h"
#include "link/comm_events.h"
#include "link/line_state.h"
#include "link/open_failure.h"
#include "link/port_map.h"

namespace ledsign {

// The port's timeouts in milliseconds. A read returns at its count, `readTotalConstant` +
// `readTotalMultiplier` x count after it began, or `readInterval` after the last byte; a write
// gets `writeTotalConstant` + `writeTotalMultiplier` x count to be accepted by the driver.
struct PortTimeouts {
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
};

inline constexpr PortTimeouts kSynchronousTimeouts{100, 0, 250, 0, 250};
inline constexpr PortTimeouts kOverlappedTimeouts{100, 0, 500, 1, 10000};

// Purge bits: abort pending operations and/or discard the driver's queues.
enum PurgeBit : uint32_t {
    PurgeAbortWrite = 0x1,
    PurgeAbortRead = 0x2,
    PurgeClearOutput = 0x4,
    PurgeClearInput = 0x8,
};
inline constexpr uint32_t kPurgeAll =
    PurgeAbortWrite | PurgeAbortRead | PurgeClearOutput | PurgeClearInput;

class CnComm : public ByteStream {
  public:
    // A ReadBytes timeout meaning "bounded by the port timeouts only".
    static constexpr uint32_t kInfinite = 0xFFFFFFFF;
    static constexpr uint32_t kCloseWaitMs = 500;
    static constexpr size_t kBufferMinimumBlock = 1024;
    // The largest chunk a send-buffer push hands to the port at once.
    static constexpr size_t kPushChunk = 1024;

    // `mode` is a CommMode set; `ports` turns Open's COM numbers into device paths.
    explicit CnComm(uint32_t mode = 0, PortMap ports = {});
    // Closes the port if it is open (stopping the workers first).
    ~CnComm() override;
    CnComm(const CnComm&) = delete;
    CnComm& operator=(const CnComm&) = delete;

    uint32_t Mode() const { return mode_; }
    // Only while closed; false (and unchanged) when the port is open.
    bool SetMode(uint32_t mode);

    // Opens COM `port` (1..1024; the PortMap gives the device) at `baud`, raw 8N1 with the
    // mode's timeouts, and starts the workers the mode asks for. An open port is closed first.
    // A number out of range fails without touching any device; every later failure leaves the
    // object closed.
    bool Open(int port, int baud);
    // The same on a device path given directly; the port number becomes the COM number the
    // PortMap leads to that device by, or -1.
    bool OpenPath(const std::string& device, int baud);
    // Why the last Open or OpenPath failed; kUnknown after a successful one.
    const OpenFailure& LastOpenFailure() const { return lastOpenFailure_; }
    // Sets raw 8N1 at `baud` on the open device.
    bool ApplyLineSettings(int baud);

    // Reads up to `count` bytes into `buffer`. Synchronous mode: the port timeouts alone govern
    // (`timeoutMs` has no effect). ModeOverlapped: kInfinite means the port timeouts; a finite
    // timeout takes what has already arrived, then waits for each further byte until the
    // timeout is used up (under 6 ms: no waiting). Returns the count read; 0 when closed.
    size_t ReadBytes(uint8_t* buffer, size_t count, uint32_t timeoutMs = kInfinite);
    // Reads at most capacity-1 bytes (from the receive buffer with ModeBufferedReceive, else
    // with ReadBytes) and stores a zero byte after them; returns `buffer`. A missing one-byte
    // reply therefore reads as 0. Capacity below 1 leaves the buffer untouched.
    uint8_t* ReadTerminated(uint8_t* buffer, int capacity, uint32_t timeoutMs);
    // With ModeBufferedSend, queues the bytes for the workers and returns 0; otherwise
    // WritePort.
    size_t Write(size_t count, const uint8_t* data);
    // Writes straight to the device; returns the count the driver accepted within the write
    // timeout, after waiting (bounded) until they have left the PC. 0 when closed.
    size_t WritePort(const uint8_t* data, size_t count);

    // ByteStream: the card link's view. Write queues in ModeBufferedSend (and then reports all
    // bytes as taken); Read takes from the receive buffer in ModeBufferedReceive.
    size_t Write(std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> Read(size_t count) override;
    // Since the last open: a read met a hang-up or a device error.
    bool LineDropped() const override { return lineDropped_; }

    // Stops the workers (waiting for them), lets output drain when the mode says so, discards
    // both queues and closes the device. 1 when it closed the device, 0 when nothing was open
    // or when called from a worker thread (a notification), which cannot close its own port.
    virtual int Close(uint32_t waitMs = kCloseWaitMs);

    // Discards driver queues as the PurgeBit set says: received bytes not yet read, and bytes
    // the driver has not yet sent. Aborts are no-ops: every read and write here ends within its
    // timeout, so none is ever left pending.
    bool Purge(uint32_t purge);
    // Line errors (LineErrorBit) since the last call; `queued` gets the received bytes waiting.
    uint32_t ClearLineErrors(size_t* queued = nullptr);

    bool IsOpen() const { return fd_ >= 0; }
    // COM number of the last Open; -1 before any, or after OpenPath of an unmapped device.
    int Port() const { return port_; }
    const std::string& DevicePath() const { return devicePath_; }
    int Baud() const { return baud_; }
    const PortMap& Ports() const { return ports_; }
    const PortTimeouts& Timeouts() const { return timeouts_; }
    // Running totals since construction; never reset.
    uint64_t BytesRead() const { return bytesRead_; }
    uint64_t BytesWritten() const { return bytesWritten_; }

    // Workers and buffers (the optional modes).
    bool StartWorkers();
    // Waits for every worker to end (never kills one). With ModeDrainOnStop and
    // ModeBufferedSend the send buffer is sent first, as long as sending makes progress within
    // `waitMs`. False when no worker exists, or when called from a worker thread.
    bool StopWorkers(uint32_t waitMs);
    // Lets workers created with ModeWorkersSuspended start their loops.
    void ResumeWorkers();
    bool WorkersRunning() const;
    // Reads up to `count` bytes from the device into the receive buffer; returns the count.
    size_t PullToReceiveBuffer(size_t count);
    // Sends up to kPushChunk bytes from the front of the send buffer; bytes the port did not
    // take stay queued. Returns the count sent.
    size_t PushFromSendBuffer();
    BlockBuffer& ReceiveBuffer() { return receiveBuffer_; }
    BlockBuffer& SendBuffer() { return sendBuffer_; }

    // Notifications go to `listener` (not owned; none by default). Once SetListener returns,
    // the previous listener is no longer being called.
    void SetListener(CommListener* listener);
    // OnReceive fires when at least this many bytes are waiting (or buffered); default 0.
    void SetReceiveThreshold(size_t bytes) { receiveThreshold_ = bytes; }
    // Which line events the event worker reports (CommEventBit set; default 0x1FD).
    void SetEventMask(uint32_t mask) { eventMask_ = mask; }
    uint32_t EventMask() const { return eventMask_; }

  protected:
    // Opens the device at DevicePath() exclusively (closing an open one first). On failure it
    // records why with SetOpenFailure.
    virtual bool OpenHandle();
    void SetOpenFailure(OpenFailure failure) { lastOpenFailure_ = std::move(failure); }
    // Applies the mode's timeouts and discards both queues.
    virtual bool SetupPort();

    // Delivers one notification to the listener, if any. Worker threads only.
    virtual void Notify(CommNotification notification, uint32_t value);
    virtual void OnReceive();
    virtual void OnDsr();
    virtual void OnCts();
    virtual void OnBreak();
    virtual void OnSendEmpty();
    virtual void OnError();
    virtual void OnRing();
    virtual void OnCarrier();
    virtual void OnEventChar();

    // Does the work and the notifications for a set of line events (CommEventBit).
    virtual void DispatchEvents(uint32_t events);
    // Worker bodies; the return value is the worker's exit code (1: port closed at start).
    virtual int EventLoopOverlapped();
    virtual int EventLoopTimed();
    virtual int ReceivePollLoop();
    virtual int SendLoop();

    bool Running() const { return running_; }

  private:
    enum WorkerKind { kEventWorker, kReceiveWorker, kSendWorker, kWorkerCount };
    struct WorkerSlot {
        std::thread thread;
        int wakeFd = -1;  // eventfd used as a manual-reset event
    };

    void InitObjects();
    void FreeObjects();
    bool OpenDevice(int baud);
    size_t ReadTimed(uint8_t* buffer, size_t count, uint32_t firstByteMs, uint32_t intervalMs,
                     uint32_t totalMs);
    size_t WriteTimed(const uint8_t* data, size_t count, uint32_t totalMs);
    void WaitForOutputToLeave(size_t count, uint32_t graceMs);
    bool IsWorkerThread() const;
    bool AnyWorker() const;
    bool HasSendingWorker() const;
    bool HasReceivingWorker() const;
    void RunWorker(WorkerKind kind);
    void SetWake(WorkerKind kind);
    void ResetWake(WorkerKind kind);
    void DrainSendBuffer(uint32_t waitMs);
    // Waits up to `ms` for the worker's wake event (and for `fd` to become readable when it is
    // not -1); true when the wake event is set.
    bool WaitWake(WorkerKind kind, int ms, int fd = -1);
    // The descriptor that becomes readable when the workers are told to stop, for a worker's
    // blocking wait to include; -1 on any other thread, whose waits a stop must not cut short.
    int StopFdForThisThread() const;
    // Waits up to `ms` for `fd` to be ready for `events` or for a stop; false on a stop (or a
    // failed poll), else true with the ready events in `revents`.
    bool PollUnlessStopped(int fd, short events, int ms, short* revents);
    void HandleWaitingInput();
    void JoinWorkers();

    uint32_t mode_ = 0;
    PortMap ports_;
    int fd_ = -1;
    int port_ = -1;
    int baud_ = 0;
    std::string devicePath_;
    PortTimeouts timeouts_;
    OpenFailure lastOpenFailure_;

    BlockBuffer receiveBuffer_{kBufferMinimumBlock};
    BlockBuffer sendBuffer_{kBufferMinimumBlock};
    // Serialises pushes so that two workers never send the buffer out of order.
    std::mutex pushMutex_;

    std::atomic<uint64_t> bytesRead_ = 0;
    std::atomic<bool> lineDropped_ = false;
    std::atomic<uint64_t> bytesWritten_ = 0;
    std::atomic<bool> outputSinceEmpty_ = false;
    std::mutex lineErrorMutex_;
    std::optional<LineCounters> errorBaseline_;

    std::atomic<bool> running_ = false;
    // eventfd set while StopWorkers waits for the workers, so that none sits out a timeout.
    int stopFd_ = -1;
    // Bit per WorkerKind started; read by any thread (Write from a notification handler).
    std::atomic<uint32_t> startedWorkers_ = 0;
    std::atomic<uint32_t> eventMask_ = kDefaultEventMask;
    std::atomic<size_t> receiveThreshold_ = 0;
    WorkerSlot workers_[kWorkerCount];
    std::mutex resumeMutex_;
    std::condition_variable resumeSignal_;
    bool resumed_ = false;

    std::recursive_mutex listenerMutex_;
    CommListener* listener_ = nullptr;
};

}  // namespace ledsign
