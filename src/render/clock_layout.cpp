/*
 * Turns a clock style, an area rectangle and a local time into positioned text items, then draws
 * them. FieldsOf splits the time into strings. LayoutBuilder adds every offset to one left edge
 * and collects the items, with one method per kind of line. ClockLayout picks the style's lines
 * and centres the block. DrawClockItems draws each character on a fixed 8/16-dot grid in the two
 * clock fonts, then puts back the surface's font.
 */
#include "render/clock_layout.h"

#include <array>

#include "model/clock_style.h"

namespace ledsign {

namespace {

constexpr int kLineHeight = 16;
constexpr int kHalfWidthCell = 8;  // a digit of the digit font; CJK characters take two
const QString kClockFace = QStringLiteral("宋体");

// Month, day and the time fields always show two digits; the year is never padded.
QString TwoDigits(int value) {
    // 9 gives "09" and 12 gives "12".
    return value >= 10 ? QString::number(value) : QStringLiteral("0") + QString::number(value);
}

struct ClockFields {
    QString year, month, day, hour, minute, second, weekday;
};

ClockFields FieldsOf(const QDateTime& localTime) {
    const QDate date = localTime.date();
    const QTime time = localTime.time();
    return {QString::number(date.year()),
            TwoDigits(date.month()),
            TwoDigits(date.day()),
            TwoDigits(time.hour()),
            TwoDigits(time.minute()),
            TwoDigits(time.second()),
            ClockWeekdayName(date.dayOfWeek())};
}

// The single-line clock: offsets from the start of the long form and of the short form
// (-1: not shown in that form).
struct SingleLineSlot {
    int longOffset;
    int shortOffset;
    ClockFont font;
    QString (*text)(const ClockFields&);
};

// Each slot is one field of the single line. The 272-dot long form runs from the year through the
// weekday to the seconds. The 160-dot short form starts at the month and drops the year and
// weekday, so the hour sits at 177 in one form and at 64 in the other.
const SingleLineSlot kSingleLineSlots[] = {
    {0, -1, ClockFont::kDigit, [](const ClockFields& f) { return f.year; }},
    {33, -1, ClockFont::kLabel, [](const ClockFields&) { return QStringLiteral("年"); }},
    {49, 0, ClockFont::kDigit, [](const ClockFields& f) { return f.month; }},
    {65, 16, ClockFont::kLabel, [](const ClockFields&) { return QStringLiteral("月"); }},
    {81, 32, ClockFont::kDigit, [](const ClockFields& f) { return f.day; }},
    {97, 48, ClockFont::kLabel, [](const ClockFields&) { return QStringLiteral("日"); }},
    {121, -1, ClockFont::kLabel, [](const ClockFields& f) { return f.weekday; }},
    {177, 64, ClockFont::kDigit, [](const ClockFields& f) { return f.hour; }},
    {193, 80, ClockFont::kLabel, [](const ClockFields&) { return QStringLiteral("时"); }},
    {209, 96, ClockFont::kDigit, [](const ClockFields& f) { return f.minute; }},
    {225, 112, ClockFont::kLabel, [](const ClockFields&) { return QStringLiteral("分"); }},
    {241, 128, ClockFont::kDigit, [](const ClockFields& f) { return f.second; }},
    {257, 144, ClockFont::kLabel, [](const ClockFields&) { return QStringLiteral("秒"); }},
};

class LayoutBuilder {
  public:
    // Every offset passed to Add is relative to left, so one builder places a whole layout.
    explicit LayoutBuilder(int left) : left_(left) {}

    void Add(int offset, int y, const QString& text, ClockFont font) {
        items_.push_back({left_ + offset, y, text, font});
    }
    std::vector<ClockItem> Take() { return std::move(items_); }

    // Date in words: "2024年01月09日" in the 112-dot column.
    void DateLine(const ClockFields& f, int y) {
        Add(0, y, f.year, ClockFont::kDigit);
        Add(33, y, QStringLiteral("年"), ClockFont::kLabel);
        Add(49, y, f.month, ClockFont::kDigit);
        Add(65, y, QStringLiteral("月"), ClockFont::kLabel);
        Add(81, y, f.day, ClockFont::kDigit);
        Add(97, y, QStringLiteral("日"), ClockFont::kLabel);
    }
    // Time in words, centred in the 112-dot column.
    void TimeLine(const ClockFields& f, int y) {
        // The last label starts at 88 and is 16 dots wide, so it ends at 104, leaving 8 dots free
        // on each side of the 112-dot column.
        Add(8, y, f.hour, ClockFont::kDigit);
        Add(24, y, QStringLiteral("时"), ClockFont::kLabel);
        Add(40, y, f.minute, ClockFont::kDigit);
        Add(56, y, QStringLiteral("分"), ClockFont::kLabel);
        Add(72, y, f.second, ClockFont::kDigit);
        Add(88, y, QStringLiteral("秒"), ClockFont::kLabel);
    }
    // "2024-01-09" in the 80-dot column.
    void NumericDateLine(const ClockFields& f, int y) {
        Add(0, y, f.year, ClockFont::kDigit);
        // A four-digit year takes 32 dots, so the dash sits at 32; the day ends at 80, filling the
        // column exactly.
        Add(32, y, QStringLiteral("-"), ClockFont::kDigit);
        Add(40, y, f.month, ClockFont::kDigit);
        Add(56, y, QStringLiteral("-"), ClockFont::kDigit);
        Add(64, y, f.day, ClockFont::kDigit);
    }
    // "08:05:09" in the 80-dot column, in the given font.
    void NumericTimeLine(const ClockFields& f, int y, ClockFont font) {
        // The seconds end at 72, leaving 8 dots on each side of the 80-dot column.
        Add(8, y, f.hour, font);
        Add(24, y, QStringLiteral(":"), font);
        Add(32, y, f.minute, font);
        Add(48, y, QStringLiteral(":"), font);
        Add(56, y, f.second, font);
    }
    void SingleLine(const ClockFields& f, int y, bool longForm) {
        for (const SingleLineSlot& slot : kSingleLineSlots) {
            const int offset = longForm ? slot.longOffset : slot.shortOffset;
            // A negative offset marks a field absent from this form.
            if (offset >= 0)
                Add(offset, y, slot.text(f), slot.font);
        }
    }

  private:
    int left_;
    std::vector<ClockItem> items_;
};

}  // namespace

FontRequest ClockFontRequest(ClockFont font) {
    FontRequest request;
    // Both fonts are bold in the same face; labels fix a 16-dot cell height, while digits fix an
    // 8-dot average width instead.
    request.face = kClockFace;
    request.bold = true;
    if (font == ClockFont::kLabel)
        request.cellHeight = 16;
    else
        request.averageWidth = 8;
    return request;
}

QString ClockWeekdayName(int qtDayOfWeek) {
    // Built once on the first call. Indexing by qtDayOfWeek % 7 puts Sunday (7) at 0 and Wednesday
    // (3) at 3.
    static const std::array<QString, 7> kNames = {
        QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
        QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
        QStringLiteral("星期六")};
    // Qt counts Monday = 1 … Sunday = 7; the names start at Sunday.
    return kNames[static_cast<size_t>(qtDayOfWeek % 7)];
}

std::vector<ClockItem> ClockLayout(int flag, const AreaRect& area, const QDateTime& localTime) {
    const int style = EffectiveClockStyle(flag);
    // An invalid time, or a flag with none of the styles, gives no items, and DrawClockItems then
    // draws nothing.
    if (style == 0 || !localTime.isValid())
        return {};
    const ClockFields f = FieldsOf(localTime);
    const int width = area.Width();
    const int height = area.Height();

    if (style == kClockSingleLine) {
        // A 320-dot area gets the long form at left + 24. A 128-dot area gets the short form at
        // left − 16, which starts outside the area.
        const bool longForm = width >= kClockLongFormWidth;
        const int formWidth = longForm ? kClockLongFormWidth : kClockShortFormWidth;
        LayoutBuilder b(area.left + (width - formWidth) / 2);
        // The single line always sits at the area's top, whatever the height.
        b.SingleLine(f, area.top, longForm);
        return b.Take();
    }

    LayoutBuilder b(area.left);
    const bool threeLines = style == kClockThreeLine112 || style == kClockThreeLine80;
    // Two-line styles take 32 rows and three-line styles 48. A 64-row area puts a three-line block
    // at top + 8, and a 16-row area puts a two-line block at top − 8.
    const int y = area.top + (height - (threeLines ? 48 : 32)) / 2;
    switch (style) {
        case kClockTwoLine112:
            b.DateLine(f, y);
            b.TimeLine(f, y + kLineHeight);
            break;
        case kClockTwoLine80:
            b.NumericDateLine(f, y);
            b.NumericTimeLine(f, y + kLineHeight, ClockFont::kDigit);
            break;
        case kClockThreeLine112:
            b.DateLine(f, y);
            b.Add(32, y + kLineHeight, f.weekday, ClockFont::kLabel);
            b.TimeLine(f, y + 2 * kLineHeight);
            break;
        default:  // kClockThreeLine80
            b.NumericDateLine(f, y);
            b.Add(16, y + kLineHeight, f.weekday, ClockFont::kLabel);
            // The label font stays selected after the weekday, so the time uses it too.
            b.NumericTimeLine(f, y + 2 * kLineHeight, ClockFont::kLabel);
            break;
    }
    return b.Take();
}

void DrawClockItems(Surface& surface, const std::vector<ClockItem>& items) {
    if (items.empty())
        return;
    // The caller's font is saved here and reapplied after the loop.
    const QFont previous = surface.font();
    // Both fonts are built once per call, not once per item.
    const QFont label = MakeFont(ClockFontRequest(ClockFont::kLabel));
    const QFont digit = MakeFont(ClockFontRequest(ClockFont::kDigit));
    for (const ClockItem& item : items) {
        surface.RestoreFont(item.font == ClockFont::kLabel ? label : digit);
        // Characters go on the 8/16-dot grid of 宋体 even where the bold face here is a dot
        // wider, so fields never run into the label that follows them.
        int x = item.x;
        for (const QChar ch : item.text) {
            surface.DrawText(x, item.y, QString(ch));
            // ASCII advances 8 dots and anything else 16, so "2024" spans 32 dots and "星期三" spans
            // 48.
            x += ch.unicode() < 0x80 ? kHalfWidthCell : 2 * kHalfWidthCell;
        }
    }
    surface.RestoreFont(previous);
}

}  // namespace ledsign
