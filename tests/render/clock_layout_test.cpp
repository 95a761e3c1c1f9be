// The clock's five layouts: field positions and texts for a fixed time, plus pixel checks.
#include <gtest/gtest.h>

#include <QImage>

#include "model/clock_area.h"
#include "render/area_render.h"
#include "render/clock_area_draw.h"
#include "render/clock_layout.h"
#include "render/surface.h"

namespace ledsign {

// Lets gtest print a ClockItem in failure messages as position, text, and L or D for the label or
// digit font. It sits in ledsign beside the type so argument-dependent lookup finds it.
void PrintTo(const ClockItem& item, std::ostream* os) {
    *os << "{" << item.x << ", " << item.y << ", \"" << item.text.toStdString() << "\", "
        << (item.font == ClockFont::kLabel ? "L" : "D") << "}";
}

namespace {

using enum ClockFont;

// Sunday 7 January 2024, 09:05:09: single-digit month, day and time fields.
const QDateTime kSunday(QDate(2024, 1, 7), QTime(9, 5, 9));

// A text and its position relative to (x0, y0).
struct Expected {
    int dx;
    int dy;
    const char* text;
    ClockFont font;
};

// Turns layout offsets into absolute items by adding the origin, matching the form ClockLayout
// returns.
std::vector<ClockItem> Shifted(int x0, int y0, const std::vector<Expected>& items) {
    std::vector<ClockItem> out;
    for (const Expected& e : items)
        out.push_back({x0 + e.dx, y0 + e.dy, QString::fromUtf8(e.text), e.font});
    return out;
}

// In the single-line long form, digits take 8-dot cells, so 2024 spans 32 dots, and each label
// takes 16 dots after a one-dot gap.
const std::vector<Expected> kLongForm = {
    {0, 0, "2024", kDigit},     {33, 0, "年", kLabel},  {49, 0, "01", kDigit},
    {65, 0, "月", kLabel},      {81, 0, "07", kDigit},  {97, 0, "日", kLabel},
    {121, 0, "星期日", kLabel}, {177, 0, "09", kDigit}, {193, 0, "时", kLabel},
    {209, 0, "05", kDigit},     {225, 0, "分", kLabel}, {241, 0, "09", kDigit},
    {257, 0, "秒", kLabel}};
// The short form drops the year and weekday, leaving ten 16-dot fields, 160 dots in all.
const std::vector<Expected> kShortForm = {
    {0, 0, "01", kDigit},   {16, 0, "月", kLabel}, {32, 0, "07", kDigit}, {48, 0, "日", kLabel},
    {64, 0, "09", kDigit},  {80, 0, "时", kLabel}, {96, 0, "05", kDigit}, {112, 0, "分", kLabel},
    {128, 0, "09", kDigit}, {144, 0, "秒", kLabel}};
// The two-line layout puts the date line first, then the time 16 rows lower and 8 dots in.
const std::vector<Expected> kStyle2 = {
    {0, 0, "2024", kDigit}, {33, 0, "年", kLabel},  {49, 0, "01", kDigit},  {65, 0, "月", kLabel},
    {81, 0, "07", kDigit},  {97, 0, "日", kLabel},  {8, 16, "09", kDigit},  {24, 16, "时", kLabel},
    {40, 16, "05", kDigit}, {56, 16, "分", kLabel}, {72, 16, "09", kDigit}, {88, 16, "秒", kLabel}};
// Dashes and colons use the 8-dot digit font, so each separator takes half a label's width.
const std::vector<Expected> kStyle4 = {
    {0, 0, "2024", kDigit}, {32, 0, "-", kDigit},  {40, 0, "01", kDigit}, {56, 0, "-", kDigit},
    {64, 0, "07", kDigit},  {8, 16, "09", kDigit}, {24, 16, ":", kDigit}, {32, 16, "05", kDigit},
    {48, 16, ":", kDigit},  {56, 16, "09", kDigit}};
const std::vector<Expected> kStyle8 = {
    {0, 0, "2024", kDigit},     {33, 0, "年", kLabel},  {49, 0, "01", kDigit},
    {65, 0, "月", kLabel},      {81, 0, "07", kDigit},  {97, 0, "日", kLabel},
    {32, 16, "星期日", kLabel}, {8, 32, "09", kDigit},  {24, 32, "时", kLabel},
    {40, 32, "05", kDigit},     {56, 32, "分", kLabel}, {72, 32, "09", kDigit},
    {88, 32, "秒", kLabel}};
// The time line stays in the label font after the weekday.
const std::vector<Expected> kStyle16 = {
    {0, 0, "2024", kDigit}, {32, 0, "-", kDigit},  {40, 0, "01", kDigit},
    {56, 0, "-", kDigit},   {64, 0, "07", kDigit}, {16, 16, "星期日", kLabel},
    {8, 32, "09", kLabel},  {24, 32, ":", kLabel}, {32, 32, "05", kLabel},
    {48, 32, ":", kLabel},  {56, 32, "09", kLabel}};

struct LayoutCase {
    const char* name;
    int flag;
    AreaRect area;
    int x0, y0;  // where the layout's offsets start
    const std::vector<Expected>* items;
};

// Style 1 uses the long form at 272 dots and the short form at 271, centred across the width: 320
// gives (320 - 272) / 2 = 24, and 271 gives (271 - 160) / 2 = 55. Styles 2 and 8 centre
// vertically: 80 rows less 32 gives 24, 64 less 48 gives 8, and 33 less 32 rounds down to 0.
TEST(ClockLayoutTest, EachStyle_PlacesFieldsAtTheirOffsets) {
    const LayoutCase cases[] = {
        {"style 1 long form at exactly 272", 1, {3, 3, 275, 83}, 3, 3, &kLongForm},
        {"style 1 long form centred on 256+64", 1, {3, 3, 323, 83}, 3 + 24, 3, &kLongForm},
        {"style 1 short form at 271", 1, {3, 3, 274, 83}, 3 + 55, 3, &kShortForm},
        {"style 1 short form at 160", 1, {3, 3, 163, 19}, 3, 3, &kShortForm},
        {"style 2 centred on 80 rows", 2, {3, 3, 259, 83}, 3, 3 + 24, &kStyle2},
        {"style 2 odd spare row truncates", 2, {0, 0, 112, 33}, 0, 0, &kStyle2},
        {"style 4 on 32 rows", 4, {3, 3, 99, 35}, 3, 3, &kStyle4},
        {"style 8 centred on 64 rows", 8, {3, 3, 259, 67}, 3, 3 + 8, &kStyle8},
        {"style 16 on 48 rows", 16, {0, 0, 80, 48}, 0, 0, &kStyle16},
        {"several bits: the lowest decides", 4 | 8 | 16, {0, 0, 80, 32}, 0, 0, &kStyle4},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClockLayout(c.flag, c.area, kSunday), Shifted(c.x0, c.y0, *c.items));
    }
}

// Flag 0 and bits above 16 select no layout.
TEST(ClockLayoutTest, NoStyleBit_HasNoItems) {
    EXPECT_TRUE(ClockLayout(0, {3, 3, 259, 83}, kSunday).empty());
    EXPECT_TRUE(ClockLayout(32 | 64, {3, 3, 259, 83}, kSunday).empty());
}

TEST(ClockLayoutTest, Weekdays_RunFromSundayToSaturday) {
    // 7 January 2024 is a Sunday.
    const char* names[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    for (int day = 0; day < 7; ++day) {
        const QDateTime t(QDate(2024, 1, 7 + day), QTime(12, 0));
        // Index 6 of the style 8 layout is the weekday label, and these dates run from Sunday to
        // Saturday in turn.
        const auto items = ClockLayout(8, {0, 0, 112, 48}, t);
        ASSERT_EQ(items.size(), kStyle8.size());
        EXPECT_EQ(items[6].text, QString::fromUtf8(names[day])) << day;
    }
}

// The year keeps its own digit count, 987, while month, day, hour, minute and second are padded to
// two digits, so 0 seconds gives 00. Indices follow the kStyle4 order.
TEST(ClockLayoutTest, Fields_TwoDigitsExceptTheYear) {
    const QDateTime t(QDate(987, 12, 31), QTime(23, 59, 0));
    const auto items = ClockLayout(4, {0, 0, 80, 32}, t);
    ASSERT_EQ(items.size(), kStyle4.size());
    EXPECT_EQ(items[0].text, "987");
    EXPECT_EQ(items[2].text, "12");
    EXPECT_EQ(items[4].text, "31");
    EXPECT_EQ(items[5].text, "23");
    EXPECT_EQ(items[7].text, "59");
    EXPECT_EQ(items[9].text, "00");
}

// Both clock fonts are bold, and the label font fills a 16-dot cell.
TEST(ClockLayoutTest, Fonts_AreBoldSongWithSixteenDotLabelsAndEightDotDigits) {
    QImage image(16, 16, QImage::Format_RGB32);
    Surface surface(image);
    surface.SelectFont(ClockFontRequest(ClockFont::kLabel));
    EXPECT_EQ(surface.CellHeight(), 16);
    EXPECT_TRUE(surface.font().bold());
    surface.SelectFont(ClockFontRequest(ClockFont::kDigit));
    EXPECT_TRUE(surface.font().bold());
    EXPECT_LE(surface.MeasureChar(U'0').width(), 9);  // 8, plus the bold overhang
}

// Bounding box of the lit pixels, or an empty rect.
QRect LitBounds(const QImage& image) {
    // A default QRect is empty, and each lit pixel is unioned into it. Any lit pixel that is not
    // pure red fails the test without stopping the scan.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if ((p & 0xFFFFFF) != 0) {
                EXPECT_EQ(p & 0xFFFFFF, 0xFF0000u) << "only pure red, at " << x << "," << y;
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Draws onto a black image with a 3-dot margin on every side, so any lit pixel outside (3, 3) to
// (width + 3, height + 3) shows up as spill.
QImage DrawClock(int flag, int width, int height, const QDateTime& time) {
    QImage image(width + 6, height + 6, QImage::Format_RGB32);
    image.fill(Qt::black);
    Surface surface(image);
    CTimeItem clock(3, 3, width + 3, height + 3);
    clock.timeFlag = flag;
    DrawClockAreaAt(clock, surface, time);
    surface.Flush();
    return image;
}

// The single-line style must stay in a 16-row band across the full width. Styles 2 and 8 must stay
// in a 112-dot column, and styles 4 and 16 in an 80-dot column.
TEST(ClockDrawTest, EachStyle_DrawsInsideItsBandOrColumn) {
    struct Case {
        int flag;
        int width, height;
        QRect space;  // in image coordinates
    } cases[] = {
        {1, 256, 80, {3, 3, 256, 16}}, {2, 256, 80, {3, 3, 112, 80}}, {4, 256, 80, {3, 3, 80, 80}},
        {8, 256, 80, {3, 3, 112, 80}}, {16, 256, 80, {3, 3, 80, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        const QRect lit = LitBounds(DrawClock(c.flag, c.width, c.height, kSunday));
        ASSERT_FALSE(lit.isEmpty());
        EXPECT_TRUE(c.space.contains(lit))
            << lit.x() << "," << lit.y() << " " << lit.width() << "x" << lit.height();
    }
}

TEST(ClockDrawTest, NoStyle_DrawsNothing) {
    EXPECT_TRUE(LitBounds(DrawClock(0, 256, 80, kSunday)).isEmpty());
}

// At least 28 of the year's 32 columns are lit, while image column 35 (the area's x 32) stays
// dark, so no digit spills into the dash's cell.
TEST(ClockDrawTest, DigitsStayInTheirEightDotCells) {
    // Style 4's first line: "2024" fills columns 0–31, the dash starts at 32.
    const QImage image = DrawClock(4, 80, 32, kSunday);
    const QRect year = LitBounds(image.copy(3, 3, 32, 16));
    EXPECT_GE(year.width(), 28);
    for (int y = 3; y < 19; ++y)
        EXPECT_EQ(image.pixel(3 + 32, y) & 0xFFFFFF, 0u) << "dash cell's first column, row " << y;
}

// DrawArea and PlayAreaStep must both use the time set with SetClockTime, so they match
// DrawClockAreaAt at that time. They must also leave the previously selected 21-dot font in place,
// and PlayAreaStep returns 1.
TEST(ClockDrawTest, DrawAndPlayStep_ShowTheSurfacesClockTimeAndRestoreTheFont) {
    const QImage expected = DrawClock(2, 112, 32, kSunday);
    for (bool viaPlayStep : {false, true}) {
        QImage image(118, 38, QImage::Format_RGB32);
        image.fill(Qt::black);
        Surface surface(image);
        surface.SetClockTime(kSunday);
        FontRequest before;
        before.charHeight = 21;
        surface.SelectFont(before);
        const QFont font = surface.font();
        CTimeItem clock(3, 3, 115, 35);
        clock.timeFlag = 2;
        if (viaPlayStep)
            EXPECT_EQ(PlayAreaStep(clock, surface), 1);
        else
            DrawArea(clock, surface);
        surface.Flush();
        EXPECT_EQ(image, expected) << "via PlayStep: " << viaPlayStep;
        EXPECT_EQ(surface.font(), font);
    }
}

// One second later only the seconds cell changes, at x 75 to 90 and y 19 to 34 in the image. The
// first line, and the second line left of that cell, stay equal.
TEST(ClockDrawTest, DifferentSeconds_ChangeOnlyTheSecondsField) {
    const QImage a = DrawClock(2, 112, 32, kSunday);
    const QImage b = DrawClock(2, 112, 32, kSunday.addSecs(1));
    // Seconds sit at offsets 72–87 of the second line.
    EXPECT_NE(a.copy(3 + 72, 3 + 16, 16, 16), b.copy(3 + 72, 3 + 16, 16, 16));
    EXPECT_EQ(a.copy(0, 0, 118, 19), b.copy(0, 0, 118, 19));
    EXPECT_EQ(a.copy(0, 19, 75, 16), b.copy(0, 19, 75, 16));
}

}  // namespace
}  // namespace ledsign
