// What word processors write beyond the control's own words: associated properties of CJK
// text, hidden text, capitals and tables, read into the editor's document as they are shown.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <QTextCursor>
#include <vector>

#include "render/rich_text_reader.h"
#include "rtf/rtf_document.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"

namespace ledsign {
namespace {

// Font 0 宋体, font 1 Arial, font 2 黑体; the body starts in 宋体 12 pt.
std::string Document(const std::string& body) {
    // The font names are hex-escaped bytes in charset 134 under code page 936. \fs24 is in
    // half-points, so the body starts at 12 pt.
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
           "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fnil\\fcharset134 "
           "\\'ba\\'da\\'cc\\'e5;}}\\viewkind4\\uc1\\pard\\f0\\fs24 " +
           body + "\\par}";
}

struct WordCase {
    const char* name;
    std::string body;
    const char* runs;  // test::Describe of the result
};

// Names a failing case by its name field only.
void PrintTo(const WordCase& c, std::ostream* os) {
    *os << c.name;
}

class WordProcessorWordsTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordProcessorWordsTest, ReadAsShown) {
    EXPECT_EQ(test::DescribeImport(QByteArray::fromStdString(Document(GetParam().body))),
              QString::fromUtf8(GetParam().runs))
        << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(
    Associated, WordProcessorWordsTest,
    ::testing::Values(
        // LibreOffice's CJK heading: size and bold only in the associated words.
        WordCase{"DbchSizeAndBoldApplyToCjk",
                 "{\\dbch\\afs32\\ab\\dbch \\u36890\\'3f\\u30693\\'3f}", "[16 b]通知"},
        WordCase{"LatinTextKeepsItsOwnFormat", "\\dbch\\afs32\\ab Ab\\u36890\\'3f", "Ab|[16 b]通"},
        WordCase{"AssociatedFontAndItalic", "\\dbch\\af2\\ai \\u36890\\'3f", "[黑体 i]通"},
        // Under \loch, \hich and \rtlch the associated words speak of other text.
        WordCase{"OtherClassesIgnored", "\\rtlch\\afs48\\ab\\ltrch\\loch\\af1 \\u36890\\'3f", "通"},
        WordCase{"PlainForgetsThem", "{\\dbch\\afs32\\ab\\plain \\u36890\\'3f}", "通"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hidden text is dropped both as a group and between \v and \v0. \caps and \scaps both turn
// letters into capitals.
INSTANTIATE_TEST_SUITE_P(
    Shown, WordProcessorWordsTest,
    ::testing::Values(WordCase{"HiddenTextIsLeftOut", "a{\\v secret}b\\v c\\v0 d", "abd"},
                      WordCase{"CapsAreCapitals", "a{\\caps bc}{\\scaps d}e", "aBCDe"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cells of a row are joined by tabs into one paragraph, and each row ends a paragraph. An
// empty cell still adds its tab, so a, empty, c gives a→→c.
INSTANTIATE_TEST_SUITE_P(
    Tables, WordProcessorWordsTest,
    ::testing::Values(
        // LibreOffice: cells end with \cell, rows with \row.
        WordCase{"CellsOfARowAreOneLine",
                 "\\trowd\\cellx960\\cellx1920\\pard\\intbl a\\cell\\pard\\intbl b\\cell\\row"
                 "\\trowd\\cellx960\\cellx1920\\pard\\intbl c\\cell\\pard\\intbl d\\cell\\row"
                 "\\pard e",
                 "a→b ¶ c→d ¶ e"},
        // pandoc: every cell its own paragraph, closed before \cell.
        WordCase{"CellParagraphMarksAreNoBreaks",
                 "{\\trowd\\cellx4320\\cellx8640\\intbl{{\\pard\\intbl x\\par}\\cell}"
                 "{{\\pard\\intbl\\qr y\\par}\\cell}\\intbl\\row}{\\pard z\\par}",
                 "x→y ¶ z ¶ "},  // the document's own last mark after z's
        WordCase{"EmptyCellKeepsItsPlace",
                 "\\trowd\\cellx960\\cellx1920\\cellx2880\\pard\\intbl a\\cell\\cell c\\cell\\row",
                 "a→→c ¶ "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordProcessorWordsTest, HiddenCharactersAreCounted) {
    QTextDocument document;
    ImportReport report;
    ImportRtf(QByteArray::fromStdString(Document("a{\\v secret}b")), document,
              test::ControlFormat(), std::numeric_limits<qsizetype>::max(), &report);
    // The six letters of "secret" are counted as hidden though they are left out of the document.
    EXPECT_EQ(report.hiddenCharacters, 6);
}

TEST(WordProcessorWordsTest, RowTakesTheCellEdgesAsTabStops) {
    QTextDocument document;
    ImportRtf(QByteArray::fromStdString(Document(
                  "\\trowd\\cellx960\\cellx1920\\pard\\intbl a\\cell\\pard\\intbl b\\cell\\row")),
              document, test::ControlFormat());
    const QList<QTextOption::Tab> tabs = document.begin().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 1);
    // Two cells need one tab between them, so only the first edge becomes a tab stop; 960 / 64 =
    // 15 twips to a dot.
    EXPECT_DOUBLE_EQ(tabs[0].position, 64.0);  // 960 twips: 64 dots
}

TEST(WordProcessorWordsTest, SuperAndSubscript_ReachTheSignSmaller) {
    QTextDocument document;
    ImportRtf(QByteArray::fromStdString(Document("m{\\super 2}x{\\sub 3}\\nosupersub y")), document,
              test::ControlFormat());
    QTextCursor cursor(&document);
    // QTextCursor::charFormat gives the format of the character before the cursor. In m2x3y,
    // position 2 therefore reads the 2 and position 4 reads the 3.
    cursor.setPosition(2);
    EXPECT_EQ(cursor.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    cursor.setPosition(4);
    EXPECT_EQ(cursor.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);

    const std::string stored = ExportRtf(document).toStdString();
    // Each raised or lowered run is closed by \nosupersub, so the stored form stays flat.
    EXPECT_NE(stored.find("m\\super 2\\nosupersub x\\sub 3\\nosupersub y"), std::string::npos)
        << stored;
    RichTextReader reader(stored);
    // The reader is prepared before runs are read and rewound after. The stored text splits into
    // five runs: m, 2, x, 3 and y.
    reader.PrepareScan();
    std::vector<std::pair<std::string, RunFormat>> runs;
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun)
        runs.emplace_back(run.text, run.format);
    reader.RewindScan();
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[1].first, "2");
    EXPECT_EQ(runs[1].second.script, 1);
    // 70 % of 12 points is 8.4, stored as 8, while y, back on the baseline, keeps the full 12.
    EXPECT_EQ(runs[1].second.points, 8);  // 70 % of 12 points
    EXPECT_EQ(runs[3].second.script, 2);
    EXPECT_EQ(runs[4].second.script, 0);
    EXPECT_EQ(runs[4].second.points, 12);
}

}  // namespace
}  // namespace ledsign
