// Aligned lines: paragraph alignment (\qc, \qr) moves each line of a multi-line area across it,
// a single-line strip that fits is moved as a whole, and "{\*\ledsignvalign center}" moves a
// multi-line page's lines to its vertical middle. 一 in the pinned face: 12 points advance 16,
// bar columns 1–14, rows 6–7 of its 16-dot cell; 24 points advance 32, bar columns 2–29,
// rows 13–15 of its 32-dot cell.
#include <gtest/gtest.h>

#include "render/aligned_layout.h"
#include "render/page_bits.h"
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

// One glyph whose lit dots form a single short horizontal band, so the sets of lit columns and
// rows locate each cell exactly.
const QString kBar = QStringLiteral("一");
// The group CentresLinesVertically looks for; the \* prefix marks it as a group that an RTF reader
// which does not know it may skip.
const std::string kVerticalCentre = "{\\*\\ledsignvalign center}";

// The body of RichEditDocument with a group inserted before "\viewkind4".
std::string WithHeaderGroup(std::string rtf, const std::string& group) {
    // RichEditDocument always writes \viewkind4, so find succeeds here; on a string without it
    // find gives npos and insert throws std::out_of_range.
    rtf.insert(rtf.find("\\viewkind4"), group);
    return rtf;
}

// n bars (12 points) starting at dot x.
std::set<int> Bars(int x, int n, int advance = 16) {
    // With the default advance, bar i lights columns x + 16i + 1 through x + 16i + 14: Bars(16, 2)
    // is 17–30 and 33–46. Every call in this file uses that default.
    std::set<int> columns;
    for (int i = 0; i < n; ++i) {
        const std::set<int> bar = Span(x + i * advance + 1, x + i * advance + advance - 2);
        columns.insert(bar.begin(), bar.end());
    }
    return columns;
}

TEST(TextAlignTest, MultiLine_OneLinePerAlignment_ExactColumns) {
    struct Case {
        const char* name;
        const char* word;
        int width;
        int bars;
        int firstX;
    };
    // firstX is the leftover width, halved and rounded down for centre, whole for right: 45 − 16 =
    // 29 gives 14 before and 15 after, 45 − 32 = 13 for right, and 33 − 32 = 1 halves to 0.
    const Case cases[] = {
        {"left by default", "", 64, 2, 0},
        {"explicit left", "\\ql", 64, 2, 0},
        {"justified reads as left", "\\qj", 64, 2, 0},
        {"centre, even leftover", "\\qc", 64, 2, 16},
        {"centre, odd leftover: odd dot after", "\\qc", 45, 1, 14},
        {"centre, leftover of one dot", "\\qc", 33, 2, 0},
        {"right, even leftover", "\\qr", 64, 1, 48},
        {"right, odd leftover", "\\qr", 45, 2, 13},
        {"full line has no leftover", "\\qr", 32, 2, 0},
    };
    for (const Case& c : cases) {
        // \b0 always follows the alignment word, so the cases differ only in that word and an
        // empty word leaves the same body.
        auto area = MakeTextArea(
            kAreaMultiLine, c.width, 16,
            RichEditDocument(std::string(c.word) + "\\b0 " + RtfText(kBar.repeated(c.bars))));
        const auto page = RenderPageImage(*area, 0);
        EXPECT_EQ(page.result, 0) << c.name;
        EXPECT_EQ(LitColumns(page.image), Bars(c.firstX, c.bars)) << c.name;
        // Alignment moves lines only across; the bar's rows stay 6–7.
        EXPECT_EQ(LitRows(page.image), Span(6, 7)) << c.name;
    }
}

TEST(TextAlignTest, MultiLine_EachParagraphKeepsItsOwnAlignment) {
    // Centred, right, then \pard back to left; the centred paragraph wraps, so both of its
    // lines are centred on their own widths.
    const std::string body = "\\qc " + RtfText(kBar.repeated(5)) + "\\par\\qr " + RtfText(kBar) +
                             "\\par\\pard " + RtfText(kBar);
    // 72 wide and 64 high holds four 16-dot lines, each checked below in its own 16-row strip;
    // five bars need 80 dots, so the centred paragraph breaks after four.
    auto area = MakeTextArea(kAreaMultiLine, 72, 64, RichEditDocument(body));
    const QImage page = RenderPageImage(*area, 0).image;
    EXPECT_EQ(LitColumns(page.copy(0, 0, 72, 16)), Bars(4, 4));    // 64 of 72 wide
    EXPECT_EQ(LitColumns(page.copy(0, 16, 72, 16)), Bars(28, 1));  // the wrapped bar
    EXPECT_EQ(LitColumns(page.copy(0, 32, 72, 16)), Bars(56, 1));
    EXPECT_EQ(LitColumns(page.copy(0, 48, 72, 16)), Bars(0, 1));
}

TEST(TextAlignTest, MultiLine_LineOfMixedSizes_CentresItsWholeWidth) {
    // 16 + 32 + 16 = 64 dots of text in 96: 16 dots before it.
    const std::string body = "\\qc " + RtfText(kBar) + Sized(24, kBar) + Sized(12, kBar);
    auto area = MakeTextArea(kAreaMultiLine, 96, 32, RichEditDocument(body));
    const QImage page = RenderPageImage(*area, 0).image;
    // Cells start at 16, 32 and 64; the 12-point bars light columns 1–14 of theirs and the
    // 24-point bar columns 2–29 of its own.
    EXPECT_EQ(LitColumns(page), Union({Span(17, 30), Span(34, 61), Span(65, 78)}));
}

TEST(TextAlignTest, MultiLine_LaterPagesAreAlignedToo) {
    // 40 wide fits two bars with 8 dots over; 16 high holds one line, so the third bar goes to
    // page 1, right-aligned at 40 − 16 = 24.
    auto area =
        MakeTextArea(kAreaMultiLine, 40, 16, RichEditDocument("\\qr " + RtfText(kBar.repeated(3))));
    const auto page0 = RenderPageImage(*area, 0);
    const auto page1 = RenderPageImage(*area, 1);
    // The result is the number of the page drawn, so 1 shows that a second page exists.
    EXPECT_EQ(page1.result, 1);
    EXPECT_EQ(LitColumns(page0.image), Bars(8, 2));
    EXPECT_EQ(LitColumns(page1.image), Bars(24, 1));
}

TEST(TextAlignTest, SingleLine_StripThatFits_IsMovedAsAWhole) {
    struct Case {
        const char* name;
        std::string body;
        int width;
        std::set<int> columns;
    };
    // A fitting strip is aligned as a whole: (64 − 32) / 2 = 16, (47 − 16) / 2 rounds down to 15,
    // and right-aligned 48 dots start at 16.
    const Case cases[] = {
        {"centred", "\\qc " + RtfText(kBar.repeated(2)), 64, Bars(16, 2)},
        {"centred, odd leftover", "\\qc " + RtfText(kBar), 47, Bars(15, 1)},
        {"right", "\\qr " + RtfText(kBar.repeated(3)), 64, Bars(16, 3)},
        {"exactly the width", "\\qc " + RtfText(kBar.repeated(4)), 64, Bars(0, 4)},
        // Paragraph breaks do not count on one line: the first paragraph's alignment rules.
        {"first paragraph decides", "\\qc " + RtfText(kBar) + "\\par\\pard " + RtfText(kBar), 64,
         Bars(16, 2)},
    };
    for (const Case& c : cases) {
        auto area = MakeTextArea(kAreaSingleLine, c.width, 16, RichEditDocument(c.body));
        const auto page = RenderPageImage(*area, 0);
        EXPECT_EQ(page.result, 0) << c.name;
        EXPECT_EQ(LitColumns(page.image), c.columns) << c.name;
    }
}

TEST(TextAlignTest, SingleLine_StripLongerThanArea_RunsFromTheLeftAsAlways) {
    const std::string text = RtfText(kBar.repeated(5));  // 80 dots in 64
    auto centred = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument("\\qc " + text));
    auto plain = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(text));
    // Both pages of the 80-dot strip must match the unaligned area's, and each call must return
    // the page asked for.
    for (int n : {0, 1}) {
        const auto aligned = RenderPageImage(*centred, n);
        const auto left = RenderPageImage(*plain, n);
        EXPECT_EQ(aligned.result, n);
        EXPECT_EQ(aligned.image, left.image) << "page " << n;
    }
    EXPECT_EQ(LitColumns(RenderPageImage(*centred, 0).image), Bars(0, 4));
}

TEST(TextAlignTest, VerticalCentring_MovesEachPagesLinesToTheMiddle) {
    struct Case {
        const char* name;
        int lines;
        int height;
        std::set<int> rows;  // page 0
    };
    // The rows are the bar's 6–7 plus half the leftover height, rounded down above: 48 − 16 = 32
    // puts 16 above, rows 22–23; 33 − 16 = 17 puts 8 above.
    const Case cases[] = {
        {"one line", 1, 48, Span(22, 23)},                          // 16 above, 16 below
        {"two lines", 2, 48, Union({Span(14, 15), Span(30, 31)})},  // 8 above
        {"odd leftover: odd dot below", 1, 33, Span(14, 15)},       // 8 above, 9 below
        {"full page stays", 3, 48, Union({Span(6, 7), Span(22, 23), Span(38, 39)})},
    };
    for (const Case& c : cases) {
        std::string body = RtfText(kBar);
        for (int i = 1; i < c.lines; ++i)
            body += "\\par " + RtfText(kBar);
        auto area = MakeTextArea(kAreaMultiLine, 32, c.height,
                                 WithHeaderGroup(RichEditDocument(body), kVerticalCentre));
        const auto page = RenderPageImage(*area, 0);
        EXPECT_EQ(page.result, 0) << c.name;
        EXPECT_EQ(LitRows(page.image), c.rows) << c.name;
        EXPECT_EQ(LitColumns(page.image), Bars(0, 1)) << c.name;
    }
}

TEST(TextAlignTest, VerticalCentring_EveryPageOnItsOwnAndWithAlignment) {
    // Three centred lines in pages of two 16-dot lines, 40 high: page 0 is full but for 8
    // dots (4 above), page 1 holds one line (12 above).
    std::string body = "\\qc " + RtfText(kBar);
    for (int i = 1; i < 3; ++i)
        body += "\\par " + RtfText(kBar);
    auto area = MakeTextArea(kAreaMultiLine, 48, 40,
                             WithHeaderGroup(RichEditDocument(body), kVerticalCentre));
    const auto page0 = RenderPageImage(*area, 0);
    const auto page1 = RenderPageImage(*area, 1);
    EXPECT_EQ(LitRows(page0.image), Union({Span(10, 11), Span(26, 27)}));
    EXPECT_EQ(LitRows(page1.image), Span(18, 19));
    // Horizontal centring still applies on the vertically centred page: (48 − 16) / 2 = 16.
    EXPECT_EQ(LitColumns(page1.image), Bars(16, 1));
}

TEST(TextAlignTest, VerticalCentring_SingleLineAreasAreAlreadyCentred) {
    const std::string plain = RichEditDocument(RtfText(kBar));
    // A 16-dot line in a 32-high single-line area is already in the middle, so the group must
    // change nothing.
    auto asked = MakeTextArea(kAreaSingleLine, 32, 32, WithHeaderGroup(plain, kVerticalCentre));
    auto unasked = MakeTextArea(kAreaSingleLine, 32, 32, plain);
    EXPECT_EQ(RenderPageImage(*asked, 0).image, RenderPageImage(*unasked, 0).image);
}

TEST(TextAlignTest, WordsThatMeanLeft_LayOutExactlyAsWithoutThem) {
    const std::string text = RtfText(QStringLiteral("欢迎光临一二三四五六七八九十"));
    // The same fourteen characters twice: once under \ql and \pard\qj, once with no alignment
    // words at all.
    const std::string worded = RichEditDocument("\\ql " + text + "\\par\\pard\\qj " + text);
    const std::string doubled = RichEditDocument(text + "\\par " + text);
    for (int type : {kAreaSingleLine, kAreaMultiLine}) {
        auto a = MakeTextArea(type, 64, 32, doubled);
        auto b = MakeTextArea(type, 64, 32, worded);
        // Pages 0–3 must agree in returned number and in image for both area types.
        for (int n = 0; n < 4; ++n) {
            const auto pa = RenderPageImage(*a, n);
            const auto pb = RenderPageImage(*b, n);
            EXPECT_EQ(pa.result, pb.result);
            EXPECT_EQ(pa.image, pb.image) << "type " << type << " page " << n;
        }
        ByteVector dotsA, entriesA, dotsB, entriesB;
        // The one-pass card builder must give the same count and the same dots with or without the
        // left-meaning words.
        EXPECT_EQ(BuildTextCardData(*a, dotsA, entriesA), BuildTextCardData(*b, dotsB, entriesB));
        EXPECT_EQ(dotsA, dotsB);
    }
}

TEST(TextAlignTest, CardData_OnePassEqualsPageByPageWhenAligned) {
    // 40 wide: the three centred bars (48 dots) break into two and one, then one right-aligned
    // bar; three 16-dot lines in 32-high pages make two pages, the second vertically centred.
    std::string body = "\\qc " + RtfText(kBar.repeated(3)) + "\\par\\qr " + RtfText(kBar);
    auto area = MakeTextArea(kAreaMultiLine, 40, 32,
                             WithHeaderGroup(RichEditDocument(body), kVerticalCentre));
    ByteVector dots, entries;
    const int pages = BuildTextCardData(*area, dots, entries);
    ASSERT_EQ(pages, 2);
    ByteVector byPage;
    // Each page rendered alone and packed with AppendPageBits in page order; the single pass must
    // produce exactly these bytes.
    for (int n = 0; n < pages; ++n)
        AppendPageBits(RenderPageImage(*area, n).image, 40, 32, byPage);
    EXPECT_EQ(dots, byPage);
}

TEST(TextAlignTest, CentresLinesVertically_ReadsOnlyTheGroup) {
    const struct {
        const char* rtf;
        bool centred;
    } cases[] = {
        {"{\\rtf1{\\*\\ledsignvalign center}\\pard x\\par}", true},
        {"{\\rtf1{\\*\\ledsignvalign top}\\pard x\\par}", false},
        {"{\\rtf1\\pard x\\par}", false},
        // Typed as text, the group's characters are escaped and do not count.
        {"{\\rtf1\\pard \\{\\\\*\\\\ledsignvalign center\\}\\par}", false},
        {"{\\rtf1{\\*\\ledsignvalign", false},
    };
    // Only a real, closed group with the value center counts; top, no group, escaped text and a
    // truncated group all read as not centred.
    for (const auto& c : cases)
        EXPECT_EQ(CentresLinesVertically(c.rtf), c.centred) << c.rtf;
}

}  // namespace
}  // namespace ledsign
