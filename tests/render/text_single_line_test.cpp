// Single-line text areas: one strip cut into pages of the area's width. Glyph positions come
// from the pinned face (宋体 → AR PL UMing CN): 一 at 12 points is 16 wide with its bar in
// columns 1–14, rows 6–7; at 18 points 24 wide, columns 1–22; at 13 points 17 wide.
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

QString Repeat(const QString& s, int n) {
    return s.repeated(n);
}

const QString kBar = QStringLiteral("一");

TEST(TextSingleLineTest, SixteenDotGlyphs_FourPerPageOf64) {
    auto area = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(RtfText(Repeat(kBar, 8))));
    const std::set<int> fourBars = Union({Span(1, 14), Span(17, 30), Span(33, 46), Span(49, 62)});
    for (int n : {0, 1}) {
        const auto page = RenderPageImage(*area, n);
        EXPECT_EQ(page.result, n);
        EXPECT_EQ(LitColumns(page.image), fourBars) << "page " << n;
    }
    const auto beyond = RenderPageImage(*area, 2);
    EXPECT_EQ(beyond.result, 1);
    EXPECT_TRUE(LitColumns(beyond.image).empty());
}

TEST(TextSingleLineTest, GlyphCrossingRightEdge_SplitsOverTwoPages) {
    auto area = MakeTextArea(kAreaSingleLine, 64, 26, RichEditDocument(Sized(18, Repeat(kBar, 5))));
    const auto page0 = RenderPageImage(*area, 0);
    const auto page1 = RenderPageImage(*area, 1);
    ASSERT_EQ(page0.result, 0);
    ASSERT_EQ(page1.result, 1);
    // Glyphs at 0, 24 and 48 on page 0; the third continues at -16 on page 1, then 8 and 32.
    EXPECT_EQ(LitColumns(page0.image), Union({Span(1, 22), Span(25, 46), Span(49, 63)}));
    EXPECT_EQ(LitColumns(page1.image), Union({Span(0, 6), Span(9, 30), Span(33, 54)}));

    // The split glyph's halves are exactly the glyph's columns 0–15 and 16–23.
    QImage glyph(24, 26, QImage::Format_RGB32);
    Surface surface(glyph);
    surface.FillBlack();
    RunFormat format;
    format.points = 18;
    format.face = "\xCB\xCE\xCC\xE5";
    surface.SelectRunFont(format);
    surface.DrawText(0, (26 - surface.CellHeight()) / 2, kBar);
    surface.Flush();
    EXPECT_EQ(page0.image.copy(48, 0, 16, 26), glyph.copy(0, 0, 16, 26));
    EXPECT_EQ(page1.image.copy(0, 0, 8, 26), glyph.copy(16, 0, 8, 26));
}

TEST(TextSingleLineTest, StripOfExactlyTwoWidths_GivesTwoPagesAndOneDotMoreThree) {
    struct Case {
        const char* name;
        std::string body;
        int pages;
    };
    const Case cases[] = {
        {"8 x 16 = 128", RtfText(Repeat(kBar, 8)), 2},
        {"7 x 16 + 17 = 129", RtfText(Repeat(kBar, 7)) + Sized(13, kBar), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(c.body));
        ByteVector dots, entries;
        EXPECT_EQ(BuildTextCardData(*area, dots, entries), c.pages);
        EXPECT_EQ(RenderPageImage(*area, c.pages).result, c.pages - 1);
    }
}

TEST(TextSingleLineTest, EachCharacterIsCentredOnItsOwn) {
    // 12 points: cell 16 in 32 rows → top 8; 10 points: cell 13 → top 9 (bar rows 4–5).
    auto area =
        MakeTextArea(kAreaSingleLine, 64, 32, RichEditDocument(RtfText(kBar) + Sized(10, kBar)));
    const auto page = RenderPageImage(*area, 0);
    EXPECT_EQ(LitRows(page.image.copy(0, 0, 16, 32)), Span(14, 15));
    EXPECT_EQ(LitRows(page.image.copy(16, 0, 13, 32)), Span(13, 14));
}

TEST(TextSingleLineTest, GlyphTallerThanArea_IsCentredAndCutNotRefused) {
    // 24 points: cell 32, bar rows 13–15; centred in 16 rows the cell starts at -8.
    auto area = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(Sized(24, kBar)));
    const auto page = RenderPageImage(*area, 0);
    EXPECT_EQ(page.result, 0);
    EXPECT_EQ(LitRows(page.image), Span(5, 7));
}

TEST(TextSingleLineTest, ParagraphBreaks_RenderAsIfAbsent) {
    auto plain = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(RtfText(Repeat(kBar, 6))));
    auto broken =
        MakeTextArea(kAreaSingleLine, 64, 16,
                     RichEditDocument(RtfText(kBar) + "\\par " + RtfText(Repeat(kBar, 3)) +
                                      "\\par\\par " + RtfText(Repeat(kBar, 2))));
    for (int n : {0, 1}) {
        const auto expected = RenderPageImage(*plain, n);
        const auto actual = RenderPageImage(*broken, n);
        EXPECT_EQ(actual.result, expected.result);
        EXPECT_EQ(actual.image, expected.image) << "page " << n;
    }
}

TEST(TextSingleLineTest, ControlCharacters_AreLeftOut) {
    // Raw and escaped control bytes would otherwise measure differently on first use.
    auto plain = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(RtfText(kBar.repeated(5))));
    auto controls =
        MakeTextArea(kAreaSingleLine, 64, 16,
                     RichEditDocument(RtfText(kBar) + "\\'00\\'04\t\\'7f\\'0d" +
                                      RtfText(kBar.repeated(3)) + "\x01" + RtfText(kBar)));
    for (int n : {0, 1}) {
        const auto expected = RenderPageImage(*plain, n);
        const auto actual = RenderPageImage(*controls, n);
        EXPECT_EQ(actual.result, expected.result);
        EXPECT_EQ(actual.image, expected.image) << "page " << n;
    }
}

// Characters given as \uN (outside GBK, or any other) reach the dots as they are, never as the
// '?' fallback written for readers without Unicode.
TEST(TextSingleLineTest, UnicodeEscapes_DrawTheirCharacters) {
    const auto pageOf = [](const std::string& body) {
        auto area = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(body));
        return RenderPageImage(*area, 0).image;
    };
    EXPECT_EQ(pageOf("\\u19968?\\u19968?"), pageOf(RtfText(Repeat(kBar, 2))));
    const QImage question = pageOf("?");
    for (const char* body : {"\\u165?", "\\u8364?", "\\u189?", "\\u10003?", "\\u-10916?"}) {
        SCOPED_TRACE(body);
        const QImage page = pageOf(body);
        EXPECT_FALSE(LitColumns(page).empty());
        EXPECT_NE(page, question);
    }
}

TEST(TextSingleLineTest, Draw_ShowsFirstPageInPlace) {
    auto area = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(RtfText(Repeat(kBar, 8))));
    area->SetRect({10, 5, 74, 21});
    QImage window(100, 30, QImage::Format_RGB32);
    Surface surface(window);
    surface.FillBlack();
    DrawTextArea(*area, surface);
    surface.Flush();
    const QImage inArea = window.copy(10, 5, 64, 16);
    EXPECT_EQ(inArea, RenderPageImage(*area, 0).image);
    EXPECT_TRUE(LitColumns(window.copy(0, 0, 10, 30)).empty());
    EXPECT_TRUE(LitRows(window.copy(0, 0, 100, 5)).empty());
}

TEST(TextSingleLineTest, Layout_LeavesSurfaceFontAsFound) {
    auto area = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(Sized(24, kBar)));
    QImage image(64, 16, QImage::Format_RGB32);
    Surface surface(image);
    const QFont before = surface.font();
    RenderTextPage(*area, surface, 0);
    EXPECT_EQ(surface.font(), before);
}

}  // namespace
}  // namespace ledsign
