/*
 * Drives the main window through its own commands, with the prompter fixture standing in for every
 * dialog. It covers the menu and toolbar tables and the menu bar built from them, what opens at
 * start-up, closing, Save and Save As, Open and New, adding and deleting nodes, screen settings
 * behind the password, selection and preview. Window tests call Start(), then queue answers, file
 * names or dialog handlers on prompter_ before running a command. They check the result through
 * project(), the tree, the current panel and the list of prompts asked, and the queued items are
 * used in the order the prompts appear.
 */
#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "main_window_fixture.h"
#include "model/clock_area.h"
#include "model/text_area.h"
#include "ui/common/command_ids.h"
#include "ui/common/language_setting.h"
#include "ui/panels/text_panel.h"
#include "ui/preview/screen_view.h"
#include "ui/window/main_menu.h"

namespace ledsign::test {
namespace {

// --- Menu and toolbar ----------------------------------------------------------------------

TEST(MainMenuTable, PopupsAndItemsInOrderWithTheirTexts) {
    // MainMenu() is a plain table, so its popups and items are checked without creating a window.
    QStringList titles;
    for (const MenuPopup& p : MainMenu())
        titles << p.title;
    EXPECT_EQ(titles, (QStringList{"文件(&F)", "操作(&T)", "设置(&V)", "开关机(&Q)", "帮助(&H)"}));
    const auto& file = MainMenu()[0].items;
    // The specified seven items, then a separator and our own 从模板新建….
    ASSERT_EQ(file.size(), 9);
    EXPECT_EQ(file[0].text, QStringLiteral("新建(&N)\t"));
    // Command 0 marks entries that run no command, as the separator at index 7 does.
    EXPECT_EQ(file[2].command, 0);
    EXPECT_EQ(file[3].text, QStringLiteral("保存 (&S)"));
    EXPECT_EQ(file[6].text, QStringLiteral("关    闭(&C)"));
    EXPECT_EQ(file[7].command, 0);
    EXPECT_EQ(file[8].command, kCmdNewFromTemplate);
    const auto& ops = MainMenu()[1].items;
    ASSERT_EQ(ops.size(), 10);
    EXPECT_EQ(ops[5].text, QStringLiteral("预览(R)"));
    EXPECT_EQ(ops[8].command, kCmdSend);
    EXPECT_EQ(ops[9].command, kCmdMultiSend) << "our own command comes after the system's";
    EXPECT_EQ(ops[9].text, QStringLiteral("发送到多个显示屏"));
    EXPECT_EQ(MainMenu()[4].items[0].text, QStringLiteral("关于控制卡软件"));
}

TEST(MainMenuTable, ToolbarHasTenPositionsWithASeparatorThird) {
    QStringList texts;
    for (const ToolButton& b : MainToolBar())
        texts << b.text;
    // The empty third text is the separator position between the file buttons and the add buttons.
    EXPECT_EQ(texts, (QStringList{"打开", "保存", "", "添加节目", "添加单行", "添加多行",
                                  "添加时间", "矫正时间", "演示", "发送"}));
}

TEST_F(MainWindowTest, MenuBarCarriesEveryCommandAndTheTitle) {
    CTavrelDlg& w = Start();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("LED控制软件V2.0---Orvane"));
    const QList<QAction*> popups = w.menuBar()->actions();
    // The specified menus in their order, then the editor's own 编辑 and language menus.
    ASSERT_EQ(popups.size(), 7);
    const QStringList titles = {QStringLiteral("文件(&F)"),         QStringLiteral("操作(&T)"),
                                QStringLiteral("设置(&V)"),         QStringLiteral("开关机(&Q)"),
                                QStringLiteral("帮助(&H)"),         QStringLiteral("编辑(&E)"),
                                QStringLiteral("语言 Language(&L)")};
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(popups[i]->text(), titles[i]) << i;
    // Each command the menus offer must have a QAction the window can look up.
    for (int id :
         {kCmdNew, kCmdOpen, kCmdSave, kCmdSaveAs, kCmdClose, kCmdAddProgram, kCmdAddSingleLine,
          kCmdAddMultiLine, kCmdAddClock, kCmdPreview, kCmdSyncTime, kCmdSend, kCmdScreenSettings,
          kCmdReset, kCmdForceOn, kCmdForceOff, kCmdTimedPower, kCmdAbout}) {
        EXPECT_NE(w.commandAction(id), nullptr) << id;
    }
}

// --- Start-up ------------------------------------------------------------------------------

TEST_F(MainWindowTest, NoLastProject_DefaultProjectUntitledWithTreeAndView) {
    CTavrelDlg& w = Start();
    EXPECT_TRUE(w.untitled());
    EXPECT_TRUE(prompter_.asked().empty());
    ASSERT_EQ(project().programCount(), 1);
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->text(0), QStringLiteral("显示屏"));
    ASSERT_NE(ProgramItem(0), nullptr);
    EXPECT_EQ(ProgramItem(0)->text(0), QStringLiteral("节目0"));
    ASSERT_EQ(ProgramItem(0)->childCount(), 1);
    EXPECT_EQ(ProgramItem(0)->child(0)->text(0), QStringLiteral("单行文本"));
    EXPECT_EQ(w.currentPanel(), reinterpret_cast<QWidget*>(w.textPanel()));
    // The screen view sits at (20, 20), the same place Open and ApplyScreenSize put it.
    EXPECT_EQ(w.screenView()->pos(), QPoint(20, 20));
}

TEST_F(MainWindowTest, LastProjectWinsOverLedIniSize) {
    QFile ini(PathIn("LED.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // LED.ini asks for 320 × 64, but the window uses the 256 × 80 of the recorded last project.
    ini.write("[SCREEN]\r\nwidth=320\r\nheight=64\r\n");
    ini.close();
    const QString last = WriteProject("last.pro", 256, 80);
    settings().WriteLastProject(last);
    CTavrelDlg& w = Start();
    EXPECT_FALSE(w.untitled());
    EXPECT_EQ(project().screen.Width, 256);
    EXPECT_EQ(project().screen.Height, 80);
    // The view is the screen size plus 23 by 8: 256 × 80 gives 279 × 88, just as 192 × 48 gives
    // 215 × 56 and 512 × 128 gives 535 × 136 further down.
    EXPECT_EQ(w.screenView()->size(), QSize(279, 88));
}

TEST_F(MainWindowTest, DamagedLastProject_DefaultProjectWithoutMessageAndSaveAsksForName) {
    QFile bad(PathIn("bad.pro"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file is cut off inside an element, so it cannot load.
    bad.write("<LEDProject><Screen");
    bad.close();
    settings().WriteLastProject(bad.fileName());
    CTavrelDlg& w = Start();
    // A damaged last project falls back to the untitled default project without any prompt.
    EXPECT_TRUE(w.untitled());
    EXPECT_TRUE(prompter_.asked().empty());
    prompter_.QueueFile({});
    // Save on this untitled project opens the save file dialog instead of writing to bad.pro.
    w.RunCommand(kCmdSave);
    ASSERT_EQ(prompter_.asked().size(), 1u);
    EXPECT_EQ(prompter_.asked()[0].kind, QStringLiteral("save"));
}

// --- Keys and closing ----------------------------------------------------------------------

TEST_F(MainWindowTest, CloseYesOnUntitledRunsSaveAsAndCancellingStillCloses) {
    CTavrelDlg& w = Start();
    // Yes on an untitled project leads to the save file dialog. The close still goes ahead after
    // it, and the screen view closes with the window.
    prompter_.QueueAnswer(Answer::kYes);
    prompter_.QueueFile({});
    EXPECT_TRUE(w.close());
    ASSERT_EQ(prompter_.asked().size(), 2u);
    EXPECT_EQ(prompter_.asked()[1].kind, QStringLiteral("save"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.screenView()->isVisible());
}

TEST_F(MainWindowTest, CloseYesWhoseSaveCannotWriteKeepsTheWindowOpen) {
    CTavrelDlg& w = Start();
    prompter_.QueueAnswer(Answer::kYes);
    prompter_.QueueFile(PathIn("missing-folder/x.pro"));
    // The failed save keeps the window and its screen view open so the edits are not lost.
    // Answering No the next time closes it.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(prompter_.LastText().startsWith(QStringLiteral("项目保存失败")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.screenView()->isVisible());

    prompter_.QueueAnswer(Answer::kNo);  // the operator gives up on the edits
    EXPECT_TRUE(w.close());
}

TEST_F(MainWindowTest, CloseAsksEveryTimeEvenRightAfterASave) {
    CTavrelDlg& w = Start();
    prompter_.QueueFile(PathIn("saved"));
    // A fresh save is not enough to skip the question: close asks with the save-changes text each
    // time.
    w.RunCommand(kCmdSaveAs);
    prompter_.QueueAnswer(Answer::kCancel);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(prompter_.LastText(), QStringLiteral("是否要保存更改"));
    prompter_.QueueAnswer(Answer::kNo);
    EXPECT_TRUE(w.close());
}

// --- Save and Save As ----------------------------------------------------------------------

TEST_F(MainWindowTest, SaveAsAppendsProRecordsProfileAndSaveWritesThere) {
    CTavrelDlg& w = Start();
    // "a.b" already has a suffix, yet .pro is still added. The save dialog's default suffix is
    // empty, so the .pro comes from the window, not the dialog.
    prompter_.QueueFile(PathIn("a.b"));
    w.RunCommand(kCmdSaveAs);
    const QString written = PathIn("a.b.pro");
    EXPECT_TRUE(QFileInfo::exists(written));
    EXPECT_FALSE(w.untitled());
    EXPECT_EQ(settings().ReadLastProject(), written);
    ASSERT_EQ(prompter_.fileDialogs().size(), 1u);
    EXPECT_EQ(prompter_.fileDialogs()[0].folder, dir_.path());
    EXPECT_TRUE(prompter_.fileDialogs()[0].defaultSuffix.isEmpty());

    project().ProgramAt(0)->NodeName = QStringLiteral("改名");
    w.RunCommand(kCmdSave);
    ProjectModel reread;
    ASSERT_TRUE(LoadProject(written, reread));
    EXPECT_EQ(reread.ProgramAt(0)->NodeName, QStringLiteral("改名"));
}

TEST_F(MainWindowTest, SaveAsOntoAnExistingFile_NoSavesNothing) {
    CTavrelDlg& w = Start();
    const QString existing = WriteProject("old.pro", 64, 32);
    // The file's bytes are captured before Save As so they can be compared afterwards.
    const QByteArray before = [&] {
        QFile f(existing);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    prompter_.QueueFile(existing);
    prompter_.QueueAnswer(Answer::kNo);
    w.RunCommand(kCmdSaveAs);
    ASSERT_EQ(prompter_.asked().size(), 2u);
    // The second prompt asks whether to replace the existing file. No leaves the file
    // byte-for-byte as it was and the project untitled.
    EXPECT_EQ(prompter_.asked()[1].text, QStringLiteral("%1 已经存在，要替换它吗？").arg(existing));
    EXPECT_EQ(prompter_.asked()[1].caption, QStringLiteral("文件覆盖询问"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_TRUE(w.untitled());
}

TEST_F(MainWindowTest, SaveThatCannotWriteSaysSo) {
    CTavrelDlg& w = Start();
    prompter_.QueueFile(PathIn("missing-folder/x.pro"));
    w.RunCommand(kCmdSaveAs);
    // The write failure is reported, and the project stays untitled with no path taken.
    EXPECT_TRUE(prompter_.LastText().startsWith(QStringLiteral("项目保存失败")));
    EXPECT_TRUE(w.untitled());
}

// --- Open and New --------------------------------------------------------------------------

// The language menu comes after the specified menus: it shows the language in use and keeps
// the operator's choice in LED.ini for the next start.
TEST_F(MainWindowTest, LanguageMenu_ShowsTheLanguageAndKeepsTheChoice) {
    CTavrelDlg& w = Start();
    const QList<QAction*> bar = w.menuBar()->actions();
    ASSERT_GE(bar.size(), 6);
    // The first five menus follow the MainMenu table, and the language menu comes last.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar[i]->text(), MainMenu()[i].title) << "the specified menus come first";
    QMenu* language = bar.last()->menu();
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->objectName(), QStringLiteral("languageMenu"));
    EXPECT_TRUE(bar.last()->text().contains(QStringLiteral("Language")));
    EXPECT_TRUE(bar.last()->text().contains(QStringLiteral("语言")));

    QHash<QString, QAction*> items;
    for (QAction* item : language->actions())
        items.insert(item->text(), item);
    ASSERT_TRUE(items.contains(QStringLiteral("现在 Now: 中文")));
    // The entry naming the language in use only informs, so it is disabled.
    EXPECT_FALSE(items[QStringLiteral("现在 Now: 中文")]->isEnabled());
    QAction* follow = items.value(QStringLiteral("跟随系统 Follow the system"));
    QAction* english = items.value(QStringLiteral("English"));
    QAction* chinese = items.value(QStringLiteral("中文"));
    ASSERT_TRUE(follow && english && chinese);
    // Follow the system is checked while no choice is saved.
    EXPECT_TRUE(follow->isChecked()) << "nothing chosen yet";

    // Choosing English saves it at once and tells the operator it takes effect at the next start.
    english->trigger();
    EXPECT_EQ(SavedInterfaceLanguage(settings()), InterfaceLanguage::kEnglish);
    EXPECT_TRUE(english->isChecked());
    EXPECT_TRUE(prompter_.LastText().contains(QStringLiteral("next start")));

    prompter_.Clear();
    // Chinese is already the language in use, so it is saved without a notice.
    chinese->trigger();  // the language in use: nothing to wait for
    EXPECT_EQ(SavedInterfaceLanguage(settings()), InterfaceLanguage::kChinese);
    EXPECT_TRUE(prompter_.asked().empty());

    // Following the system removes the key from LED.ini altogether instead of writing an empty
    // value.
    follow->trigger();
    EXPECT_EQ(SavedInterfaceLanguage(settings()), std::nullopt);
    QFile ini(settings().FilePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("Language"));
}

// The send dialog stands centred over the window the first time as every later time.
TEST_F(MainWindowTest, SendDialog_CentredOverTheWindowFromTheFirstOn) {
    CTavrelDlg& w = Start();
    w.move(300, 200);
    // A short wait lets the move take effect before the window's geometry is read.
    QTest::qWait(10);
    for (int time = 0; time < 2; ++time) {
        QRect placed;
        // The handler records where the dialog stands when shown, then rejects it.
        prompter_.QueueExec([&placed](QDialog& dialog) {
            placed = dialog.geometry();
            return QDialog::Rejected;
        });
        w.RunCommand(kCmdSend);
        ASSERT_TRUE(placed.isValid()) << time;
        const QPoint off = placed.center() - w.geometry().center();
        // Allows up to 2 pixels in total between the two centres.
        EXPECT_LE(off.manhattanLength(), 2)
            << "sending " << time << " at " << placed.x() << "," << placed.y();
    }
}

// A file that will not open says which file it is and what is wrong, under the first line
// "项目文件已经损坏", with the warning box.
TEST_F(MainWindowTest, OpenBadFile_NamesTheFileAndWhatItIsNot) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString what;
    };
    const Case cases[] = {
        {"logo.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         QStringLiteral("这不是项目文件。")},
        {"page.html", "<html><body>price list</body></html>", QStringLiteral("这不是项目文件。")},
        {"cut.pro", "<LEDProject>\n  <Screen Width=\"128\"\n    Height=",
         QStringLiteral("文件在第 3 行损坏。")},
        {"empty-name.pro",
         "<LEDProject><Screen NodeName=\"\" Width=\"128\" Height=\"64\"/></LEDProject>",
         QStringLiteral("文件中的项目数据不完整或有错误。")},
    };
    CTavrelDlg& w = Start();
    for (const Case& c : cases) {
        prompter_.Clear();
        prompter_.QueueFile(WriteFile(c.name, c.bytes));
        w.RunCommand(kCmdOpen);
        // Two prompts each time: the open file dialog, then the warning.
        ASSERT_EQ(prompter_.asked().size(), 2U) << c.name;
        const auto& told = prompter_.asked().back();
        EXPECT_EQ(told.kind, QStringLiteral("warn")) << c.name;
        // The header, the full path and the reason, on three lines.
        EXPECT_EQ(told.text, QStringLiteral("项目文件已经损坏\n%1\n%2").arg(PathIn(c.name), c.what))
            << c.name;
        EXPECT_FALSE(told.caption.isEmpty());
    }
}

TEST_F(MainWindowTest, OpenDamagedFileKeepsTheProject) {
    CTavrelDlg& w = Start();
    project().ProgramAt(0)->NodeName = QStringLiteral("保留");
    prompter_.QueueFile(WriteFile("bad.pro", "not xml"));
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(prompter_.LastText(),
              QStringLiteral("项目文件已经损坏\n%1\n这不是项目文件。").arg(PathIn("bad.pro")));
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("保留"));
    // The tree still points at the same program object, so the failed open rebuilt nothing.
    EXPECT_EQ(NodeProgram(ProgramItem(0)), project().ProgramAt(0));
    EXPECT_TRUE(w.untitled());
}

TEST_F(MainWindowTest, OpenReplacesProjectPlacesViewAndRecordsProfile) {
    CTavrelDlg& w = Start();
    const QString path = WriteProject("three.pro", 256, 80, 3, kAreaMultiLine);
    // The view is moved away first so the check below shows that Open put it back at (20, 20).
    w.screenView()->move(0, 0);
    prompter_.QueueFile(path);
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(prompter_.LastText(), QStringLiteral("打开成功"));
    // Unlike the save dialog, the open dialog has "pro" as its default suffix.
    EXPECT_EQ(prompter_.fileDialogs()[0].defaultSuffix, QStringLiteral("pro"));
    EXPECT_EQ(project().programCount(), 3);
    EXPECT_EQ(Root()->childCount(), 3);
    EXPECT_FALSE(w.untitled());
    EXPECT_EQ(settings().ReadLastProject(), path);
    EXPECT_EQ(w.screenView()->pos(), QPoint(20, 20));
    EXPECT_EQ(w.screenView()->size(), QSize(279, 88));
}

TEST_F(MainWindowTest, NewMakesTheDefaultProjectUntitledWithoutAsking) {
    CTavrelDlg& w = Start();
    const QString path = WriteProject("two.pro", 128, 32, 2);
    prompter_.QueueFile(path);
    w.RunCommand(kCmdOpen);
    prompter_.Clear();
    w.RunCommand(kCmdNew);
    // Open left nothing unsaved, so New replaces the project without asking.
    EXPECT_TRUE(prompter_.asked().empty());
    EXPECT_TRUE(w.untitled());
    EXPECT_EQ(project().programCount(), 1);
    EXPECT_EQ(Root()->childCount(), 1);
}

// --- Adding and deleting -------------------------------------------------------------------

TEST_F(MainWindowTest, AddAreaWithTheScreenNodeSelectedAsksForAProgram) {
    CTavrelDlg& w = Start();
    Select(Root());
    EXPECT_EQ(project().currentProgram, nullptr);
    for (int id : {kCmdAddSingleLine, kCmdAddMultiLine, kCmdAddClock}) {
        prompter_.Clear();
        w.RunCommand(id);
        EXPECT_EQ(prompter_.LastText(), QStringLiteral("请选择节目")) << id;
    }
    // None of the refused commands added an area.
    EXPECT_EQ(project().ProgramAt(0)->areaCount(), 1);
}

TEST_F(MainWindowTest, AddSingleLineToAProgramWithText_SaysFull) {
    CTavrelDlg& w = Start();
    Select(ProgramItem(0));
    w.RunCommand(kCmdAddSingleLine);
    // The default program already has its single-line text, so another is refused.
    EXPECT_EQ(prompter_.LastText(), QStringLiteral("当前节目已满，请先添加新节目"));
    EXPECT_EQ(project().ProgramAt(0)->areaCount(), 1);
    EXPECT_EQ(ProgramItem(0)->childCount(), 1);
}

TEST_F(MainWindowTest, AddClockTo256x80ProgramMovesTextDownAndSelectsClock) {
    const QString path = WriteProject("wide.pro", 256, 80);
    settings().WriteLastProject(path);
    CTavrelDlg& w = Start();
    Select(ProgramItem(0)->child(0));
    w.RunCommand(kCmdAddClock);
    ProgramNode* program = project().ProgramAt(0);
    ASSERT_NE(program->Clock(), nullptr);
    // On 256 × 80, adding the clock moves the text area's top down by 16, from 3 to 19. The new
    // clock node is then selected and its panel shown.
    EXPECT_EQ(program->TextArea()->top, 3 + 16);
    QTreeWidgetItem* current = tree().currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(0), QStringLiteral("时间"));
    EXPECT_EQ(NodeArea(current), program->Clock());
    EXPECT_EQ(w.currentPanel(), reinterpret_cast<QWidget*>(w.clockPanel()));

    prompter_.Clear();
    w.RunCommand(kCmdAddClock);
    EXPECT_EQ(prompter_.LastText(), QStringLiteral("屏幕太小或已经添加时间"));
}

TEST_F(MainWindowTest, AddTextToAnEmptyProgramInsertsAndSelectsTheNode) {
    CTavrelDlg& w = Start();
    Select(Root());
    w.RunCommand(kCmdAddProgram);
    ASSERT_EQ(project().programCount(), 2);
    QTreeWidgetItem* second = ProgramItem(1);
    ASSERT_NE(second, nullptr);
    // A new program is selected at once, so the next area command goes to it.
    EXPECT_EQ(tree().currentItem(), second);
    w.RunCommand(kCmdAddMultiLine);
    ASSERT_EQ(second->childCount(), 1);
    EXPECT_EQ(second->child(0)->text(0), QStringLiteral("多行文本"));
    EXPECT_EQ(tree().currentItem(), second->child(0));
    EXPECT_EQ(w.textPanel()->currentArea(), project().ProgramAt(1)->TextArea());
}

TEST_F(MainWindowTest, AddProgramAtTheLimitIsRefused) {
    CTavrelDlg& w = Start();
    // Programs are added to the model directly, so RebuildTree brings the tree in line before the
    // command runs.
    while (project().programCount() < kMaxPrograms)
        project().AddProgram();
    w.RebuildTree();
    w.RunCommand(kCmdAddProgram);
    EXPECT_EQ(prompter_.LastText(), QStringLiteral("已超最大节目数！"));
    EXPECT_EQ(project().programCount(), kMaxPrograms);
}

TEST_F(MainWindowTest, DeletingTheOnlyAreaLeavesTheProgramNodeSelected) {
    CTavrelDlg& w = Start();
    Select(ProgramItem(0)->child(0));
    prompter_.QueueAnswer(Answer::kNo);
    w.RunCommand(kCmdDeleteArea);
    EXPECT_EQ(project().ProgramAt(0)->areaCount(), 1);

    prompter_.QueueAnswer(Answer::kYes);
    w.RunCommand(kCmdDeleteArea);
    EXPECT_EQ(prompter_.asked().back().text, QStringLiteral("是否要删除"));
    EXPECT_EQ(project().ProgramAt(0)->areaCount(), 0);
    ASSERT_NE(ProgramItem(0), nullptr);
    EXPECT_EQ(ProgramItem(0)->childCount(), 0);
    // With its only area gone, the program node is selected and its panel shown.
    EXPECT_EQ(tree().currentItem(), ProgramItem(0));
    EXPECT_EQ(w.currentPanel(), reinterpret_cast<QWidget*>(w.programPanel()));
}

TEST_F(MainWindowTest, DeletingAClockSelectsTheRemainingTextArea) {
    const QString path = WriteProject("wide.pro", 256, 80);
    settings().WriteLastProject(path);
    CTavrelDlg& w = Start();
    Select(ProgramItem(0));
    w.RunCommand(kCmdAddClock);
    prompter_.QueueAnswer(Answer::kYes);
    w.RunCommand(kCmdDeleteArea);
    ProgramNode* program = project().ProgramAt(0);
    EXPECT_EQ(program->Clock(), nullptr);
    // With the clock gone, the text area moves back to top 3.
    EXPECT_EQ(program->TextArea()->top, 3);
    ASSERT_NE(tree().currentItem(), nullptr);
    EXPECT_EQ(NodeArea(tree().currentItem()), program->TextArea());
}

TEST_F(MainWindowTest, DeletingTheLastProgramIsRefused) {
    CTavrelDlg& w = Start();
    Select(ProgramItem(0));
    prompter_.QueueAnswer(Answer::kYes);
    // Yes is queued, but the deletion is refused anyway with a message.
    w.RunCommand(kCmdDeleteProgram);
    EXPECT_EQ(prompter_.LastText(), QStringLiteral("必须保留一个节目！"));
    EXPECT_EQ(project().programCount(), 1);
}

TEST_F(MainWindowTest, DeletingAProgramRebuildsTheTree) {
    CTavrelDlg& w = Start();
    w.RunCommand(kCmdAddProgram);
    Select(ProgramItem(1));
    prompter_.QueueAnswer(Answer::kYes);
    w.RunCommand(kCmdDeleteProgram);
    EXPECT_EQ(project().programCount(), 1);
    EXPECT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(ProgramItem(0)->text(0), QStringLiteral("节目0"));
}

TEST_F(MainWindowTest, ApplyScreenSizeMakesTheDefaultProjectInTheNewSize) {
    CTavrelDlg& w = Start();
    w.RunCommand(kCmdAddProgram);
    // ApplyScreenSize replaces the two programs with one untitled default program, whose text area
    // covers the whole 192 × 48 screen.
    w.ApplyScreenSize(192, 48);
    EXPECT_EQ(project().programCount(), 1);
    EXPECT_EQ(project().ProgramAt(0)->TextArea()->Rect(), WholeScreen(192, 48));
    EXPECT_TRUE(w.untitled());
    EXPECT_EQ(w.screenView()->size(), QSize(215, 56));
    EXPECT_EQ(w.screenView()->pos(), QPoint(20, 20));
}

// --- Selection, screen view and preview ----------------------------------------------------

TEST_F(MainWindowTest, SelectingTheRootClearsTheCurrentProgram) {
    CTavrelDlg& w = Start();
    Select(Root());
    EXPECT_EQ(project().currentProgram, nullptr);
    EXPECT_EQ(w.currentPanel(), reinterpret_cast<QWidget*>(w.screenPanel()));
    Select(ProgramItem(0));
    EXPECT_EQ(project().currentProgram, project().ProgramAt(0));
    EXPECT_EQ(w.currentPanel(), reinterpret_cast<QWidget*>(w.programPanel()));
}

TEST_F(MainWindowTest, EachSelectionRepaintsTheScreenView) {
    CTavrelDlg& w = Start();
    const int before = w.screenView()->paintCount();
    Select(Root());
    Select(ProgramItem(0));
    // paintCount rises by exactly one per selection.
    EXPECT_EQ(w.screenView()->paintCount(), before + 2);
}

TEST_F(MainWindowTest, PreviewHidesTheMainWindowAndStopPutsTheViewAtTheOrigin) {
    CTavrelDlg& w = Start();
    w.RunCommand(kCmdPreview);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.screenView()->previewMode());
    EXPECT_TRUE(w.stopWindow()->isVisible());
    // Preview runs on a 60 ms timer of the precise type.
    EXPECT_TRUE(w.previewTimer().isActive());
    EXPECT_EQ(w.previewTimer().interval(), 60);
    EXPECT_EQ(w.previewTimer().timerType(), Qt::PreciseTimer);

    w.StopPreview();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.previewTimer().isActive());
    EXPECT_FALSE(w.stopWindow()->isVisible());
    EXPECT_FALSE(w.screenView()->previewMode());
    // After stopping, the view stands at (0, 0), not back at (20, 20).
    EXPECT_EQ(w.screenView()->pos(), QPoint(0, 0));
}

TEST_F(MainWindowTest, PreviewWindowsRefuseCloseRequestsSoStopStaysReachable) {
    CTavrelDlg& w = Start();
    w.RunCommand(kCmdPreview);
    EXPECT_FALSE(w.stopWindow()->close());
    EXPECT_FALSE(w.screenView()->close());
    EXPECT_TRUE(w.stopWindow()->isVisible());
    EXPECT_TRUE(w.screenView()->isVisible());

    // Clicking the stop button ends preview just as StopPreview does.
    QTest::mouseClick(w.stopWindow()->button(), Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.screenView()->isVisible());

    prompter_.QueueAnswer(Answer::kNo);
    // Closing the main window, with No to the question, takes both preview windows with it.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.screenView()->isVisible());
    EXPECT_FALSE(w.stopWindow()->isVisible());
}

TEST_F(MainWindowTest, MinimisingHidesTheScreenViewAndRestoringShowsIt) {
    CTavrelDlg& w = Start();
    w.setWindowState(Qt::WindowMinimized);
    // processEvents lets the window-state change reach the window before visibility is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.screenView()->isVisible());
    w.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.screenView()->isVisible());
}

}  // namespace
}  // namespace ledsign::test

namespace ledsign::test {
namespace {

// Returns the first push button in the dialog whose text matches exactly, or nullptr.
QPushButton* ButtonWithText(QDialog& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

TEST_F(MainWindowTest, ScreenSettingsBehindThePasswordApplyTheCardsRange) {
    // A default project of 1024 × 128 on a KV-S1, and a port every machine lists.
    QFile ini(PathIn("LED.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SCREEN]\r\nwidth=1024\r\nheight=128\r\n[PORTS]\r\nCOM1=tcp://127.0.0.1:9\r\n");
    ini.close();
    CTavrelDlg& w = Start();
    ASSERT_EQ(project().screen.Width, 1024);
    ASSERT_EQ(project().screen.cardType, kCardKvS1);
    // The first handler sees the password dialog; the second sees the settings dialog and confirms
    // it without changes.
    prompter_.QueueExec([](QDialog& password) {
        EXPECT_EQ(password.windowTitle(), QStringLiteral("请输入密码"));
        return int(QDialog::Accepted);
    });
    prompter_.QueueExec([](QDialog& settings) {
        EXPECT_EQ(settings.windowTitle(), QStringLiteral("设置屏参"));
        QPushButton* ok = ButtonWithText(settings, QStringLiteral("确认"));
        EXPECT_NE(ok, nullptr);
        // The button is checked before clicking, so a missing button fails the test instead of
        // crashing it.
        if (ok != nullptr)
            ok->click();
        return settings.result();
    });
    EXPECT_FALSE(w.cardModelKnown());
    w.RunCommand(kCmdScreenSettings);
    // Confirming brings the width to 512 while the height stays 128. The new size gives an
    // untitled default project with the screen node and its panel selected.
    EXPECT_EQ(project().screen.Width, 512);
    EXPECT_EQ(project().screen.Height, 128);
    EXPECT_TRUE(w.cardModelKnown()) << "the operator chose the model";
    EXPECT_TRUE(w.untitled());
    EXPECT_EQ(tree().currentItem(), Root());
    EXPECT_EQ(w.currentPanel(), reinterpret_cast<QWidget*>(w.screenPanel()));
    EXPECT_EQ(w.screenView()->size(), QSize(535, 136));
    Settings s = settings();
    ScreenParams stored;
    s.ReadScreenSettings(stored);
    // LED.ini holds the new width as well.
    EXPECT_EQ(stored.Width, 512);
}

TEST_F(MainWindowTest, ScreenSettingsWithACancelledPasswordChangeNothing) {
    CTavrelDlg& w = Start();
    const int width = project().screen.Width;
    prompter_.QueueExec([](QDialog&) { return int(QDialog::Rejected); });
    w.RunCommand(kCmdScreenSettings);
    // A rejected password stops there: it is the only prompt, and nothing changes.
    EXPECT_EQ(prompter_.asked().size(), 1u);
    EXPECT_EQ(project().screen.Width, width);
    EXPECT_FALSE(w.cardModelKnown());
}

}  // namespace
}  // namespace ledsign::test

namespace ledsign::test {
namespace {

TEST_F(MainWindowTest, PreviewStartedAgainBeginsAtTheFirstProgramWithEffectsReset) {
    CTavrelDlg& w = Start();
    w.RunCommand(kCmdAddProgram);
    w.RunCommand(kCmdAddProgram);
    ProgramNode* first = project().ProgramAt(0);
    first->RemoveArea(first->AreaAt(0));
    // Program 0 was emptied in the model directly, so RebuildTree is needed for the tree to drop
    // its area.
    w.RebuildTree();
    w.RunCommand(kCmdPreview);
    // Programs without areas end their cycle at once: each tick moves the show on.
    w.screenView()->Tick();
    w.screenView()->Tick();
    // The two ticks have moved the show past program 0.
    EXPECT_NE(project().previewIndex, 0);
    w.StopPreview();
    w.RunCommand(kCmdPreview);
    // Starting preview again goes back to the first program.
    EXPECT_EQ(project().previewIndex, 0);
    EXPECT_TRUE(w.screenView()->previewMode());
    w.StopPreview();
}

}  // namespace
}  // namespace ledsign::test
