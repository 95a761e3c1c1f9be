#include "render/text_layout.h"

#include <algorithm>
#include <optional>

#include "render/picture_dots.h"
#include "render/run_text.h"

namespace ledsign {

namespace {

constexpr char32_t kLineFeed = U'\n';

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

// The run's characters with control characters other than the line feed left out: they have
// no glyph, and the font system measures them differently before and after first use, which
// would make the same text lay out differently from one call to the next.
std::u32string RunCharacters(const std::string& text) {
    std::u32string chars = DecodeRunText(text).toStdU32String();
    std::erase_if(chars, [](char32_t ch) { return IsControl(ch) && ch != kLineFeed; });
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
            const QSize size = isPicture ? picture->size() : surface.MeasureChar(ch);
            cursor.penY = (h - size.height()) / 2;  // each character centred on its own
            if (isPicture)
                sink.DrawPicture(page, cursor.penX, cursor.penY, *picture);
            else
                sink.Draw(page, cursor.penX, cursor.penY, CharText(ch));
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
    const auto endLine = [&](int width) {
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
        if (th > h)
            return -1;
        cursor.lineHeight = std::max(cursor.lineHeight, th);
        const std::u32string chars = RunCharacters(run.text);
        int x = cursor.penX;
        size_t segmentStart = 0;
        // Segments sit on the line's bottom as far as its height is known when they are drawn.
        const auto drawSegment = [&](size_t end) {
            if (end > segmentStart) {
                const int y = cursor.penY + cursor.lineHeight - th;
                if (picture)
                    sink.DrawPicture(page, cursor.penX, y, *picture);
                else
                    sink.Draw(page, cursor.penX, y,
                              QString::fromUcs4(chars.data() + segmentStart, end - segmentStart));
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
