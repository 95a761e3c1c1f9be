// 新建 with ready-made shows: the chooser offers a blank project first and each template with
// its screen; a template becomes an untitled project, blank keeps the plain New; 打开 shows
// the examples folder in its side bar.
#include <QDir>
#include <QListWidget>

#include "main_window_fixture.h"
#include "model/program_node.h"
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
    w.RunCommand(kCmdNew);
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
    w.RunCommand(kCmdNew);
    Choose(0, QDialog::Rejected);  // cancelled: the template project stays
    w.RunCommand(kCmdNew);
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("价目表"));
    Choose(0);
    w.RunCommand(kCmdNew);
    EXPECT_EQ(project().programCount(), 1);
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("节目0"));
    EXPECT_TRUE(w.untitled());
}

TEST_F(NewFromTemplateTest, WithoutTemplates_NewAsksNothing) {
    CTavrelDlg& w = Start();
    w.SetShippedFolders({}, {});
    prompter_.Clear();
    w.RunCommand(kCmdNew);
    EXPECT_TRUE(prompter_.asked().empty());
    EXPECT_EQ(project().ProgramAt(0)->NodeName, QStringLiteral("节目0"));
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
