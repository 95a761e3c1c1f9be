#include "render/text_layout.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "render/font_cell.h"
#include "render/picture_dots.h"
#include "render/run_text.h"

namespace ledsign {

namespace {

constexpr char32_t kLineFeed = U'\n';
constexpr char32_t kTab = U'\t';

// Rewinds the reader and gives the surface its font back on every way out of a layout.
class LayoutScope {
  public:
    LayoutScope(RichTextReader& reader, Surface& surface)
        : reader_(reader), surface_(surface), font_(surface.font()) {
        reader_.PrepareScan();
    }
    ~LayoutScope() {
        reader_.RewindScan();
        surface_.RestoreFont(font_);
    }
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;

  private:
    RichTextReader& reader_;
    Surface& surface_;
    QFont font_;
};

bool IsControl(char32_t ch) {
    return ch < 0x20 || ch == 0x7F;
}

// The run's characters with control characters other than the line feed and tab left out: they have
// no glyph, and the font system measures them differently before and after first use, which
// would make the same text lay out differently from one call to the next.
std::u32string RunCharacters(const std::string& text) {
    std::u32string chars = DecodeRunText(text).toStdU32String();
    std::erase_if(chars,
                  [](char32_t ch) { return IsControl(ch) && ch != kLineFeed && ch != kTab; });
    return chars;
}

QString CharText(char32_t ch) {
    return QString::fromUcs4(&ch, 1);
}

// The dots of a picture run fitted to limit; null for text and for pictures that cannot be
// decoded.
std::shared_ptr<const QImage> RunPicture(const TextRun& run, QSize limit) {
    return run.picture ? CachedPictureDots(*run.picture, limit) : nullptr;
}

// A piece of a multi-line line waiting for the line's baseline.
struct LineSegment {
    int x = 0;
    int ascent = 0;      // dots from the top of its cell to its baseline
    int height = 0;      // its cell (or picture) height
    uint8_t script = 0;  // RunFormat::script
    QString text;
    QFont font;
    std::shared_ptr<const QImage> picture;
};

bool IsPicture(const TextRun& run, char32_t ch) {
    return run.picture && ch == kPictureCharacter;
}

}  // namespace

int LayoutSingleLine(RichTextReader& reader, Surface& surface, LayoutArea area, PageSink& sink,
                     LayoutCursor& cursor) {
    const LayoutScope scope(reader, surface);
    const int w = area.width;
    const int h = area.height;
    cursor.penX = 0;
    int page = 0;
    int lastWidth = 0;
    std::optional<ParagraphAlign> align;  // the first paragraph's, for the whole strip
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun) {
        surface.SelectRunFont(run.format);
        const std::u32string chars = RunCharacters(run.text);
        const std::shared_ptr<const QImage> picture = RunPicture(run, QSize(0, h));
        size_t i = 0;
        while (i < chars.size()) {
            const char32_t ch = chars[i];
            const bool isPicture = IsPicture(run, ch);
            // One endless line: paragraph breaks do not count.
            if (ch == kLineFeed || (isPicture && !picture)) {
                ++i;
                continue;
            }
            if (!align)
                align = run.format.align;
            if (cursor.penX > w) {
                if (sink.PageComplete(page))
                    return page;
                // The character that crossed the edge is drawn again, W dots further left,
                // so the strip continues on the next page without a gap.
                ++page;
                cursor.penX -= w + lastWidth;
                continue;
            }
            QSize size;
            if (ch == kTab) {
                // Measured from the strip's start, so a tab redone on the next page keeps its
                // width.
                size = QSize(TabAdvance(run.format, cursor.penX + page * w), 0);
            } else {
                size = isPicture ? picture->size() : surface.MeasureChar(ch);
                cursor.penY = (h - size.height()) / 2;  // each character centred on its own
                if (!isPicture && run.format.script != 0) {
                    // Superscript raised, subscript lowered by a third of its height.
                    const int shift = size.height() / 3;
                    cursor.penY =
                        std::clamp(cursor.penY + (run.format.script == 1 ? -shift : shift),
                                   std::min(0, h - size.height()), std::max(0, h - size.height()));
                }
                if (isPicture)
                    sink.DrawPicture(page, cursor.penX, cursor.penY, *picture);
                else
                    sink.Draw(page, cursor.penX, cursor.penY, CharText(ch));
            }
            cursor.penX += size.width();
            lastWidth = size.width();
            if (cursor.penX <= w)
                ++i;
        }
    }
    sink.LineEnded({page, 0, h, cursor.penX, align.value_or(ParagraphAlign::kLeft)});
    return page;
}

int LayoutMultiLine(RichTextReader& reader, Surface& surface, LayoutArea area, PageSink& sink,
                    LayoutCursor& cursor) {
    const LayoutScope scope(reader, surface);
    const int w = area.width;
    const int h = area.height;
    cursor = LayoutCursor{};
    int page = 0;
    ParagraphAlign lineAlign = ParagraphAlign::kLeft;
    // A line's segments are drawn once the line is complete, on the baseline of its tallest
    // ascent (kept inside the line's height), so text before a taller run sits where text
    // after it does.
    std::vector<LineSegment> segments;
    const auto drawLine = [&] {
        if (segments.empty())
            return;
        const QFont measuring = surface.font();
        int lineAscent = 0;
        for (const LineSegment& segment : segments)
            lineAscent = std::max(lineAscent, segment.ascent);
        for (const LineSegment& segment : segments) {
            const int room = std::max(0, cursor.lineHeight - segment.height);
            int y = cursor.penY + std::clamp(lineAscent - segment.ascent, 0, room);
            if (segment.script == 1)
                y = cursor.penY;  // superscript: at the line's top
            else if (segment.script == 2)
                y = cursor.penY + room;  // subscript: at its bottom
            if (segment.picture) {
                sink.DrawPicture(page, segment.x, y, *segment.picture);
            } else {
                if (!(surface.font() == segment.font))
                    surface.RestoreFont(segment.font);
                sink.Draw(page, segment.x, y, segment.text);
            }
        }
        segments.clear();
        if (!(surface.font() == measuring))
            surface.RestoreFont(measuring);
    };
    const auto endLine = [&](int width) {
        drawLine();
        sink.LineEnded({page, cursor.penY, cursor.lineHeight, width, lineAlign});
        lineAlign = ParagraphAlign::kLeft;
    };
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun) {
        surface.SelectRunFont(run.format);
        const std::shared_ptr<const QImage> picture = RunPicture(run, QSize(w, h));
        if (run.picture && !picture)
            continue;  // takes no room
        // A picture run is as high as its picture, which always fits.
        const int th = picture ? picture->height() : surface.CellHeight();
        if (th > h) {
            drawLine();  // what the page has so far, as it stood
            return -1;
        }
        // A picture stands on the baseline.
        const int ascent = picture ? th : CellOf(surface.font()).ascent;
        const QFont runFont = surface.font();
        cursor.lineHeight = std::max(cursor.lineHeight, th);
        const std::u32string chars = RunCharacters(run.text);
        int x = cursor.penX;
        size_t segmentStart = 0;
        const auto drawSegment = [&](size_t end) {
            if (end > segmentStart) {
                segments.push_back(
                    {cursor.penX, ascent, th, run.format.script,
                     picture ? QString()
                             : QString::fromUcs4(chars.data() + segmentStart, end - segmentStart),
                     runFont, picture});
            }
            segmentStart = end;
        };
        size_t i = 0;
        size_t runEnd = chars.size();
        while (i < runEnd) {
            const char32_t ch = chars[i];
            if (ch == kLineFeed) {
                // Text before a line feed inside a run belongs to the line the feed ends.
                drawSegment(i);
                endLine(x);
                if (cursor.penY + cursor.lineHeight > h) {
                    if (sink.PageComplete(page))
                        return page;
                    ++page;
                    cursor.penY = 0;
                } else {
                    cursor.penY += cursor.lineHeight;
                    cursor.lineHeight = th;
                }
                cursor.penX = 0;
                x = 0;
                segmentStart = ++i;
                continue;
            }
            if (ch == kTab) {
                // Nothing to draw: what follows starts at the stop (the right edge at most).
                drawSegment(i);
                x = std::max(x, std::min(x + TabAdvance(run.format, x, w), w));
                cursor.penX = x;
                lineAlign = run.format.align;
                segmentStart = ++i;
                continue;
            }
            const QSize size = IsPicture(run, ch) ? picture->size() : surface.MeasureChar(ch);
            if (size.width() > w) {
                // Wider than the area: drawn cut at the right edge; the rest of the run is lost.
                lineAlign = run.format.align;
                runEnd = i + 1;
                break;
            }
            if (x + size.width() <= w && cursor.penY + cursor.lineHeight <= h) {
                x += size.width();
                lineAlign = run.format.align;
                ++i;
            } else if (cursor.penY + cursor.lineHeight > h) {
                endLine(x);
                if (sink.PageComplete(page))
                    return page;
                ++page;
                cursor.penY = 0;
                cursor.penX = 0;
                x = 0;
            } else {
                drawSegment(i);
                endLine(x);
                cursor.penY += cursor.lineHeight;
                cursor.lineHeight = size.height();
                cursor.penX = 0;
                x = 0;
            }
        }
        drawSegment(runEnd);
        cursor.penX = x;  // the next run continues on the same line
    }
    endLine(cursor.penX);
    return page;
}

int TabAdvance(const RunFormat& format, int x, int reach) {
    constexpr int kTwipsPerInch = 1440;
    std::optional<int> next;
    for (const int32_t twips : format.tabStops) {
        const int stop = MulDiv(twips, kLogPixelsY, kTwipsPerInch);
        if (stop > x && (!next || stop < *next))
            next = stop;
    }
    if (next && *next <= reach)
        return *next - x;
    return kDefaultTabDots - x % kDefaultTabDots;
}

bool MultiLineFontsFit(RichTextReader& reader, Surface& surface, int height) {
    const LayoutScope scope(reader, surface);
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun) {
        if (run.picture)
            continue;  // made to fit
        surface.SelectRunFont(run.format);
        if (surface.CellHeight() > height)
            return false;
    }
    return true;
}

}  // namespace ledsign
