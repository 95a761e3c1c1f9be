// Rich text that passes through the editor (read into the control, written back) must compile
// to the same card image: opening then saving a project without edits changes nothing the
// sign shows.
#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QTextDocument>
#include <string>

#include "model/project_file.h"
#include "model/text_area.h"
#include "render/card_image.h"
#include "rtf/rtf_document.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"

namespace ledsign {
namespace {

// Filled by CompileProject: the screen count it returns and the two byte buffers it writes.
struct CardImage {
    int screens = 0;
    ByteVector param;
    ByteVector dots;
};

CardImage Compile(ProjectModel& project) {
    CardImage image;
    image.screens = CompileProject(project, image.param, image.dots);
    return image;
}

// The stored text as the editor hands it back after showing it.
std::string ThroughEditor(const std::string& stored) {
    QTextDocument document;
    ImportRtf(QByteArray::fromStdString(stored), document, test::ControlFormat());
    return ExportRtf(document).toStdString();
}

// Requiring original.screens > 0 keeps two empty images from passing as equal. The bitmaps are
// compared inside EXPECT_TRUE, so a mismatch reports the short message instead of printing both
// buffers.
void ExpectSameImage(const CardImage& original, const CardImage& edited) {
    EXPECT_GT(original.screens, 0);
    EXPECT_EQ(edited.screens, original.screens);
    EXPECT_EQ(edited.param, original.param);
    EXPECT_TRUE(edited.dots == original.dots) << "the dot bitmaps differ";
}

class ExampleThroughEditorTest : public ::testing::TestWithParam<const char*> {};

// Compiles the loaded example first. It then replaces each program's text area bytes with their
// round-tripped form and compiles again. Programs without a text area are skipped.
TEST_P(ExampleThroughEditorTest, CompilesToTheSameCardImage) {
    const QString path = QDir(LEDSIGN_EXAMPLES_DIR).filePath(GetParam());
    ProjectModel project;
    ASSERT_TRUE(LoadProject(path, project)) << path.toStdString();
    const CardImage original = Compile(project);

    int texts = 0;
    for (const auto& program : project.programs()) {
        if (CText* area = program->TextArea()) {
            area->SetRichTextBytes(ThroughEditor(area->RichTextBytes()));
            ++texts;
        }
    }
    // At least one text area must have been rewritten, or the second compile would repeat the
    // first.
    ASSERT_GT(texts, 0);
    ExpectSameImage(original, Compile(project));
}

// Test names drop the extension: "clocks.pro" gives "clocks".
INSTANTIATE_TEST_SUITE_P(Examples, ExampleThroughEditorTest,
                         ::testing::Values("clocks.pro", "demo.pro", "effects.pro",
                                           "multi_line.pro", "single_line.pro"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// Text already in the exact form the writer produces must come back byte for byte, not just
// compile to the same image.
TEST(ExampleThroughEditorTest, ControlsOwnTextComesBackByteForByte) {
    const std::string stored =
        "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil"
        "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\n{\\colortbl ;\\red255\\green0\\blue0;}\n"
        "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 \\'b5\\'a5\\'d0\\'d0 LED\\par\n}\n";
    EXPECT_EQ(ThroughEditor(stored), stored);
}

// Hand-written text in the stored form: the document built from it by the reader, written
// back, must give exactly the card image of the original.
struct StoredCase {
    const char* name;
    int type;       // single-line 0 or multi-line 1
    int enterMode;  // the area's effect
    const char* body;
};

// gtest prints a failing case by its name only.
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

// The header declares four fonts, f0 to f3, and one colour. The body starts with \cf1\f0\fs24 in
// force and is closed by a final \par and the group end.
std::string StoredDocument(const char* body) {
    return std::string(
               "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0"
               "\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fnil\\fcharset134 "
               "\\'ba\\'da\\'cc\\'e5;}{\\f2\\fnil\\fcharset134 \\'bf\\'ac\\'cc\\'e5;}{\\f3"
               "\\fswiss\\fcharset0 Arial;}}\n{\\colortbl ;\\red255\\green0\\blue0;}\n"
               "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 ") +
           body + "\\par\n}\n";
}

class StoredFormThroughEditorTest : public ::testing::TestWithParam<StoredCase> {};

// Builds a one-program project from scratch. The area must be created with the case's type and
// given its EnterMode before the first compile, so both compiles use the same settings.
TEST_P(StoredFormThroughEditorTest, CompilesToTheSameCardImage) {
    const StoredCase& c = GetParam();
    ProjectModel project;
    project.Clear();
    ProgramNode* program = project.AddProgram();
    ASSERT_NE(program->CreateArea(c.type), nullptr);
    CText* area = program->TextArea();
    area->EnterMode = c.enterMode;
    area->SetRichTextBytes(StoredDocument(c.body));
    const CardImage original = Compile(project);

    area->SetRichTextBytes(ThroughEditor(area->RichTextBytes()));
    ExpectSameImage(original, Compile(project));
}

// In ColourChangesDoNotMatter the reader takes \cf0 as the base colour, so the written text may
// spell the colours differently while the image stays the same. LineBreakWithinAParagraph puts
// \line in a multi-line area.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredFormThroughEditorTest,
    ::testing::Values(
        StoredCase{"MixedFacesAndSizes", 0, 17,
                   "\\'d0\\'a1\\'d7\\'d6\\b\\f1\\fs32 \\'ba\\'da\\'cc\\'e5\\b0\\f2\\fs48 "
                   "\\'bf\\'ac\\'cc\\'e5\\b\\f3\\fs32  LED 2024"},
        StoredCase{"EffectsOnLatinAndChinese", 0, 0,
                   "\\i Italic\\i0  \\ul\\'cf\\'c2\\'bb\\'ae\\ulnone  \\strike gone\\strike0  "
                   "\\b\\i\\ul all\\b0\\i0\\ulnone  end"},
        StoredCase{"ParagraphsInAMultiLineArea", 1, 0,
                   "\\b\\f1\\fs32 \\'ce\\'c2\\'dc\\'b0\\'cc\\'e1\\'ca\\'be\\par\n"
                   "\\b0\\f0\\fs24 \\'c7\\'eb\\'b1\\'a3\\'b3\\'d6\\par\n"
                   "\\f3 Exit \\f0 \\'b3\\'f6\\'bf\\'da\\par\n\\par\n\\f2\\fs32 \\'d0\\'bb"},
        StoredCase{"LineBreakWithinAParagraph", 1, 3, "ab\\line cd\\par\nef"},
        StoredCase{"FlyIn", 0, 15, "\\fs48 \\'d6\\'f0\\'d7\\'d6\\'b7\\'c9\\'c8\\'eb"},
        StoredCase{"Blink", 1, 16, "\\ul\\fs32 \\'c9\\'c1\\'cb\\'b8\\ulnone  OK"},
        StoredCase{"EscapedCharacters", 0, 17, "a\\{b\\}c\\\\d \\'a1\\'aa"},
        StoredCase{"ColourChangesDoNotMatter", 0, 17, "a\\cf0 b\\cf1 c"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ledsign
