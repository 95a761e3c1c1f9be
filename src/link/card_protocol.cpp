/*
 * Builds and parses the fixed-size command frames and maps card replies, packing every numeric
 * field into one byte and rejecting or replacing values the card cannot take.
 */
#include "link/card_protocol.h"

#include <ctime>

namespace ledsign {

namespace {

// Every field of a frame is one byte: the low byte of the value.
uint8_t FieldByte(int value) {
    // Keeps the low eight bits: 300 becomes 44.
    return static_cast<uint8_t>(value & 0xFF);
}

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

LocalDateTime CurrentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r counts years from 1900 and months from 0, hence the offsets below; tm_wday
    // already counts Sunday as 0.
    localtime_r(&now, &local);
    LocalDateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second reads as 60; the card counts 0–59.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    t.weekday = local.tm_wday;
    return t;
}

std::array<uint8_t, kClockFrameSize> BuildTimeFrame(const LocalDateTime& time) {
    // The year splits into two decimal halves: 2024 is sent as 24 then 20.
    return {kClockFrameByte,
            0x00,
            FieldByte(time.second),
            FieldByte(time.minute),
            FieldByte(time.hour),
            FieldByte(time.day),
            FieldByte(time.month),
            FieldByte(time.year % 100),
            FieldByte(time.year / 100 % 100),
            FieldByte(time.weekday)};
}

std::optional<LocalDateTime> ParseTimeFrame(std::span<const uint8_t> frame) {
    if (frame.size() != kClockFrameSize || frame[0] != kClockFrameByte || frame[1] != 0)
        return std::nullopt;
    LocalDateTime t;
    t.second = frame[2];
    t.minute = frame[3];
    t.hour = frame[4];
    t.day = frame[5];
    t.month = frame[6];
    // The halves recombine as 20 * 100 + 24 = 2024; each half must be at most 99, so only years 0
    // to 9999 parse.
    t.year = frame[8] * 100 + frame[7];
    t.weekday = frame[9];
    if (!InRange(t.second, 0, 59) || !InRange(t.minute, 0, 59) || !InRange(t.hour, 0, 23) ||
        !InRange(t.day, 1, 31) || !InRange(t.month, 1, 12) || frame[7] > 99 || frame[8] > 99 ||
        !InRange(t.weekday, 0, 6))
        return std::nullopt;
    return t;
}

std::array<uint8_t, 2> BuildForcePowerFrame(bool on) {
    return {kPowerByte, on ? kPowerForceOn : kPowerForceOff};
}

std::array<uint8_t, kScheduleFrameSize> BuildScheduleFrame(bool enabled, PowerTime on,
                                                           PowerTime off) {
    auto bytes = [](PowerTime t) -> std::array<uint8_t, 2> {
        // An invalid time such as 24:00 is sent as FF FF rather than as a wrapped value.
        if (!InRange(t.hour, 0, 23) || !InRange(t.minute, 0, 59))
            return {0xFF, 0xFF};
        return {FieldByte(t.hour), FieldByte(t.minute)};
    };
    const auto onBytes = bytes(on);
    const auto offBytes = bytes(off);
    return {kPowerByte, kPowerSchedule, static_cast<uint8_t>(enabled ? 1 : 0),
            onBytes[0], onBytes[1],     offBytes[0],
            offBytes[1]};
}

std::array<uint8_t, 2> BuildBlockAnnouncement(uint8_t kind, size_t blockIndex) {
    // Block 300 is announced as index 44, the same as block 44.
    return {kind, static_cast<uint8_t>(blockIndex % 256)};
}

// Any byte other than the three family replies, including 0 from silence, yields no type.
std::optional<int> CardTypeForFamily(uint8_t reply) {
    switch (reply) {
        case kFamilyS:
            return 2;
        case kFamilyM:
            return 3;
        case kFamilyN:
            return 4;
        default:
            return std::nullopt;
    }
}

uint8_t FirstReplyByte(std::span<const uint8_t> reply) {
    return reply.empty() ? 0 : reply[0];
}

}  // namespace ledsign
