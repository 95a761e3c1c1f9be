/*
 * Tests the text area panel, CDiaSingleText, with the editor host played by FakeHost, whose model,
 * undo history and scripted prompter stand in for the main window. Each test builds a default
 * project, links a tree item to its text area and lets the panel show that item through LoadNode.
 * The test then drives the panel's lists, rich edit, toolbar and file loading, and checks both the
 * widgets and the area's fields and stored RTF bytes. An undo restores the model and re-runs
 * LoadNode, as the main window does. The host counts repaints and renames, so tests can check
 * which actions count as content changes.
 */
#include "ui/panels/text_panel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>

#include "model/project_model.h"
#include "model/text_area.h"
#include "render/enter_mode.h"
#include "render/rich_text_reader.h"
#include "render/run_text.h"
#include "rtf/rtf_round_trip.h"
#include "ui/common/command_ids.h"
#include "ui/common/editor_host.h"
#include "ui/common/tree_node.h"
#include "ui/dialogs/font_choice.h"
#include "ui/richtext/format_toolbar.h"
#include "ui/richtext/rich_edit.h"
#include "ui/scripted_prompter.h"
#include "ui/undo/project_history.h"

namespace ledsign {
namespace {

// The host here also writes renamed tree nodes into column 0 and counts those renames, so the
// rename test can check both the item text and the count.
class FakeHost : public EditorHost {
  public:
    ProjectModel& project() override { return model; }
    ProjectHistory& history() override { return edits; }
    Prompter& prompter() override { return scripted; }
    void RepaintScreenView() override { ++repaints; }
    void SetNodeText(QTreeWidgetItem* item, const QString& text) override {
        item->setText(0, text);
        ++renames;
    }
    void RunScreenSettings() override {}

    ProjectModel model;
    ProjectHistory edits{model};
    test::ScriptedPrompter scripted;
    int repaints = 0;
    int renames = 0;
};

// The format of the character at a position (the one after it).
QTextCharFormat CharAt(QTextDocument* document, int position) {
    // A cursor reports the format of the character before its position, so the cursor is placed
    // one past the given position: CharAt(doc, 0) reads the first character with the cursor at 1.
    QTextCursor cursor(document);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

bool IsBold(const QTextCharFormat& format) {
    // Counts any weight from Bold upward as bold, so heavier weights pass too.
    return format.fontWeight() >= QFont::Bold;
}

// Picks a list entry as the user does.
void Choose(QComboBox* list, int index) {
    // setCurrentIndex does not emit activated, the signal a user's pick sends, so it is emitted by
    // hand for the handlers bound to it to run.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

class TextPanelTest : public ::testing::Test {
  protected:
    // Same set-up as the sign checks, but the area keeps the default type and size from
    // MakeDefault.
    void SetUp() override {
        host.model.MakeDefault();
        program = host.model.ProgramAt(0);
        area = program->TextArea();
        ASSERT_NE(area, nullptr);
        host.model.currentProgram = program;
        program->currentArea = area;
        item = new QTreeWidgetItem(&tree, {area->NodeName});
        SetNodeArea(item, area);
        panel = std::make_unique<CDiaSingleText>(host);
        // As the main window does after an undo or redo: the panel shows the area again.
        QObject::connect(&host.edits, &ProjectHistory::restored, panel.get(),
                         [this] { panel->LoadNode(item); });
    }

    QComboBox* List(const char* name) const { return panel->findChild<QComboBox*>(name); }
    QLineEdit* Edit(const char* name) const { return panel->findChild<QLineEdit*>(name); }
    CLEDRichEditCtrl* Rich() const { return panel->richEdit(); }
    QAction* Button(int commandId) const { return panel->formatToolBar()->action(commandId); }
    // Loads the area, types "abc" and selects the "b".
    void TypeAbcAndSelectB() {
        // Positions 1 to 2 cover only the "b" of "abc", so formatting can be checked against the
        // unselected "a" and "c".
        panel->LoadNode(item);
        QTest::keyClicks(Rich(), "abc");
        QTextCursor cursor = Rich()->textCursor();
        cursor.setPosition(1);
        cursor.setPosition(2, QTextCursor::KeepAnchor);
        Rich()->setTextCursor(cursor);
    }

    FakeHost host;
    ProgramNode* program = nullptr;
    CText* area = nullptr;
    QTreeWidget tree;
    QTreeWidgetItem* item = nullptr;
    std::unique_ptr<CDiaSingleText> panel;
};

// Before any LoadNode the panel shows its built-in defaults with no area, the geometry boxes are
// read-only, and the exit controls are hidden and disabled.
TEST_F(TextPanelTest, BeforeAnyArea_ShowsTheInitialValues) {
    EXPECT_EQ(Edit("nameEdit")->text(), QStringLiteral("文本"));
    EXPECT_EQ(Edit("widthEdit")->text(), QStringLiteral("200"));
    for (const char* name : {"xEdit", "yEdit", "widthEdit", "heightEdit"})
        EXPECT_TRUE(Edit(name)->isReadOnly()) << name;
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("12"));
    EXPECT_EQ(List("faceList")->currentText(), QStringLiteral("宋体"));
    EXPECT_FALSE(panel->findChild<QCheckBox*>("followCheck")->isChecked());
    EXPECT_FALSE(List("exitList")->isEnabled());
    EXPECT_FALSE(List("exitSpeedList")->isEnabled());
    EXPECT_TRUE(List("exitList")->isHidden());
    EXPECT_TRUE(panel->findChild<QCheckBox*>("followCheck")->isHidden());
    EXPECT_EQ(panel->currentArea(), nullptr);
}

// The effect list mirrors EnterModeList in text and value. Both speed lists hold 1 to 10, the
// still list holds 0 to 10, the exit list has 15 entries and the size list 0 to 199.
TEST_F(TextPanelTest, Lists_HoldTheirTextsAndValuesInOrder) {
    QComboBox* effects = List("effectList");
    ASSERT_EQ(effects->count(), kEnterModeCount);
    for (int i = 0; i < kEnterModeCount; ++i) {
        EXPECT_EQ(effects->itemText(i), QString::fromUtf8(EnterModeList()[i].text));
        EXPECT_EQ(effects->itemData(i).toInt(), EnterModeList()[i].value);
    }
    EXPECT_EQ(effects->itemText(19), QStringLiteral("逐字飞入-推荐24号字"));

    for (const char* name : {"speedList", "exitSpeedList"}) {
        QComboBox* speeds = List(name);
        ASSERT_EQ(speeds->count(), 10) << name;
        EXPECT_EQ(speeds->itemText(0), QStringLiteral("1-最慢"));
        EXPECT_EQ(speeds->itemText(4), QStringLiteral("5"));
        EXPECT_EQ(speeds->itemText(9), QStringLiteral("10-最快"));
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(speeds->itemData(i).toInt(), i + 1) << name;
    }
    QComboBox* still = List("stillList");
    ASSERT_EQ(still->count(), 11);
    EXPECT_EQ(still->itemText(0), QStringLiteral("0"));
    EXPECT_EQ(still->itemText(10), QStringLiteral("10"));
    QComboBox* exits = List("exitList");
    ASSERT_EQ(exits->count(), 15);
    EXPECT_EQ(exits->itemText(0), QStringLiteral("立即退出"));
    EXPECT_EQ(exits->itemText(14), QStringLiteral("向下百叶窗展开"));
    QComboBox* sizes = List("sizeList");
    ASSERT_EQ(sizes->count(), 200);
    EXPECT_EQ(sizes->itemText(0), QStringLiteral("0"));
    EXPECT_EQ(sizes->itemText(199), QStringLiteral("199"));
}

// The installed families come first, in the order QFontDatabase gives them, and 宋体 comes after all
// of them, from the faces the panel adds itself.
TEST_F(TextPanelTest, FaceList_InstalledFamiliesInOrderThenStoredWindowsFaces) {
    QComboBox* faces = List("faceList");
    const QStringList installed = QFontDatabase::families();
    ASSERT_GE(faces->count(), installed.size());
    for (int i = 0; i < installed.size(); ++i)
        EXPECT_EQ(faces->itemText(i), installed[i]);
    EXPECT_GE(faces->findText(QStringLiteral("宋体")), static_cast<int>(installed.size()));
}

TEST_F(TextPanelTest, Controls_CarryTheirLabelsAsAccessibleNames) {
    const struct {
        const char* objectName;
        const char* accessibleName;
    } cases[] = {
        {"nameEdit", "名称"},       {"xEdit", "左上角横向坐标"},   {"yEdit", "左上角纵向坐标"},
        {"widthEdit", "宽度"},      {"heightEdit", "高度"},        {"faceList", "字体"},
        {"sizeList", "大小"},       {"loadButton", "载入文本"},    {"richEdit", "字幕编辑"},
        {"effectList", "显示特效"}, {"speedList", "运行速度"},     {"stillList", "静止时间"},
        {"exitList", "退出方式"},   {"exitSpeedList", "退出速度"}, {"followCheck", "后幕跟随进入"},
    };
    for (const auto& c : cases) {
        auto* w = panel->findChild<QWidget*>(c.objectName);
        ASSERT_NE(w, nullptr) << c.objectName;
        EXPECT_EQ(w->accessibleName(), QString::fromUtf8(c.accessibleName)) << c.objectName;
    }
    // Each label text appears as the buddy label of its control.
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("单位：秒"))
            continue;
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    for (int cmd : {kCmdBold, kCmdItalic, kCmdUnderline, kCmdStrikeout}) {
        QWidget* button = panel->formatToolBar()->widgetForAction(Button(cmd));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->accessibleName().isEmpty()) << cmd;
        EXPECT_TRUE(Button(cmd)->isCheckable());
    }
}

// The panel has a fixed size of 600 × 400, and the format toolbar sits at 320,140 inside it with a
// size of 150 × 30.
TEST_F(TextPanelTest, Layout_PanelIs600By400WithToolbarAt320_140) {
    EXPECT_EQ(panel->size(), QSize(600, 400));
    FormatToolBar* bar = panel->formatToolBar();
    EXPECT_EQ(bar->mapTo(panel.get(), QPoint(0, 0)), QPoint(320, 140));
    EXPECT_EQ(bar->size(), QSize(150, 30));
}

// The stored rect {3,3,131,35} is shown as x 0, y 0, width 128 and height 32, so the shown
// coordinates are 3 less than the stored ones. EnterMode 17 selects list index 1, so list order
// and stored values differ.
TEST_F(TextPanelTest, LoadNode_ShowsTheAreasFields) {
    area->NodeName = QStringLiteral("欢迎");
    area->SetRect({3, 3, 131, 35});
    area->EnterMode = 17;
    area->EnterSpeed = 10;
    area->StillTime = 0;
    panel->LoadNode(item);

    EXPECT_EQ(panel->currentArea(), area);
    EXPECT_EQ(Edit("nameEdit")->text(), QStringLiteral("欢迎"));
    EXPECT_EQ(List("effectList")->currentIndex(), 1);
    EXPECT_EQ(List("effectList")->currentText(), QStringLiteral("向左连续移动"));
    EXPECT_EQ(List("speedList")->currentText(), QStringLiteral("10-最快"));
    EXPECT_EQ(List("stillList")->currentText(), QStringLiteral("0"));
    EXPECT_EQ(Edit("xEdit")->text(), QStringLiteral("0"));
    EXPECT_EQ(Edit("yEdit")->text(), QStringLiteral("0"));
    EXPECT_EQ(Edit("widthEdit")->text(), QStringLiteral("128"));
    EXPECT_EQ(Edit("heightEdit")->text(), QStringLiteral("32"));
}

// Stored values missing from a list leave it with no selection (index -1) rather than the nearest
// entry.
TEST_F(TextPanelTest, LoadNode_ValuesOutsideTheListsSelectNothing) {
    area->EnterMode = 99;
    area->EnterSpeed = 0;
    area->StillTime = 42;
    panel->LoadNode(item);
    EXPECT_EQ(List("effectList")->currentIndex(), -1);
    EXPECT_EQ(List("speedList")->currentIndex(), -1);
    EXPECT_EQ(List("stillList")->currentIndex(), -1);
}

TEST_F(TextPanelTest, LoadNode_FollowEnterChecksAndEnablesTheExitLists) {
    area->followEnter = true;
    area->exitMode = 3;
    area->exitSpeed = 4;
    panel->LoadNode(item);
    EXPECT_TRUE(panel->findChild<QCheckBox*>("followCheck")->isChecked());
    EXPECT_TRUE(List("exitList")->isEnabled());
    EXPECT_EQ(List("exitList")->currentText(), QStringLiteral("上移退出"));
    EXPECT_EQ(List("exitSpeedList")->currentText(), QStringLiteral("4"));
}

// Showing an area whose effect is not fly-in leaves its bytes as stored and does not repaint.
TEST_F(TextPanelTest, LoadNode_NeitherWritesTheAreaBackNorRepaints) {
    area->EnterMode = kEnterScrollLeft;
    area->SetRichTextBytes("{\\rtf1\\ansi stored\\par}");
    panel->LoadNode(item);
    EXPECT_EQ(area->RichTextBytes(), "{\\rtf1\\ansi stored\\par}");
    EXPECT_FALSE(Rich()->document()->isEmpty());
    EXPECT_EQ(host.repaints, 0);
}

// A fly-in area stored in another face and size (a project file, or the font dialog before)
// is stored as the panel shows it, so the screen view and the card draw 宋体 24 too.
TEST_F(TextPanelTest, LoadNode_FlyInAreaInAnotherFormatIsStoredAsShownOnce) {
    // A fly-in area stored in bold 36-point Arial with blue text is rewritten once on showing: 24
    // points, the fly-in face, not bold, one repaint, and the editor shows the text in red. A
    // second LoadNode finds nothing to change, so it neither rewrites nor repaints.
    area->EnterMode = kEnterFlyIn;
    area->SetRichTextBytes(
        "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}{\\colortbl ;\\red0\\green0\\blue255;}"
        "\\f0\\cf1\\b\\fs72 AB\\par}");
    panel->LoadNode(item);
    EXPECT_EQ(host.repaints, 1);
    RichTextReader reader(area->RichTextBytes());
    reader.PrepareScan();
    TextRun run;
    ASSERT_EQ(reader.NextRun(run), RichTextReader::kRun);
    EXPECT_EQ(run.text, "AB");
    EXPECT_EQ(run.format.points, 24);
    EXPECT_EQ(run.format.face, "\xcb\xce\xcc\xe5");  // 宋体 in GBK
    EXPECT_EQ(run.format.bold, 0);
    EXPECT_EQ(CharAt(Rich()->document(), 0).foreground().color(), QColor(255, 0, 0));

    const std::string stored = area->RichTextBytes();
    panel->LoadNode(item);
    EXPECT_EQ(area->RichTextBytes(), stored);
    EXPECT_EQ(host.repaints, 1);
}

TEST_F(TextPanelTest, LoadNode_HalfPointSizeShowsTheWholePointsTheSignDraws) {
    // \fs21 is 21 half-points, or 10.5 points; the list shows the whole points, 10.
    area->SetRichTextBytes("{\\rtf1\\ansi\\fs21 five\\par}");  // 10.5 points
    panel->LoadNode(item);
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("10"));
}

// An item with no text area and a null item are both ignored, and the panel keeps the area it
// showed before.
TEST_F(TextPanelTest, LoadNode_ItemWithoutATextAreaChangesNothing) {
    panel->LoadNode(item);
    QTreeWidgetItem bare(&tree, {QStringLiteral("节目")});
    panel->LoadNode(&bare);
    panel->LoadNode(nullptr);
    EXPECT_EQ(panel->currentArea(), area);
}

// For a fly-in area, typed text comes out at 24 points, and the size list, face list and toolbar
// are disabled so the format cannot be changed.
TEST_F(TextPanelTest, LoadNode_FlyInAreaForcesSongTi24AndGreysFormatting) {
    area->EnterMode = kEnterFlyIn;
    panel->LoadNode(item);
    QTest::keyClicks(Rich(), "ab");
    const QTextCharFormat typed = CharAt(Rich()->document(), 1);
    EXPECT_EQ(typed.fontPointSize(), 24);
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("24"));
    EXPECT_FALSE(List("sizeList")->isEnabled());
    EXPECT_FALSE(List("faceList")->isEnabled());
    EXPECT_FALSE(panel->formatToolBar()->isEnabled());
}

// List index 19 is the fly-in effect: every character is turned into 24-point 宋体 in red with bold,
// italic and strikeout removed, and only underline is kept. Index 20 then re-enables the controls
// and leaves the document's HTML exactly as it was.
TEST_F(TextPanelTest, ChoosingFlyIn_ReformatsAllText_AnotherEffectReenablesAndKeepsIt) {
    panel->LoadNode(item);
    QTest::keyClicks(Rich(), "abc");
    QTextCursor all(Rich()->document());
    all.select(QTextCursor::Document);
    QTextCharFormat loud;
    loud.setFontWeight(QFont::Bold);
    loud.setFontItalic(true);
    loud.setFontUnderline(true);
    loud.setFontStrikeOut(true);
    loud.setFontPointSize(16);
    loud.setFontFamilies(QStringList{QStringLiteral("黑体")});
    all.mergeCharFormat(loud);

    Choose(List("effectList"), 19);
    EXPECT_EQ(area->EnterMode, kEnterFlyIn);
    for (int i = 0; i < 3; ++i) {
        const QTextCharFormat f = CharAt(Rich()->document(), i);
        EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
        EXPECT_EQ(f.fontPointSize(), 24);
        EXPECT_FALSE(IsBold(f));
        EXPECT_FALSE(f.fontItalic());
        EXPECT_FALSE(f.fontStrikeOut());
        EXPECT_TRUE(f.fontUnderline());  // left as it was
        EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
    }
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("24"));
    EXPECT_FALSE(List("sizeList")->isEnabled());
    EXPECT_FALSE(List("faceList")->isEnabled());
    EXPECT_FALSE(panel->formatToolBar()->isEnabled());

    const QString html = Rich()->document()->toHtml();
    Choose(List("effectList"), 20);
    EXPECT_EQ(area->EnterMode, kEnterBlink);
    EXPECT_TRUE(List("sizeList")->isEnabled());
    EXPECT_TRUE(List("faceList")->isEnabled());
    EXPECT_TRUE(panel->formatToolBar()->isEnabled());
    EXPECT_EQ(Rich()->document()->toHtml(), html);
}

// Every character of the document wears the fly-in face and size, plain, in the default colour.
::testing::AssertionResult AllInFlyInFormat(QTextDocument* document) {
    // characterCount includes the final paragraph separator, and CharAt reads one position ahead,
    // so the last index checked is the last real character.
    for (int i = 0; i + 1 < document->characterCount(); ++i) {
        const QTextCharFormat f = CharAt(document, i);
        if (f.fontFamilies().toStringList() != QStringList{QStringLiteral("宋体")} ||
            f.fontPointSize() != 24 || IsBold(f) || f.fontItalic() || f.fontStrikeOut() ||
            f.foreground().color() != QColor(255, 0, 0)) {
            return ::testing::AssertionFailure()
                   << "character " << i << " is "
                   << f.fontFamilies().toStringList().join(',').toStdString() << " "
                   << f.fontPointSize() << (IsBold(f) ? " bold" : "");
        }
    }
    return ::testing::AssertionSuccess();
}

// While fly-in is chosen, text that comes in by any road takes the fly-in format too.
TEST_F(TextPanelTest, FlyIn_TextPastedLoadedOrRestyledInTheFontDialogTakesTheFlyInFormat) {
    // In fly-in mode every way text can arrive is brought back to the fly-in format: pasting,
    // undoing, the font dialog with or without a selection, and loading a file, which is also
    // checked in the stored RTF.
    SKIP_WITHOUT_RTF_ROUND_TRIP();
    area->EnterMode = kEnterFlyIn;
    panel->LoadNode(item);
    QTest::keyClicks(Rich(), "ab");

    auto* mime = new QMimeData;
    mime->setHtml(
        QStringLiteral("<span style=\"font-family:Arial; font-size:40pt; "
                       "font-weight:700; color:#0000ff\">Big</span>"));
    QApplication::clipboard()->setMimeData(mime);
    Rich()->paste();
    EXPECT_EQ(Rich()->toPlainText(), QStringLiteral("abBig"));
    EXPECT_TRUE(AllInFlyInFormat(Rich()->document())) << "paste";
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("24"));
    // Undo takes the paste back whole, never leaving the pasted format behind.
    host.edits.Undo();
    EXPECT_EQ(Rich()->toPlainText(), QStringLiteral("ab"));
    EXPECT_TRUE(AllInFlyInFormat(Rich()->document())) << "undo";

    QTextCharFormat arial;
    arial.setFontFamilies(QStringList{QStringLiteral("Arial")});
    arial.setFontPointSize(48);
    arial.setFontWeight(QFont::Bold);
    // With nothing selected the dialog sets what is typed next; with a selection, the text.
    host.scripted.QueueFont(arial);
    Rich()->ChooseFont();
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("24"));
    QTest::keyClicks(Rich(), "c");
    Rich()->selectAll();
    host.scripted.QueueFont(arial);
    Rich()->ChooseFont();
    EXPECT_EQ(Rich()->toPlainText(), QStringLiteral("abc"));
    EXPECT_TRUE(AllInFlyInFormat(Rich()->document())) << "font dialog";

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.rtf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs80\\b\\i Big\\par}");
    file.close();
    host.scripted.QueueFile(path);
    panel->LoadTextFile();
    EXPECT_EQ(Rich()->toPlainText().trimmed(), QStringLiteral("Big"));
    EXPECT_TRUE(AllInFlyInFormat(Rich()->document())) << "loaded";
    QTextDocument stored;
    ImportRtf(QByteArray::fromStdString(area->RichTextBytes()), stored);
    EXPECT_TRUE(AllInFlyInFormat(&stored)) << area->RichTextBytes();
}

// Bold with no selection sets only the format for what is typed next: "a" and "b" stay plain, "c"
// is bold, and the button stays checked.
TEST_F(TextPanelTest, BoldWithNothingSelected_AppliesOnlyToTextTypedNext) {
    panel->LoadNode(item);
    QTest::keyClicks(Rich(), "ab");
    Button(kCmdBold)->trigger();
    QTest::keyClicks(Rich(), "c");
    EXPECT_FALSE(IsBold(CharAt(Rich()->document(), 0)));
    EXPECT_FALSE(IsBold(CharAt(Rich()->document(), 1)));
    EXPECT_TRUE(IsBold(CharAt(Rich()->document(), 2)));
    EXPECT_TRUE(Button(kCmdBold)->isChecked());
}

// Underline, size list index 30 (size 30) and the face all apply to the selected "b" only. The
// neighbours keep 12 points and no underline, and each change repaints the screen view.
TEST_F(TextPanelTest, FormattingWithASelection_AppliesToTheSelectionOnly) {
    TypeAbcAndSelectB();
    const int repaintsBefore = host.repaints;
    Button(kCmdUnderline)->trigger();
    Choose(List("sizeList"), 30);
    Choose(List("faceList"), List("faceList")->findText(QStringLiteral("宋体")));

    const QTextCharFormat b = CharAt(Rich()->document(), 1);
    EXPECT_TRUE(b.fontUnderline());
    EXPECT_EQ(b.fontPointSize(), 30);
    EXPECT_FALSE(CharAt(Rich()->document(), 0).fontUnderline());
    EXPECT_EQ(CharAt(Rich()->document(), 2).fontPointSize(), 12);
    EXPECT_GT(host.repaints, repaintsBefore);  // a format change is a content change
}

TEST_F(TextPanelTest, FontDialogColour_TurnsTheSelectionBlueInTheStoredRtf) {
    SKIP_WITHOUT_RTF_ROUND_TRIP();
    TypeAbcAndSelectB();
    // The dialog's answer when only its colour is changed to 蓝色.
    FontChoice choice = ChoiceFromFormat(Rich()->currentCharFormat());
    choice.color = QColor(0, 0, 255);
    host.scripted.QueueFont(FormatFromChoice(choice));
    std::unique_ptr<QMenu> menu(Rich()->CreateContextMenu());
    // The font item is found in the context menu by its data, as the user would pick it from the
    // menu.
    for (QAction* a : menu->actions()) {
        if (a->data().toInt() == kRichEditFont)
            a->trigger();
    }

    EXPECT_EQ(CharAt(Rich()->document(), 1).foreground().color(), QColor(0, 0, 255));
    const std::string rtf = area->RichTextBytes();
    // The stored RTF gets a colour table entry for pure blue; on import only "b" takes it, and the
    // text around it stays red.
    EXPECT_NE(rtf.find("\\red0\\green0\\blue255;"), std::string::npos) << rtf;
    QTextDocument stored;
    ImportRtf(QByteArray::fromStdString(rtf), stored);
    EXPECT_EQ(stored.toPlainText().trimmed(), QStringLiteral("abc"));
    for (int i : {0, 2})
        EXPECT_EQ(CharAt(&stored, i).foreground().color(), QColor(255, 0, 0)) << i;
    const QTextCharFormat b = CharAt(&stored, 1);
    EXPECT_EQ(b.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(b.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    EXPECT_EQ(b.fontPointSize(), 12);
}

// Italic at 20 points is applied to "a" alone. With the cursor after "a", the toolbar and size
// list show that format, and after "b" they show plain 12 points.
TEST_F(TextPanelTest, CursorFormat_IsMirroredByToolbarAndLists) {
    panel->LoadNode(item);
    QTest::keyClicks(Rich(), "ab");
    QTextCursor cursor = Rich()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontItalic(true);
    f.setFontPointSize(20);
    cursor.mergeCharFormat(f);

    cursor.setPosition(1);  // after the italic a
    Rich()->setTextCursor(cursor);
    EXPECT_TRUE(Button(kCmdItalic)->isChecked());
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("20"));
    cursor.setPosition(2);
    Rich()->setTextCursor(cursor);
    EXPECT_FALSE(Button(kCmdItalic)->isChecked());
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("12"));
}

// Shift+Left from the end selects right to left; the cursor's own format is then the one
// before the selection, but the controls show the selection's.
TEST_F(TextPanelTest, SelectionMadeRightToLeft_ControlsShowTheSelectedTextsFormat) {
    panel->LoadNode(item);
    QTest::keyClicks(Rich(), "abCD");
    QTextCursor big(Rich()->document());
    big.setPosition(2);
    big.setPosition(4, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setFontPointSize(24);
    f.setFontWeight(QFont::Bold);
    big.mergeCharFormat(f);
    QTextCursor end = Rich()->textCursor();
    end.setPosition(4);
    Rich()->setTextCursor(end);

    QTest::keyClick(Rich(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(Rich(), Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(Rich()->textCursor().selectedText(), QStringLiteral("CD"));
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("24"));
    EXPECT_TRUE(Button(kCmdBold)->isChecked());
    // So the next click undoes the bold, as the operator sees it should.
    Button(kCmdBold)->trigger();
    EXPECT_FALSE(IsBold(CharAt(Rich()->document(), 2)));
    EXPECT_FALSE(IsBold(CharAt(Rich()->document(), 3)));

    // Left to right over the same text shows the same.
    QTextCursor forward = Rich()->textCursor();
    forward.setPosition(0);
    Rich()->setTextCursor(forward);
    QTest::keyClick(Rich(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("12"));
    forward.setPosition(2);
    forward.setPosition(4, QTextCursor::KeepAnchor);
    Rich()->setTextCursor(forward);
    EXPECT_EQ(List("sizeList")->currentText(), QStringLiteral("24"));
}

// Size 0 is ignored, so the next typed character keeps the default 12 points.
TEST_F(TextPanelTest, SizeZero_ChangesNothing) {
    panel->LoadNode(item);
    Choose(List("sizeList"), 0);
    QTest::keyClicks(Rich(), "a");
    EXPECT_EQ(CharAt(Rich()->document(), 0).fontPointSize(), 12);
}

// Each edit stores the text and repaints once: two keystrokes give 2 repaints, and the backspace
// makes 3 and changes the stored bytes.
TEST_F(TextPanelTest, TypingIntoAnEmptyArea_StoresTheTextAndRepaintsOncePerChange) {
    panel->LoadNode(item);
    ASSERT_TRUE(area->RichTextBytes().empty());
    QTest::keyClicks(Rich(), "hi");
    EXPECT_EQ(host.repaints, 2);
    EXPECT_FALSE(area->RichTextBytes().empty());
    const std::string afterTwo = area->RichTextBytes();
    QTest::keyClick(Rich(), Qt::Key_Backspace);
    EXPECT_EQ(host.repaints, 3);
    EXPECT_NE(area->RichTextBytes(), afterTwo);
}

TEST_F(TextPanelTest, TypedText_ReadsBackFromTheStoredRtf) {
    SKIP_WITHOUT_RTF_ROUND_TRIP();
    panel->LoadNode(item);
    QTest::keyClicks(Rich(), "LED 12");
    EXPECT_EQ(test::PlainTextOfRtf(area->RichTextBytes()).trimmed(), QStringLiteral("LED 12"));
    // Reloading the area shows the same text with the default format.
    panel->LoadNode(item);
    EXPECT_EQ(Rich()->toPlainText().trimmed(), QStringLiteral("LED 12"));
    const QTextCharFormat f = CharAt(Rich()->document(), 0);
    EXPECT_EQ(f.fontPointSize(), 12);
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
}

// Each list stores its value on the area: speed values are the index plus 1, and effect index 11
// stores 7 because the effect values are not in index order. None of these repaints the screen
// view.
TEST_F(TextPanelTest, ListChoices_SetTheAreaWithoutRepainting) {
    panel->LoadNode(item);
    const struct {
        const char* list;
        int index;
        int32_t CUnit::*field;
        int expected;
    } cases[] = {
        {"effectList", 0, &CUnit::EnterMode, 0},    {"effectList", 11, &CUnit::EnterMode, 7},
        {"speedList", 0, &CUnit::EnterSpeed, 1},    {"speedList", 6, &CUnit::EnterSpeed, 7},
        {"stillList", 10, &CUnit::StillTime, 10},   {"exitList", 5, &CUnit::exitMode, 5},
        {"exitSpeedList", 2, &CUnit::exitSpeed, 3},
    };
    // Uses a pointer to a member to check each case's own field after its choice.
    for (const auto& c : cases) {
        Choose(List(c.list), c.index);
        EXPECT_EQ(area->*c.field, c.expected) << c.list << " " << c.index;
    }
    EXPECT_EQ(host.repaints, 0);
}

// Without a shown area the choices write nothing, and the area keeps the values 17, 10 and 0 that
// it had from MakeDefault. Picking the fly-in entry does not disable the face list either.
TEST_F(TextPanelTest, ListChoices_WithoutAnAreaChangeNothing) {
    Choose(List("effectList"), 19);
    Choose(List("speedList"), 0);
    Choose(List("stillList"), 5);
    EXPECT_EQ(area->EnterMode, 17);
    EXPECT_EQ(area->EnterSpeed, 10);
    EXPECT_EQ(area->StillTime, 0);
    EXPECT_TRUE(List("faceList")->isEnabled());
}

// The check box sets followEnter and turns the exit lists on and off with it.
TEST_F(TextPanelTest, FollowEnterCheck_SetsTheFlagAndEnablesExitLists) {
    panel->LoadNode(item);
    auto* check = panel->findChild<QCheckBox*>("followCheck");
    check->click();
    EXPECT_TRUE(area->followEnter);
    EXPECT_TRUE(List("exitList")->isEnabled());
    EXPECT_TRUE(List("exitSpeedList")->isEnabled());
    check->click();
    EXPECT_FALSE(area->followEnter);
    EXPECT_FALSE(List("exitList")->isEnabled());
}

TEST_F(TextPanelTest, Renaming_RenamesTheAreaAndItsTreeNodeAtOnce) {
    panel->LoadNode(item);
    QLineEdit* name = Edit("nameEdit");
    name->selectAll();
    QTest::keyClicks(name, "News");
    EXPECT_EQ(area->NodeName, QStringLiteral("News"));
    EXPECT_EQ(item->text(0), QStringLiteral("News"));
    // Typing four characters gives four renames, one for each change to the name box.
    EXPECT_EQ(host.renames, 4);
}

// Loading asks for a file with the RTF filter and suffix, replaces the old text and its stored
// bytes, and sets the title to "MyRtf - " followed by the path. The text itself is compared only
// when an RTF round trip is available.
TEST_F(TextPanelTest, LoadTextFile_ReplacesTheTextStoresItAndSetsTheTitle) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("news.rtf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1\\ansi\\ansicpg936 loaded text\\par}");
    file.close();

    panel->LoadNode(item);
    QTest::keyClicks(Rich(), "old");
    const std::string before = area->RichTextBytes();
    host.scripted.QueueFile(path);
    panel->LoadTextFile();

    ASSERT_EQ(host.scripted.fileDialogs().size(), 1u);
    EXPECT_EQ(host.scripted.fileDialogs()[0].filter, QStringLiteral("rtf files(*.rtf)"));
    EXPECT_EQ(host.scripted.fileDialogs()[0].defaultSuffix, QStringLiteral("rtf"));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("MyRtf - ") + path);
    EXPECT_NE(area->RichTextBytes(), before);
    EXPECT_FALSE(Rich()->toPlainText().contains(QStringLiteral("old")));
    if (test::RtfRoundTripAvailable()) {
        EXPECT_EQ(Rich()->toPlainText().trimmed(), QStringLiteral("loaded text"));
        EXPECT_EQ(test::PlainTextOfRtf(area->RichTextBytes()).trimmed(),
                  QStringLiteral("loaded text"));
    }
}

TEST_F(TextPanelTest, LoadTextFile_LongerThanTheLimit_IsCutToItAndTheOperatorTold) {
    SKIP_WITHOUT_RTF_ROUND_TRIP();
    struct Case {
        int characters;
        bool cut;
    };
    // 6000 characters are over the limit and must be cut, and the operator is told; 5000 are
    // loaded whole and nothing is said.
    for (const Case c : {Case{6000, true}, Case{5000, false}}) {
        SCOPED_TRACE(c.characters);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.rtf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi\\ansicpg936 " + QByteArray(c.characters, 'x') + "}");
        file.close();
        panel->LoadNode(item);
        // Cleared each time, so that asked() holds only this case's file dialog and any inform
        // that follows it.
        host.scripted.Clear();
        host.scripted.QueueFile(path);
        panel->LoadTextFile();

        // Both the editor and the stored RTF hold the smaller of the file's length and kMaxChars.
        EXPECT_EQ(Rich()->TextLength(), std::min(c.characters, CLEDRichEditCtrl::kMaxChars));
        EXPECT_EQ(test::PlainTextOfRtf(area->RichTextBytes()).trimmed().size(),
                  std::min(c.characters, CLEDRichEditCtrl::kMaxChars));
        ASSERT_EQ(host.scripted.asked().size(), c.cut ? 2u : 1u);
        if (c.cut) {
            EXPECT_EQ(host.scripted.asked()[1].kind, QStringLiteral("inform"));
            EXPECT_TRUE(host.scripted.LastText().contains(QStringLiteral("5000")))
                << host.scripted.LastText().toStdString();
        }
    }
}

// Characters outside GBK are kept in the stored text (as \uN with a '?' fallback) and read
// back by the sign's reader; one no installed face has is named under the text.
TEST_F(TextPanelTest, CharactersOutsideGbk_ReachTheAreaAndUndrawableOnesAreNamed) {
    SKIP_WITHOUT_RTF_ROUND_TRIP();
    panel->LoadNode(item);
    QLabel* warning = panel->glyphWarning();
    ASSERT_NE(warning, nullptr);
    Rich()->insertPlainText(QStringLiteral("¥€½✓한"));
    EXPECT_NE(area->RichTextBytes().find("\\u165?"), std::string::npos) << area->RichTextBytes();
    RichTextReader reader(area->RichTextBytes());
    reader.PrepareScan();
    QString read;
    TextRun run;
    // Decodes every run until the reader stops returning runs, then joins their text.
    while (reader.NextRun(run) == RichTextReader::kRun)
        read += DecodeRunText(run.text);
    EXPECT_EQ(read.trimmed(), QStringLiteral("¥€½✓한"));
    EXPECT_TRUE(warning->isHidden());

    Rich()->insertPlainText(QString(QChar(0x0378)));
    EXPECT_FALSE(warning->isHidden());
    EXPECT_TRUE(warning->text().endsWith(QString(QChar(0x0378)))) << warning->text().toStdString();
    EXPECT_FALSE(warning->text().contains(QStringLiteral("¥")));
    host.edits.Undo();
    EXPECT_TRUE(warning->isHidden());
}

// A file that does not exist brings an inform starting with its path, and the text, the stored
// bytes and the empty title are all kept.
TEST_F(TextPanelTest, LoadTextFile_UnreadableFileIsReportedAndTheTextKept) {
    panel->LoadNode(item);
    QTest::keyClicks(Rich(), "keep");
    const std::string before = area->RichTextBytes();
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone.rtf"));
    host.scripted.QueueFile(missing);
    panel->LoadTextFile();

    ASSERT_EQ(host.scripted.asked().size(), 2u);
    EXPECT_EQ(host.scripted.asked()[1].kind, QStringLiteral("inform"));
    EXPECT_TRUE(host.scripted.LastText().startsWith(QStringLiteral("无法读取文件 ") + missing +
                                                    QStringLiteral("：")))
        << host.scripted.LastText().toStdString();
    EXPECT_EQ(Rich()->toPlainText(), QStringLiteral("keep"));
    EXPECT_EQ(area->RichTextBytes(), before);
    EXPECT_TRUE(panel->windowTitle().isEmpty());
}

// An empty answer from the file dialog counts as a cancel: no repaint, and the area stays empty.
TEST_F(TextPanelTest, LoadTextFile_CancelledChangesNothing) {
    panel->LoadNode(item);
    host.scripted.QueueFile(QString());
    panel->LoadTextFile();
    EXPECT_EQ(host.repaints, 0);
    EXPECT_TRUE(area->RichTextBytes().empty());
}

// Return and Escape in the name box, the effect list or the rich edit never close the dialog
// around the panel; Return in the rich edit starts a second paragraph.
TEST_F(TextPanelTest, EnterAndEscape_NeverCloseTheWindowAround) {
    QDialog window;
    panel->setParent(&window);
    panel->LoadNode(item);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::keyClick(Edit("nameEdit"), Qt::Key_Return);
    QTest::keyClick(Edit("nameEdit"), Qt::Key_Escape);
    QTest::keyClick(List("effectList"), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(panel->isVisible());

    QTest::keyClicks(Rich(), "a");
    QTest::keyClick(Rich(), Qt::Key_Return);
    QTest::keyClicks(Rich(), "b");
    QTest::keyClick(Rich(), Qt::Key_Escape);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Rich()->document()->blockCount(), 2);
    // Reparented back to null before the dialog on the stack is destroyed, so the dialog does not
    // delete the panel that the unique_ptr still owns.
    panel->setParent(nullptr);
}

// Showing and activating the panel moves the keyboard focus into the rich edit.
TEST_F(TextPanelTest, Focus_ShowingLeadsToTheRichText) {
    panel->hide();
    panel->show();
    QApplication::setActiveWindow(panel.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    EXPECT_TRUE(Rich()->hasFocus());
}

// The geometry boxes only show: they look read-only, and what is typed at them never reaches
// the text (a triple-click in 宽度, Ctrl+A and "999" once replaced a whole text).
TEST_F(TextPanelTest, GeometryBoxes_LookReadOnlyAndKeepTypingOutOfTheText) {
    panel->hide();
    panel->show();
    QApplication::setActiveWindow(panel.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    QTest::keyClicks(Rich(), "price list");
    for (const char* name : {"xEdit", "yEdit", "widthEdit", "heightEdit"}) {
        QLineEdit* box = Edit(name);
        const QString shown = box->text();
        EXPECT_TRUE(box->isReadOnly()) << name;
        EXPECT_EQ(box->palette().color(QPalette::Base), box->palette().color(QPalette::Window))
            << name << " looks like a box to type in";
        const QPoint middle = box->rect().center();
        QTest::mouseDClick(box, Qt::LeftButton, {}, middle);
        QTest::mouseClick(box, Qt::LeftButton, {}, middle);
        QWidget* typedAt = QApplication::focusWidget();
        ASSERT_NE(typedAt, nullptr);
        QTest::keyClick(typedAt, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typedAt, "999");
        EXPECT_EQ(Rich()->toPlainText(), QStringLiteral("price list")) << name;
        EXPECT_EQ(box->text(), shown) << name;
    }
}

}  // namespace
}  // namespace ledsign
