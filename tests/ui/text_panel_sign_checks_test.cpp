// What the text panel tells of a text on the sign: the pages it makes ("第 1/3 页") and the
// page the screen view shows, a line too tall for the area with the size that would fit and
// the one action that scales the text down to it, and what a loaded document left out.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "model/project_model.h"
#include "model/text_area.h"
#include "render/text_fit.h"
#include "ui/common/editor_host.h"
#include "ui/common/tree_node.h"
#include "ui/panels/text_panel.h"
#include "ui/richtext/rich_edit.h"
#include "ui/scripted_prompter.h"
#include "ui/undo/project_history.h"

namespace ledsign {
namespace {

// A minimal editor host: the model, an undo history bound to it and a scripted prompter, with
// repaints counted and renames and screen settings ignored.
class Host : public EditorHost {
  public:
    ProjectModel& project() override { return model; }
    ProjectHistory& history() override { return edits; }
    Prompter& prompter() override { return scripted; }
    void RepaintScreenView() override { ++repaints; }
    void SetNodeText(QTreeWidgetItem*, const QString&) override {}
    void RunScreenSettings() override {}

    ProjectModel model;
    // Declared after model, so the history is built from a model that already exists.
    ProjectHistory edits{model};
    test::ScriptedPrompter scripted;
    int repaints = 0;
};

// A multi-line text area of 64 × 32 dots.
class TextPanelSignChecksTest : public ::testing::Test {
  protected:
    // Makes the default project's text area multi-line and places it so that it spans 64 × 32
    // dots. The tree item is linked to the area, and an undo or redo reloads the panel so that its
    // warnings follow the restored bytes.
    void SetUp() override {
        host.model.MakeDefault();
        program = host.model.ProgramAt(0);
        area = program->TextArea();
        ASSERT_NE(area, nullptr);
        area->type = kAreaMultiLine;
        // From 3 to 67 is 64 columns and from 3 to 35 is 32 rows, the height that FirstTooTallRun
        // is given below.
        area->SetRect({3, 3, 67, 35});
        host.model.currentProgram = program;
        program->currentArea = area;
        item = new QTreeWidgetItem(&tree, {area->NodeName});
        SetNodeArea(item, area);
        panel = std::make_unique<CDiaSingleText>(host);
        QObject::connect(&host.edits, &ProjectHistory::restored, panel.get(),
                         [this] { panel->LoadNode(item); });
    }

    // Stores the RTF in the area and then shows the area, as selecting its tree node does.
    void Load(const std::string& rtf) {
        area->SetRichTextBytes(rtf);
        panel->LoadNode(item);
    }

    Host host;
    ProgramNode* program = nullptr;
    CText* area = nullptr;
    QTreeWidget tree;
    QTreeWidgetItem* item = nullptr;
    std::unique_ptr<CDiaSingleText> panel;
};

// Paragraphs of two 12-point characters (一一): two lines a page.
std::string Lines(int count, const char* size = "\\fs24") {
    // Joins count paragraphs with \par, each holding the same two escaped characters, in the given
    // size in half-points (\fs24 is 12 points). Lines(5) gives five lines, which at two lines a
    // page is three pages.
    std::string body;
    for (int i = 0; i < count; ++i)
        body += std::string(i ? "\\par " : "") + "\\'d2\\'bb\\'d2\\'bb";
    return std::string(
               "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 "
               "\\'cb\\'ce\\'cc\\'e5;}}\\f0") +
           size + " " + body + "\\par}";
}

// Five lines make three pages. Each step changes stillPage, the page the screen view shows, and
// repaints the view once; the buttons are disabled at the first and the last page.
TEST_F(TextPanelSignChecksTest, Pages_AreCountedAndSteppedThroughForTheScreenView) {
    Load(Lines(5));
    EXPECT_EQ(panel->pageLabel()->text(), QStringLiteral("第 1/3 页"));
    EXPECT_FALSE(panel->previousPageButton()->isEnabled());
    ASSERT_TRUE(panel->nextPageButton()->isEnabled());

    const int repaints = host.repaints;
    panel->nextPageButton()->click();
    EXPECT_EQ(area->stillPage, 1);
    EXPECT_EQ(panel->pageLabel()->text(), QStringLiteral("第 2/3 页"));
    EXPECT_EQ(host.repaints, repaints + 1);
    panel->nextPageButton()->click();
    EXPECT_EQ(panel->pageLabel()->text(), QStringLiteral("第 3/3 页"));
    EXPECT_FALSE(panel->nextPageButton()->isEnabled());
    panel->previousPageButton()->click();
    EXPECT_EQ(area->stillPage, 1);

    // A shorter text: the page shown is its last one.
    Load(Lines(1));
    // stillPage was 1, beyond the only page of the new text, so it is pulled back to 0, the last
    // page.
    EXPECT_EQ(panel->pageLabel()->text(), QStringLiteral("第 1/1 页"));
    EXPECT_EQ(area->stillPage, 0);
}

TEST_F(TextPanelSignChecksTest, LineTallerThanTheArea_IsNamedAndScaledDownInOneStep) {
    // \fs72 is 72 half-points, so each line is 36 points in an area 32 rows high.
    Load(Lines(2, "\\fs72"));  // 36 points in 32 rows
    ASSERT_FALSE(panel->fitWarning()->isHidden());
    const QString warning = panel->fitWarning()->text();
    EXPECT_TRUE(warning.contains(QStringLiteral("“一一”"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("36"))) << warning.toStdString();
    // The fitting size is worked out separately here, so the warning can be checked to name the
    // same number.
    const std::optional<TooTallRun> tall = FirstTooTallRun(area->RichTextBytes(), 32);
    ASSERT_TRUE(tall);
    EXPECT_TRUE(warning.contains(QString::number(tall->fittingPoints)));
    ASSERT_TRUE(panel->fitButton()->isEnabled());

    const std::string before = area->RichTextBytes();
    panel->fitButton()->click();
    EXPECT_FALSE(FirstTooTallRun(area->RichTextBytes(), 32)) << area->RichTextBytes();
    EXPECT_TRUE(panel->fitWarning()->isHidden());
    // The stored RTF now holds the fitting size in half-points, for example \fs48 if 24 points
    // fit.
    EXPECT_NE(area->RichTextBytes().find("\\fs" + std::to_string(tall->fittingPoints * 2)),
              std::string::npos);

    // Undo brings back the bytes exactly, and the restored signal reloads the panel, so the
    // warning shows again.
    host.edits.Undo();
    EXPECT_EQ(area->RichTextBytes(), before);
    EXPECT_FALSE(panel->fitWarning()->isHidden());
}

// A 48-point character typed into a 12-point text brings up the warning at once, naming the typed
// text without any reload.
TEST_F(TextPanelSignChecksTest, TypedTextGrowingTooTall_IsNamedAtOnce) {
    Load(Lines(1));
    EXPECT_TRUE(panel->fitWarning()->isHidden());
    QTextCharFormat big;
    big.setFontPointSize(48);
    panel->richEdit()->mergeCurrentCharFormat(big);
    QTest::keyClicks(panel->richEdit(), "X");
    EXPECT_FALSE(panel->fitWarning()->isHidden());
    EXPECT_TRUE(panel->fitWarning()->text().contains(QStringLiteral("“X”")))
        << panel->fitWarning()->text().toStdString();
}

// The loaded file has two pictures and one hidden character. After the file dialog, the second
// prompt is one inform with three lines, one for each picture with its number and kind and one for
// the hidden-character count.
TEST_F(TextPanelSignChecksTest, LoadedDocument_NamesEachPictureLeftOut) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("memo.rtf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi a{\\pict\\wmetafile8 0100}b{\\pict\\emfblip 0100}{\\v x}\\par}");
    file.close();
    Load(Lines(1));
    host.scripted.QueueFile(path);
    panel->LoadTextFile();
    ASSERT_EQ(host.scripted.asked().size(), 2u);
    EXPECT_EQ(host.scripted.asked()[1].kind, QStringLiteral("inform"));
    const QStringList lines = host.scripted.LastText().split(u'\n');
    ASSERT_EQ(lines.size(), 3) << host.scripted.LastText().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("第 1 张图片（WMF）")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("第 2 张图片（EMF）")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("1 个隐藏字符"))) << lines[2].toStdString();
}

}  // namespace
}  // namespace ledsign
