// Paragraph alignment and vertical centring through the editor's RTF reader and writer: only
// a document that uses them says so, the words come back as they went out, and the card image
// of aligned text survives a pass through the editor.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <string>

#include "model/project_model.h"
#include "model/text_area.h"
#include "render/card_image.h"
#include "rtf/rtf_document.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"
#include "rtf/rtf_layout_options.h"

namespace ledsign {
namespace {

using test::ControlFormat;

std::string Body(const QTextDocument& document) {
    const std::string rtf = ExportRtf(document).toStdString();
    // Keeps the export from \viewkind4 on, so comparisons see the paragraph text without the font
    // and colour tables before it.
    return rtf.substr(rtf.find("\\viewkind4"));
}

// Paragraphs "a", "b", … with the given alignments.
void Fill(QTextDocument& document, std::initializer_list<Qt::Alignment> alignments) {
    QTextCursor cursor(&document);
    char letter = 'a';
    bool first = true;
    for (const Qt::Alignment alignment : alignments) {
        // Every paragraph after the first needs a new block. The alignment is set on the current
        // block before its letter goes in.
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), ControlFormat());
        first = false;
        QTextBlockFormat block;
        block.setAlignment(alignment);
        cursor.setBlockFormat(block);
        cursor.insertText(QString(QChar(letter++)), ControlFormat());
    }
}

std::vector<Qt::Alignment> Alignments(const QTextDocument& document) {
    std::vector<Qt::Alignment> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        out.push_back(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    return out;
}

TEST(RtfAlignmentTest, ExportWritesOnlyChangesOfAlignment) {
    QTextDocument document;
    Fill(document, {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight,
                    Qt::AlignJustify, Qt::AlignLeft});
    // Only changes are written: b gets \qc, c repeats it and writes nothing, and d gets \qr.
    // Justified e goes back to \pard like left, and f, left again, adds nothing.
    EXPECT_EQ(Body(document),
              "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 a\\par\n"
              "\\qc b\\par\nc\\par\n\\qr d\\par\n\\pard e\\par\nf\\par\n}\n");
}

TEST(RtfAlignmentTest, LeftOnlyDocument_IsWrittenAsWithoutAlignment) {
    QTextDocument aligned;
    Fill(aligned, {Qt::AlignLeft, Qt::AlignJustify});
    QTextDocument plain;
    QTextCursor cursor(&plain);
    cursor.insertText("a", ControlFormat());
    cursor.insertBlock(QTextBlockFormat(), ControlFormat());
    cursor.insertText("b", ControlFormat());
    // Left and justified paragraphs export byte for byte like a document that sets no alignment,
    // and without the vertical-centring group.
    EXPECT_EQ(ExportRtf(aligned), ExportRtf(plain));
    EXPECT_EQ(ExportRtf(plain).indexOf("ledsignvalign"), -1);
}

TEST(RtfAlignmentTest, ImportReadsTheAlignmentInForceAtEachParagraphEnd) {
    QTextDocument document;
    // \qc or \qr stays in force across \par until a \pard. Each paragraph takes the alignment
    // current when its \par, or the closing brace, ends it.
    ImportRtf(
        "{\\rtf1\\ansi\\pard\\qc a\\par b\\par\\pard\\qr c\\par\\pard d\\par"
        "{\\qr e}\\par\\qj f\\par\\qc g}",
        document, ControlFormat());
    const std::vector<Qt::Alignment> expected = {
        Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft,
        Qt::AlignLeft,  // the group's \qr ended with the group
        Qt::AlignLeft,  // justified text is laid out as left on the sign
        Qt::AlignHCenter};
    EXPECT_EQ(Alignments(document), expected);
}

TEST(RtfAlignmentTest, RoundTrip_KeepsAlignmentAndVerticalCentring) {
    QTextDocument document;
    Fill(document, {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight});
    SetCentresLinesVertically(document, true);
    const QByteArray first = ExportRtf(document);
    // Vertical centring travels as an ignorable \* destination group in the header.
    EXPECT_NE(first.indexOf("{\\*\\ledsignvalign center}"), -1);

    QTextDocument copy;
    ImportRtf(first, copy, ControlFormat());
    EXPECT_EQ(Alignments(copy), Alignments(document));
    EXPECT_TRUE(CentresLinesVertically(copy));
    // Import followed by export reproduces the first export exactly, so the round trip is stable.
    EXPECT_EQ(ExportRtf(copy), first);

    // Reading a document without it clears it.
    ImportRtf("{\\rtf1\\ansi\\pard x\\par}", copy, ControlFormat());
    EXPECT_FALSE(CentresLinesVertically(copy));
    EXPECT_EQ(ExportRtf(copy).indexOf("ledsignvalign"), -1);
}

TEST(RtfAlignmentTest, OtherValuesOrTextDoNotCentreVertically) {
    for (const char* rtf : {"{\\rtf1{\\*\\ledsignvalign top}\\pard x\\par}",
                            "{\\rtf1\\pard ledsignvalign center\\par}",
                            "{\\rtf1{\\*\\ledsignvalign centered}\\pard x\\par}"}) {
        QTextDocument document;
        ImportRtf(rtf, document, ControlFormat());
        EXPECT_FALSE(CentresLinesVertically(document)) << rtf;
    }
}

// A project whose aligned text goes through the editor unchanged compiles to the same image.
TEST(RtfAlignmentTest, AlignedTextThroughEditor_CompilesToTheSameCardImage) {
    // Written in exactly the exporter's form, so that import then export returns it byte for byte,
    // as checked below.
    const std::string stored =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil"
        "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\n{\\colortbl ;\\red255\\green0\\blue0;}\n"
        "{\\*\\ledsignvalign center}\n"
        "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 \\'bb\\'b6\\'d3\\'ad\\par\n"
        "\\qc \\'b9\\'e2\\'c1\\'d9\\par\n\\qr LED\\par\n}\n";
    for (int type : {kAreaSingleLine, kAreaMultiLine}) {
        ProjectModel project;
        project.Clear();
        ProgramNode* program = project.AddProgram();
        ASSERT_NE(program->CreateArea(type), nullptr);
        CText* area = program->TextArea();
        area->SetRichTextBytes(stored);
        ByteVector param, dots;
        // CompileProject fills the parameter and dot bytes and returns the screen count. It must
        // be positive for the later comparison to mean anything.
        const int screens = CompileProject(project, param, dots);
        EXPECT_GT(screens, 0);

        QTextDocument document;
        ImportRtf(QByteArray::fromStdString(stored), document, ControlFormat());
        EXPECT_EQ(ExportRtf(document).toStdString(), stored);
        // The editor's re-export is stored back and compiled again. An equal screen count and
        // equal dot bytes show the editor pass changed nothing the card sees.
        area->SetRichTextBytes(ExportRtf(document).toStdString());
        ByteVector param2, dots2;
        EXPECT_EQ(CompileProject(project, param2, dots2), screens);
        EXPECT_TRUE(dots2 == dots);
    }
}

}  // namespace
}  // namespace ledsign
