// Opening an example in the editor, looking at every area and saving it must not change what
// the project compiles to.
#include <QDir>
#include <QTest>

#include "main_window_fixture.h"
#include "render/card_image.h"
#include "ui/common/command_ids.h"
#include "ui/panels/text_panel.h"
#include "ui/richtext/rich_edit.h"

namespace ledsign::test {
namespace {

std::pair<ByteVector, ByteVector> Compiled(const QString& path) {
    ProjectModel project;
    EXPECT_TRUE(LoadProject(path, project)) << path.toStdString();
    ByteVector param;
    ByteVector dots;
    CompileProject(project, param, dots);
    return {param, dots};
}

TEST_F(MainWindowTest, ExamplesOpenedBrowsedAndSavedCompileUnchanged) {
    CTavrelDlg& w = Start();
    const QDir examples(QStringLiteral(LEDSIGN_EXAMPLES_DIR));
    const QStringList files = examples.entryList({QStringLiteral("*.pro")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QString original = examples.filePath(name);
        ASSERT_TRUE(w.OpenProjectFile(original));
        // Every node shown once, as an operator clicking through the tree would.
        for (int p = 0; p < Root()->childCount(); ++p) {
            Select(ProgramItem(p));
            for (int a = 0; a < ProgramItem(p)->childCount(); ++a) {
                Select(ProgramItem(p)->child(a));
                // An edit undone: the text goes back through the editor's RTF writer.
                if (w.currentPanel() == w.textPanel()) {
                    CLEDRichEditCtrl* edit = w.textPanel()->richEdit();
                    edit->moveCursor(QTextCursor::End);
                    QTest::keyClick(edit, Qt::Key_X);
                    QTest::keyClick(edit, Qt::Key_Backspace);
                }
            }
        }
        const QString saved = PathIn(name);
        prompter_.QueueFile(saved);
        w.RunCommand(kCmdSaveAs);
        EXPECT_EQ(Compiled(saved), Compiled(original));
    }
}

}  // namespace
}  // namespace ledsign::test
