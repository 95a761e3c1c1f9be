// Undo of a typing burst in the editor: from the 撤销 action until the text, the tree and the
// screen view show the text as it was. A project of ten programs on a 256 × 64 screen, each
// with a multi-line text of some 300 characters and a clock. Target: under one 16 ms frame.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "model/project_model.h"
#include "model/text_area.h"
#include "ui/dialogs/prompter.h"
#include "ui/panels/text_panel.h"
#include "ui/preview/screen_view.h"
#include "ui/richtext/rich_edit.h"
#include "ui/undo/project_history.h"
#include "ui/window/main_window.h"

namespace {

constexpr int kPrograms = 10;

void BM_UndoTypingBurst(benchmark::State& state) {
    QTemporaryDir folder;
    ledsign::WidgetPrompter prompter;
    ledsign::CTavrelDlg window(prompter, folder.path());
    window.Initialise();
    window.ApplyScreenSize(256, 64);
    window.show();

    ledsign::ProjectModel& project = window.project();
    ledsign::ProgramNode* first = project.ProgramAt(0);
    first->RemoveArea(first->TextArea());
    for (int p = 0; p < kPrograms; ++p) {
        ledsign::ProgramNode* program = p == 0 ? first : project.AddProgram();
        program->CreateArea(ledsign::kAreaMultiLine);
        program->CreateArea(ledsign::kAreaClock);
        QString text;
        while (text.size() < 300)
            text += QStringLiteral("欢迎光临 Welcome %1 ").arg(p);
        auto* area = program->TextArea();
        area->SetRichText(QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 \\'cb\\'ce"
                                         "\\'cc\\'e5;}}\\f0\\fs24 %1\\par}")
                              .arg(text));
        program->currentArea = area;
    }
    project.currentProgram = project.ProgramAt(kPrograms / 2);
    window.RebuildTree();
    window.history().Clear();

    ledsign::CLEDRichEditCtrl* edit = window.textPanel()->richEdit();
    edit->moveCursor(QTextCursor::End);
    QTest::keyClicks(edit, "typed in one burst");
    QApplication::processEvents();
    QAction* undo = window.history().undoAction();
    QAction* redo = window.history().redoAction();
    if (!undo->isEnabled() || window.history().stack().count() != 1) {
        state.SkipWithError("the burst is not one step");
        return;
    }

    ledsign::CDiaShow* view = window.screenView();
    for (auto _ : state) {
        const int before = view->paintCount();
        undo->trigger();
        QApplication::processEvents();
        if (view->paintCount() == before)
            state.SkipWithError("the screen view was not repainted");
        state.PauseTiming();
        redo->trigger();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoTypingBurst)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
