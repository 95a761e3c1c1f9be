/*
 * Feeds each byte from the PC through Step, a switch on state_ that collects frames in frame_ and
 * appends the card's replies to the caller's out vector. A three-step handshake moves the card
 * from kIdle to kCommand, where Command dispatches on one byte; clock, power and block bytes enter
 * frame-collecting states that fall back to kCommand once complete. Block data accumulate in
 * transfer_, which EndExchange moves into transfers_ and AbandonTransfer discards on a new
 * handshake, a pause, a line reset or a hang-up. Faults from options_ are checked at each
 * handshake step, power reply and finished block, and each outcome is appended to events_ for
 * TakeEvents.
 */
#include "cardsim/card_simulator.h"

#include <cstdio>

namespace ledsign::cardsim {

namespace {

// Completed transfers kept in memory; a long-running simulator must not grow without end.
constexpr size_t kKeptTransfers = 16;

std::string Hex(uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

std::string TimeText(const LocalDateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d weekday %d", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.weekday);
    return text;
}

// "07:05", or "FF:FF" as sent for a time that could not be converted.
std::string TimeOfDayText(uint8_t hour, uint8_t minute) {
    char text[16];
    // An hour above 23 or a minute above 59 is printed in hex, so the bytes 0xFF, 0xFF read
    // "FF:FF" rather than as decimal numbers.
    if (hour > 23 || minute > 59)
        std::snprintf(text, sizeof text, "%02X:%02X", hour, minute);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

// The bitwise complement differs from its input in every bit, so a fault reply never equals the
// right byte; 0x0F, for example, becomes 0xF0.
uint8_t WrongAnswer(uint8_t answer) {
    return static_cast<uint8_t>(~answer);
}

}  // namespace

const char* EventName(CardEventKind kind) {
    switch (kind) {
        case CardEventKind::kConnected:
            return "connected";
        case CardEventKind::kHandshakeRejected:
            return "handshake-rejected";
        case CardEventKind::kClockSet:
            return "clock-set";
        case CardEventKind::kBadClockFrame:
            return "bad-clock-frame";
        case CardEventKind::kPowerOn:
            return "power-on";
        case CardEventKind::kPowerOff:
            return "power-off";
        case CardEventKind::kScheduleSet:
            return "schedule-set";
        case CardEventKind::kBadCommand:
            return "bad-command";
        case CardEventKind::kFamilyQuery:
            return "family-query";
        case CardEventKind::kBlockReceived:
            return "block";
        case CardEventKind::kBlockRejected:
            return "block-rejected";
        case CardEventKind::kIndexMismatch:
            return "index-mismatch";
        case CardEventKind::kReset:
            return "reset";
        case CardEventKind::kTransferComplete:
            return "transfer-complete";
        case CardEventKind::kTransferAbandoned:
            return "transfer-abandoned";
        case CardEventKind::kEndOfExchange:
            return "end";
        case CardEventKind::kHangUp:
            return "hang-up";
        case CardEventKind::kIgnored:
            return "ignored";
    }
    return "?";
}

CardSimulator::CardSimulator(CardOptions options) : options_(options) {}

// Bytes are handled one at a time, so a frame may be split across calls; once the hang-up fault
// sets kHungUp mid-buffer, the remaining bytes are dropped without events and out holds only the
// replies sent before it.
std::vector<uint8_t> CardSimulator::Receive(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> out;
    for (const uint8_t byte : bytes) {
        if (state_ == State::kHungUp)
            break;
        Step(byte, out);
    }
    return out;
}

std::vector<CardEvent> CardSimulator::TakeEvents() {
    std::vector<CardEvent> events;
    events.swap(events_);
    return events;
}

// After a hang-up the transfer was already abandoned in FinishBlock, so only a live card logs an
// abandoned transfer here; this is the only shown path out of kHungUp.
void CardSimulator::LineReset() {
    if (state_ != State::kHungUp)
        AbandonTransfer("line closed");
    state_ = State::kIdle;
    frame_.clear();
}

// kCommand counts as between frames, so a pause between commands keeps an open transfer.
bool CardSimulator::InsideFrame() const {
    switch (state_) {
        case State::kIdle:
        case State::kCommand:
        case State::kHungUp:
            return false;
        case State::kHandshake2:
        case State::kHandshake3:
        case State::kClockFrame:
        case State::kPowerSub:
        case State::kScheduleFrame:
        case State::kBlockIndex:
        case State::kBlockData:
            return true;
    }
    return false;
}

// A pause in kIdle, kCommand or kHungUp returns false and changes nothing.
bool CardSimulator::LineQuiet() {
    if (!InsideFrame())
        return false;
    Event(CardEventKind::kIgnored,
          "partial frame of " + std::to_string(frame_.size()) + " bytes dropped after a pause");
    AbandonTransfer("pause on the line");
    state_ = State::kIdle;
    frame_.clear();
    return true;
}

void CardSimulator::Event(CardEventKind kind, std::string text) {
    events_.push_back({kind, std::move(text)});
}

void CardSimulator::Step(uint8_t byte, std::vector<uint8_t>& out) {
    switch (state_) {
        case State::kIdle:
            if (byte == kHandshakeChallenge1) {
                AnswerChallenge(1, byte, out);
            } else {
                Event(CardEventKind::kIgnored, "byte " + Hex(byte) + " outside an exchange");
            }
            return;
        case State::kHandshake2:
            AnswerChallenge(2, byte, out);
            return;
        case State::kHandshake3:
            AnswerChallenge(3, byte, out);
            return;
        case State::kCommand:
            Command(byte, out);
            return;
        case State::kClockFrame:
            // frame_ already holds the command byte put there by Command, so kClockFrameSize
            // counts that byte too.
            frame_.push_back(byte);
            if (frame_.size() < kClockFrameSize)
                return;
            // A valid frame sets both the card's clock and the clock that transfers opened later
            // in this exchange record; an invalid one changes neither but is still acknowledged
            // below.
            if (auto time = ParseTimeFrame(frame_)) {
                clock_ = time;
                exchangeClock_ = time;
                Event(CardEventKind::kClockSet, TimeText(*time));
            } else {
                Event(CardEventKind::kBadClockFrame, "clock frame with a field out of range");
            }
            out.push_back(kAck);
            state_ = State::kCommand;
            return;
        case State::kPowerSub:
            // The state returns to kCommand before any reply, so every sub-command outcome, an
            // unknown one included, leaves the card ready for the next command.
            if (byte == kPowerForceOn || byte == kPowerForceOff) {
                const bool on = byte == kPowerForceOn;
                state_ = State::kCommand;
                // Power state and its event change only under kAck; kWrong sends a complemented
                // kAck, kNone sends nothing, and both keep the old power state.
                if (options_.faults.commandReply == CommandReply::kAck) {
                    power_ = on;
                    Event(on ? CardEventKind::kPowerOn : CardEventKind::kPowerOff, "");
                }
                if (options_.faults.commandReply != CommandReply::kNone)
                    out.push_back(options_.faults.commandReply == CommandReply::kAck
                                      ? kAck
                                      : WrongAnswer(kAck));
            } else if (byte == kPowerSchedule) {
                // The two command bytes lead the frame, so the schedule payload sits at indices 2
                // to 6 below.
                frame_ = {kPowerByte, kPowerSchedule};
                state_ = State::kScheduleFrame;
            } else {
                Event(CardEventKind::kBadCommand, "'a' " + Hex(byte));
                state_ = State::kCommand;
            }
            return;
        case State::kScheduleFrame:
            frame_.push_back(byte);
            if (frame_.size() < kScheduleFrameSize)
                return;
            state_ = State::kCommand;
            // As with forcing power, the schedule is stored only when the reply fault is kAck.
            if (options_.faults.commandReply == CommandReply::kAck) {
                schedule_ =
                    PowerSchedule{frame_[2] != 0, frame_[3], frame_[4], frame_[5], frame_[6]};
                Event(CardEventKind::kScheduleSet,
                      std::string(frame_[2] ? "enabled" : "disabled") + " on " +
                          TimeOfDayText(frame_[3], frame_[4]) + " off " +
                          TimeOfDayText(frame_[5], frame_[6]));
            }
            if (options_.faults.commandReply != CommandReply::kNone)
                out.push_back(
                    options_.faults.commandReply == CommandReply::kAck ? kAck : WrongAnswer(kAck));
            return;
        case State::kBlockIndex:
            // The index is answered at once with kAck followed by an echo of the index byte,
            // before any data arrive.
            blockIndex_ = byte;
            frame_.clear();
            out.push_back(kAck);
            out.push_back(byte);
            state_ = State::kBlockData;
            return;
        case State::kBlockData:
            frame_.push_back(byte);
            if (frame_.size() == kBlockSize)
                FinishBlock(out);
            return;
        case State::kHungUp:
            return;
    }
}

void CardSimulator::AnswerChallenge(int step, uint8_t byte, std::vector<uint8_t>& out) {
    const HandshakeStep& expected = kHandshakeSteps[static_cast<size_t>(step - 1)];
    if (byte != expected.challenge) {
        // A first challenge in the middle restarts the handshake: the PC gave up on the last
        // exchange and began a new one.
        state_ = State::kIdle;
        if (byte == kHandshakeChallenge1) {
            AnswerChallenge(1, byte, out);
        } else {
            Event(CardEventKind::kIgnored,
                  "byte " + Hex(byte) + " instead of challenge " + std::to_string(step));
        }
        return;
    }
    // The transfer is dropped as soon as the first challenge matches, even if a fault then rejects
    // this handshake.
    if (step == 1)
        AbandonTransfer("new handshake");
    const CardFaults& faults = options_.faults;
    // Both faults send the card back to kIdle, so the PC must restart from the first challenge;
    // noAnswer is checked first, so a step set for both gets no reply.
    if (faults.noAnswerAtStep == step) {
        Event(CardEventKind::kHandshakeRejected, "no answer at step " + std::to_string(step));
        state_ = State::kIdle;
        return;
    }
    if (faults.wrongAnswerAtStep == step) {
        Event(CardEventKind::kHandshakeRejected, "wrong answer at step " + std::to_string(step));
        out.push_back(WrongAnswer(expected.answer));
        state_ = State::kIdle;
        return;
    }
    out.push_back(expected.answer);
    if (step == 1) {
        state_ = State::kHandshake2;
    } else if (step == 2) {
        state_ = State::kHandshake3;
    } else {
        // A finished handshake starts a fresh exchange: the block count used by the faults, the
        // flag EndExchange reads and the exchange clock start over, so a transfer never inherits
        // the previous exchange's clock frame.
        state_ = State::kCommand;
        commandSeen_ = false;
        blocksInExchange_ = 0;
        exchangeClock_.reset();
        ++handshakes_;
        Event(CardEventKind::kConnected, "");
    }
}

// Every command except the end byte and a first challenge sets commandSeen_, which lets
// EndExchange tell a bare reset from an ordinary end.
void CardSimulator::Command(uint8_t byte, std::vector<uint8_t>& out) {
    switch (byte) {
        case kClockFrameByte:
            commandSeen_ = true;
            frame_ = {byte};
            state_ = State::kClockFrame;
            return;
        case kPowerByte:
            commandSeen_ = true;
            state_ = State::kPowerSub;
            return;
        case kFamilyQueryByte:
            commandSeen_ = true;
            ++familyQueries_;
            Event(CardEventKind::kFamilyQuery, "answered " + Hex(options_.familyReply));
            out.push_back(options_.familyReply);
            return;
        case kParamBlockByte:
        case kDotBlockByte:
            commandSeen_ = true;
            // The first block of an exchange opens the transfer and copies the exchange clock at
            // that moment; a clock frame sent after it does not reach this transfer.
            if (!transfer_) {
                transfer_.emplace();
                transfer_->clock = exchangeClock_;
            }
            blockKind_ = byte;
            state_ = State::kBlockIndex;
            return;
        case kEndOfExchangeByte:
            EndExchange();
            return;
        case kHandshakeChallenge1:
            AnswerChallenge(1, byte, out);
            return;
        default:
            Event(CardEventKind::kIgnored, "byte " + Hex(byte) + " instead of a command");
            return;
    }
}

void CardSimulator::FinishBlock(std::vector<uint8_t>& out) {
    state_ = State::kCommand;
    // k counts 'p' and 'd' blocks together since the handshake, rejected ones included, so a
    // rejecting fault at block 3 fires once: the resent copy becomes block 4 and is accepted.
    const int k = ++blocksInExchange_;
    const CardFaults& faults = options_.faults;
    const char* name = blockKind_ == kParamBlockByte ? "p" : "d";
    std::vector<uint8_t>& stream =
        blockKind_ == kParamBlockByte ? transfer_->param : transfer_->dots;
    // position is the 0-based slot this block takes in its own stream, from the bytes already
    // stored: with two d blocks stored it is 2.
    const size_t position = stream.size() / kBlockSize;
    const std::string where = std::string(name) + " #" + std::to_string(position) + " index " +
                              std::to_string(blockIndex_) + " (block " + std::to_string(k) + ")";
    // The hang-up fault sends no reply and leaves the card deaf until LineReset.
    if (faults.hangUpAtBlock == k) {
        Event(CardEventKind::kHangUp, "after " + where);
        AbandonTransfer("hang-up");
        state_ = State::kHungUp;
        return;
    }
    // A rejected block is not stored, so a resent copy takes the same position; the missing-ack
    // fault replies nothing, the wrong-ack fault a complemented kAck.
    if (faults.missingAckAtBlock == k || faults.wrongAckAtBlock == k) {
        Event(CardEventKind::kBlockRejected, where);
        if (faults.wrongAckAtBlock == k)
            out.push_back(WrongAnswer(kAck));
        return;
    }
    // The index wraps at 256, so the block at position 257 expects index 1; a mismatch is only
    // logged and the block is still stored.
    if (blockIndex_ != static_cast<uint8_t>(position % 256))
        Event(CardEventKind::kIndexMismatch, where);
    stream.insert(stream.end(), frame_.begin(), frame_.end());
    transfer_->blocks.push_back({blockKind_, blockIndex_, position});
    Event(CardEventKind::kBlockReceived, where);
    out.push_back(kAck);
}

// An open transfer is completed and kept; an end right after the handshake with no command counts
// as a reset; anything else is a plain end.
void CardSimulator::EndExchange() {
    state_ = State::kIdle;
    if (transfer_) {
        Event(CardEventKind::kTransferComplete,
              std::to_string(transfer_->param.size() / kBlockSize) + " p and " +
                  std::to_string(transfer_->dots.size() / kBlockSize) + " d blocks");
        transfers_.push_back(std::move(*transfer_));
        ++transfersCompleted_;
        transfer_.reset();
        // Only the newest kKeptTransfers stay: the seventeenth completion erases the oldest, while
        // transfersCompleted_ keeps the full count.
        if (transfers_.size() > kKeptTransfers)
            transfers_.erase(transfers_.begin());
    } else if (!commandSeen_) {
        ++resets_;
        Event(CardEventKind::kReset, "");
    } else {
        Event(CardEventKind::kEndOfExchange, "");
    }
}

void CardSimulator::AbandonTransfer(const char* why) {
    if (!transfer_)
        return;
    Event(CardEventKind::kTransferAbandoned, why);
    transfer_.reset();
}

}  // namespace ledsign::cardsim
