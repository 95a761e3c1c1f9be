// Line breaks (\line) and tabs (\tab, \txN stops) as the sign draws them. 一 in the pinned
// face at 12 points: cell 16 wide and high, bar rows 6–7, columns 1–14 of its cell.
#include <gtest/gtest.h>

#include "render/rich_text_reader.h"
#include "render/text_layout.h"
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
using test::Span;
using test::Union;

const std::string kBar = RtfText(QStringLiteral("一"));

// The bar's lit columns when its cell starts at x.
std::set<int> BarAt(int x) {
    return Span(x + 1, x + 14);
}

TEST(TextBreaksTabsTest, LineWord_BreaksAMultiLineLine) {
    auto area = MakeTextArea(kAreaMultiLine, 64, 32, RichEditDocument(kBar + "\\line " + kBar));
    const QImage page = RenderPageImage(*area, 0).image;
    EXPECT_EQ(LitRows(page), Union({Span(6, 7), Span(22, 23)}));
    EXPECT_EQ(LitColumns(page), BarAt(0));
}

TEST(TextBreaksTabsTest, LineWord_InASingleLineStripIsPassedOverAsParagraphsAre) {
    auto area = MakeTextArea(kAreaSingleLine, 64, 16, RichEditDocument(kBar + "\\line " + kBar));
    EXPECT_EQ(LitColumns(RenderPageImage(*area, 0).image), Union({BarAt(0), BarAt(16)}));
}

struct TabCase {
    const char* name;
    std::string body;
    int areaWidth;
    std::set<int> columns;  // of the first line
};

class TabStopTest : public ::testing::TestWithParam<TabCase> {};

TEST_P(TabStopTest, TextAfterTheTabStartsAtTheStop) {
    const TabCase& c = GetParam();
    auto area = MakeTextArea(kAreaMultiLine, c.areaWidth, 16, RichEditDocument(c.body));
    EXPECT_EQ(LitColumns(RenderPageImage(*area, 0).image), c.columns);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, TabStopTest,
    ::testing::Values(
        // Every 48 dots without stops of the paragraph's own.
        TabCase{"DefaultStop", kBar + "\\tab " + kBar, 128, Union({BarAt(0), BarAt(48)})},
        TabCase{"TwoDefaultStops", "\\tab " + kBar + "\\tab " + kBar, 128,
                Union({BarAt(48), BarAt(96)})},
        // 480 twips = 32 dots at 96 dpi.
        TabCase{"OwnStop", "\\tx480 " + kBar + "\\tab " + kBar, 128, Union({BarAt(0), BarAt(32)})},
        // A stop at or before the pen is passed over; the next one given out of order counts.
        TabCase{"StopsOutOfOrder", "\\tx1200\\tx240 " + kBar + "\\tab " + kBar, 128,
                Union({BarAt(0), BarAt(80)})},
        // Past the paragraph's last stop, the default stops again.
        TabCase{"BeyondOwnStops", "\\tx240 " + kBar + "\\tab " + kBar, 128,
                Union({BarAt(0), BarAt(48)})},
        // A table wider than the sign: its cell stop gives way to the default stops.
        TabCase{"OwnStopBeyondEdge", "\\tx4320 " + kBar + "\\tab " + kBar, 128,
                Union({BarAt(0), BarAt(48)})},
        // \pard forgets the stops of the paragraph before.
        TabCase{"PardClearsStops", "\\tx480 \\pard " + kBar + "\\tab " + kBar, 128,
                Union({BarAt(0), BarAt(48)})},
        // A stop beyond the right edge goes no further than the edge; what follows wraps.
        TabCase{"StopBeyondEdge", kBar + "\\tab " + kBar, 56, BarAt(0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextBreaksTabsTest, TabStopBeyondEdge_TextAfterItWrapsToTheNextLine) {
    auto area = MakeTextArea(kAreaMultiLine, 56, 32, RichEditDocument(kBar + "\\tab " + kBar));
    const QImage page = RenderPageImage(*area, 0).image;
    EXPECT_EQ(LitColumns(page.copy(0, 16, 56, 16)), BarAt(0));
}

TEST(TextBreaksTabsTest, SingleLineTab_KeepsItsStopAcrossAPageBreak) {
    // The tab runs from 16 to 48 on a 32-dot page: the bar after it is at 16 on page 1.
    auto area = MakeTextArea(kAreaSingleLine, 32, 16, RichEditDocument(kBar + "\\tab " + kBar));
    EXPECT_EQ(LitColumns(RenderPageImage(*area, 0).image), BarAt(0));
    const auto page1 = RenderPageImage(*area, 1);
    EXPECT_EQ(page1.result, 1);
    EXPECT_EQ(LitColumns(page1.image), BarAt(16));
}

TEST(TextBreaksTabsTest, RightAlignedLine_CountsTheTabInItsWidth) {
    auto area =
        MakeTextArea(kAreaMultiLine, 128, 16, RichEditDocument("\\qr " + kBar + "\\tab " + kBar));
    EXPECT_EQ(LitColumns(RenderPageImage(*area, 0).image), Union({BarAt(64), BarAt(112)}));
}

TEST(TextBreaksTabsTest, SuperscriptAndSubscript_AreSmallerAtTheTopAndBottomOfTheLine) {
    for (const int type : {kAreaMultiLine, kAreaSingleLine}) {
        SCOPED_TRACE(type);
        auto area = MakeTextArea(
            type, 64, 16,
            RichEditDocument(kBar + "\\super " + kBar + "\\sub " + kBar + "\\nosupersub " + kBar));
        const QImage page = RenderPageImage(*area, 0).image;
        const std::set<int> normal = LitRows(page.copy(0, 0, 16, 16));
        const std::set<int> raised = LitRows(page.copy(17, 0, 8, 16));
        const std::set<int> lowered = LitRows(page.copy(29, 0, 6, 16));
        ASSERT_FALSE(raised.empty());
        ASSERT_FALSE(lowered.empty());
        EXPECT_LT(*raised.rbegin(), *normal.begin()) << "above the normal bar";
        EXPECT_GT(*lowered.begin(), *normal.rbegin()) << "below the normal bar";
        EXPECT_LT(*LitColumns(page.copy(16, 0, 12, 16)).rbegin(), 11) << "smaller";
    }
}

TEST(TextBreaksTabsTest, Reader_GivesTabAndBreakCharactersAndTheParagraphsStops) {
    RichTextReader reader(RichEditDocument("\\tx720\\tx1440 a\\tab b\\line c"));
    ASSERT_TRUE(reader.IsRichText());
    reader.PrepareScan();
    std::string text;
    std::vector<int32_t> stops;
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun) {
        text += run.text;
        stops = run.format.tabStops;
    }
    reader.RewindScan();
    EXPECT_EQ(text, "a\tb\nc");
    EXPECT_EQ(stops, (std::vector<int32_t>{720, 1440}));
}

TEST(TextBreaksTabsTest, TabAdvance_DefaultAndOwnStops) {
    RunFormat plain;
    EXPECT_EQ(TabAdvance(plain, 0), kDefaultTabDots);
    EXPECT_EQ(TabAdvance(plain, 47), 1);
    EXPECT_EQ(TabAdvance(plain, 48), kDefaultTabDots);
    RunFormat own;
    own.tabStops = {1440};  // one inch: 96 dots
    EXPECT_EQ(TabAdvance(own, 10), 86);
    EXPECT_EQ(TabAdvance(own, 96), 48);  // past it: the default stops again
}

}  // namespace
}  // namespace ledsign
