#pragma once
// Where the clock's fields go: the five layouts as data, so that positions can be checked
// without pixels and the drawing is a plain loop over the items.
//
// Coordinates are dots in the same space as the area rectangle they are computed from (area
// coordinates for the model's clock, image coordinates when a caller passes (0, 0, W, H)).
// The layout is a pure function (any thread); drawing uses fonts (one thread at a time).

#include <QDateTime>
#include <QString>
#include <vector>

#include "model/area.h"
#include "render/surface.h"

namespace ledsign {

enum class ClockFont {
    kLabel,  // bold 宋体, 16-dot cell: Chinese labels and the weekday
    kDigit,  // bold 宋体, digits 8 dots wide: the numeric fields
};

struct ClockItem {
    int x = 0;  // top-left of the text's cell
    int y = 0;
    QString text;
    ClockFont font = ClockFont::kLabel;

    friend bool operator==(const ClockItem&, const ClockItem&) = default;
};

// Width of the single-line clock's long form (with year and weekday); narrower areas get the
// 160-dot short form.
inline constexpr int kClockLongFormWidth = 272;
inline constexpr int kClockShortFormWidth = 160;

// The font a clock field is drawn in.
FontRequest ClockFontRequest(ClockFont font);

// "星期日" … "星期六" for Qt's day of week (1 = Monday … 7 = Sunday).
QString ClockWeekdayName(int qtDayOfWeek);

// The items of a clock of style flag (lowest of the five bits decides) in area, showing
// localTime. Empty when flag holds none of the five styles.
std::vector<ClockItem> ClockLayout(int flag, const AreaRect& area, const QDateTime& localTime);

// Draws the items in pure red on the surface; the surface's font is restored afterwards.
void DrawClockItems(Surface& surface, const std::vector<ClockItem>& items);

}  // namespace ledsign
