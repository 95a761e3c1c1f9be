#pragma once
// The control card's side of the serial protocol as a pure state machine: bytes from the PC
// in, the card's replies out, plus what the card keeps (its clock, power state, schedule and
// every completed transfer) and a list of events for the log. No I/O and no timers, so tests
// and the fuzzer drive it in-process; the pty host (card_sim_host.h) puts it on a line.
// Not thread-safe: one caller at a time.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/card_protocol.h"

namespace ledsign::cardsim {

// How the card answers power commands ('a' 01, 'a' 02, 'a' 00 …).
enum class CommandReply { kAck, kNone, kWrong };

// Misbehaviour on demand. Steps and blocks count from 1; 0 switches a fault off. Every
// exchange meets the same faults.
struct CardFaults {
    int wrongAnswerAtStep = 0;  // handshake step answered with a wrong byte
    int noAnswerAtStep = 0;     // handshake step not answered at all
    CommandReply commandReply = CommandReply::kAck;
    int missingAckAtBlock = 0;  // block k of a transfer ('p' and 'd' counted together)
    int wrongAckAtBlock = 0;
    int hangUpAtBlock = 0;  // the line drops once block k's data have arrived
    int replyDelayMs = 0;   // the host waits this long before sending each reply
};

struct CardOptions {
    uint8_t familyReply = kFamilyS;  // answer to 'r'
    CardFaults faults;
};

// One block as it arrived: 'p' or 'd', its index byte and where it sits in its stream.
struct ReceivedBlock {
    uint8_t kind = 0;
    uint8_t index = 0;
    size_t position = 0;  // 0-based block number within its stream
};

// Everything one transfer delivered, closed by 's'. The streams are as sent: padded with
// 0xFF to whole blocks.
struct ReceivedTransfer {
    std::vector<uint8_t> param;
    std::vector<uint8_t> dots;
    std::vector<ReceivedBlock> blocks;
    std::optional<LocalDateTime> clock;  // the clock frame of this exchange
};

struct PowerSchedule {
    bool enabled = false;
    uint8_t onHour = 0, onMinute = 0, offHour = 0, offMinute = 0;
};

enum class CardEventKind {
    kConnected,          // handshake completed
    kHandshakeRejected,  // a handshake step was answered wrongly or not at all (fault)
    kClockSet,
    kBadClockFrame,  // a clock frame with a field out of range; the clock is unchanged
    kPowerOn,
    kPowerOff,
    kScheduleSet,
    kBadCommand,  // 'a' with an unknown sub-command
    kFamilyQuery,
    kBlockReceived,
    kBlockRejected,  // a block the card did not acknowledge (fault)
    kIndexMismatch,  // a block whose index byte is not its position modulo 256
    kReset,          // 's' right after the handshake
    kTransferComplete,
    kTransferAbandoned,  // a new handshake or a hang-up before the closing 's'
    kEndOfExchange,      // 's' after a command
    kHangUp,             // the line drops (fault); the host closes it
    kIgnored,            // a byte the card does not expect in its state
};

struct CardEvent {
    CardEventKind kind;
    std::string text;  // one line for the log
};

const char* EventName(CardEventKind kind);

class CardSimulator {
  public:
    explicit CardSimulator(CardOptions options = {});

    // Takes the bytes the PC sent and returns the card's replies to them, in order.
    std::vector<uint8_t> Receive(std::span<const uint8_t> bytes);
    // Events since the last call.
    std::vector<CardEvent> TakeEvents();
    // The line was closed or reopened: back to waiting for a handshake.
    void LineReset();
    // The line has been quiet long enough for a real card to resynchronise (the host decides
    // how long): a frame only partly received is dropped, with the transfer it belonged to, and
    // the card waits for a handshake. Between frames nothing changes. True when it dropped one.
    bool LineQuiet();
    // In the middle of a frame: the next bytes would be taken as its rest.
    bool InsideFrame() const;

    const CardOptions& options() const { return options_; }
    CardOptions& options() { return options_; }
    // Set by the hang-up fault; the card ignores everything until LineReset().
    bool hungUp() const { return state_ == State::kHungUp; }

    // Last valid clock frame.
    const std::optional<LocalDateTime>& clock() const { return clock_; }
    // Last forced power state: true on, false off; none before any force command.
    std::optional<bool> power() const { return power_; }
    const std::optional<PowerSchedule>& schedule() const { return schedule_; }
    int resets() const { return resets_; }
    int handshakes() const { return handshakes_; }
    int familyQueries() const { return familyQueries_; }
    // The most recent completed transfers, oldest first (only the last few are kept).
    const std::vector<ReceivedTransfer>& transfers() const { return transfers_; }
    int transfersCompleted() const { return transfersCompleted_; }
    // Blocks have arrived but the end of the exchange has not.
    bool transferUnderway() const { return transfer_.has_value(); }

  private:
    enum class State {
        kIdle,
        kHandshake2,
        kHandshake3,
        kCommand,
        kClockFrame,
        kPowerSub,
        kScheduleFrame,
        kBlockIndex,
        kBlockData,
        kHungUp,
    };

    void Step(uint8_t byte, std::vector<uint8_t>& out);
    void AnswerChallenge(int step, uint8_t byte, std::vector<uint8_t>& out);
    void Command(uint8_t byte, std::vector<uint8_t>& out);
    void FinishBlock(std::vector<uint8_t>& out);
    void EndExchange();
    void AbandonTransfer(const char* why);
    void Event(CardEventKind kind, std::string text);

    CardOptions options_;
    State state_ = State::kIdle;
    std::vector<uint8_t> frame_;  // bytes of the frame being collected
    uint8_t blockKind_ = 0;
    uint8_t blockIndex_ = 0;
    // The exchange in progress: what arrived since the handshake.
    bool commandSeen_ = false;
    std::optional<ReceivedTransfer> transfer_;
    int blocksInExchange_ = 0;
    std::optional<LocalDateTime> exchangeClock_;

    std::optional<LocalDateTime> clock_;
    std::optional<bool> power_;
    std::optional<PowerSchedule> schedule_;
    int resets_ = 0;
    int handshakes_ = 0;
    int familyQueries_ = 0;
    int transfersCompleted_ = 0;
    std::vector<ReceivedTransfer> transfers_;
    std::vector<CardEvent> events_;
};

}  // namespace ledsign::cardsim
