#pragma once
// The vocabulary of CnComm's optional modes: the mode word bits, the line-event bits a worker
// watches, the line-error bits, and the notifications a listener receives.

#include <cstdint>

namespace ledsign {

// Mode word bits. Every card exchange uses 0: synchronous, unbuffered, no workers.
enum CommMode : uint32_t {
    ModeEventWorker = 0x001,         // Open starts the event worker
    ModeOverlapped = 0x002,          // longer port timeouts; reads honour their timeout argument
    ModeBufferedReceive = 0x004,     // ReadTerminated takes bytes from the receive buffer
    ModeBufferedSend = 0x008,        // Write queues bytes in the send buffer
    ModeReceiveWorker = 0x010,       // Open starts the receive worker (50 ms polling)
    ModeSendWorker = 0x020,          // Open starts the send worker
    ModeWorkersSuspended = 0x040,    // workers wait for ResumeWorkers before their first pass
    ModeWorkersAboveNormal = 0x080,  // workers ask for a higher priority (best effort)
    ModeFlushOnClose = 0x100,        // Close lets pending output leave the port first
    ModeDrainOnStop = 0x200,         // with ModeBufferedSend, StopWorkers sends the buffer first
};

// Line events, as bits of an event mask.
enum CommEventBit : uint32_t {
    EventReceiveChar = 0x001,
    EventChar = 0x002,
    EventSendEmpty = 0x004,
    EventCts = 0x008,
    EventDsr = 0x010,
    EventCarrier = 0x020,
    EventBreak = 0x040,
    EventLineError = 0x080,
    EventRing = 0x100,
};
// Every event except the event character.
inline constexpr uint32_t kDefaultEventMask = 0x1FD;

// Line-error bits reported by ClearLineErrors and carried by the Error notification.
enum LineErrorBit : uint32_t {
    LineErrorReceiveOverflow = 0x01,  // the driver's input buffer overflowed
    LineErrorOverrun = 0x02,          // the UART lost a character
    LineErrorParity = 0x04,
    LineErrorFrame = 0x08,
    LineErrorBreak = 0x10,
};

// Notifications, numbered as the system numbers its port messages.
enum class CommNotification : int {
    Receive = 1642,    // value 0
    Cts = 1643,        // value: CTS line state (0 or 1)
    Dsr = 1644,        // value: DSR line state
    Ring = 1645,       // value: ring indicator state
    Carrier = 1646,    // value: carrier-detect state
    Break = 1647,      // value 0
    SendEmpty = 1648,  // value 0
    Error = 1649,      // value: LineErrorBit set
    EventChar = 1650,  // value 0
};

// Receives a port's notifications. Called on one of the port's worker threads, one call at a
// time per port; an implementation hands the news on to its own thread (a Qt listener posts a
// queued signal) and must not call the port's Close, StopWorkers or SetListener from inside.
class CommListener {
  public:
    virtual ~CommListener() = default;
    virtual void OnCommNotification(int port, CommNotification notification, uint32_t value) = 0;
};

}  // namespace ledsign
