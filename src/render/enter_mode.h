#pragma once
// The enter effects a text area can carry (`EnterMode`), with the names the effect list shows.
//
// The stored values are what the card image carries; the list order differs from the value
// order because the continuous moves (17–20) are shown second to fifth.

#include <QString>
#include <array>
#include <cstdint>

namespace ledsign {

enum EnterModeCode : int32_t {
    kEnterImmediate = 0,
    kEnterMoveLeft = 1,
    kEnterMoveRight = 2,
    kEnterMoveUp = 3,
    kEnterMoveDown = 4,
    kEnterCurtainLeft = 5,
    kEnterCurtainRight = 6,
    kEnterCurtainFromMiddle = 7,
    kEnterCurtainFromSides = 8,
    kEnterCurtainUp = 9,
    kEnterCurtainDown = 10,
    kEnterBlindsLeft = 11,
    kEnterBlindsRight = 12,
    kEnterBlindsUp = 13,
    kEnterBlindsDown = 14,
    kEnterFlyIn = 15,
    kEnterBlink = 16,
    kEnterScrollLeft = 17,
    kEnterScrollRight = 18,
    kEnterScrollUp = 19,
    kEnterScrollDown = 20,
};

inline constexpr int kEnterModeCount = 21;

struct EnterModeItem {
    const char* text;  // UTF-8, as the effect list shows it (translation context "EnterMode")
    int32_t value;     // stored `EnterMode`
};

// The effect list in display order.
const std::array<EnterModeItem, kEnterModeCount>& EnterModeList();

// The list text of an effect value; empty for a value outside 0–20.
QString EnterModeName(int mode);

inline bool IsKnownEnterMode(int mode) {
    return mode >= 0 && mode < kEnterModeCount;
}

}  // namespace ledsign
