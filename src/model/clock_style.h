#pragma once
// Clock styles: which fit an area, where they leave room for text, and the card's code.

#include <QPoint>

#include "area.h"

namespace ledsign {

// ClockStyle values held in CTimeItem::timeFlag.
enum ClockStyle : int32_t {
    kClockSingleLine = 1,    // 16-row band along the top
    kClockTwoLine112 = 2,    // 112-dot column, two lines
    kClockTwoLine80 = 4,     // 80-dot column, two lines
    kClockThreeLine112 = 8,  // 112-dot column, three lines
    kClockThreeLine80 = 16,  // 80-dot column, three lines
};

inline constexpr int kAllClockStyles[] = {kClockSingleLine, kClockTwoLine112, kClockTwoLine80,
                                          kClockThreeLine112, kClockThreeLine80};

// Mask of the styles that fit a width × height area on the given card model (KV-S3 gets no
// single-line clock).
int FitStyleMask(int width, int height, int cardType);

// The style that decides for a field holding several bits: the lowest of 1, 2, 4, 8, 16;
// 0 when none of them is set.
int EffectiveClockStyle(int flag);

// Width in dots of the column a column style occupies (112 or 80); 0 for style 1 or none.
int ClockColumnWidth(int style);

// Top-left corner of the space the clock leaves for text, for a clock whose area starts at
// (left, top). A flag holding no style leaves the whole area: (left, top).
QPoint FreeAreaOrigin(int flag, int left, int top);

// Byte the card expects in a ScreenEntry for a clock of this style (4 when no style bit).
uint8_t ClockStyleCode(int flag);

}  // namespace ledsign
