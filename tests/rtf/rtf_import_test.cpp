// The RTF reader of the rich text control: groups, fonts and their charsets, Unicode with
// its fallback, colours, special characters, skipped destinations and hostile input.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "rtf/rtf_document.h"
#include "rtf/rtf_import.h"

namespace ledsign {
namespace {

using test::DescribeImport;

// A document with the control's header: font 0 宋体 (GBK), 1 Arial (cp1252), 2 Big5, 3
// Shift-JIS, 4 Korean, 5 symbol, 6 no charset (the document's code page 936); colour 1 red,
// 2 green, 3 blue.
std::string Document(const std::string& body) {
    // The body starts with \cf1, \f0 and \fs24 in force. These match ControlFormat, so text
    // without further codes is described as plain.
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
           "\\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fnil\\fcharset136 "
           "PMingLiU;}{\\f3\\fnil\\fcharset128 MS Gothic;}{\\f4\\fnil\\fcharset129 Gulim;}"
           "{\\f5\\ftech\\fcharset2 Symbol;}{\\f6\\fnil \\'ba\\'da\\'cc\\'e5;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0"
           "\\blue255;}\r\n\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 " +
           body + "\\par\r\n}\r\n";
}

struct ImportCase {
    const char* name;
    std::string body;  // inside Document()
    const char* runs;  // test::Describe of the result
};

void PrintTo(const ImportCase& c, std::ostream* os) {
    *os << c.name;
}

class RtfImportTest : public ::testing::TestWithParam<ImportCase> {};

TEST_P(RtfImportTest, ReadsBodyIntoFormattedRuns) {
    // A failure also prints the body, since the case name alone does not show the input.
    EXPECT_EQ(DescribeImport(QByteArray::fromStdString(Document(GetParam().body))),
              QString::fromUtf8(GetParam().runs))
        << GetParam().body;
}

// A group end restores the format, so d is bold and e plain. \plain returns to the \deff0 font,
// base size and colour. \fs30 is 15 points; \fs0 and a bare \fs return to the base 12, so b and c
// merge into one run. The final \par that Document() adds makes no empty paragraph, while \par\par
// does.
INSTANTIATE_TEST_SUITE_P(
    Groups, RtfImportTest,
    ::testing::Values(
        ImportCase{"BracesRestoreTheFormat", "a{\\b b{\\i\\ul c}d}e", "a|[b]b|[b i u]c|[b]d|e"},
        ImportCase{"FlagsTurnOffWithZero",
                   "\\b\\i\\ul\\strike a\\b0\\i0\\ul0\\strike0 b\\ul c\\ulnone d",
                   "[b i u s]a|b|[u]c|d"},
        ImportCase{"PlainGoesBackToTheDefaultFont", "\\f1\\fs48\\b\\cf2 x\\plain y",
                   "[Arial 24 b #008000]x|y"},
        ImportCase{"SizeZeroOrMissingIsTheBaseSize", "\\fs30 a\\fs0 b\\fs c", "[15]a|bc"},
        ImportCase{"FontAbsentFromTableIsTheDefaultFont", "\\f1 a\\f99 b", "[Arial]a|b"},
        ImportCase{"ParagraphsAndTheFinalMark", "a\\par b\\par\\par c", "a ¶ b ¶  ¶ c"},
        ImportCase{"LineTabAndEscapedCharacters", "a\\line b\\tab c\\{\\}\\\\\\~d",
                   "a⏎b→c{}\\\u00A0d"},
        ImportCase{"NamedPunctuation", "\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote",
                   "\u2014\u2013\u2018\u2019\u201C\u201D"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Unicode, RtfImportTest,
    ::testing::Values(ImportCase{"FallbackOfOneSkipped", "\\u27426?x", "欢x"},
                      ImportCase{"NegativeValuesWrap", "\\u-30000?", "\u8AD0"},
                      ImportCase{"Uc0HasNoFallback", "\\uc0\\u27426 x", "欢x"},
                      ImportCase{"Uc2SkipsTwoEscapes", "\\uc2\\u27426\\'bb\\'b6x", "欢x"},
                      ImportCase{"Uc1SkipsADoubleByteCharacter", "\\uc1\\u27426\\'bb\\'b6x", "欢x"},
                      ImportCase{"Uc1SkipsOneSingleByte", "\\f1\\uc1\\u233\\'e9\\'e9", "[Arial]éé"},
                      ImportCase{"FallbackMayBeAControlWord", "\\u8212\\emdash x", "\u2014x"},
                      ImportCase{"UcIsScopedToItsGroup", "{\\uc3\\u65 xyz}\\u66?Z", "ABZ"},
                      ImportCase{"GroupEndStopsTheFallback", "{\\uc5\\u65 a}b", "Ab"},
                      ImportCase{"SurrogatePair", "\\u55357?\\u-8704?", "😀"},
                      ImportCase{"LoneSurrogateIsReplaced", "\\u55357?x", "\uFFFDx"},
                      ImportCase{"ControlCharactersAreDropped", "a\\u0?\\u7?\\u8233?b", "ab"}),
    [](const auto& info) { return info.param.name; });

// Bytes are decoded in the current font's charset, whether escaped or raw. A brace byte (\'7b), a
// literal C or an escaped backslash joins the lead byte before it as a trail byte. Charset 2 reads
// as Latin-1, and f6, which has no charset, falls back to \ansicpg. Each invalid byte gives one
// U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Charsets, RtfImportTest,
    ::testing::Values(
        ImportCase{"GbkFont", "\\'bb\\'b6\\'d3\\'ad", "欢迎"},
        ImportCase{"RawGbkBytes", "\xbb\xb6", "欢"},
        ImportCase{"Cp1252Font", "\\f1 caf\\'e9 5\\'80", "[Arial]café 5€"},
        ImportCase{"Big5Font", "\\f2\\'a4\\'a4\\'a4\\'e5", "[PMingLiU]中文"},
        ImportCase{"ShiftJisFontWithBraceTrailByte", "\\f3\\'93\\'fa\\'96\\'7b", "[MS Gothic]日本"},
        ImportCase{"TrailByteAsPlainText", "\\'a8C\\'a1\\'aa", "\u2013\u2014"},
        ImportCase{"EscapedBackslashAsTrailByte", "\\f3\\'95\\\\\\'95\\\\", "[MS Gothic]表表"},
        ImportCase{"KoreanFont", "\\f4\\'c7\\'d1", "[Gulim]한"},
        ImportCase{"SymbolFontAsLatin1", "\\f5\\'b7", "[Symbol]\u00B7"},
        ImportCase{"NoCharsetUsesAnsicpg", "\\f6\\'bf\\'ac", "[黑体]楷"},
        ImportCase{"FontChangeSplitsByteSequences", "\\f1\\'e9\\f0\\'bb\\'b6", "[Arial]é|欢"},
        ImportCase{"InvalidBytesBecomeReplacement", "\\'ff\\'ffx", "\uFFFD\uFFFDx"}),
    [](const auto& info) { return info.param.name; });

// \cf0 and \cf9, the latter past the table's three entries, both keep the base red, so b and d are
// described as plain.
INSTANTIATE_TEST_SUITE_P(
    Colours, RtfImportTest,
    ::testing::Values(ImportCase{"TableEntries", "a\\cf2 b\\cf3 c", "a|[#008000]b|[#0000ff]c"},
                      ImportCase{"AutoAndMissingEntriesKeepTheBaseColour",
                                 "\\cf2 a\\cf0 b\\cf2 c\\cf9 d", "[#008000]a|b|[#008000]c|d"}),
    [](const auto& info) { return info.param.name; });

// \bin4 takes the four raw bytes after its space, "}{{{", so only the next brace closes the
// picture group. A field keeps only its \fldrslt text. Unknown words are consumed with their
// number and delimiting space.
INSTANTIATE_TEST_SUITE_P(
    SkippedGroups, RtfImportTest,
    ::testing::Values(
        ImportCase{"StarDestination", "a{\\*\\generator Riched20;}{\\*\\unknown x{y}}b", "ab"},
        ImportCase{"Picture", "a{\\pict\\wmetafile8\\picw10 0100ff{00}}b", "ab"},
        ImportCase{"BinaryPictureDataWithBraces", "a{\\pict\\bin4 }{{{}b", "ab"},
        ImportCase{"InfoStylesheetHeaderFooter",
                   "{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\header H}{\\footer F}x", "x"},
        ImportCase{"FieldShowsItsResult", "{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt link}}",
                   "link"},
        ImportCase{"UnknownWordsAreIgnored", "\\foo\\bar12 \\loch\\hich\\dbch x", "x"}),
    [](const auto& info) { return info.param.name; });

// Whole documents, including malformed ones: the reader keeps what it can and never fails.
struct DocumentCase {
    const char* name;
    std::string rtf;
    const char* runs;
};

void PrintTo(const DocumentCase& c, std::ostream* os) {
    *os << c.name;
}

class RtfImportDocumentTest : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(RtfImportDocumentTest, ReadsWhatCanBeRead) {
    EXPECT_EQ(DescribeImport(QByteArray::fromStdString(GetParam().rtf)),
              QString::fromUtf8(GetParam().runs));
}

// Groups inside an entry add nothing to the name; without groups, ';' ends each entry. A repeated
// \f0 keeps the first name. Control bytes are left out of names, and f1, holding only control
// bytes, leaves b with the base face. \deff1 applies Courier without any \f.
INSTANTIATE_TEST_SUITE_P(
    FontTables, RtfImportDocumentTest,
    ::testing::Values(
        DocumentCase{"PanoseAndAltGroupsInAnEntry",
                     "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134{\\*\\panose 02010600030101010101}"
                     "\\'cb\\'ce\\'cc\\'e5{\\*\\falt SimSun};}{\\f1\\fswiss Arial}}\\f1 a\\f0 b}",
                     "[Arial]a|b"},
        DocumentCase{"EntriesWithoutGroups",
                     "{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fmodern Courier;}\\f1 a}",
                     "[Courier]a"},
        DocumentCase{"FirstEntryForANumberWins", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f0 Courier;}}x}",
                     "[Arial]x"},
        DocumentCase{"ControlCharactersLeftOutOfNames",
                     "{\\rtf1{\\fonttbl{\\f0 Ari\\'0aal;}{\\f1 \\'01\\'02;}}\\f0 a\\f1 b}",
                     "[Arial]a|b"},
        DocumentCase{"DefaultFontIsDeff", "{\\rtf1\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}x}",
                     "[Courier]x"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Hostile, RtfImportDocumentTest,
    ::testing::Values(
        DocumentCase{"Empty", "", ""}, DocumentCase{"OnlyTheFinalMark", "{\\rtf1 \\par}", ""},
        DocumentCase{"UnclosedGroups", "{\\rtf1 a{\\b b{\\i c", "a|[b]b|[b i]c"},
        DocumentCase{"TextAfterTheDocumentIsIgnored", "{\\rtf1 a}}}b{c}", "a"},
        DocumentCase{"TruncatedEscapes", "{\\rtf1 a\\'c", "ac"},
        DocumentCase{"TruncatedWord", "{\\rtf1 a\\", "a"},
        DocumentCase{"HugeNumbers",
                     "{\\rtf1 \\fs99999999999 a\\u99999999999?b\\cf99999999999 "
                     "c\\f-99999999999 d}",
                     "[1638]a\uFFFDbcd"},
        DocumentCase{"HugeFallbackCountStopsAtTheGroup", "{\\rtf1 {\\uc99999999\\u65 abc}d}", "Ad"},
        DocumentCase{"HugeBinaryCount", "{\\rtf1 a\\bin99999999999 bcd}", "a"},
        DocumentCase{
            "DeepNesting",
            "{\\rtf1 " + std::string(100000, '{') + "\\b x" + std::string(100000, '}') + "y}",
            "[b]x|y"},
        DocumentCase{"NotRtfIsPlainText", "plain \xe4\xb8\xad\r\nline\r\n", "plain 中 ¶ line"},
        DocumentCase{"NotRtfNotUtf8IsGbk", "\xbb\xb6", "欢"}),
    [](const auto& info) { return info.param.name; });

// Only counts are asserted: 100000 characters from 200000 escapes, and one x from each group.
TEST(RtfImportLargeInputTest, LongRunsOfEscapesAndGroupsReadInLinearTime) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936 ";
    for (int i = 0; i < 100000; ++i)
        rtf += "\\'bb\\'b6";
    for (int i = 0; i < 100000; ++i)
        rtf += "{\\b x}";
    QTextDocument document;
    ImportRtf(QByteArray::fromStdString(rtf + "}"), document, test::ControlFormat());
    const QString text = test::PlainText(document);
    EXPECT_EQ(text.count(QStringLiteral("欢")), 100000);
    EXPECT_EQ(text.count(QChar('x')), 100000);
}

// With an empty base format, every property must come from the document: the face from the table,
// \fs24 as 12 points and \cf1 as red. Moving one character puts the cursor after x, where
// charFormat gives x's format.
TEST(RtfImportFormatTest, FontFamilyIsTheStoredFaceName) {
    QTextDocument document;
    ImportRtf(QByteArray::fromStdString(Document("x")), document, QTextCharFormat());
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat format = cursor.charFormat();
    EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    EXPECT_EQ(format.fontPointSize(), 12);
    EXPECT_EQ(format.foreground().color(), QColor(255, 0, 0));
}

// The only paragraph is empty, so the format in force before \par must land on the block's char
// format; \fs48 is 24 points.
TEST(RtfImportFormatTest, EmptyParagraphKeepsTheFormatInForce) {
    QTextDocument document;
    ImportRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs48\\b\\par}", document, QTextCharFormat());
    ASSERT_EQ(document.blockCount(), 1);
    const QTextCharFormat format = document.begin().charFormat();
    EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    EXPECT_EQ(format.fontPointSize(), 24);
    EXPECT_GT(format.fontWeight(), QFont::Medium);
}

// The import replaces the two old paragraphs rather than appending to them.
TEST(RtfImportFormatTest, ReplacesThePreviousContent) {
    QTextDocument document;
    document.setPlainText("old\nold");
    ImportRtf("{\\rtf1 new}", document, test::ControlFormat());
    EXPECT_EQ(test::PlainText(document), "new");
}

}  // namespace
}  // namespace ledsign
