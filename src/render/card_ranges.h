#pragma once
// The screen size limits of each control card model, as the screen settings dialog enforces
// them through its two spin buttons, and the check that keeps any other size from reaching a
// card. Widths and heights are in dots; spin positions are in steps of 32 dots (width) and
// 16 dots (height). Pure functions; any thread.

#include <QString>

#include "render/card_limits.h"

namespace ledsign {

inline constexpr int kWidthStep = 32;   // dots per width spin step
inline constexpr int kHeightStep = 16;  // dots per height spin step

// Largest height any card drives; Hmax of a width that is not positive.
inline constexpr int kTallestScreen = 128;

// The scan modes in the order the settings dialog lists them, with the codes stored for them.
struct ScanModeEntry {
    const char* text;  // UTF-8 (translation context "ScanMode")
    int code;
};
inline constexpr ScanModeEntry kScanModeList[] = {
    {QT_TRANSLATE_NOOP("ScanMode", "1/4 上蛇形正向"), 49},
    {QT_TRANSLATE_NOOP("ScanMode", "1/4 下蛇形正向"), 50},
    {QT_TRANSLATE_NOOP("ScanMode", "1/4 上蛇形逆向"), 52},
    {QT_TRANSLATE_NOOP("ScanMode", "1/4 下蛇形逆向"), 51},
    {"1/8", 8},
    {"1/16", 16},
};
// List position of a scan code; any unknown code (49 included) gives 0.
int ScanModePosition(int code);

struct SpinRange {
    int min = 1;
    int max = 1;

    friend bool operator==(const SpinRange&, const SpinRange&) = default;
};

// The largest multiple of 16 not above 65536 / width: the tallest screen the KV-M cards drive
// at that width (1024 → 64, 768 → 80, 512 → 128). A width of 0 or below has no such limit
// from the division; it gives kTallestScreen so the dialog still shows a sensible height.
int Hmax(int width);

struct CardRanges {
    SpinRange widthSpin;   // spin steps
    SpinRange heightSpin;  // spin steps
    int shownWidth = 0;    // dots
    int shownHeight = 0;   // dots
    QString rangeText;     // empty for an unknown model
};

// Spin ranges, shown size and range text for a card model (CardType code, any value) and scan
// code, starting from the stored width and height in dots.
CardRanges CardRangesFor(int cardType, int scanMode, int width, int height);

// KV-M2 at scan code 16 trades width for height: what moving the height spin does to the
// width spin.
struct WidthLimit {
    SpinRange widthSpin;  // spin steps
    int widthPosition = 0;
    int width = 0;  // dots, the width edit's new number
};

// True when the height spin limits the width: card KV-M2 with scan code 16.
bool HeightLimitsWidth(int cardType, int scanMode);
// The width spin after the height spin moved to heightPosition (steps, at least 1), with the
// width edit showing shownWidth dots.
WidthLimit WidthLimitForHeight(int heightPosition, int shownWidth);

// Whether card model cardType (any value) at scan code scanMode drives a width × height screen:
// at least 32 × 16, no more than its range (the size the settings dialog would keep
// unchanged; KV-M2 indoor: any size its height spin lets the width reach, 65536 dots in all),
// and a width of whole bytes, since the image carries the width in bytes and packs
// each row into them. A model outside the list is bounded by what the image header can
// carry. Checked before the project is compiled; the message is the status line that refuses.
CardLimitCheck CheckScreenSize(int cardType, int scanMode, int width, int height);

}  // namespace ledsign
