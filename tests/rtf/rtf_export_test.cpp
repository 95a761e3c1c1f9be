// The RTF writer: the exact form the rich edit control writes, and reading it back.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <string>

#include "rtf/rtf_document.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"

namespace ledsign {
namespace {

using test::ControlFormat;

const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
// The font table entry the writer gives the control's default face, appearing as f0 in most
// expected outputs.
const std::string kSongTi = "{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}";
// Entry 0 is empty, so the default red is \cf1.
const std::string kRed = "{\\colortbl ;\\red255\\green0\\blue0;}\n";

// A format derived from the control's default.
QTextCharFormat Format(const QString& face, double points, bool bold = false) {
    QTextCharFormat format = ControlFormat();
    format.setFontFamilies(QStringList{face});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

std::string Export(const QTextDocument& document) {
    return ExportRtf(document).toStdString();
}

// \fsN counts half-points, so 12 points is \fs24. Non-ASCII text is written as \'hh escapes of its
// code-page bytes; ASCII is written as it is.
TEST(RtfExportTest, PlainTextInTheControlsForm) {
    QTextDocument document;
    QTextCursor(&document).insertText(QStringLiteral("欢迎 LED"), ControlFormat());
    EXPECT_EQ(Export(document),
              kHeader + kSongTi + "}\n" + kRed +
                  "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 \\'bb\\'b6\\'d3\\'ad "
                  "LED\\par\n}\n");
}

// With no text, the character codes still come before \par, with no space because nothing follows
// them.
TEST(RtfExportTest, EmptyDocumentKeepsItsFormat) {
    QTextDocument document;
    QTextCursor(&document).setBlockCharFormat(ControlFormat());
    EXPECT_EQ(Export(document), kHeader + kSongTi + "}\n" + kRed +
                                    "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24\\par\n}\n");
}

// Fonts are numbered by first use: 宋体 is f0, 黑体 f1, Arial f2. Going from 黑体 16 bold to Arial 16
// bold writes only \f2; its delimiting space plus the text's own leading space give two spaces.
// The second paragraph keeps Arial 16, so only \b0 is written.
TEST(RtfExportTest, FontsInOrderOfUseWithTheirCharsets) {
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("小字"), Format("宋体", 12));
    cursor.insertText(QStringLiteral("黑体"), Format("黑体", 16, true));
    cursor.insertText(QStringLiteral(" LED"), Format("Arial", 16, true));
    cursor.insertBlock(QTextBlockFormat(), Format("Arial", 16));
    cursor.insertText(QStringLiteral("x"), Format("Arial", 16));
    EXPECT_EQ(Export(document),
              kHeader + kSongTi +
                  "{\\f1\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}{\\f2\\fswiss\\fcharset0 "
                  "Arial;}}\n" +
                  kRed +
                  "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 \\'d0\\'a1\\'d7\\'d6"
                  "\\b\\f1\\fs32 \\'ba\\'da\\'cc\\'e5\\f2  LED\\par\n"
                  "\\b0 x\\par\n}\n");
}

// Green joins the colour table as entry 2 on first use. Here only what changes is written: b turns
// on the colour and all three effects, and c writes \cf0 for the cleared colour and each effect's
// off word.
TEST(RtfExportTest, EffectsAndColoursOnlyWhenTheyChange) {
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format = ControlFormat();
    cursor.insertText("a", format);
    format.setFontItalic(true);
    format.setFontUnderline(true);
    format.setFontStrikeOut(true);
    format.setForeground(QColor(0, 128, 0));
    cursor.insertText("b", format);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    format.clearForeground();
    cursor.insertText("c", format);
    EXPECT_EQ(Export(document),
              kHeader + kSongTi + "}\n" +
                  "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}\n"
                  "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 a"
                  "\\cf2\\i\\ul\\strike b\\cf0\\i0\\ulnone\\strike0 c\\par\n}\n");
}

// No run has a foreground, so the colour table and every \cf are left out; 10 points gives \fs20.
TEST(RtfExportTest, WithoutColoursThereIsNoColourTable) {
    QTextDocument document;
    QTextCharFormat format = Format("Arial", 10);
    format.clearForeground();
    QTextCursor(&document).insertText("x", format);
    EXPECT_EQ(Export(document), kHeader +
                                    "{\\f0\\fswiss\\fcharset0 Arial;}}\n"
                                    "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs20 x\\par\n}\n");
}

TEST(RtfExportTest, SpecialCharactersAreEscaped) {
    QTextDocument document;
    QTextCursor(&document).insertText(
        QStringLiteral("{a}\\b\tc") + QChar(QChar::LineSeparator) + QStringLiteral("d\u00A0e 한😀€"),
        ControlFormat());
    EXPECT_EQ(Export(document),
              kHeader + kSongTi + "}\n" + kRed +
                  "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 \\{a\\}\\\\b\\tab c\\line "
                  "d\\~e \\u-10916?\\u-10179?\\u-8704?\\'80\\par\n}\n");
}

// The trail byte lies in the ASCII range, yet both bytes are written as escapes.
TEST(RtfExportTest, BothBytesOfADoubleByteCharacterAreEscaped) {
    QTextDocument document;
    QTextCursor(&document).insertText(QStringLiteral("\u2013"), ControlFormat());  // A8 43
    EXPECT_TRUE(ExportRtf(document).contains("\\fs24 \\'a8\\'43\\par"));
}

// Charset 134 pairs with \fnil and charset 0 with \fswiss.
TEST(RtfExportTest, FaceNamesNeedingGbkOrKnownAsCjkTakeTheChineseCharset) {
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("a", Format("SimHei", 12));
    cursor.insertText("b", Format("Noto Sans CJK SC", 12));
    cursor.insertText("c", Format("Liberation Sans", 12));
    const std::string rtf = Export(document);
    EXPECT_NE(rtf.find("{\\f0\\fnil\\fcharset134 SimHei;}"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset134 Noto Sans CJK SC;}"), std::string::npos);
    EXPECT_NE(rtf.find("{\\f2\\fswiss\\fcharset0 Liberation Sans;}"), std::string::npos);
}

// The charset follows the text the font carries: Arial with 日本 declares 134, while Courier with
// only ASCII keeps 0. Reading back must keep café intact. The runs' texts join with no separator.
TEST(RtfExportTest, LatinFaceCarryingGbkTextDeclaresTheChineseCharset) {
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("café 日本"), Format("Arial", 12));
    cursor.insertText(QStringLiteral("plain"), Format("Courier", 12));
    const QByteArray rtf = ExportRtf(document);
    EXPECT_TRUE(rtf.contains("{\\f0\\fswiss\\fcharset134 Arial;}")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\f1\\fswiss\\fcharset0 Courier;}"));

    QTextDocument copy;
    ImportRtf(rtf, copy, ControlFormat());
    EXPECT_EQ(test::PlainText(copy), QStringLiteral("café 日本plain"));
}

// The semicolon, the outer spaces and the newline are removed, so the first three names all become
// BadName and share f0. Ëx gets f1, with Ë written as '?'. The table closes after f1, so it has
// exactly two entries.
TEST(RtfExportTest, FaceNamesAreWrittenAsTheyCanBeReadBack) {
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("a", Format(" Bad;Name ", 12));
    cursor.insertText("b", Format("BadName", 12));
    cursor.insertText("d", Format("Bad\nName", 12));
    cursor.insertText("c", Format(QStringLiteral("Ëx"), 12));
    const QByteArray rtf = ExportRtf(document);
    EXPECT_TRUE(
        rtf.contains("{\\fonttbl{\\f0\\fswiss\\fcharset0 BadName;}"
                     "{\\f1\\fswiss\\fcharset0 ?x;}}"))
        << rtf.toStdString();
}

// A document with every format the writer knows, built through the editor's own calls.
QTextDocument* RichDocument(QObject* parent) {
    // Owned by parent, so callers do not delete it. It holds RTF-special characters in text, an
    // empty middle paragraph, and 10.5 points, which half-point sizes hold exactly as \fs21.
    auto* document = new QTextDocument(parent);
    QTextCursor cursor(document);
    QTextCharFormat format = ControlFormat();
    cursor.insertText(QStringLiteral("欢迎光临"), format);
    format.setFontFamilies(QStringList{QStringLiteral("黑体")});
    format.setFontPointSize(24);
    format.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("大字"), format);
    format.setFontFamilies(QStringList{QStringLiteral("Arial")});
    format.setFontItalic(true);
    format.setFontUnderline(true);
    format.setForeground(QColor(0, 0, 255));
    cursor.insertText(QStringLiteral(" Open 9:00{}\\"), format);
    cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertBlock(QTextBlockFormat(), ControlFormat());
    format = ControlFormat();
    format.setFontStrikeOut(true);
    format.setFontPointSize(10.5);
    cursor.insertText(
        QStringLiteral("第一行") + QChar(QChar::LineSeparator) + QStringLiteral("第二行\t한😀"),
        format);
    return document;
}

TEST(RtfRoundTripTest, ImportOfExportKeepsTextAndFormats) {
    QObject owner;
    const QTextDocument* original = RichDocument(&owner);
    QTextDocument copy;
    ImportRtf(ExportRtf(*original), copy, ControlFormat());
    EXPECT_EQ(test::Describe(copy), test::Describe(*original));
    // Also comparing with the literal stops a reader and a writer that drop the same format from
    // passing together.
    EXPECT_EQ(test::Describe(copy),
              QStringLiteral("欢迎光临|[黑体 24 b]大字|[Arial 24 b i u #0000ff] Open 9:00{}\\ ¶  "
                             "¶ [10.5 s]第一行⏎第二行→한😀"));
}

TEST(RtfRoundTripTest, ExportIsStableAfterOneRoundTrip) {
    QObject owner;
    const QByteArray first = ExportRtf(*RichDocument(&owner));
    QTextDocument copy;
    ImportRtf(first, copy, ControlFormat());
    // After one import, a second export must equal the first byte for byte.
    EXPECT_EQ(ExportRtf(copy), first);
}

// The reader cuts face names by characters, not bytes: the writer spells a Chinese name in
// twice as many bytes, and the name must still read back whole.
TEST(RtfRoundTripTest, LongestChineseFaceNameReadsBackWhole) {
    // Each 宋's UTF-8 bytes are replaced by the pair \'cb\'ce, so the name is 255 characters but
    // 510 bytes, followed by "extra". The expected face is the 255 characters alone, so the reader
    // drops "extra".
    const QString longFace = QString(255, QChar(0x5B8B));  // 宋 × 255
    QTextDocument stored;
    ImportRtf("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 " +
                  longFace.toUtf8().replace(QByteArray("\xe5\xae\x8b"), QByteArray("\\'cb\\'ce")) +
                  "extra;}}\\f0 x}",
              stored, ControlFormat());
    EXPECT_EQ(test::Describe(stored), QStringLiteral("[%1]x").arg(longFace));
    const QByteArray first = ExportRtf(stored);
    QTextDocument copy;
    ImportRtf(first, copy, ControlFormat());
    EXPECT_EQ(test::Describe(copy), test::Describe(stored));
    EXPECT_EQ(ExportRtf(copy), first);
}

}  // namespace
}  // namespace ledsign
