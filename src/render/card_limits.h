#pragma once
// What each card model can store, and the frame count of a card image on the serial line.
//
// Sizes are bytes of the unpadded streams. Pure functions; any thread.

#include <QString>
#include <cstddef>
#include <optional>

namespace ledsign {

struct CardLimits {
    int maxScreens = 0;
    size_t maxDotBytes = 0;
};

// The limits of a card model (CardType code); none for an unknown code, which is not limited.
std::optional<CardLimits> LimitsForCard(int cardType);

enum class CardLimitStatus {
    kOk,
    kEmpty,           // no screen to send
    kTooManyScreens,  // more screens than the model stores
    kTooManyDots,     // DotStream larger than the model stores
};

struct CardLimitCheck {
    CardLimitStatus status = CardLimitStatus::kOk;
    QString message;  // the status line the transfer shows; empty when accepted

    explicit operator bool() const { return status == CardLimitStatus::kOk; }
};

// Checks a compiled image before anything is sent: emptiness first, then the screen count,
// then the DotStream size.
CardLimitCheck CheckCardLimits(int cardType, int screens, size_t dotBytes);

// The serial line carries both streams in 512-byte blocks, each padded with 0xFF.
inline constexpr size_t kFrameBytes = 512;
inline constexpr uint8_t kPaddingByte = 0xFF;
// Length rounded up to whole frames (an empty stream stays empty).
size_t PaddedLength(size_t bytes);
// Frames on the line for the two streams: padded ParamStream + padded DotStream over 512.
size_t FrameCount(size_t paramBytes, size_t dotBytes);

// "共有%d屏，总%d帧需要发送。"
QString SendSummary(int screens, size_t frames);

}  // namespace ledsign
