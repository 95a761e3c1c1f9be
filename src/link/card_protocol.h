#pragma once
// The bytes that pass between the PC and the LED control card, shared by the program and the
// card simulator. The PC always speaks first; the card answers single bytes. There is no
// checksum, no length field and no retry. Pure data and pure functions: no I/O, no timers.
// Standard C++ only; every function may be called from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ledsign {

// The three handshake steps: the PC sends challenge n, the card must answer with answer n.
// The answers are non-zero because a missing reply reads as a zero byte. The card firmware
// holds the same six values; changing one breaks every card in the field.
inline constexpr uint8_t kHandshakeChallenge1 = 0xE1;
inline constexpr uint8_t kHandshakeAnswer1 = 0x1E;
inline constexpr uint8_t kHandshakeChallenge2 = 0xD2;
inline constexpr uint8_t kHandshakeAnswer2 = 0x2D;
inline constexpr uint8_t kHandshakeChallenge3 = 0xC3;
inline constexpr uint8_t kHandshakeAnswer3 = 0x3C;

struct HandshakeStep {
    uint8_t challenge;
    uint8_t answer;
};
inline constexpr std::array<HandshakeStep, 3> kHandshakeSteps = {{
    {kHandshakeChallenge1, kHandshakeAnswer1},
    {kHandshakeChallenge2, kHandshakeAnswer2},
    {kHandshakeChallenge3, kHandshakeAnswer3},
}};

// Command bytes the PC sends after the handshake.
inline constexpr uint8_t kClockFrameByte = 0x74;     // 't' + 9 bytes: set the card's clock
inline constexpr uint8_t kPowerByte = 0x61;          // 'a' + 01 / 02 / 00 + 5 bytes
inline constexpr uint8_t kFamilyQueryByte = 0x72;    // 'r': which card family (probe only)
inline constexpr uint8_t kParamBlockByte = 0x70;     // 'p' index: a ParamStream block follows
inline constexpr uint8_t kDotBlockByte = 0x64;       // 'd' index: a DotStream block follows
inline constexpr uint8_t kEndOfExchangeByte = 0x73;  // 's': end of exchange, no reply

inline constexpr uint8_t kPowerForceOn = 0x01;
inline constexpr uint8_t kPowerForceOff = 0x02;
inline constexpr uint8_t kPowerSchedule = 0x00;

// The card's acknowledgement of a power command or a block.
inline constexpr uint8_t kAck = 0x06;

// Replies to the family query.
inline constexpr uint8_t kFamilyS = 0x53;  // 'S': a KV-S card
inline constexpr uint8_t kFamilyM = 0x4D;  // 'M': KV-M1
inline constexpr uint8_t kFamilyN = 0x4E;  // 'N': KV-M2

inline constexpr size_t kClockFrameSize = 10;
inline constexpr size_t kScheduleFrameSize = 7;
inline constexpr size_t kBlockSize = 512;
// Reply read lengths: the PC reads this many bytes at most and does not examine them.
inline constexpr size_t kClockReplyReadSyncTime = 1;
inline constexpr size_t kClockReplyReadTransfer = 511;
inline constexpr size_t kAnnouncementReplyRead = 2;

// Results of the building blocks on an open line.
enum CardResult : int {
    kCardOk = 0,               // every reply was as expected
    kCardHandshakeFailed = 2,  // a handshake reply was wrong or missing; nothing more was sent
    kCardNotAcknowledged = 4,  // the command was answered with something other than 06, or not
};

// Results of the card probe.
enum ProbeResult : int {
    kProbeFound = 0,           // a card answered the handshake and a known family byte
    kProbeNoCard = -1,         // no port answered the handshake (or there is no port list)
    kProbeUnknownFamily = -2,  // a card answered the handshake but not a known family byte
};

// A local date and time as the card keeps it.
struct LocalDateTime {
    int year = 2000;  // four digits
    int month = 1;    // 1–12
    int day = 1;      // 1–31
    int hour = 0;     // 0–23
    int minute = 0;   // 0–59
    int second = 0;   // 0–59
    int weekday = 6;  // 0 = Sunday … 6 = Saturday

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// The PC's local time now.
LocalDateTime CurrentLocalTime();

// 't' 00 second minute hour day month yy cc weekday: plain binary, not BCD; yy and cc are the
// year's last and first two decimal digits.
std::array<uint8_t, kClockFrameSize> BuildTimeFrame(const LocalDateTime& time);
// The time a clock frame carries; none when the frame is not a clock frame or a field is out of
// range (the day is only checked against 1–31).
std::optional<LocalDateTime> ParseTimeFrame(std::span<const uint8_t> frame);

// 'a' 01 (on) or 'a' 02 (off).
std::array<uint8_t, 2> BuildForcePowerFrame(bool on);

// A switch-on or switch-off time of day. A time that is not a valid hour and minute is sent
// as FF FF.
struct PowerTime {
    int hour = 0;
    int minute = 0;
};
// 'a' 00 enabled onHour onMinute offHour offMinute. The times are sent even when disabled.
std::array<uint8_t, kScheduleFrameSize> BuildScheduleFrame(bool enabled, PowerTime on,
                                                           PowerTime off);

// 'p' or 'd' and the block's index modulo 256.
std::array<uint8_t, 2> BuildBlockAnnouncement(uint8_t kind, size_t blockIndex);

// Card type for a family reply: 'S' → 2 (KV-S3; the family does not say which S model),
// 'M' → 3 (KV-M1), 'N' → 4 (KV-M2); none for anything else.
std::optional<int> CardTypeForFamily(uint8_t reply);

// A reply read from the line: the first byte, or 0 when nothing arrived (which never matches
// an expected reply).
uint8_t FirstReplyByte(std::span<const uint8_t> reply);

}  // namespace ledsign
