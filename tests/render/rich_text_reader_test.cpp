/*
 * Tests for RichTextReader, which splits rich text bytes into runs of text, each with one format
 * of face, points, bold, italic, underline and strikeout. ScanAll drives each test: PrepareScan,
 * then NextRun until it returns something other than kRun, then RewindScan so the same reader can
 * be scanned again. The tests cover the font and colour tables, format words, paragraph marks,
 * escapes and Unicode escapes with their fallbacks, and skipped groups. They also check that
 * malformed or cut-off input still ends the scan.
 */
#include "render/rich_text_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/run_text.h"
#include "rtf_fixture.h"

namespace ledsign {
namespace {

using test::RichEditDocument;

// This face is what runs from RichEditDocument are expected to carry.
const std::string kSongFace = "\xCB\xCE\xCC\xE5";  // 宋体 in GBK

struct Scan {
    std::vector<TextRun> runs;
    int end = 0;  // the value that ended the scan
};

// The reader is prepared, read run by run until NextRun gives anything but kRun, then rewound. The
// 10000-run cap turns a reader that never ends into a failure.
Scan ScanAll(RichTextReader& reader) {
    Scan scan;
    reader.PrepareScan();
    TextRun run;
    // The assignment keeps the value that ended the loop, so tests can check it was kScanEnded.
    while ((scan.end = reader.NextRun(run)) == RichTextReader::kRun) {
        scan.runs.push_back(run);
        if (scan.runs.size() > 10000)
            break;  // a reader that never ends fails the test instead of hanging it
    }
    // Rewinding lets a second ScanAll on the same reader start from the beginning again.
    reader.RewindScan();
    return scan;
}

Scan ScanAll(const std::string& text) {
    RichTextReader reader(text);
    return ScanAll(reader);
}

std::vector<std::string> Texts(const Scan& scan) {
    std::vector<std::string> texts;
    for (const auto& run : scan.runs)
        texts.push_back(run.text);
    return texts;
}

// Builds an expected format. Underline, italic and strikeout keep their defaults.
RunFormat Format(int points, const std::string& face, uint8_t bold = 0) {
    RunFormat f;
    f.points = points;
    f.face = face;
    f.bold = bold;
    return f;
}

// \b and \b0 each start a new run, because a run holds only one format.
TEST(RichTextReaderTest, RichEditDocument_GivesRunsWithFaceSizeAndBold) {
    const Scan scan = ScanAll(RichEditDocument("AB\\b CD\\b0 E"));
    ASSERT_EQ(scan.runs.size(), 3u);
    EXPECT_EQ(scan.end, RichTextReader::kScanEnded);
    EXPECT_EQ(scan.runs[0].text, "AB");
    EXPECT_EQ(scan.runs[0].format, Format(12, kSongFace));
    EXPECT_EQ(scan.runs[1].text, "CD");
    EXPECT_EQ(scan.runs[1].format, Format(12, kSongFace, 1));
    EXPECT_EQ(scan.runs[2].text, "E");  // the final paragraph mark makes no run of its own
    EXPECT_EQ(scan.runs[2].format, Format(12, kSongFace));
}

// The hex escapes in the first entry decode to the GBK face bytes. The second \f0 entry is
// dropped, so the table holds two entries and f0 keeps the first face.
TEST(RichTextReaderTest, FontTable_DecodesEscapedFacesAndKeepsFirstEntryPerNumber) {
    RichTextReader reader(
        "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}{\\f0\\fnil\\fcharset0 Other;}}\\f1 x\\par}");
    const Scan scan = ScanAll(reader);
    const auto& table = reader.fontTable();
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.at(0).face, kSongFace);
    EXPECT_EQ(table.at(0).family, "fnil");
    EXPECT_EQ(table.at(1).face, "Arial");
    EXPECT_EQ(table.at(1).family, "fswiss");
    ASSERT_EQ(scan.runs.size(), 1u);
    EXPECT_EQ(scan.runs[0].format.face, "Arial");
}

// A 100-byte name keeps only its first 63 bytes.
TEST(RichTextReaderTest, FontTable_LongFaceNameKeepsFirst63Bytes) {
    const std::string longName(100, 'N');
    RichTextReader reader("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 " + longName +
                          ";}}\\f0 x\\par}");
    const Scan scan = ScanAll(reader);
    ASSERT_EQ(scan.runs.size(), 1u);
    EXPECT_EQ(scan.runs[0].format.face, std::string(63, 'N'));
}

// \fs gives half points, so 25 becomes 12. \fs0 gives 0. A bare \fs keeps 24. Any nonzero switch
// parameter turns a switch on and 0 turns it off. An overlong number saturates at 0x7FFFFFFF,
// which halves to 1073741823, and -30 is read as 30, which gives 15.
TEST(RichTextReaderTest, SizeAndSwitchWords_SetTheFormat) {
    struct Case {
        const char* words;
        RunFormat expected;
    };
    const auto flags = [](uint8_t b, uint8_t u, uint8_t i, uint8_t s, int points) {
        RunFormat f;
        f.bold = b;
        f.underline = u;
        f.italic = i;
        f.strikeout = s;
        f.points = points;
        return f;
    };
    const Case cases[] = {
        {"\\fs25 ", flags(0, 0, 0, 0, 12)},      // half points, truncated
        {"\\fs0 ", flags(0, 0, 0, 0, 0)},        // the font system's default size
        {"\\fs48\\fs ", flags(0, 0, 0, 0, 24)},  // no parameter: no effect
        {"\\b\\i\\ul\\strike ", flags(1, 1, 1, 1, 0)},
        {"\\b1\\i2\\ul\\ulnone\\strike0 ", flags(1, 0, 1, 0, 0)},
        {"\\b\\b0 ", flags(0, 0, 0, 0, 0)},
        {"\\fs99999999999999999999 ", flags(0, 0, 0, 0, 0x7FFFFFFF / 2)},  // saturates
        {"\\fs-30 ", flags(0, 0, 0, 0, 15)},  // the minus sign is passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        const Scan scan = ScanAll(std::string("{\\rtf1 ") + c.words + "x\\par}");
        ASSERT_EQ(scan.runs.size(), 1u);
        EXPECT_EQ(scan.runs[0].format, c.expected);
    }
}

// A closing brace does not restore the format, so x and y share one bold run and z is bold and
// italic.
TEST(RichTextReaderTest, BoldInsideGroup_StaysOnAfterClosingBrace) {
    const Scan scan = ScanAll("{\\rtf1 {\\b x}y\\i z\\par}");
    ASSERT_EQ(scan.runs.size(), 2u);
    EXPECT_EQ(scan.runs[0].text, "xy");
    EXPECT_EQ(scan.runs[0].format.bold, 1);
    EXPECT_EQ(scan.runs[1].text, "z");
    EXPECT_EQ(scan.runs[1].format.bold, 1);
    EXPECT_EQ(scan.runs[1].format.italic, 1);
}

// The two marks are held back and put in front of "y", so no run is made of marks alone.
TEST(RichTextReaderTest, ParagraphMarks_TravelAtStartOfNextRun) {
    const Scan scan = ScanAll(RichEditDocument("x\\par\\par y\\b z"));
    EXPECT_EQ(Texts(scan), (std::vector<std::string>{"x", "\n\ny", "z"}));
    ASSERT_EQ(scan.runs.size(), 3u);
    EXPECT_EQ(scan.runs[2].format.bold, 1);
}

// \fs48 comes after the mark yet before y, so the run carrying "\n" gets 24 points.
TEST(RichTextReaderTest, WordsAfterParagraphMark_ApplyToTheRunCarryingIt) {
    const Scan scan = ScanAll(RichEditDocument("x\\par\\fs48 y"));
    ASSERT_EQ(scan.runs.size(), 2u);
    EXPECT_EQ(scan.runs[1].text, "\ny");
    EXPECT_EQ(scan.runs[1].format.points, 24);
}

// Hex escapes accept either case. Source line breaks are dropped, \endash becomes a hyphen, and
// the other quote and dash words become two-byte codes. \plain, \pard and unknown words change
// nothing.
TEST(RichTextReaderTest, EscapesAndSymbols_GiveTheirBytes) {
    struct Case {
        const char* body;
        std::string text;
    };
    const Case cases[] = {
        {"\\\\", "\\"},
        {"\\{", "{"},
        {"\\}", "}"},
        {"\\~", "~"},
        {"\\'bb\\'b6\\'d3\\'ad", "\xBB\xB6\xD3\xAD"},  // 欢迎
        {"\\'BB\\'b6", "\xBB\xB6"},
        {"a\r\nb", "ab"},  // line breaks in the source are not text
        {"\\emdash ", "\xA1\xAA"},
        {"\\endash ", "-"},
        {"\\lquote ", "\xA1\xAE"},
        {"\\rquote ", "\xA1\xAF"},
        {"\\ldblquote ", "\xA1\xB0"},
        {"\\rdblquote ", "\xA1\xB1"},
        {"\\plain\\pard\\unknownword a", "a"},  // other words are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Scan scan = ScanAll(RichEditDocument(c.body));
        ASSERT_EQ(scan.runs.size(), 1u);
        EXPECT_EQ(scan.runs[0].text, c.text);
    }
}

// All the text a scan returns, as characters.
QString Characters(const Scan& scan) {
    // DecodeRunText turns each run's bytes into characters, so GBK bytes and Unicode escapes can
    // be compared as text.
    QString text;
    for (const auto& run : scan.runs)
        text += DecodeRunText(run.text);
    return text;
}

// Characters outside GBK come as \uN with a fallback for readers that know no Unicode; the
// fallback must not reach the sign as well.
TEST(RichTextReaderTest, UnicodeEscapes_GiveTheirCharactersAndPassOverTheFallback) {
    struct Case {
        const char* body;
        QString text;
    };
    const Case cases[] = {
        {"\\u165?", QStringLiteral("¥")},
        {"a\\u165?b", QStringLiteral("a¥b")},
        {"\\u8364?\\u189?\\u10003?", QStringLiteral("€½✓")},
        {"\\u-10916?", QStringLiteral("한")},          // U+D55C written as 54620 - 65536
        {"\\u54620?", QStringLiteral("한")},           // the same without the sign trick
        {"\\u-10179?\\u-8704?", QStringLiteral("😀")},  // a surrogate pair
        {"\\u70000?x", QString(QChar(0xFFFD)) + "x"},  // outside 16 bits
        {"\\u165\\'a3\\'a4x", QStringLiteral("¥x")},   // a double-byte fallback under \uc1
        {"\\uc2\\u165\\'a3\\'a4x", QStringLiteral("¥x")},
        {"\\uc2\\u165??x", QStringLiteral("¥x")},
        {"\\uc0\\u165 x", QStringLiteral("¥x")},
        {"\\uc3\\u165?{b}", QStringLiteral("¥b")},           // a brace ends the fallback
        {"{\\uc2\\u165??}\\u165?x", QStringLiteral("¥¥x")},  // \ucN ends with its group
        {"{\\uc0 a}\\u165?b", QStringLiteral("a¥b")},
        {"\\u165\\\\x", QStringLiteral("¥x")},  // a control symbol is one fallback character
        {"a{\\*\\ud{\\u165?}}b", QStringLiteral("ab")},
        {"\\'ffA\\'ff", QString(QChar(0xFFFD)) + "A" + QChar(0xFFFD)},  // no GBK byte: as before
        {"\\u8364\\'80", QStringLiteral("€")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Characters(ScanAll(RichEditDocument(c.body))), c.text);
    }
}

// The escaped character joins the bold run around it. Only \b0 starts a new run.
TEST(RichTextReaderTest, UnicodeEscape_JoinsTheRunAndKeepsItsFormat) {
    const Scan scan = ScanAll(RichEditDocument("\\b a\\u165?b\\b0 c"));
    ASSERT_EQ(scan.runs.size(), 2u);
    EXPECT_EQ(DecodeRunText(scan.runs[0].text), QStringLiteral("a¥b"));
    EXPECT_EQ(scan.runs[0].format, Format(12, kSongFace, 1));
    EXPECT_EQ(DecodeRunText(scan.runs[1].text), QStringLiteral("c"));
}

// \emdash after text starts a new run, and the "b" after it joins that run.
TEST(RichTextReaderTest, SpecialCharacterAfterText_StartsANewRun) {
    const Scan scan = ScanAll(RichEditDocument("a\\emdash b"));
    EXPECT_EQ(Texts(scan), (std::vector<std::string>{"a",
                                                     "\xA1\xAA"
                                                     "b"}));
}

// Groups opened by \* and \pict are skipped whole, nested braces included.
TEST(RichTextReaderTest, SkippedGroups_ContributeNoText) {
    const Scan scan =
        ScanAll(RichEditDocument("a{\\*\\generator Riched20 {nested} 10.0;}b"
                                 "{\\pict\\wmetafile8\\picw100 0100ff{\\*\\blip 00}ab}c"));
    EXPECT_EQ(Texts(scan), (std::vector<std::string>{"ab", "c"}));
}

// \f7 is not in the table and a bare \f has no number, so both keep the face set by \f1.
TEST(RichTextReaderTest, FontNumberMissingFromTable_LeavesFaceUnchanged) {
    const Scan scan = ScanAll(RichEditDocument("\\f1 a\\f7 b\\f c"));
    ASSERT_EQ(Texts(scan), (std::vector<std::string>{"a", "b", "c"}));
    for (const auto& run : scan.runs)
        EXPECT_EQ(run.format.face, "Arial");
}

// With no font table the face stays empty, and \fs36 gives 18 points.
TEST(RichTextReaderTest, NoFontOrColourTable_BodyScannedFromStart) {
    const Scan scan = ScanAll("{\\rtf1\\ansi\\fs36 Hi\\par}");
    ASSERT_EQ(scan.runs.size(), 1u);
    EXPECT_EQ(scan.runs[0].text, "Hi");
    EXPECT_EQ(scan.runs[0].format, Format(18, ""));
}

// This text lacks the "{\rtf1" opening, so the table is not read. Its entry text "Arial;" comes
// out as body text, and \f0 finds no face.
TEST(RichTextReaderTest, FontTableNearStart_IsIgnoredAndScannedAsBody) {
    RichTextReader reader("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\f0 x\\par");
    const Scan scan = ScanAll(reader);
    EXPECT_TRUE(reader.fontTable().empty());
    EXPECT_EQ(Texts(scan), (std::vector<std::string>{"Arial;", "x"}));
    ASSERT_EQ(scan.runs.size(), 2u);
    EXPECT_EQ(scan.runs[1].format.face, "");
}

// Every colour entry is passed over, and only the body text remains.
TEST(RichTextReaderTest, ColourTableAlone_IsPassedOver) {
    const Scan scan =
        ScanAll("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;\\red1\\green2\\blue3;}x\\par}");
    EXPECT_EQ(Texts(scan), (std::vector<std::string>{"x"}));
}

// A bad entry or value ends the table at once, and the rest is read as body. A table cut off by
// the end of the text leaves no runs.
TEST(RichTextReaderTest, MalformedTables_EndEarlyAndBodyContinues) {
    struct Case {
        const char* text;
        std::vector<std::string> runs;
    };
    const Case cases[] = {
        // Font entry without a number: the table ends at once, its bytes become body text.
        {"{\\rtf1{\\fonttbl{\\fnil Arial;}}a\\par}", {"Arial;a"}},
        // Colour without a value.
        {"{\\rtf1{\\colortbl ;\\red\\green0\\blue0;}a\\par}", {";a"}},
        // Table cut off by the end of the text.
        {"{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Texts(ScanAll(c.text)), c.runs);
    }
}

// The entry without a number ends the table even when the next byte opens another entry: the
// font after it is never defined, so the body's reference to it changes no face.
TEST(RichTextReaderTest, FontEntryWithoutNumber_EndsTheTableBeforeTheNextEntry) {
    // Each of these openings lacks a font number, so the table ends there and the later f1 entry
    // is never added.
    for (const char* entry : {"{\\f", "{", "{\\fnil"}) {
        SCOPED_TRACE(entry);
        RichTextReader reader(std::string("{\\rtf1{\\fonttbl") + entry +
                              "{\\f1\\fswiss\\fcharset0 Arial;}}\\f1 a\\par}");
        const Scan scan = ScanAll(reader);
        EXPECT_TRUE(reader.fontTable().empty());
        ASSERT_FALSE(scan.runs.empty());
        for (const TextRun& run : scan.runs)
            EXPECT_EQ(run.format.face, "") << run.text;
    }
}

// Any bad or cut-off escape ends the scan with kScanEnded, and the text gathered so far is dropped
// rather than returned.
TEST(RichTextReaderTest, TruncatedOrMalformedEscape_EndsScanAndDropsCollectedText) {
    const char* const texts[] = {
        "{\\rtf1 ab\\'c",            // escape cut off by the end
        "{\\rtf1 ab\\'",             // no digits at all
        "{\\rtf1 ab\\'zz cd\\par}",  // not hexadecimal
        "{\\rtf1 ab\\",              // lone backslash at the end
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        RichTextReader reader(text);
        const Scan scan = ScanAll(reader);
        EXPECT_TRUE(scan.runs.empty());
        EXPECT_EQ(scan.end, RichTextReader::kScanEnded);
    }
}

// Text left before the closing brace still makes a final run, but marks alone make none.
TEST(RichTextReaderTest, TextAfterLastControlWord_IsReturnedAsFinalRun) {
    const Scan scan = ScanAll("{\\rtf1\\ansi Hello}");
    EXPECT_EQ(Texts(scan), (std::vector<std::string>{"Hello"}));
    // Trailing paragraph marks alone still make no run.
    EXPECT_TRUE(ScanAll("{\\rtf1\\ansi\\par\\par}").runs.empty());
}

// The check is case-sensitive and needs at least 10 bytes: "{\rtf1 ab" is 9 bytes and fails, while
// one more byte passes.
TEST(RichTextReaderTest, IsRichText_NeedsPrefixAndTenBytes) {
    struct Case {
        std::string text;
        bool rich;
    };
    const Case cases[] = {
        {"", false},
        {"{\\rtf1}", false},
        {"{\\rtf1 ab", false},  // 9 bytes
        {"{\\rtf1 abc", true},  // 10 bytes
        {"{\\RTF1 abcd", false},
        {"plain text, not rich", false},
        {RichEditDocument(""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RichTextReader(c.text).IsRichText(), c.rich);
    }
}

// Rewinding restores the format as well, so the second scan gives the same texts and the same
// formats.
TEST(RichTextReaderTest, RepeatedScans_GiveTheSameRuns) {
    RichTextReader reader(RichEditDocument("a\\b b\\par\\b0\\f1 c"));
    const Scan first = ScanAll(reader);
    const Scan second = ScanAll(reader);
    ASSERT_EQ(first.runs.size(), 3u);
    ASSERT_EQ(second.runs.size(), first.runs.size());
    for (size_t i = 0; i < first.runs.size(); ++i) {
        EXPECT_EQ(second.runs[i].text, first.runs[i].text);
        EXPECT_EQ(second.runs[i].format, first.runs[i].format);
    }
}

// SetSourceText forgets the old table, so f0 now names the new face.
TEST(RichTextReaderTest, SetSourceText_ForgetsOldFontTable) {
    RichTextReader reader("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 Old;}}\\f0 x\\par}");
    ScanAll(reader);
    reader.SetSourceText("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 New;}}\\f0 x\\par}");
    const Scan scan = ScanAll(reader);
    ASSERT_EQ(scan.runs.size(), 1u);
    EXPECT_EQ(scan.runs[0].format.face, "New");
}

// Every prefix of real documents (and the bytes of each with its end cut off) must scan to
// an end without reading past it: ASan catches a stray read, the run cap a hang.
TEST(RichTextReaderTest, EveryPrefixOfDocuments_ScansToAnEnd) {
    // Each document includes cut-off escapes, tables, skipped groups and fallbacks. Every prefix,
    // from 0 bytes to the whole length, must end with kScanEnded and give no empty run.
    const std::string documents[] = {
        RichEditDocument("\\'bb\\'b6\\'d3\\'ad\\par\\b x{\\pict 00}\\emdash\\fs48 y\\'0"),
        "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce;}}{\\colortbl "
        ";\\red1\\green2\\blue3;}"
        "{\\*\\g {a}}\\f0\\fs-24 a\\\\\\{\\}\\par}",
        RichEditDocument("{\\uc2\\u-10179\\'a3\\'a4\\u-8704??}\\u165\\'ff x\\'ff"),
    };
    for (const std::string& document : documents) {
        for (size_t length = 0; length <= document.size(); ++length) {
            RichTextReader reader(document.substr(0, length));
            const Scan scan = ScanAll(reader);
            EXPECT_EQ(scan.end, RichTextReader::kScanEnded) << "prefix of " << length;
            for (const auto& run : scan.runs)
                EXPECT_FALSE(run.text.empty());
        }
    }
}

}  // namespace
}  // namespace ledsign
