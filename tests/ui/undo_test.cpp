// Undo and redo of the project: edits made through the real widgets and commands, undone and
// redone through the 编辑 menu's actions and the keys, compared by the files they save.
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <memory>

#include "main_window_fixture.h"
#include "model/clock_area.h"
#include "model/clock_style.h"
#include "model/text_area.h"
#include "render/enter_mode.h"
#include "ui/common/command_ids.h"
#include "ui/panels/clock_panel.h"
#include "ui/panels/program_panel.h"
#include "ui/panels/screen_panel.h"
#include "ui/panels/text_panel.h"
#include "ui/richtext/rich_edit.h"
#include "ui/undo/project_history.h"

namespace ledsign::test {
namespace {

class UndoTest : public MainWindowTest {
  protected:
    ProjectHistory& History() { return window_->history(); }
    QAction* UndoAction() { return History().undoAction(); }
    QAction* RedoAction() { return History().redoAction(); }
    CLEDRichEditCtrl* Rich() { return window_->textPanel()->richEdit(); }

    QByteArray ReadAll(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    // Save As through the window, as the operator does; returns the file's bytes.
    QByteArray SaveAs(const QString& name) {
        prompter_.QueueFile(PathIn(name));
        window_->RunCommand(kCmdSaveAs);
        return ReadAll(PathIn(name));
    }

    // Runs the command with "是否要删除" answered Yes.
    void Delete(int command) {
        prompter_.QueueAnswer(Answer::kYes);
        window_->RunCommand(command);
    }

    void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    QComboBox* TextList(const char* name) {
        return window_->textPanel()->findChild<QComboBox*>(name);
    }

    int UndoAll() {
        int steps = 0;
        while (UndoAction()->isEnabled()) {
            UndoAction()->trigger();
            ++steps;
        }
        return steps;
    }
    int RedoAll() {
        int steps = 0;
        while (RedoAction()->isEnabled()) {
            RedoAction()->trigger();
            ++steps;
        }
        return steps;
    }

    // A 256 × 80 project of two programs with texts, one of them with a clock.
    QString WriteStartProject() {
        ProjectModel p;
        p.screen.Width = 256;
        p.screen.Height = 80;
        for (const char* text : {"first", "second"}) {
            auto* area = static_cast<CText*>(p.AddProgram()->CreateArea(kAreaMultiLine));
            area->SetRichText(QStringLiteral("{\\rtf1\\ansi %1\\par}").arg(QLatin1String(text)));
        }
        p.ProgramAt(1)->CreateArea(kAreaClock);
        const QString path = PathIn(QStringLiteral("start.pro"));
        EXPECT_TRUE(SaveProject(p, path));
        return path;
    }
};

// Every kind of edit, made as the operator makes it, undone to the opened file and redone to
// the edited one, byte for byte.
TEST_F(UndoTest, RoundTrip_UndoAllSavesTheOpenedFileAndRedoAllTheEditedOne) {
    CTavrelDlg& w = Start();
    const QString start = WriteStartProject();
    ASSERT_TRUE(w.OpenProjectFile(start));
    const QByteArray original = ReadAll(start);
    EXPECT_FALSE(UndoAction()->isEnabled()) << "an opened project has no history";

    // A program added, renamed, given a text area with typed text, effect, speed, still time.
    w.RunCommand(kCmdAddProgram);
    EXPECT_EQ(UndoAction()->text(), QStringLiteral("撤销 添加节目"));
    Select(ProgramItem(2));
    QTest::keyClicks(w.programPanel()->findChild<QLineEdit*>(), "X");
    w.RunCommand(kCmdAddSingleLine);
    QTest::keyClicks(Rich(), "Hello");
    Choose(TextList("effectList"), 3);
    Choose(TextList("speedList"), 2);
    Choose(TextList("stillList"), 5);
    // A clock added to the first program, then another style.
    Select(ProgramItem(0));
    w.RunCommand(kCmdAddClock);
    auto* clock = static_cast<CTimeItem*>(NodeArea(tree().currentItem()));
    ASSERT_NE(clock, nullptr);
    int other = 0;
    for (int style : {kClockSingleLine, kClockTwoLine112, kClockTwoLine80, kClockThreeLine112,
                      kClockThreeLine80}) {
        if ((clock->styleMask & style) != 0 && style != EffectiveClockStyle(clock->timeFlag))
            other = style;
    }
    ASSERT_NE(other, 0) << "a second style fits 256 x 80";
    w.clockPanel()->styleButton(other)->click();
    EXPECT_EQ(UndoAction()->text(), QStringLiteral("撤销 修改时钟样式"));
    // The screen renamed, the second program's clock and then the program itself deleted.
    Select(Root());
    QTest::keyClicks(w.screenPanel()->findChild<QLineEdit*>(), "Y");
    Select(ProgramItem(1)->child(1));
    Delete(kCmdDeleteArea);
    Select(ProgramItem(1));
    Delete(kCmdDeleteProgram);
    ASSERT_EQ(project().programCount(), 2);
    EXPECT_TRUE(w.hasUnsavedChanges());

    const QByteArray edited = SaveAs(QStringLiteral("edited.pro"));
    ASSERT_NE(edited, original);
    EXPECT_EQ(UndoAll(), 12);
    EXPECT_TRUE(w.hasUnsavedChanges()) << "undone away from edited.pro";
    EXPECT_EQ(RedoAll(), 12);
    EXPECT_FALSE(w.hasUnsavedChanges()) << "redone to edited.pro";
    EXPECT_EQ(SaveAs(QStringLiteral("redone.pro")), edited);
    EXPECT_EQ(UndoAll(), 12);
    EXPECT_EQ(SaveAs(QStringLiteral("undone.pro")), original);
}

// After an undo the tree, the shown node and its panel are the restored ones.
TEST_F(UndoTest, Undo_ShowsTheNodeItChangedWithItsRestoredValues) {
    CTavrelDlg& w = Start();
    ASSERT_TRUE(w.OpenProjectFile(WriteStartProject()));
    Select(ProgramItem(0)->child(0));
    Choose(TextList("speedList"), 4);
    Select(ProgramItem(1));
    QTest::keyClicks(w.programPanel()->findChild<QLineEdit*>(), "Z");
    EXPECT_EQ(ProgramItem(1)->text(0), QStringLiteral("节目1Z"));

    UndoAction()->trigger();
    EXPECT_EQ(tree().currentItem(), ProgramItem(1));
    EXPECT_EQ(ProgramItem(1)->text(0), QStringLiteral("节目1"));
    EXPECT_EQ(w.programPanel()->findChild<QLineEdit*>()->text(), QStringLiteral("节目1"));
    EXPECT_EQ(RedoAction()->text(), QStringLiteral("重做 重命名"));

    UndoAction()->trigger();
    EXPECT_EQ(tree().currentItem(), ProgramItem(0)->child(0));
    EXPECT_EQ(w.currentPanel(), reinterpret_cast<QWidget*>(w.textPanel()));
    EXPECT_EQ(TextList("speedList")->currentIndex(),
              project().ProgramAt(0)->AreaAt(0)->EnterSpeed - 1);
    EXPECT_FALSE(w.hasUnsavedChanges());
    EXPECT_EQ(UndoAction()->text(), QStringLiteral("撤销"));
}

// Typing is one step until the burst ends: a pause, the caret put elsewhere, focus elsewhere.
TEST_F(UndoTest, TextBurst_TypingIsOneStepUntilItEnds) {
    struct Case {
        const char* name;
        std::function<void()> between;
        int steps;  // steps for "abc" then "de"
    };
    const Case cases[] = {
        {"typing on", [] {}, 1},
        {"pause", [this] { QTest::qWait(120); }, 2},
        {"caret moved",
         [this] {
             Rich()->moveCursor(QTextCursor::Start);
             Rich()->moveCursor(QTextCursor::End);
         },
         2},
        {"focus left",
         [this] {
             QEvent out(QEvent::FocusOut);
             QApplication::sendEvent(Rich(), &out);
         },
         2},
    };
    CTavrelDlg& w = Start();
    History().setBurstPauseMs(60);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.RunCommand(kCmdNew);
        CText* area = project().ProgramAt(0)->TextArea();
        const std::string empty = area->RichTextBytes();
        QTest::keyClicks(Rich(), "abc");
        c.between();
        QTest::keyClicks(Rich(), "de");
        EXPECT_EQ(History().stack().count(), c.steps);
        EXPECT_EQ(UndoAction()->text(), QStringLiteral("撤销 编辑文本"));
        UndoAction()->trigger();
        EXPECT_EQ(Rich()->toPlainText(), c.steps == 1 ? QString() : QStringLiteral("abc"));
        UndoAll();
        EXPECT_EQ(project().ProgramAt(0)->TextArea()->RichTextBytes(), empty);
        EXPECT_FALSE(w.hasUnsavedChanges());
    }
}

// A burst typed and deleted back to where it began leaves no step; a paste is its own step.
TEST_F(UndoTest, TextBurst_TypedBackToTheStartIsNoStepAndPasteIsItsOwn) {
    CTavrelDlg& w = Start();
    QTest::keyClicks(Rich(), "x");
    Rich()->moveCursor(QTextCursor::Start);
    Rich()->moveCursor(QTextCursor::End);
    ASSERT_EQ(History().stack().count(), 1);
    QTest::keyClicks(Rich(), "ab");
    QTest::keyClick(Rich(), Qt::Key_Backspace);
    QTest::keyClick(Rich(), Qt::Key_Backspace);
    EXPECT_EQ(History().stack().count(), 1);

    QTest::keyClicks(Rich(), "ab");
    Rich()->insertPlainText(QStringLiteral("pasted"));
    QTest::keyClicks(Rich(), "cd");
    EXPECT_EQ(History().stack().count(), 4);
    UndoAction()->trigger();
    EXPECT_EQ(Rich()->toPlainText(), QStringLiteral("xabpasted"));
    UndoAction()->trigger();
    EXPECT_EQ(Rich()->toPlainText(), QStringLiteral("xab"));
    EXPECT_TRUE(w.hasUnsavedChanges());
}

// Choosing fly-in restyles the text; the effect and the restyled text are one step.
TEST_F(UndoTest, FlyIn_EffectAndRestyledTextAreOneStep) {
    CTavrelDlg& w = Start();
    QTest::keyClicks(Rich(), "abc");
    Rich()->moveCursor(QTextCursor::Start);
    CText* area = project().ProgramAt(0)->TextArea();
    const std::string typed = area->RichTextBytes();
    const int mode = area->EnterMode;
    QComboBox* effects = TextList("effectList");
    Choose(effects, effects->findData(kEnterFlyIn));
    area = project().ProgramAt(0)->TextArea();
    ASSERT_EQ(area->EnterMode, kEnterFlyIn);
    ASSERT_NE(area->RichTextBytes(), typed) << "fly-in restyles the text";
    EXPECT_EQ(History().stack().count(), 2);
    EXPECT_EQ(UndoAction()->text(), QStringLiteral("撤销 修改特技"));

    UndoAction()->trigger();
    area = project().ProgramAt(0)->TextArea();
    EXPECT_EQ(area->EnterMode, mode);
    EXPECT_EQ(area->RichTextBytes(), typed);
    EXPECT_EQ(effects->currentData().toInt(), mode);
    EXPECT_TRUE(TextList("sizeList")->isEnabled());
    RedoAction()->trigger();
    EXPECT_EQ(project().ProgramAt(0)->TextArea()->EnterMode, kEnterFlyIn);
    EXPECT_FALSE(TextList("sizeList")->isEnabled());
    EXPECT_TRUE(w.hasUnsavedChanges());
}

// Deleting the last work of a program or the project's last program in the list is undone
// whole; the refused delete of the only program records nothing.
TEST_F(UndoTest, Delete_LastAreaAndLastProgramAreUndoneWhole) {
    CTavrelDlg& w = Start();
    ASSERT_TRUE(w.OpenProjectFile(WriteStartProject()));
    const std::string before = ProjectToXml(project());

    Select(ProgramItem(1)->child(1));
    Delete(kCmdDeleteArea);
    Select(ProgramItem(1)->child(0));
    Delete(kCmdDeleteArea);
    EXPECT_EQ(ProgramItem(1)->childCount(), 0);
    Select(ProgramItem(1));
    Delete(kCmdDeleteProgram);
    Select(ProgramItem(0));
    Delete(kCmdDeleteProgram);
    EXPECT_EQ(prompter_.LastText(), QStringLiteral("必须保留一个节目！"));
    EXPECT_EQ(UndoAction()->text(), QStringLiteral("撤销 删除节目"));

    UndoAction()->trigger();
    ASSERT_EQ(project().programCount(), 2);
    EXPECT_EQ(tree().currentItem(), ProgramItem(1));
    UndoAction()->trigger();
    UndoAction()->trigger();
    EXPECT_EQ(tree().currentItem(), ProgramItem(1)->child(1));
    EXPECT_EQ(ProjectToXml(project()), before);
    EXPECT_FALSE(UndoAction()->isEnabled());
    // Adding a program after the undo names it as if the deleted one had never been.
    w.RunCommand(kCmdAddProgram);
    EXPECT_EQ(ProgramItem(2)->text(0), QStringLiteral("节目2"));
}

// New, Open and a screen size change start a new history.
TEST_F(UndoTest, History_NewOpenAndScreenSizeStartANewOne) {
    const std::function<void()> replacements[] = {
        [this] {
            prompter_.QueueAnswer(Answer::kNo);  // "是否要保存更改"
            window_->RunCommand(kCmdNew);
        },
        [this] {
            prompter_.QueueAnswer(Answer::kNo);
            ASSERT_TRUE(window_->OpenProjectFile(WriteStartProject()));
        },
        [this] { window_->ApplyScreenSize(320, 64); },
    };
    CTavrelDlg& w = Start();
    for (const auto& replace : replacements) {
        w.RunCommand(kCmdAddProgram);
        UndoAction()->trigger();
        w.RunCommand(kCmdAddProgram);
        ASSERT_TRUE(UndoAction()->isEnabled());
        replace();
        EXPECT_FALSE(UndoAction()->isEnabled());
        EXPECT_FALSE(RedoAction()->isEnabled());
        EXPECT_EQ(History().stack().count(), 0);
    }
    // A file that cannot be opened keeps the project and its history.
    w.RunCommand(kCmdAddProgram);
    EXPECT_FALSE(w.OpenProjectFile(WriteFile("bad.pro", "not xml")));
    EXPECT_TRUE(UndoAction()->isEnabled());
}

// Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z typed in the text and the name boxes undo and redo the
// project's steps, not the boxes' own.
TEST_F(UndoTest, Keys_InTextAndNameBoxesGoToTheProjectHistory) {
    CTavrelDlg& w = Start();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClicks(Rich(), "abc");
    Rich()->setFocus();
    QTest::keyClick(Rich(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(project().ProgramAt(0)->TextArea()->GetRichText().contains(QStringLiteral("abc")));
    EXPECT_EQ(Rich()->toPlainText(), QString());
    Rich()->setFocus();
    QTest::keyClick(Rich(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Rich()->toPlainText(), QStringLiteral("abc"));

    Select(ProgramItem(0));
    QLineEdit* name = w.programPanel()->findChild<QLineEdit*>();
    name->setFocus();
    QTest::keyClicks(name, "Q");
    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("节目0"));
    EXPECT_TRUE(name->hasFocus()) << "the name box keeps the caret after the undo";
    QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("节目0Q"));
    EXPECT_EQ(name->text(), QStringLiteral("节目0Q"));
}

// The text's right-click 撤销(Z) takes back the control's own edits only: after 添加节目 it
// leaves the new program alone, and a project step taken there by Ctrl+Z stays taken.
TEST_F(UndoTest, TextMenuUndo_TakesBackOnlyTheControlsOwnEdits) {
    CTavrelDlg& w = Start();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const auto undoItemEnabled = [this] {
        std::unique_ptr<QMenu> menu(Rich()->CreateContextMenu());
        return menu->actions().first()->isEnabled();
    };
    const auto triggerUndoItem = [this] {
        std::unique_ptr<QMenu> menu(Rich()->CreateContextMenu());
        QAction* undoItem = menu->actions().first();
        ASSERT_EQ(undoItem->text(), QStringLiteral("撤销(&Z)"));
        undoItem->trigger();
    };

    w.RunCommand(kCmdAddProgram);
    ASSERT_EQ(project().programCount(), 2);
    Select(ProgramItem(0)->child(0));
    ASSERT_TRUE(w.textPanel()->isVisible());
    EXPECT_FALSE(undoItemEnabled()) << "nothing typed in the control yet";
    triggerUndoItem();
    EXPECT_EQ(project().programCount(), 2);
    EXPECT_TRUE(UndoAction()->isEnabled()) << "the project's own step stays on 编辑";

    Rich()->setFocus();
    QTest::keyClicks(Rich(), "abc");
    ASSERT_TRUE(undoItemEnabled());
    triggerUndoItem();
    EXPECT_FALSE(Rich()->toPlainText().contains(QStringLiteral("abc")));
    EXPECT_FALSE(project().ProgramAt(0)->TextArea()->GetRichText().contains(QStringLiteral("abc")))
        << "the area follows the control";
    EXPECT_EQ(project().programCount(), 2);

    // Ctrl+Z still goes to the project: it can reach back to the added program.
    Rich()->setFocus();
    QTest::keyClick(Rich(), Qt::Key_Z, Qt::ControlModifier);
    for (int steps = 0; steps < 10 && UndoAction()->isEnabled(); ++steps)
        UndoAction()->trigger();
    EXPECT_EQ(project().programCount(), 1);
}

}  // namespace
}  // namespace ledsign::test
