// The editor's response to typing: a key press in a 5000-character multi-line text on a
// 256 × 64 screen, until the screen view has been repainted with the new text. Target: well
// under one 16 ms frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "model/project_model.h"
#include "model/text_area.h"
#include "render/headless.h"
#include "ui/dialogs/prompter.h"
#include "ui/panels/text_panel.h"
#include "ui/preview/screen_view.h"
#include "ui/richtext/rich_edit.h"
#include "ui/window/main_window.h"

namespace {

void BM_KeyPressToScreenViewRepaint(benchmark::State& state) {
    QTemporaryDir folder;
    ledsign::WidgetPrompter prompter;
    ledsign::CTavrelDlg window(prompter, folder.path());
    window.Initialise();
    window.ApplyScreenSize(256, 64);
    window.show();

    // A multi-line area holding 4999 characters, so typing one more stays within the limit.
    ledsign::ProgramNode* program = window.project().ProgramAt(0);
    program->RemoveArea(program->TextArea());
    program->CreateArea(ledsign::kAreaMultiLine);
    window.RebuildTree();
    ledsign::CLEDRichEditCtrl* edit = window.textPanel()->richEdit();
    QString text;
    for (int i = 0; text.size() < 4999; ++i)
        text += (i % 40 == 39) ? QStringLiteral("\n") : QStringLiteral("欢迎光临LED");
    text.truncate(4999);
    edit->setPlainText(text);
    edit->moveCursor(QTextCursor::End);
    QApplication::processEvents();

    ledsign::CDiaShow* view = window.screenView();
    bool typing = true;
    for (auto _ : state) {
        const int before = view->paintCount();
        QTest::keyClick(edit, typing ? Qt::Key_A : Qt::Key_Backspace);
        typing = !typing;
        QApplication::processEvents();
        if (view->paintCount() == before)
            state.SkipWithError("the screen view was not repainted");
    }
}
BENCHMARK(BM_KeyPressToScreenViewRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
