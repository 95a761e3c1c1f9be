#pragma once
// ScreenEntry: the 10 bytes the card reads for every screen of the card image, telling it how
// a page enters, how fast, how long it stays and how it leaves. Pure functions.

#include <cstdint>

#include "model/area.h"

namespace ledsign {

inline constexpr int kScreenEntrySize = 10;
// Offset of the clock code; text areas leave it 0 and the program compiler fills it in.
inline constexpr int kScreenEntryClockOffset = 6;

// The card's codes for an area's enter effect (EnterMode 0–20, as the effect list stores it).
struct CardEffect {
    uint8_t enter = 0;       // 0–16; a continuous move is sent as the plain move
    uint8_t exit = 0;        // 0 = exit at once, 1–4 = move out left/right/up/down
    uint8_t continuous = 0;  // 1 for the continuous moves (EnterMode 17–20)
};

// EnterMode 17–20 become moves 1–4 with the matching exit and the continuous flag; any other
// value is sent as its low byte.
CardEffect CardEffectFor(int enterMode);

// The 10 entry bytes: enter, exit, speed, speed again as the exit speed, still time (s),
// continuous flag, clock code, three zero bytes. Numbers are sent as their low byte.
ByteVector MakeScreenEntry(int enterMode, int enterSpeed, int stillTime, uint8_t clockCode = 0);
void AppendScreenEntry(ByteVector& entries, int enterMode, int enterSpeed, int stillTime,
                       uint8_t clockCode = 0);

}  // namespace ledsign
