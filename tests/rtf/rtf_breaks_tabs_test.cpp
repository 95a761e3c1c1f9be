// Line breaks, tabs and tab stops from another program's RTF through the editor to the text
// the sign reads: \line and \tab survive as the words the sign's reader knows, a paragraph's
// \txN stops travel with it, and a document without stops is written as before.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>
#include <vector>

#include "render/rich_text_reader.h"
#include "rtf/rtf_document.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"

namespace ledsign {
namespace {

using test::ControlFormat;

// Cuts the export at \viewkind4 so comparisons see only the body, not the font and colour tables
// written before it.
std::string Body(const QTextDocument& document) {
    const std::string rtf = ExportRtf(document).toStdString();
    return rtf.substr(rtf.find("\\viewkind4"));
}

// Keeps only each stop's position; the tab type is dropped, so the tests compare positions alone.
std::vector<double> TabPositions(const QTextBlock& block) {
    std::vector<double> out;
    for (const QTextOption::Tab& tab : block.blockFormat().tabPositions())
        out.push_back(tab.position);
    return out;
}

// The stored text's characters and each run's stops, as the sign's reader gives them.
struct SignText {
    std::string text;
    std::vector<std::vector<int32_t>> stops;
};

// Returns an empty SignText when the reader does not take the bytes as rich text. Otherwise every
// run's text is joined with nothing between, and stops gets one entry per run in order, so
// stops.front() belongs to the first run. The loop ends at the first result other than kRun.
SignText ReadForSign(const std::string& stored) {
    RichTextReader reader(stored);
    SignText out;
    if (!reader.IsRichText())
        return out;
    reader.PrepareScan();
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun) {
        out.text += run.text;
        out.stops.push_back(run.format.tabStops);
    }
    reader.RewindScan();
    return out;
}

// Opening stored RTF in the editor and saving it unchanged: read with the control's default
// format, then written back.
std::string ThroughEditor(const std::string& rtf) {
    QTextDocument document;
    ImportRtf(QByteArray::fromStdString(rtf), document, ControlFormat());
    return ExportRtf(document).toStdString();
}

// Stops read back divided by 15: \tx480 gives 32, \tx960 gives 64, \tx1440 gives 96. The \pard
// before c drops the first paragraph's stops, and \tx1440 after c's \par gives only the third
// paragraph a stop.
TEST(RtfBreaksTabsTest, ImportReadsEachParagraphsOwnStops) {
    QTextDocument document;
    ImportRtf("{\\rtf1\\ansi\\pard\\tx480\\tx960 a\\tab b\\par\\pard c\\par\\tx1440 d}", document,
              ControlFormat());
    ASSERT_EQ(document.blockCount(), 3);
    EXPECT_EQ(document.begin().text(), QStringLiteral("a\tb"));
    EXPECT_EQ(TabPositions(document.begin()), (std::vector<double>{32, 64}));
    EXPECT_TRUE(TabPositions(document.begin().next()).empty());
    EXPECT_EQ(TabPositions(document.lastBlock()), (std::vector<double>{96}));
}

TEST(RtfBreaksTabsTest, ExportWritesStopsOnlyWhereAParagraphHasThem) {
    QTextDocument document;
    QTextCursor cursor(&document);
    // Each call after the first opens a new block, then sets the alignment and left-aligned stops
    // on it.
    const auto paragraph = [&](bool first, Qt::Alignment align, QList<double> stops,
                               const QString& text) {
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), ControlFormat());
        QTextBlockFormat block;
        block.setAlignment(align);
        QList<QTextOption::Tab> tabs;
        for (const double stop : stops)
            tabs.append(QTextOption::Tab(stop, QTextOption::LeftTab));
        block.setTabPositions(tabs);
        cursor.setBlockFormat(block);
        cursor.insertText(text, ControlFormat());
    };
    paragraph(true, Qt::AlignLeft, {32}, QStringLiteral("a\tb"));
    paragraph(false, Qt::AlignLeft, {32}, QStringLiteral("c"));
    paragraph(false, Qt::AlignHCenter, {}, QStringLiteral("d"));
    paragraph(false, Qt::AlignHCenter, {64, 96}, QStringLiteral("e"));
    paragraph(false, Qt::AlignLeft, {}, QStringLiteral("f"));
    // Paragraph c repeats a's alignment and stops, so nothing precedes it. d loses the stops, so
    // \pard\qc starts over. e keeps the centring and only adds \tx960\tx1440, which are 64 and 96
    // times 15. f returns to left with no stops, so it gets a bare \pard.
    EXPECT_EQ(Body(document),
              "\\viewkind4\\uc1\\pard\\tx480\\cf1\\lang2052\\f0\\fs24 a\\tab b\\par\n"
              "c\\par\n\\pard\\qc d\\par\n\\tx960\\tx1440 e\\par\n\\pard f\\par\n}\n");
}

// A second pass of the editor's own output must give the same bytes. The sign's reader then sees
// the stops in the stored units (480, 960), not 32 and 64, and none for the run after \pard. The
// paragraph end shows as '\n', with no trailing one.
TEST(RtfBreaksTabsTest, StopsComeBackThroughTheEditor) {
    const std::string once =
        ThroughEditor("{\\rtf1\\ansi\\pard\\qr\\tx480\\tx960 a\\tab b\\par\\pard c}");
    EXPECT_EQ(ThroughEditor(once), once);
    const SignText sign = ReadForSign(once);
    EXPECT_EQ(sign.text, "a\tb\nc");
    ASSERT_FALSE(sign.stops.empty());
    EXPECT_EQ(sign.stops.front(), (std::vector<int32_t>{480, 960}));
    EXPECT_TRUE(sign.stops.back().empty());
}

struct ChainCase {
    const char* name;
    const char* rtf;
    const char* signText;  // what the sign's reader gives, runs joined
};

class OtherProgramsBreaksTest : public ::testing::TestWithParam<ChainCase> {};

TEST_P(OtherProgramsBreaksTest, ReachTheSignsReader) {
    EXPECT_EQ(ReadForSign(ThroughEditor(GetParam().rtf)).text, GetParam().signText);
}

// The case name becomes the test name. \line reaches the sign as '\n', the same character a
// paragraph end gives.
INSTANTIATE_TEST_SUITE_P(
    Words, OtherProgramsBreaksTest,
    ::testing::Values(
        ChainCase{"Line", "{\\rtf1\\ansi Line one\\line Line two\\par}", "Line one\nLine two"},
        // A table row: each cell ends with a tab, the row with a paragraph.
        ChainCase{"TableCells",
                  "{\\rtf1\\ansi\\trowd\\cellx2000\\cellx4000 "
                  "\\pard\\intbl Tea\\cell 12\\cell\\row}",
                  "Tea\t12"},
        ChainCase{"ListNumber", "{\\rtf1\\ansi\\pard 1.\\tab First\\par}", "1.\tFirst"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ledsign
