#include "render/screen_entry.h"

namespace ledsign {

namespace {

constexpr int kFirstContinuousMode = 17;  // 向左连续移动; 18 right, 19 up, 20 down

uint8_t LowByte(int value) {
    return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

CardEffect CardEffectFor(int enterMode) {
    // Example: mode 19 gives direction 3, so enter 3, exit 3 and continuous 1. Mode 21 falls
    // through and is sent as 21 with exit 0.
    if (enterMode >= kFirstContinuousMode && enterMode < kFirstContinuousMode + 4) {
        const auto direction = static_cast<uint8_t>(enterMode - kFirstContinuousMode + 1);
        return {direction, direction, 1};
    }
    return {LowByte(enterMode), 0, 0};
}

// Maps an area's enter mode to the card's effect codes and packs them into a 10-byte screen entry,
// together with speed, still time and clock code. MakeScreenEntry and AppendScreenEntry use the
// same packing.
ByteVector MakeScreenEntry(int enterMode, int enterSpeed, int stillTime, uint8_t clockCode) {
    ByteVector entry;
    AppendScreenEntry(entry, enterMode, enterSpeed, stillTime, clockCode);
    return entry;
}

void AppendScreenEntry(ByteVector& entries, int enterMode, int enterSpeed, int stillTime,
                       uint8_t clockCode) {
    const CardEffect effect = CardEffectFor(enterMode);
    const uint8_t speed = LowByte(enterSpeed);
    entries.insert(entries.end(), {effect.enter, effect.exit, speed, speed, LowByte(stillTime),
                                   effect.continuous, clockCode, 0, 0, 0});
}

}  // namespace ledsign
