#include "render/text_area_draw.h"

#include <algorithm>

#include "render/aligned_layout.h"
#include "render/page_bits.h"
#include "render/rich_text_reader.h"
#include "render/screen_entry.h"
#include "render/text_layout.h"

namespace ledsign {

namespace {

// Draws one page (the others are only laid out) at an origin and stops once it is complete.
class OnePageSink : public PageSink {
  public:
    OnePageSink(Surface& surface, int page, QPoint origin)
        : surface_(surface), page_(page), origin_(origin) {}

    void Draw(int page, int x, int y, const QString& text) override {
        if (page == page_)
            surface_.DrawText(origin_.x() + x, origin_.y() + y, text);
    }
    void DrawPicture(int page, int x, int y, const QImage& dots) override {
        if (page == page_)
            surface_.DrawDots(origin_.x() + x, origin_.y() + y, dots);
    }
    bool PageComplete(int page) override { return page >= page_; }

  private:
    Surface& surface_;
    int page_;
    QPoint origin_;
};

// Draws every page in one pass into a W × H surface and packs each page as it completes, so
// card data costs one layout however many pages there are.
class CardPagesSink : public PageSink {
  public:
    CardPagesSink(Surface& surface, const CText& area, ByteVector& dots, ByteVector& entries)
        : surface_(surface), area_(area), dots_(dots), entries_(entries) {}

    void Draw(int, int x, int y, const QString& text) override { surface_.DrawText(x, y, text); }
    void DrawPicture(int, int x, int y, const QImage& dots) override {
        surface_.DrawDots(x, y, dots);
    }
    bool PageComplete(int) override {
        surface_.Flush();
        AppendPageBits(surface_.image(), area_.Width(), area_.Height(), dots_);
        AppendScreenEntry(entries_, area_.EnterMode, area_.EnterSpeed, area_.StillTime);
        surface_.FillBlack();
        ++pages_;
        return false;
    }
    int pages() const { return pages_; }

  private:
    Surface& surface_;
    const CText& area_;
    ByteVector& dots_;
    ByteVector& entries_;
    int pages_ = 0;
};

// Draws nothing; counts the pages.
class CountingSink final : public PageSink {
  public:
    void Draw(int, int, int, const QString&) override {}
    void DrawPicture(int, int, int, const QImage&) override {}
    bool PageComplete(int) override { return false; }
};

// Lays the area's text out from its start; the result as RenderTextPage returns it.
int LayOut(CText& area, Surface& surface, PageSink& sink) {
    RichTextReader reader(area.richText);
    if (!reader.IsRichText()) {
        area.pageIndex = 0;
        return -1;
    }
    LayoutCursor cursor;
    const LayoutArea size{area.Width(), area.Height()};
    const int result = LayoutAligned(area.type == kAreaMultiLine, reader, surface, size,
                                     CentresLinesVertically(area.RichTextBytes()), sink, cursor);
    area.penX = cursor.penX;
    area.penY = cursor.penY;
    area.lineHeight = cursor.lineHeight;
    if (result < 0)
        area.pageIndex = 0;
    return result;
}

}  // namespace

int RenderTextPage(CText& area, Surface& surface, int n) {
    OnePageSink sink(surface, n, QPoint(0, 0));
    return LayOut(area, surface, sink);
}

void DrawTextArea(CText& area, Surface& surface) {
    int page = 0;
    if (area.stillPage > 0)
        page = std::min(area.stillPage, std::max(CountTextPages(area), 1) - 1);
    OnePageSink sink(surface, page, QPoint(area.left, area.top));
    LayOut(area, surface, sink);
}

int CountTextPages(CText& area) {
    QImage scratch(1, 1, QImage::Format_RGB32);
    Surface surface(scratch);
    CountingSink sink;
    const int cursorX = area.penX;
    const int cursorY = area.penY;
    const int lineHeight = area.lineHeight;
    const int last = LayOut(area, surface, sink);
    // Counting is no drawing: the cursor stays where the last drawing left it.
    area.penX = cursorX;
    area.penY = cursorY;
    area.lineHeight = lineHeight;
    return last < 0 ? 0 : last + 1;
}

int BuildTextCardData(CText& area, ByteVector& dots, ByteVector& entries) {
    if (area.Width() <= 0 || area.Height() <= 0)
        return 0;
    QImage page(area.Width(), area.Height(), QImage::Format_RGB32);
    if (page.isNull())
        return 0;
    Surface surface(page);
    surface.FillBlack();
    CardPagesSink sink(surface, area, dots, entries);
    // Pages completed before a run too tall for the area still count, as they would when
    // fetched one at a time; the page in progress then does not.
    if (LayOut(area, surface, sink) >= 0)
        sink.PageComplete(sink.pages());
    return sink.pages();
}

}  // namespace ledsign
