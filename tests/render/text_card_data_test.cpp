// Card data of text areas: pages packed one bit per dot with one ScreenEntry each, built in a
// single layout pass that must equal fetching the pages one at a time.
#include <gtest/gtest.h>

#include "render/page_bits.h"
#include "render/screen_entry.h"
#include "rtf_fixture.h"
#include "text_area_fixture.h"

namespace ledsign {
namespace {

using test::MakeTextArea;
using test::RenderPageImage;
using test::RichEditDocument;
using test::RtfText;
using test::Sized;

// The character whose glyph is a single horizontal bar, so the lit rows and columns of each page
// can be predicted exactly.
const QString kBar = QStringLiteral("一");

// Holds everything one build produces: the page count, the packed dots of all pages back to back,
// and the screen entries. Two builds compare field by field.
struct CardData {
    int pages = 0;
    ByteVector dots;
    ByteVector entries;
};

// Starts from empty vectors, so the returned bytes are only what this one BuildTextCardData call
// appended.
CardData Build(CText& area) {
    CardData data;
    data.pages = BuildTextCardData(area, data.dots, data.entries);
    return data;
}

// The page-by-page way: a full layout for every page until RenderTextPage stops returning n.
CardData BuildPageByPage(CText& area) {
    CardData data;
    // Page n exists only while RenderPageImage reports n back. Past the last page it reports the
    // last existing index, and it reports -1 for text it cannot lay out, so either case ends the
    // loop.
    for (int n = 0;; ++n) {
        const auto page = RenderPageImage(area, n);
        if (page.result != n)
            break;
        // Each page appends its dot bytes and then one copy of the area's entry, so pages and
        // entries stay in step, one entry per page.
        AppendPageBits(page.image, area.Width(), area.Height(), data.dots);
        AppendScreenEntry(data.entries, area.EnterMode, area.EnterSpeed, area.StillTime);
        ++data.pages;
    }
    return data;
}

TEST(TextCardDataTest, OnePass_EqualsPageByPage) {
    struct Case {
        const char* name;
        int type;
        int width;
        int height;
        std::string rtf;
    };
    const QString mixed = QStringLiteral("Hello, 欢迎光临 LED 显示屏！");
    // Each case targets a spot where one layout pass could drift from separate per-page layouts:
    // glyphs straddling a page edge, a strip one dot past a whole number of pages, glyphs wider
    // than the area, a taller run pushing text to a later page, and inputs that give no text.
    const Case cases[] = {
        {"glyph split over page edges", kAreaSingleLine, 64, 26,
         RichEditDocument(Sized(18, kBar.repeated(9)))},
        {"strip one dot over two widths", kAreaSingleLine, 64, 16,
         RichEditDocument(RtfText(kBar.repeated(7)) + Sized(13, kBar))},
        {"glyph wider than several pages", kAreaSingleLine, 8, 34,
         RichEditDocument(Sized(24, kBar.repeated(3)))},
        {"single-line mixed runs and breaks", kAreaSingleLine, 96, 32,
         RichEditDocument(RtfText(mixed) + "\\par\\b " + Sized(18, mixed) + "\\b0\\i " +
                          Sized(9, mixed))},
        {"multi-line wrap and page breaks", kAreaMultiLine, 32, 32,
         RichEditDocument(RtfText(kBar.repeated(11)))},
        {"multi-line paragraphs", kAreaMultiLine, 64, 32,
         RichEditDocument(RtfText(mixed) + "\\par\\par " + RtfText(mixed) + "\\par " +
                          Sized(9, mixed))},
        {"multi-line growth moves to next page", kAreaMultiLine, 128, 40,
         RichEditDocument(RtfText(kBar) + "\\par " + RtfText(kBar) + Sized(24, mixed))},
        {"multi-line tall run after two pages", kAreaMultiLine, 64, 32,
         RichEditDocument(RtfText(mixed.repeated(3)) + Sized(24, kBar))},
        {"multi-line glyph wider than area", kAreaMultiLine, 12, 32,
         RichEditDocument(RtfText(kBar.repeated(3)) + "\\par " + RtfText(QStringLiteral("ab")))},
        {"multi-line long text", kAreaMultiLine, 64, 32,
         RichEditDocument(RtfText(mixed.repeated(12)))},
        {"empty single-line", kAreaSingleLine, 64, 16, RichEditDocument("")},
        {"empty multi-line", kAreaMultiLine, 64, 16, RichEditDocument("")},
        {"not rich text", kAreaSingleLine, 64, 16, "plain text here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = MakeTextArea(c.type, c.width, c.height, c.rtf);
        // Both builds read the same area object, so any area state left by the page-by-page pass
        // also reaches the one-pass build.
        const CardData expected = BuildPageByPage(*area);
        const CardData actual = Build(*area);
        EXPECT_EQ(actual.pages, expected.pages);
        EXPECT_EQ(actual.entries, expected.entries);
        EXPECT_TRUE(actual.dots == expected.dots);
    }
}

TEST(TextCardDataTest, TallRunAfterCompletePages_KeepsThosePages) {
    // Page 0 completes before the 25-point run (cell 33) is reached; fetching page 1 then
    // fails.
    auto area = MakeTextArea(kAreaMultiLine, 32, 32,
                             RichEditDocument(RtfText(kBar.repeated(5)) + Sized(25, kBar)));
    // The failure while fetching page 1 does not throw away page 0. By contrast, when page 0
    // itself fails, nothing is appended at all.
    EXPECT_EQ(Build(*area).pages, 1);
}

TEST(TextCardDataTest, ValidTextWithoutCharacters_GivesOneBlankPage) {
    for (int type : {kAreaSingleLine, kAreaMultiLine}) {
        SCOPED_TRACE(type);
        auto area = MakeTextArea(type, 64, 16, RichEditDocument(""));
        const CardData data = Build(*area);
        EXPECT_EQ(data.pages, 1);
        // 64 × 16 dots at one bit each is 128 bytes. 0xFF throughout means no dot is lit, because
        // a lit dot is a 0 bit.
        EXPECT_EQ(data.dots, ByteVector(64 * 16 / 8, 0xFF));
        EXPECT_EQ(data.entries.size(), size_t(kScreenEntrySize));
    }
}

TEST(TextCardDataTest, NoUsableTextOrNoArea_AppendsNothing) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::string rtf;
    };
    const Case cases[] = {
        {"empty text", 64, 16, ""},
        {"shorter than 10 bytes", 64, 16, "{\\rtf1 a}"},
        {"not rich text", 64, 16, "just some words"},
        {"zero width", 0, 16, RichEditDocument(RtfText(kBar))},
        {"negative height", 64, -16, RichEditDocument(RtfText(kBar))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto area = MakeTextArea(kAreaSingleLine, c.width, c.height, c.rtf);
        // The non-empty starting bytes show that a zero result leaves earlier data as it was,
        // neither cleared nor extended.
        ByteVector dots{0x55}, entries{0x66};
        EXPECT_EQ(BuildTextCardData(*area, dots, entries), 0);
        EXPECT_EQ(dots, ByteVector{0x55});
        EXPECT_EQ(entries, ByteVector{0x66});
    }
}

TEST(TextCardDataTest, NoRichText_RenderPageMinusOneAndDrawNothing) {
    auto area = MakeTextArea(kAreaMultiLine, 64, 16, "no rich text at all");
    area->pageIndex = 3;
    // Text that is not RTF makes rendering fail with -1 and resets pageIndex from 3 to 0. Drawing
    // the area onto a black window then lights nothing.
    EXPECT_EQ(RenderPageImage(*area, 0).result, -1);
    EXPECT_EQ(area->pageIndex, 0);
    QImage window(80, 30, QImage::Format_RGB32);
    window.fill(Qt::black);
    Surface surface(window);
    DrawTextArea(*area, surface);
    surface.Flush();
    EXPECT_TRUE(test::LitColumns(window).empty());
}

TEST(TextCardDataTest, PageBytes_RowsTopDownLeftmostDotInBit7LitIsZero) {
    // 一 at 12 points in a 32 × 16 area: bar in row 7, columns 1–14, and one dot at (13, 6).
    auto area = MakeTextArea(kAreaSingleLine, 32, 16, RichEditDocument(RtfText(kBar)));
    const CardData data = Build(*area);
    ASSERT_EQ(data.pages, 1);
    // Each 32-dot row takes four bytes, so row r starts at byte r*4. Column 8k+j sits at bit 7-j
    // of byte k. For column 13, j is 5, so bit 2 is cleared: 0xFF becomes 0xFB.
    ByteVector expected(32 * 16 / 8, 0xFF);
    expected[6 * 4 + 1] = 0xFB;  // row 6, columns 8–15: column 13 lit
    expected[7 * 4 + 0] = 0x80;  // row 7, columns 0–7: 1–7 lit
    expected[7 * 4 + 1] = 0x01;  // row 7, columns 8–15: 8–14 lit
    EXPECT_EQ(data.dots, expected);
}

TEST(TextCardDataTest, EveryPage_GetsTheAreasEntry) {
    auto area = MakeTextArea(kAreaSingleLine, 32, 16, RichEditDocument(RtfText(kBar.repeated(5))));
    area->EnterMode = 18;
    area->EnterSpeed = 3;
    area->StillTime = 5;
    const CardData data = Build(*area);
    // Five bars, 16 dots each, make an 80-dot strip. Pages of 32 give 32 + 32 + 16, so three
    // pages.
    ASSERT_EQ(data.pages, 3);
    EXPECT_EQ(data.dots.size(), 3u * 32 * 16 / 8);
    // Mode 18 becomes enter and exit code 2 with the continuous flag set. Speed 3 is written
    // twice, then the still time 5.
    const ByteVector entry{2, 2, 3, 3, 5, 1, 0, 0, 0, 0};
    ByteVector expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), entry.begin(), entry.end());
    EXPECT_EQ(data.entries, expected);
}

TEST(PageBitsTest, OnlyExactBlackOrWhiteIsDark) {
    struct Case {
        QRgb pixel;
        bool dark;
    };
    const Case cases[] = {
        {qRgb(0, 0, 0), true},        {qRgb(255, 255, 255), true}, {qRgba(0, 0, 0, 0), true},
        {qRgb(255, 0, 0), false},     {qRgb(1, 0, 0), false},      {qRgb(254, 255, 255), false},
        {qRgb(128, 128, 128), false}, {qRgb(0, 0, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixel);
        // A dark pixel is an unlit dot, kept as a 1 bit. Exact black, exact white and transparent
        // black are dark; anything off by one channel step is lit.
        EXPECT_EQ(IsDarkPixel(c.pixel), c.dark);
        QImage image(8, 1, QImage::Format_RGB32);
        image.fill(Qt::black);
        image.setPixel(0, 0, c.pixel);
        ByteVector bytes;
        AppendPageBits(image, 8, 1, bytes);
        // Only pixel 0 can differ from black. Lighting it clears bit 7, the leftmost dot, which
        // gives 0x7F.
        EXPECT_EQ(bytes, ByteVector{static_cast<uint8_t>(c.dark ? 0xFF : 0x7F)});
    }
}

TEST(PageBitsTest, DotsRunOnAcrossRowsAndPartialByteIsDropped) {
    QImage image(12, 2, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(11, 0, qRgb(255, 0, 0));  // dot 11
    image.setPixel(0, 1, qRgb(255, 0, 0));   // dot 12
    ByteVector bytes;
    AppendPageBits(image, 12, 2, bytes);
    // Dots run on across rows without padding: 12 × 2 = 24 dots, 3 bytes. Dot 11 is bit 4 of byte
    // 1 and dot 12 is bit 3, so byte 1 is 11100111, which is 0xE7.
    EXPECT_EQ(bytes, (ByteVector{0xFF, 0xE7, 0xFF}));

    ByteVector partial;
    // With width 5, only columns 0–4 of each row are read, so the red pixel at column 11 is never
    // seen.
    AppendPageBits(image, 5, 2, partial);  // 10 dots: one byte, the last two dropped
    EXPECT_EQ(partial, ByteVector{0xFB});  // dot 5 is (0, 1)
}

TEST(ScreenEntryTest, EnterModes_MapToCardCodes) {
    struct Case {
        int mode;
        uint8_t enter, exit, continuous;
    };
    std::vector<Case> cases;
    // Modes 0–16 pass through as the enter code, with exit code 0 and continuous 0.
    for (int mode = 0; mode <= 16; ++mode)
        cases.push_back({mode, static_cast<uint8_t>(mode), 0, 0});
    // Modes 17–20 map to enter and exit code mode-16, with the continuous flag 1.
    cases.push_back({17, 1, 1, 1});
    cases.push_back({18, 2, 2, 1});
    cases.push_back({19, 3, 3, 1});
    cases.push_back({20, 4, 4, 1});
    cases.push_back({21, 21, 0, 0});
    // Out-of-table modes keep only their low byte: 300 gives 44 and -1 gives 255.
    cases.push_back({300, 44, 0, 0});
    cases.push_back({-1, 255, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The speed fills bytes 2 and 3, the still time byte 4, and the flag byte 5. Bytes 6–9
        // stay zero in the three-argument form.
        EXPECT_EQ(MakeScreenEntry(c.mode, 7, 4),
                  (ByteVector{c.enter, c.exit, 7, 7, 4, c.continuous, 0, 0, 0, 0}));
    }
}

TEST(ScreenEntryTest, DefaultArea_AndLowBytesAndClockCode) {
    EXPECT_EQ(MakeScreenEntry(17, 10, 0), (ByteVector{1, 1, 10, 10, 0, 1, 0, 0, 0, 0}));
    // Speed 0x10A and still time 0x10B keep only their low bytes, 10 and 11. A fourth argument
    // lands in byte 6.
    EXPECT_EQ(MakeScreenEntry(0, 0x10A, 0x10B, 5), (ByteVector{0, 0, 10, 10, 11, 0, 5, 0, 0, 0}));
}

}  // namespace
}  // namespace ledsign
