// 从模板新建…: the chooser offers a blank project first and each template with its screen; a
// template becomes an untitled project, blank is the plain New; a template of another screen
// size passes the card's range and is written to LED.ini, or is refused with the reason. 新建
// itself makes the default project at once. 打开 shows the examples folder in its side bar.
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include "main_window_fixture.h"
#include "model/program_node.h"
#include "model/settings.h"
#include "ui/common/command_ids.h"
#include "ui/common/shipped_files.h"
#include "ui/dialogs/new_project_dialog.h"

namespace ledsign::test {
namespace {

const QString kTemplates = QStringLiteral(LEDSIGN_TEMPLATES_DIR);
const QString kExamples = QStringLiteral(LEDSIGN_EXAMPLES_DIR);

class NewFromTemplateTest : public MainWindowTest {
  protected:
    CTavrelDlg& StartWithTemplates() {
        CTavrelDlg& w = Start();
        w.SetShippedFolders(kTemplates, kExamples);
        return w;
    }
    // Answers the chooser by picking a row; records what it offered.
    void Choose(int row, int result = QDialog::Accepted) {
        prompter_.QueueExec([this, row, result](QDialog& dialog) {
            auto& chooser = dynamic_cast<NewProjectDialog&>(dialog);
            offered.clear();
            for (int i = 0; i < chooser.choices()->count(); ++i)
                offered << chooser.choices()->item(i)->text();
            chooser.choices()->setCurrentRow(row);
            return result;
        });
    }
    QStringList offered;
};

TEST_F(NewFromTemplateTest, ListTemplates_NamesEachShowWithItsScreen) {
    const std::vector<ProjectTemplate> templates = ListTemplates(kTemplates);
    ASSERT_EQ(templates.size(), 4U);
    EXPECT_EQ(TemplateLabel(templates[1]), QStringLiteral("价目表（192 × 64）"));
    EXPECT_TRUE(ListTemplates(QString()).empty());
    // A damaged file is left out, not offered.
    QFile bad(PathIn("bad.pro"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<LEDProject><Screen");
    bad.close();
    EXPECT_TRUE(ListTemplates(dir_.path()).empty());
}

TEST_F(NewFromTemplateTest, ChosenTemplate_BecomesAnUntitledProjectOfItsScreen) {
    CTavrelDlg& w = StartWithTemplates();
    Choose(2);
    w.RunCommand(kCmdNewFromTemplate);
    ASSERT_EQ(offered.size(), 5);
    EXPECT_EQ(offered[0], QStringLiteral("空白项目"));
    EXPECT_EQ(offered[2], QStringLiteral("价目表（192 × 64）"));
    EXPECT_EQ(project().screen.Width, 192);
    EXPECT_EQ(project().screen.Height, 64);
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("价目表"));
    EXPECT_TRUE(w.untitled());
    EXPECT_FALSE(w.hasUnsavedChanges());
    EXPECT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(prompter_.asked().back().kind, QStringLiteral("exec"));  // no message after it
}

TEST_F(NewFromTemplateTest, BlankOrCancel_KeepThePlainNew) {
    CTavrelDlg& w = StartWithTemplates();
    Choose(2);
    w.RunCommand(kCmdNewFromTemplate);
    Choose(0, QDialog::Rejected);  // cancelled: the template project stays
    w.RunCommand(kCmdNewFromTemplate);
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("价目表"));
    Choose(0);
    w.RunCommand(kCmdNewFromTemplate);
    EXPECT_EQ(project().programCount(), 1);
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("节目0"));
    EXPECT_TRUE(w.untitled());
}

TEST_F(NewFromTemplateTest, WithoutTemplates_SaysSoAndKeepsTheProject) {
    CTavrelDlg& w = Start();
    w.SetShippedFolders({}, {});
    w.RunCommand(kCmdAddProgram);
    prompter_.Clear();
    w.RunCommand(kCmdNewFromTemplate);
    ASSERT_EQ(prompter_.asked().size(), 1U);
    EXPECT_EQ(prompter_.asked().front().kind, QStringLiteral("inform"));
    EXPECT_EQ(project().programCount(), 2);
}

// The File menu as the operator sees it: 新建 (with its Ctrl+N) makes the default project at
// once, after the unsaved-changes question only; the chooser is the last item.
TEST_F(NewFromTemplateTest, FileMenu_NewIsImmediateAndTheChooserComesLast) {
    CTavrelDlg& w = StartWithTemplates();
    QMenu* file = w.menuBar()->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    const QList<QAction*> items = file->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items.first()->text(), QStringLiteral("新建(&N)\tCtrl+N"));
    EXPECT_EQ(items.first()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(items.last()->text(), QStringLiteral("从模板新建…"));
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    EXPECT_EQ(items[items.size() - 3], w.commandAction(kCmdClose));

    w.RunCommand(kCmdAddProgram);
    prompter_.Clear();
    prompter_.QueueAnswer(Answer::kNo);  // "是否要保存更改"
    items.first()->trigger();
    ASSERT_EQ(prompter_.asked().size(), 1U) << "no chooser before the default project";
    EXPECT_EQ(prompter_.asked().front().kind, QStringLiteral("yesnocancel"));
    EXPECT_EQ(project().programCount(), 1);
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("节目0"));

    // 重置项目 on the screen node is the same command.
    w.RunCommand(kCmdAddProgram);
    prompter_.Clear();
    prompter_.QueueAnswer(Answer::kNo);
    w.RunCommand(kCmdNew);
    EXPECT_EQ(prompter_.asked().size(), 1U);
    EXPECT_EQ(project().programCount(), 1);

    Choose(2);
    items.last()->trigger();
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("价目表"));
}

// A template of another size is a screen settings change: inside the card's range it is
// written to LED.ini (the wiring kept), outside it is refused and nothing changes.
TEST_F(NewFromTemplateTest, OtherScreenSize_CheckedAgainstTheCardAndWrittenToTheSettings) {
    CTavrelDlg& w = StartWithTemplates();
    const int scanBefore = project().screen.ScanMode;
    ASSERT_NE(project().screen.Width, 192);
    Choose(2);  // 价目表, 192 × 64: within the KV-S1's 512 × 128
    w.RunCommand(kCmdNewFromTemplate);
    ASSERT_EQ(project().screen.Width, 192);
    ScreenParams stored;
    settings().ReadScreenSettings(stored);
    EXPECT_EQ(stored.Width, 192);
    EXPECT_EQ(stored.Height, 64);
    EXPECT_EQ(project().screen.ScanMode, scanBefore);

    // Wider than the card drives.
    QTemporaryDir wide;
    ASSERT_TRUE(wide.isValid());
    ProjectModel huge;
    huge.screen.Width = 768;
    huge.screen.Height = 32;
    huge.AddProgram()->CreateArea(0);
    huge.ProgramAt(0)->NodeName = QStringLiteral("横幅");
    ASSERT_TRUE(SaveProject(huge, QDir(wide.path()).filePath(QStringLiteral("wide.pro"))));
    w.SetShippedFolders(wide.path(), {});
    w.RunCommand(kCmdAddProgram);
    prompter_.Clear();
    Choose(1);
    w.RunCommand(kCmdNewFromTemplate);
    ASSERT_EQ(prompter_.asked().size(), 2U) << "no unsaved-changes question for a refused one";
    EXPECT_EQ(prompter_.asked().back().kind, QStringLiteral("inform"));
    EXPECT_TRUE(prompter_.LastText().contains(QStringLiteral("768 × 32")));
    EXPECT_TRUE(prompter_.LastText().contains(QStringLiteral("512*128"))) << "the card's range";
    EXPECT_EQ(project().screen.Width, 192);
    EXPECT_EQ(project().programCount(), 2);
    settings().ReadScreenSettings(stored);
    EXPECT_EQ(stored.Width, 192);
}

TEST_F(NewFromTemplateTest, Open_OffersTheExamplesFolderInTheSideBar) {
    CTavrelDlg& w = StartWithTemplates();
    prompter_.QueueFile({});
    w.RunCommand(kCmdOpen);
    ASSERT_FALSE(prompter_.fileDialogs().empty());
    const FileDialogSpec& spec = prompter_.fileDialogs().back();
    ASSERT_EQ(spec.places.size(), 1);
    EXPECT_EQ(spec.places.front(), QUrl::fromLocalFile(kExamples));

    w.SetShippedFolders({}, {});
    prompter_.QueueFile({});
    w.RunCommand(kCmdOpen);
    EXPECT_TRUE(prompter_.fileDialogs().back().places.isEmpty());
}

}  // namespace
}  // namespace ledsign::test
