/*
 * Decides clock styles from the area's size. FitStyleMask sets one bit per style whose minimum
 * size fits. EffectiveClockStyle reduces any mask to its lowest bit, and the column width,
 * free-area origin and card code all follow from that single style.
 */
#include "clock_style.h"

#include "screen_params.h"

namespace ledsign {

// Example: 120 × 40 dots fits styles 2 and 4 (mask 6). 200 × 16 fits only style 1, which KV-S3
// then removes, leaving 0.
int FitStyleMask(int width, int height, int cardType) {
    int mask = 0;
    if (width >= 160 && height >= 16)
        mask |= kClockSingleLine;
    if (width >= 112 && height >= 32)
        mask |= kClockTwoLine112;
    if (width >= 80 && height >= 32)
        mask |= kClockTwoLine80;
    if (width >= 112 && height >= 48)
        mask |= kClockThreeLine112;
    if (width >= 80 && height >= 48)
        mask |= kClockThreeLine80;
    if (cardType == kCardKvS3)
        mask &= ~kClockSingleLine;
    return mask;
}

int EffectiveClockStyle(int flag) {
    for (int style : kAllClockStyles) {
        if (flag & style)
            return style;
    }
    return 0;
}

int ClockColumnWidth(int style) {
    switch (EffectiveClockStyle(style)) {
        case kClockTwoLine112:
        case kClockThreeLine112:
            return 112;
        case kClockTwoLine80:
        case kClockThreeLine80:
            return 80;
        default:
            return 0;
    }
}

QPoint FreeAreaOrigin(int flag, int left, int top) {
    const int style = EffectiveClockStyle(flag);
    // The single-line clock takes the top 16 rows, so text starts below it. A column style shifts
    // the start right instead, e.g. flag 6 gives (left + 112, top).
    if (style == kClockSingleLine)
        return {left, top + 16};
    return {left + ClockColumnWidth(style), top};
}

uint8_t ClockStyleCode(int flag) {
    switch (EffectiveClockStyle(flag)) {
        case kClockTwoLine112:
            return 3;
        case kClockTwoLine80:
            return 5;
        case kClockThreeLine112:
            return 2;
        case kClockThreeLine80:
            return 6;
        default:
            return 4;
    }
}

}  // namespace ledsign
