/*
 * Aligns lines by running the same plain layout twice. The first run goes into a LineRecorder with
 * a throwaway cursor. It collects each line's extent and each page's topmost and bottommost drawn
 * rows. An AligningSink built from that record then wraps the caller's sink for the second run. It
 * shifts every drawn item right by its line's shift and down by its page's shift. Lines are
 * matched by counting LineEnded calls, so both runs must produce the same lines in the same order.
 */
#include "render/aligned_layout.h"

#include <algorithm>
#include <map>
#include <vector>

namespace ledsign {

namespace {

// The first pass: every line's extent and each page's drawn rows, nothing drawn.
class LineRecorder final : public PageSink {
  public:
    explicit LineRecorder(Surface& measuring) : measuring_(measuring) {}

    void Draw(int page, int, int y, const QString&) override {
        // A text cell covers one cell height of the measuring surface below its y.
        Occupy(page, y, y + measuring_.CellHeight());
    }
    void DrawPicture(int page, int, int y, const QImage& dots) override {
        Occupy(page, y, y + dots.height());
    }
    bool PageComplete(int) override { return false; }
    void LineEnded(const LineExtent& line) override { lines_.push_back(line); }

    struct Rows {
        int top;
        int bottom;
    };
    const std::vector<LineExtent>& lines() const { return lines_; }
    const std::map<int, Rows>& pages() const { return pages_; }

  private:
    void Occupy(int page, int top, int bottom) {
        // The first item on a page sets both rows; later items only widen the span.
        auto [it, added] = pages_.try_emplace(page, Rows{top, bottom});
        if (!added) {
            it->second.top = std::min(it->second.top, top);
            it->second.bottom = std::max(it->second.bottom, bottom);
        }
    }

    Surface& measuring_;
    std::vector<LineExtent> lines_;
    std::map<int, Rows> pages_;
};

int LeftoverBefore(ParagraphAlign align, int leftover) {
    if (leftover <= 0)
        return 0;
    switch (align) {
        case ParagraphAlign::kCentre:
            // Centre puts the rounded-down half before the line: a leftover of 5 gives 2 dots
            // before and 3 after.
            return leftover / 2;
        case ParagraphAlign::kRight:
            return leftover;
        case ParagraphAlign::kLeft:
            break;
    }
    return 0;
}

// The second pass: the plain layout's drawing, each line and page moved as recorded.
class AligningSink final : public PageSink {
  public:
    AligningSink(PageSink& target, const LineRecorder& recorded, bool multiLine, LayoutArea area,
                 bool centreVertically)
        : target_(target) {
        for (const LineExtent& line : recorded.lines()) {
            // A strip longer than the area is never moved: it would not fit on one page.
            const bool movable = multiLine || (line.page == 0 && line.width <= area.width);
            lineShift_.push_back(movable ? LeftoverBefore(line.align, area.width - line.width) : 0);
        }
        if (multiLine && centreVertically) {
            for (const auto& [page, rows] : recorded.pages()) {
                const int used = rows.bottom - rows.top;
                // Example: area height 32 and rows 4..20 used (16 rows) give (32 - 16) / 2 - 4 =
                // 4, so the block moves to rows 8..24. A block taller than the area only has its
                // top moved to row 0.
                pageShift_[page] = std::max(0, (area.height - used) / 2) - rows.top;
            }
        }
    }

    void Draw(int page, int x, int y, const QString& text) override {
        target_.Draw(page, x + dx(), y + dy(page), text);
    }
    void DrawPicture(int page, int x, int y, const QImage& dots) override {
        target_.DrawPicture(page, x + dx(), y + dy(page), dots);
    }
    bool PageComplete(int page) override { return target_.PageComplete(page); }
    void LineEnded(const LineExtent& line) override {
        // The count advances after a line's items are drawn, so items before the first LineEnded
        // use lineShift_[0].
        ++line_;
        target_.LineEnded(line);
    }

  private:
    // Lines past the recorded ones are not moved.
    int dx() const { return line_ < lineShift_.size() ? lineShift_[line_] : 0; }
    int dy(int page) const {
        const auto found = pageShift_.find(page);
        return found == pageShift_.end() ? 0 : found->second;
    }

    PageSink& target_;
    std::vector<int> lineShift_;
    std::map<int, int> pageShift_;
    size_t line_ = 0;
};

int PlainLayout(bool multiLine, RichTextReader& reader, Surface& surface, LayoutArea area,
                PageSink& sink, LayoutCursor& cursor) {
    return multiLine ? LayoutMultiLine(reader, surface, area, sink, cursor)
                     : LayoutSingleLine(reader, surface, area, sink, cursor);
}

// Whether any run asks for another alignment than left: a scan without fonts.
bool HasAlignedParagraph(RichTextReader& reader) {
    reader.PrepareScan();
    bool aligned = false;
    TextRun run;
    while (!aligned && reader.NextRun(run) == RichTextReader::kRun)
        aligned = run.format.align != ParagraphAlign::kLeft;
    reader.RewindScan();
    return aligned;
}

}  // namespace

int LayoutAligned(bool multiLine, RichTextReader& reader, Surface& surface, LayoutArea area,
                  bool centreVertically, PageSink& sink, LayoutCursor& cursor) {
    const bool vertical = multiLine && centreVertically;
    // With neither vertical centring nor any non-left run, the plain layout alone gives the same
    // result, so the measuring pass is skipped.
    if (!vertical && !HasAlignedParagraph(reader))
        return PlainLayout(multiLine, reader, surface, area, sink, cursor);
    LineRecorder recorder(surface);
    // The recording pass gets its own cursor, so the caller's cursor reflects only the second
    // pass.
    LayoutCursor scratch;
    PlainLayout(multiLine, reader, surface, area, recorder, scratch);
    AligningSink aligning(sink, recorder, multiLine, area, vertical);
    return PlainLayout(multiLine, reader, surface, area, aligning, cursor);
}

bool CentresLinesVertically(std::string_view richText) {
    static constexpr std::string_view kGroup = "{\\*\\ledsignvalign";
    // A backslash skips the character after it. Only the first unescaped match of the group
    // decides. After the group name, one optional space is skipped, and the value must then start
    // with "center".
    for (size_t i = 0; i < richText.size(); ++i) {
        const char c = richText[i];
        if (c == '\\') {
            ++i;  // an escaped brace or backslash is text, not the start of a group
            continue;
        }
        if (c != '{' || richText.substr(i, kGroup.size()) != kGroup)
            continue;
        size_t at = i + kGroup.size();
        if (at < richText.size() && richText[at] == ' ')
            ++at;
        return richText.substr(at, 6) == "center";
    }
    return false;
}

}  // namespace ledsign
