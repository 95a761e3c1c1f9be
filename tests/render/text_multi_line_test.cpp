// Multi-line text areas: lines wrapped character by character, pages cut at the area's
// height. 一 in the pinned face: 12 points cell 16, bar rows 6–7, columns 1–14; 24 points
// cell 32, bar rows 13–15, columns 2–29.
#include <gtest/gtest.h>

#include "rtf_fixture.h"
#include "text_area_fixture.h"

namespace ledsign {
namespace {

using test::LitColumns;
using test::LitRows;
using test::MakeTextArea;
using test::RenderPageImage;
using test::RichEditDocument;
using test::RtfText;
using test::Sized;
using test::Span;
using test::Union;

const QString kBar = QStringLiteral("一");

// Joins count one-bar paragraphs with \par. At the default size, each paragraph is one 16-dot
// line.
std::string Paragraphs(int count) {
    std::string body = RtfText(kBar);
    for (int i = 1; i < count; ++i)
        body += "\\par " + RtfText(kBar);
    return body;
}

TEST(TextMultiLineTest, LongLine_WrapsAtWidthAndBreaksPageAtHeight) {
    auto area = MakeTextArea(kAreaMultiLine, 32, 32, RichEditDocument(RtfText(kBar.repeated(5))));
    const auto page0 = RenderPageImage(*area, 0);
    const auto page1 = RenderPageImage(*area, 1);
    EXPECT_EQ(page0.result, 0);
    EXPECT_EQ(page1.result, 1);
    // Page 2 does not exist, so the result is 1, the last page.
    EXPECT_EQ(RenderPageImage(*area, 2).result, 1);
    const std::set<int> twoBars = Union({Span(1, 14), Span(17, 30)});
    EXPECT_EQ(LitColumns(page0.image.copy(0, 0, 32, 16)), twoBars);
    EXPECT_EQ(LitColumns(page0.image.copy(0, 16, 32, 16)), twoBars);
    // Lines start at rows 0 and 16, so the bar rows 6–7 repeat at 22–23. Two 16-dot glyphs fill
    // the 32 columns of each line.
    EXPECT_EQ(LitRows(page0.image), Union({Span(6, 7), Span(22, 23)}));
    EXPECT_EQ(LitColumns(page1.image), Span(1, 14));
    EXPECT_EQ(LitRows(page1.image), Span(6, 7));
}

TEST(TextMultiLineTest, SixteenDotLinesIn32Rows_TwoPerPageThirdStartsPage1) {
    auto area = MakeTextArea(kAreaMultiLine, 64, 32, RichEditDocument(Paragraphs(3)));
    const auto page0 = RenderPageImage(*area, 0);
    const auto page1 = RenderPageImage(*area, 1);
    EXPECT_EQ(LitRows(page0.image), Union({Span(6, 7), Span(22, 23)}));
    EXPECT_EQ(page1.result, 1);
    EXPECT_EQ(LitRows(page1.image), Span(6, 7));
    EXPECT_EQ(LitColumns(page1.image), Span(1, 14));
}

TEST(TextMultiLineTest, EmptyParagraph_TakesALine) {
    auto area = MakeTextArea(kAreaMultiLine, 64, 64,
                             RichEditDocument(RtfText(kBar) + "\\par\\par " + RtfText(kBar)));
    // The empty paragraph takes a whole 16-dot line, so the second bar starts on the line at row
    // 32: 32 + 6 = 38.
    EXPECT_EQ(LitRows(RenderPageImage(*area, 0).image), Union({Span(6, 7), Span(38, 39)}));
}

TEST(TextMultiLineTest, TallerRunOnLine_GrowsLineAndRunsBeforeAndAfterShareItsBaseline) {
    // 12 pt at x 0, 24 pt at x 16, 12 pt at x 48: the line is 32 high and both 12-point bars
    // stand on the 24-point run's baseline, 14 rows lower than on a line of their own.
    auto area = MakeTextArea(kAreaMultiLine, 128, 64,
                             RichEditDocument(RtfText(kBar) + Sized(24, kBar) + Sized(12, kBar)));
    const QImage page = RenderPageImage(*area, 0).image;
    EXPECT_EQ(LitRows(page.copy(0, 0, 16, 64)), Span(20, 21));
    EXPECT_EQ(LitColumns(page.copy(0, 0, 16, 64)), Span(1, 14));
    // The 24-point bar keeps its own rows 13–15 because its cell starts at the top of the 32-row
    // line.
    EXPECT_EQ(LitRows(page.copy(16, 0, 32, 64)), Span(13, 15));
    EXPECT_EQ(LitRows(page.copy(48, 0, 16, 64)), Span(20, 21));
}

TEST(TextMultiLineTest, TallerRunNoLongerFitting_MovesToNextPageEarlierPartStays) {
    auto area =
        MakeTextArea(kAreaMultiLine, 128, 40, RichEditDocument(Paragraphs(2) + Sized(24, kBar)));
    const auto page0 = RenderPageImage(*area, 0);
    const auto page1 = RenderPageImage(*area, 1);
    EXPECT_EQ(LitRows(page0.image), Union({Span(6, 7), Span(22, 23)}));
    EXPECT_EQ(LitColumns(page0.image), Span(1, 14));
    EXPECT_EQ(page1.result, 1);
    EXPECT_EQ(LitRows(page1.image), Span(13, 15));
    EXPECT_EQ(LitColumns(page1.image), Span(2, 29));  // starts the new page at x 0
}

TEST(TextMultiLineTest, FontTallerThanArea_ReturnsMinusOneAndResetsPageIndex) {
    auto area = MakeTextArea(kAreaMultiLine, 64, 16, RichEditDocument(Sized(24, kBar)));
    area->pageIndex = 7;
    const auto page = RenderPageImage(*area, 0);
    // A 24-point cell is 32 rows, taller than the 16-row area, so page 0 fails, pageIndex goes
    // back to 0, and the builder appends nothing.
    EXPECT_EQ(page.result, -1);
    EXPECT_EQ(area->pageIndex, 0);
    ByteVector dots, entries;
    EXPECT_EQ(BuildTextCardData(*area, dots, entries), 0);
    EXPECT_TRUE(dots.empty());
    EXPECT_TRUE(entries.empty());
}

TEST(TextMultiLineTest, CharacterWiderThanArea_IsCutAndRestOfRunDropped) {
    auto area = MakeTextArea(kAreaMultiLine, 12, 32, RichEditDocument(RtfText(kBar.repeated(3))));
    const auto page = RenderPageImage(*area, 0);
    EXPECT_EQ(page.result, 0);
    // The 16-wide glyph is clipped at column 11 of the 12-dot area. The other two glyphs of the
    // run are dropped, not moved to a new line.
    EXPECT_EQ(LitColumns(page.image), Span(1, 11));
    EXPECT_EQ(LitRows(page.image), Span(7, 7));  // the dot at (13, 6) is cut off
    // Only one page exists, so asking for page 1 gives 0.
    EXPECT_EQ(RenderPageImage(*area, 1).result, 0);
}

TEST(TextMultiLineTest, LineFeedInsideRun_EndsTheLineAfterTheTextBeforeIt) {
    // A \'0a escape puts a line feed in the middle of a run.
    auto area = MakeTextArea(kAreaMultiLine, 64, 64,
                             RichEditDocument(RtfText(kBar) + "\\'0a" + RtfText(kBar)));
    const QImage page = RenderPageImage(*area, 0).image;
    // The line feed ends the first line, so the second bar starts the next line, at rows 22–23.
    EXPECT_EQ(LitRows(page), Union({Span(6, 7), Span(22, 23)}));
    EXPECT_EQ(LitColumns(page), Span(1, 14));
}

TEST(TextMultiLineTest, Draw_StopsAtFirstLineThatDoesNotFit) {
    auto area = MakeTextArea(kAreaMultiLine, 32, 32, RichEditDocument(Paragraphs(3)));
    area->SetRect({3, 3, 35, 35});
    QImage window(40, 60, QImage::Format_RGB32);
    Surface surface(window);
    surface.FillBlack();
    DrawTextArea(*area, surface);
    surface.Flush();
    // The area spans 32 rows from row 3, so the third line does not fit. Only two bars are drawn,
    // each shifted down 3 rows, although the 60-row window has room for more.
    EXPECT_EQ(LitRows(window), Union({Span(9, 10), Span(25, 26)}));
}

}  // namespace
}  // namespace ledsign
