// Messages put into a show: the text survives the trip through the stored rich text, and the
// area keeps its format and effect.
#include <gtest/gtest.h>

#include "agent/show_text.h"
#include "model/ansi_codec.h"
#include "model/program_node.h"
#include "model/project_file.h"
#include "model/text_area.h"

namespace ledsign::agent {
namespace {

// A CJK character whose GBK trail byte is one of RTF's own characters.
QString CharWithTrailByte(char trail) {
    for (char16_t c = 0x4e00; c < 0x9fa5; ++c) {
        const std::string gbk = ToAnsi(QString(QChar(c)));
        if (gbk.size() == 2 && gbk[1] == trail)
            return QString(QChar(c));
    }
    return {};
}

TEST(AgentShowText, TextSurvivesTheRichText) {
    if (!AnsiCodecAvailable())
        GTEST_SKIP() << "no GBK converter";
    const QString tricky =
        CharWithTrailByte('\\') + CharWithTrailByte('{') + CharWithTrailByte('}');
    ASSERT_EQ(tricky.size(), 3);
    // ¥, é and the emoji are no GBK characters: they travel as Unicode escapes, as the
    // editor writes them; € is one, and a '?' next to an escape stays itself.
    const QString texts[] = {QStringLiteral("Hello"), QStringLiteral("欢迎光临 {9:00} \\ end"),
                             tricky, QStringLiteral("欢迎光临 ¥5 €3"),
                             QStringLiteral("¥?¥ café 😀 ok")};
    for (const QString& text : texts) {
        const std::string rtf = PlainTextRtf(text, {}, 32);
        EXPECT_EQ(PlainText(rtf), text) << rtf;
    }
}

TEST(AgentShowText, PutText_KeepsTheAreaFormatAndEffect) {
    ProjectModel project;
    project.screen.Width = 128;
    project.screen.Height = 32;
    project.MakeDefault();
    CText* area = project.ProgramAt(0)->TextArea();
    area->EnterMode = 5;
    area->StillTime = 3;
    RunFormat format;
    format.face = "Arial";
    format.points = 14;
    area->SetRichTextBytes(PlainTextRtf(QStringLiteral("old"), format, 32));

    ASSERT_TRUE(PutText(project, QStringLiteral("new\nline")));
    EXPECT_EQ(area->EnterMode, 5);
    EXPECT_EQ(area->StillTime, 3);
    EXPECT_EQ(FirstRunFormat(area->RichTextBytes()).face, "Arial");
    EXPECT_EQ(FirstRunFormat(area->RichTextBytes()).points, 14);
    EXPECT_EQ(ShowText(project), QStringLiteral("new\nline"));
}

TEST(AgentShowText, PutText_AddsAnAreaWhereThereIsNone) {
    ProjectModel project;
    project.MakeDefault();
    ProgramNode* program = project.ProgramAt(0);
    program->RemoveArea(program->TextArea());
    ASSERT_TRUE(PutText(project, QStringLiteral("x")));
    EXPECT_EQ(ShowText(project), QStringLiteral("x"));
}

TEST(AgentShowText, Notice_IsOneProgramWithTheEffect) {
    ScreenParams screen;
    screen.Width = 96;
    screen.Height = 16;
    ProjectModel notice;
    MakeNotice(notice, screen, QStringLiteral("Fire drill"), 16);
    ASSERT_EQ(notice.programCount(), 1);
    EXPECT_EQ(notice.screen.Width, 96);
    EXPECT_EQ(notice.ProgramAt(0)->TextArea()->EnterMode, 16);
    EXPECT_EQ(ShowText(notice), QStringLiteral("Fire drill"));
}

}  // namespace
}  // namespace ledsign::agent
