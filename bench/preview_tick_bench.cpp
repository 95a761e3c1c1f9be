// One tick of the animated preview: a 1024 × 128 screen whose text scrolls continuously to the
// left, the whole screen view painted as the preview window would show it. The tick period is
// 60 ms; a tick should cost well under 2 ms.
#include <benchmark/benchmark.h>

#include "model/ansi_codec.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "render/enter_mode.h"
#include "render/preview_player.h"
#include "render/surface.h"
#include "render/text_area_draw.h"

namespace {

std::string Rtf(const QString& text) {
    std::string body;
    static const char kHex[] = "0123456789abcdef";
    for (const char c : ledsign::ToAnsi(text)) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            body += "\\'";
            body += kHex[b >> 4];
            body += kHex[b & 0xF];
        } else {
            body += c;
        }
    }
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
           "\\'cb\\'ce\\'cc\\'e5;}}\\viewkind4\\uc1\\pard\\f0\\fs48 " +
           body + "\\par\r\n}\r\n";
}

// A 1024 × 128 screen with one single-line text area of a few pages scrolling to the left.
ledsign::CText* ScrollingProject(ledsign::ProjectModel& project) {
    project.screen.Width = 1024;
    project.screen.Height = 128;
    ledsign::ProgramNode* program = project.AddProgram();
    auto* text = static_cast<ledsign::CText*>(program->CreateArea(ledsign::kAreaSingleLine));
    text->EnterMode = ledsign::kEnterScrollLeft;
    QString words;
    for (int i = 0; i < 8; ++i)
        words += QStringLiteral("欢迎光临 LED 显示屏 Welcome! ");
    text->SetRichTextBytes(Rtf(words));
    return text;
}

// The average tick over whole cycles: mostly copies, one page layout every 257 ticks.
void BM_PreviewTick_ContinuousMove1024x128(benchmark::State& state) {
    ledsign::ProjectModel project;
    ScrollingProject(project);
    const QDateTime time(QDate(2024, 3, 9), QTime(8, 0));
    ledsign::PreviewPlayer player(project, [&] { return time; });
    player.StartPreview();
    for (auto _ : state) {
        const ledsign::PreviewPaint paint = player.Paint();
        benchmark::DoNotOptimize(paint.image().constBits());
    }
}
BENCHMARK(BM_PreviewTick_ContinuousMove1024x128)->Unit(benchmark::kMicrosecond);

// The slowest tick: fetching the last page lays the whole text out from its start.
void BM_PreviewFetch_LastPage1024x128(benchmark::State& state) {
    ledsign::ProjectModel project;
    ledsign::CText* text = ScrollingProject(project);
    QImage page(1024, 128, QImage::Format_RGB32);
    ledsign::Surface surface(page);
    const int last = ledsign::RenderTextPage(*text, surface, 1000);
    state.counters["pages"] = last + 1;
    for (auto _ : state) {
        surface.FillBlack();
        benchmark::DoNotOptimize(ledsign::RenderTextPage(*text, surface, last));
        surface.Flush();
    }
}
BENCHMARK(BM_PreviewFetch_LastPage1024x128)->Unit(benchmark::kMicrosecond);

}  // namespace
