// The text panel's alignment toolbar: it follows the cursor's paragraph, applies alignment to
// the selection's paragraphs as one undo step, and switches vertical centring for multi-line
// areas; what it sets reaches the area's stored text.
#include "ui/richtext/align_toolbar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>

#include "model/project_model.h"
#include "model/text_area.h"
#include "render/enter_mode.h"
#include "ui/common/command_ids.h"
#include "ui/common/editor_host.h"
#include "ui/common/icons.h"
#include "ui/common/tree_node.h"
#include "ui/panels/text_panel.h"
#include "ui/richtext/format_toolbar.h"
#include "ui/richtext/rich_edit.h"
#include "ui/scripted_prompter.h"
#include "ui/undo/project_history.h"

namespace ledsign {
namespace {

// Host answers every EditorHost call from its own members, so the panel runs against a real model
// and undo history with no main window; repaints, node renames and screen-settings requests do
// nothing.
class Host : public EditorHost {
  public:
    ProjectModel& project() override { return model; }
    ProjectHistory& history() override { return edits; }
    Prompter& prompter() override { return scripted; }
    void RepaintScreenView() override {}
    void SetNodeText(QTreeWidgetItem*, const QString&) override {}
    void RunScreenSettings() override {}

    ProjectModel model;
    // edits is declared after model and takes it by reference; members are built in declaration
    // order, so model already exists when the history is constructed.
    ProjectHistory edits{model};
    test::ScriptedPrompter scripted;
};

class AlignToolBarTest : public ::testing::Test {
  protected:
    // Show rebuilds the default project on every call, so one test can call it twice to change
    // area type. If the default text area is not of the wanted type, it is removed and one of that
    // type is created. Then program and area are made current, wrapped in a new tree item and
    // loaded into a new panel.
    void Show(int type) {
        host.model.MakeDefault();
        program = host.model.ProgramAt(0);
        if (type != program->TextArea()->type) {
            program->RemoveArea(program->TextArea());
            ASSERT_NE(program->CreateArea(type), nullptr);
        }
        area = program->TextArea();
        host.model.currentProgram = program;
        program->currentArea = area;
        // The item is parented to tree, which owns it and deletes it with the fixture.
        item = new QTreeWidgetItem(&tree, {area->NodeName});
        SetNodeArea(item, area);
        // A new panel replaces any earlier one, so toolbar state from an earlier Show cannot carry
        // into the next.
        panel = std::make_unique<CDiaSingleText>(host);
        panel->LoadNode(item);
    }
    AlignToolBar* Bar() const { return panel->alignToolBar(); }
    QAction* Button(int id) const { return Bar()->action(id); }
    CLEDRichEditCtrl* Rich() const { return panel->richEdit(); }
    void PutCaretIn(int block) {
        QTextCursor cursor(Rich()->document()->findBlockByNumber(block));
        Rich()->setTextCursor(cursor);
    }
    // Vertical flags are masked off, so comparing with Qt::AlignLeft, AlignHCenter or AlignRight
    // checks only the horizontal alignment.
    Qt::Alignment AlignmentOf(int block) const {
        return Rich()->document()->findBlockByNumber(block).blockFormat().alignment() &
               Qt::AlignHorizontal_Mask;
    }
    // Searches the area's stored RTF bytes for a raw substring. For example, "\\qc cd" checks that
    // the centre control word sits directly before the second paragraph's text.
    bool Stores(const char* bytes) const {
        return area->RichTextBytes().find(bytes) != std::string::npos;
    }

    Host host;
    ProgramNode* program = nullptr;
    CText* area = nullptr;
    QTreeWidget tree;
    QTreeWidgetItem* item = nullptr;
    std::unique_ptr<CDiaSingleText> panel;
};

TEST_F(AlignToolBarTest, ButtonsAreNamedCheckableAndDrawn) {
    Show(kAreaMultiLine);
    const std::pair<int, const char*> buttons[] = {{kCmdAlignLeft, "左对齐"},
                                                   {kCmdAlignCentre, "居中"},
                                                   {kCmdAlignRight, "右对齐"},
                                                   {kCmdVerticalCentre, "垂直居中"}};
    for (const auto& [id, name] : buttons) {
        ASSERT_NE(Button(id), nullptr) << name;
        QWidget* widget = Bar()->widgetForAction(Button(id));
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(name));
        EXPECT_TRUE(Button(id)->isCheckable()) << name;
        EXPECT_FALSE(FormatIcon(id).pixmap(18, 18).isNull()) << name;
    }
    // A fresh area's empty paragraph has the default alignment, so Left starts out checked.
    EXPECT_TRUE(Button(kCmdAlignLeft)->isChecked());
    // The specified formatting toolbar keeps its place and size.
    EXPECT_EQ(panel->formatToolBar()->actions().size(), 4);
}

TEST_F(AlignToolBarTest, Centre_AppliesToTheCaretsParagraphAndIsStored) {
    Show(kAreaMultiLine);
    QTest::keyClicks(Rich(), "ab");
    QTest::keyClick(Rich(), Qt::Key_Return);
    QTest::keyClicks(Rich(), "cd");
    // The bytes are captured before any alignment so the undo below can be compared with them
    // exactly.
    const std::string unaligned = area->RichTextBytes();
    EXPECT_FALSE(Stores("\\qc"));

    // After typing "cd", the caret is in block 1, so only that paragraph is centred and block 0
    // stays left.
    Button(kCmdAlignCentre)->trigger();
    EXPECT_EQ(AlignmentOf(0), Qt::AlignLeft);
    EXPECT_EQ(AlignmentOf(1), Qt::AlignHCenter);
    EXPECT_TRUE(Stores("\\qc cd"));

    // The buttons follow the cursor.
    PutCaretIn(0);
    EXPECT_TRUE(Button(kCmdAlignLeft)->isChecked());
    PutCaretIn(1);
    EXPECT_TRUE(Button(kCmdAlignCentre)->isChecked());

    // One undo step takes it back, to the very bytes stored before.
    Rich()->undo();
    // A single undo reverts the alignment, showing it was recorded as one step.
    EXPECT_EQ(AlignmentOf(1), Qt::AlignLeft);
    EXPECT_EQ(area->RichTextBytes(), unaligned);
}

TEST_F(AlignToolBarTest, Right_AppliesToEveryParagraphOfTheSelection) {
    Show(kAreaMultiLine);
    QTest::keyClicks(Rich(), "a");
    for (const char* text : {"b", "c"}) {
        QTest::keyClick(Rich(), Qt::Key_Return);
        QTest::keyClicks(Rich(), text);
    }
    // The selection runs from the start of block 0 to one character into block 1, just after "b".
    // It touches blocks 0 and 1 but not block 2, so only those two paragraphs are right-aligned.
    QTextCursor cursor(Rich()->document()->findBlockByNumber(0));
    cursor.setPosition(Rich()->document()->findBlockByNumber(1).position() + 1,
                       QTextCursor::KeepAnchor);
    Rich()->setTextCursor(cursor);
    Button(kCmdAlignRight)->trigger();
    EXPECT_EQ(AlignmentOf(0), Qt::AlignRight);
    EXPECT_EQ(AlignmentOf(1), Qt::AlignRight);
    EXPECT_EQ(AlignmentOf(2), Qt::AlignLeft);
    EXPECT_TRUE(Stores("\\qr"));
    // Block 2 keeps its default paragraph format, so its text follows a plain \pard with no
    // alignment word.
    EXPECT_TRUE(Stores("\\pard c"));
}

TEST_F(AlignToolBarTest, StoredAlignment_IsShownWhenTheAreaLoads) {
    Show(kAreaMultiLine);
    // The stored text holds a right-aligned paragraph plus the ledsignvalign destination.
    // Reloading the node must reflect both in the toolbar's checked buttons.
    area->SetRichTextBytes(
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\n"
        "{\\*\\ledsignvalign center}\\pard\\qr\\f0\\fs24 x\\par\n}\n");
    panel->LoadNode(item);
    EXPECT_TRUE(Button(kCmdAlignRight)->isChecked());
    EXPECT_TRUE(Button(kCmdVerticalCentre)->isChecked());
    EXPECT_TRUE(Button(kCmdVerticalCentre)->isEnabled());
}

TEST_F(AlignToolBarTest, VerticalCentre_StoredForMultiLineOnlyAndSwitchedOffAgain) {
    Show(kAreaMultiLine);
    QTest::keyClicks(Rich(), "ab");
    const std::string before = area->RichTextBytes();
    // Vertical centring toggles. The first trigger adds the destination, and the second removes
    // it, giving back the exact earlier bytes.
    Button(kCmdVerticalCentre)->trigger();
    EXPECT_TRUE(Stores("{\\*\\ledsignvalign center}"));
    Button(kCmdVerticalCentre)->trigger();
    EXPECT_EQ(area->RichTextBytes(), before);

    // Show is called again to rebuild with a single-line area. Vertical centring is disabled
    // there, while horizontal alignment stays enabled.
    Show(kAreaSingleLine);
    EXPECT_FALSE(Button(kCmdVerticalCentre)->isEnabled());
    EXPECT_TRUE(Button(kCmdAlignCentre)->isEnabled());
}

TEST_F(AlignToolBarTest, FlyIn_DisablesAlignmentLikeTheOtherFormatting) {
    Show(kAreaMultiLine);
    // The node is reloaded after the enter mode changes, so the panel reads fly-in and disables
    // the whole alignment toolbar.
    area->EnterMode = kEnterFlyIn;
    panel->LoadNode(item);
    EXPECT_FALSE(Bar()->isEnabled());
}

}  // namespace
}  // namespace ledsign
