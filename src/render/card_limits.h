#pragma once
// What each card model can store.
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
    kScreenSize,       // the card model cannot drive a screen of this size
    kValueOutOfRange,  // a scan code, polarity, effect, speed or still time no card takes
    kEmpty,            // no screen to send
    kTooManyScreens,   // more screens than the model stores
    kTooManyDots,      // DotStream larger than the model stores
    kTooManyPixels,    // the project's pictures together would cost too much to decode
};

struct CardLimitCheck {
    CardLimitStatus status = CardLimitStatus::kOk;
    QString message;  // the status line the transfer shows; empty when accepted

    explicit operator bool() const { return status == CardLimitStatus::kOk; }
};

// Checks a compiled image before anything is sent: emptiness first, then the screen count,
// then the DotStream size.
CardLimitCheck CheckCardLimits(int cardType, int screens, size_t dotBytes);

}  // namespace ledsign
