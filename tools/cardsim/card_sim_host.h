#pragma once
// Puts a CardSimulator on a pseudo-terminal: the PC side opens the terminal's device path like
// a serial port, the host reads what the PC sends from the master side, feeds the card and
// writes its replies back. Standard C++ and POSIX.
//
// The host keeps the terminal's own side open as well, so the PC may open and close the
// device as often as it likes without the line hanging up. The hang-up fault closes both
// sides; the host then opens a fresh terminal (a new device path) when asked to.
//
// Like a real card the simulated one resynchronises: a frame left half-way is dropped after
// kResyncGap without bytes, and as soon as the last PC closes the device (or dies with it
// open); a new handshake then starts afresh. The host also clears the exclusive-use flag (TIOCEXCL)
// a killed PC leaves behind, which would otherwise keep every other user out of the terminal.
//
// Listen() serves the card on a TCP port instead, as a serial device server would: one PC at
// a time (a PC that connects meanwhile waits its turn, unanswered), a closed connection is the
// PC going away, and the hang-up fault drops the connection. With Telnet COM-Port Control
// (rfc2217) the host answers the option negotiation and records the line settings asked for.
//
// With pacing on, bytes reach the card and replies reach the PC no faster than the line would
// carry them at the rate the PC set (see line_pacer.h), so a transfer takes as long as on a
// real sign.
//
// Start() serves on a thread of its own, Run() on the caller's; the callbacks run on the
// serving thread with the card locked. Inspect() and WaitUntil() may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "cardsim/card_simulator.h"
#include "cardsim/line_pacer.h"
#include "link/telnet_com_port.h"

namespace ledsign::cardsim {

// Silence on the line after which a partly received frame is given up.
inline constexpr std::chrono::milliseconds kResyncGap{1000};

class CardSimHost {
  public:
    explicit CardSimHost(CardOptions options = {});
    ~CardSimHost();
    CardSimHost(const CardSimHost&) = delete;
    CardSimHost& operator=(const CardSimHost&) = delete;

    // Opens a pseudo-terminal in raw mode. False with the reason in `error`.
    bool Open(std::string* error = nullptr);
    // Listens on `host`:`port` (0: any free port) instead of a terminal; with `rfc2217` the
    // PC speaks Telnet COM-Port Control. False with the reason in `error`.
    bool Listen(const std::string& host, uint16_t port, bool rfc2217, std::string* error = nullptr);
    // The device the PC opens, e.g. /dev/pts/3, or the address it connects to
    // ("tcp://127.0.0.1:8899"); empty before Open() and after a hang-up of a terminal.
    std::string devicePath() const;

    // The line settings an RFC 2217 PC asked for last; none before any.
    struct LineRequest {
        std::optional<uint32_t> baud;
        std::optional<uint32_t> dataSize;
        std::optional<uint32_t> parity;
        std::optional<uint32_t> stopSize;
    };
    LineRequest lineRequest() const;
    // Called on the serving thread when an RFC 2217 PC has asked for settings (once for the
    // settings that arrived together, as a PC sends them on connecting).
    std::function<void(const LineRequest& request)> onLineRequest;

    // Serving on a thread of the host's own, until Stop() or the destructor.
    void Start();
    void Stop();
    // Serving on the calling thread until RequestStop() (or a hang-up without a new terminal).
    void Run();
    // Ends Run() or the serving thread soon. Async-signal-safe.
    void RequestStop();

    // Called for every chunk that passes: fromPc true for what the PC sent.
    std::function<void(bool fromPc, std::span<const uint8_t> bytes)> onTraffic;
    // Called for every event of the card.
    std::function<void(const CardEvent& event, const CardSimulator& card)> onEvent;
    // After a hang-up: true opens a new terminal (and reports its path here); without it the
    // host stops serving.
    std::function<void(const std::string& newDevicePath)> onReopened;
    bool reopenAfterHangUp = false;

    // Set before serving. The rate is the terminal's speed as the PC set it, or the rate an
    // RFC 2217 PC asked for; a raw TCP PC never says, so rawTcpBaud stands for the converter's
    // serial side (and for an RFC 2217 PC that has not asked yet).
    struct Pacing {
        bool enabled = false;
        uint32_t rawTcpBaud = 57600;
    };
    Pacing pacing;
    // The rate pacing uses now; 0 when the terminal's speed cannot be read.
    uint32_t lineBaud() const;

    // Runs f on the card under the host's lock and returns its result.
    template <typename F>
    auto Inspect(F&& f) {
        std::lock_guard lock(mutex_);
        return f(card_);
    }
    // Waits until done(card) holds or the timeout passes; true when it holds.
    bool WaitUntil(const std::function<bool(const CardSimulator&)>& done,
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));

  private:
    using Clock = std::chrono::steady_clock;

    void Serve();
    bool ServeChunk();
    // Feeds what the PC sent to the card and sends the replies; false when serving ends.
    bool HandleReceived(std::span<const uint8_t> received);
    // Reads the open and close events of the device; true when the last PC closed it.
    bool TakeDeviceEvents();
    // The last PC has closed the device: drops a frame it left half-way and clears the
    // exclusive flag it may have left.
    bool PcWentAway();
    bool WatchDevice(const std::string& path);
    void CloseTerminal();
    void AcceptPc();
    // The PC's connection is over (closed by it, or dropped by the hang-up fault); the next
    // waiting PC, if any, takes the line.
    void DropConnection();
    // What the PC sent, with Telnet commands answered and taken out.
    std::vector<uint8_t> TakeTelnet(std::span<const uint8_t> received);
    void WriteToPc(std::span<const uint8_t> bytes);
    // Sleeps until `when`; false when Stop() came first.
    bool SleepUntil(Clock::time_point when);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    CardSimulator card_;
    int master_ = -1;  // the terminal's master side, or the PC's connection
    int listen_ = -1;  // listening socket in TCP mode
    bool rfc2217_ = false;
    std::deque<int> waiting_;  // PCs connected while another one has the line
    telnet::TelnetDecoder telnet_;
    LineRequest lineRequest_;
    int slave_ = -1;  // held open so that the PC closing its side is not a hang-up
    std::string devicePath_;
    int wake_[2] = {-1, -1};  // Stop() writes here to end the poll
    int watch_ = -1;          // inotify descriptor watching the device's opens and closes
    int watchedDevice_ = -1;  // watch descriptor of the current device
    int openers_ = 0;         // opens of the device not yet closed (the host's own not counted)
    Clock::time_point quietSince_ = Clock::now();
    LinePacer pacer_;
    std::thread thread_;
};

}  // namespace ledsign::cardsim
