#pragma once
// Reading a card image back: what the card (and the card simulator) sees in the two streams.
//
// Pure functions on bytes; robust on any input (truncated, padded or garbage streams never
// read out of bounds). Any thread.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/area.h"

namespace ledsign {

struct ImageHeader {
    uint8_t screens = 0;     // screen count, low byte
    uint8_t widthBytes = 0;  // screen width / 8
    uint8_t height = 0;      // screen height in dots, low byte
    uint8_t scanMode = 0;
    uint8_t oe = 0;
    uint8_t dataReversed = 0;

    int width() const { return widthBytes * 8; }
};

struct ScreenEntry {
    uint8_t enter = 0;       // CardEffectCode 0–16
    uint8_t exit = 0;        // 0 at once, 1–4 move out left/right/up/down
    uint8_t enterSpeed = 0;  // 1 slowest … 10 fastest
    uint8_t exitSpeed = 0;
    uint8_t stillTime = 0;  // seconds
    uint8_t continuous = 0;
    uint8_t clockCode = 0;  // 0 without a clock

    friend bool operator==(const ScreenEntry&, const ScreenEntry&) = default;
};

enum class DecodeStatus {
    kOk,
    kShortHeader,   // ParamStream shorter than the 16-byte header
    kShortEntries,  // fewer complete entries than the header counts
    kShortDots,     // fewer complete bitmaps than there are entries
};

struct DecodedCardImage {
    DecodeStatus status = DecodeStatus::kOk;
    std::string detail;  // where and why, when status is not kOk (English)
    ImageHeader header;
    std::vector<ScreenEntry> entries;  // the complete entries, at most header.screens
    ByteVector dots;                   // DotStream as received (padding included)

    // Bytes of one screen's bitmap: width × height / 8.
    size_t ScreenBytes() const;
    // Screens that have both an entry and a complete bitmap.
    int ScreenCount() const;
    // Screen index's bitmap, or an empty span when it does not exist.
    std::span<const uint8_t> ScreenDots(int index) const;
    // Whether dot (x, y) of screen index is lit as the sign shows it (data inversion undone);
    // false outside the screen or the image.
    bool DotLit(int index, int x, int y) const;

    explicit operator bool() const { return status == DecodeStatus::kOk; }
};

// Decodes the streams as sent (padding after the entries and bitmaps is ignored). A short
// stream gives what could be read and a status saying what is missing.
DecodedCardImage DecodeCardImage(std::span<const uint8_t> param, std::span<const uint8_t> dots);

// The clock style (ClockStyle value) whose ClockStyleCode is code; 0 for 0 and unknown codes.
int ClockStyleFromCode(uint8_t code);

}  // namespace ledsign
