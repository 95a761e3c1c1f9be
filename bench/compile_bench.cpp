// How long compiling a project into the card image takes: a one-line project, the largest
// project a KV-S card stores (255 screens), a 1024 × 128 multi-line project, and opening the
// clock's space alone (one pass against inserting block by block).
#include <benchmark/benchmark.h>

#include "model/ansi_codec.h"
#include "model/clock_area.h"
#include "model/clock_style.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "render/card_image.h"
#include "render/clock_space.h"
#include "render/text_area_draw.h"

namespace ledsign {
namespace {

// text as GBK with bytes above 0x7F written as \'xx, the way the rich edit control saves it.
std::string RtfEscaped(const QString& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : ToAnsi(text)) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            out += "\\'";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// A rich text document in 宋体 with the given body (already escaped, control words allowed).
std::string RichText(const std::string& body) {
    return "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil"
           "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\n{\\colortbl ;\\red255\\green0\\blue0;}\n"
           "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 " +
           body + "\\par\n}\n";
}

const QString kSentence =
    QStringLiteral("欢迎光临本店，今日新品八折优惠，营业时间九点至晚上九点。");

QString Repeated(int characters) {
    QString text;
    while (text.size() < characters)
        text += kSentence;
    return text.left(characters);
}

ProgramNode* AddProgram(ProjectModel& project, int textType, int clockStyle) {
    ProgramNode* program = project.AddProgram();
    program->CreateArea(textType);
    if (clockStyle != 0) {
        program->CreateArea(kAreaClock);
        program->SetClockStyle(clockStyle);
    }
    return program;
}

int PagesOf(CText& text) {
    ByteVector dots, entries;
    return BuildTextCardData(text, dots, entries);
}

// Sets single-line text just long enough for `pages` pages in 24-point type.
void FillToPages(CText& text, int pages) {
    auto set = [&](int n) {
        text.SetRichTextBytes(RichText("\\fs48 " + RtfEscaped(Repeated(n))));
        return PagesOf(text);
    };
    int n = std::max(1, pages * text.Width() / 32 - 1);
    while (set(n) < pages)
        ++n;
    while (n > 1 && set(n - 1) >= pages)
        --n;
    set(n);
}

void RunCompile(benchmark::State& state, ProjectModel& project) {
    ByteVector param, dots;
    int screens = 0;
    for (auto _ : state) {
        screens = CompileProject(project, param, dots);
        benchmark::DoNotOptimize(dots.data());
    }
    state.counters["screens"] = screens;
    state.counters["dot_bytes"] = static_cast<double>(dots.size());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(dots.size()));
}

// (a) The sample: 256 × 80, one line of welcome text under a single-line clock.
void BM_CompileOneLine(benchmark::State& state) {
    ProjectModel project;
    ProgramNode* program = AddProgram(project, kAreaSingleLine, kClockSingleLine);
    program->TextArea()->SetRichTextBytes(
        RichText(RtfEscaped(QStringLiteral("欢迎光临 LED 显示屏  Welcome!"))));
    RunCompile(state, project);
}
BENCHMARK(BM_CompileOneLine)->Unit(benchmark::kMillisecond);

// (b) The most a KV-S card stores: 255 screens of 256 × 48 (391680 dot bytes), five programs
// of 51 screens, one per clock style, so every band and column is opened.
void BM_CompileLargestSCardProject(benchmark::State& state) {
    ProjectModel project;
    project.screen.Width = 256;
    project.screen.Height = 48;
    for (int style : kAllClockStyles) {
        ProgramNode* program = AddProgram(project, kAreaSingleLine, style);
        FillToPages(*program->TextArea(), 51);
    }
    RunCompile(state, project);
    if (state.counters["screens"] != 255)
        state.SkipWithError("the project does not have 255 screens");
}
BENCHMARK(BM_CompileLargestSCardProject)->Unit(benchmark::kMillisecond);

// (c) A 1024 × 128 screen of multi-line text in two sizes beside a three-line clock.
void BM_CompileLargeMultiLine(benchmark::State& state) {
    ProjectModel project;
    project.screen.Width = 1024;
    project.screen.Height = 128;
    ProgramNode* program = AddProgram(project, kAreaMultiLine, kClockThreeLine112);
    std::string body;
    for (int paragraph = 0; paragraph < 40; ++paragraph) {
        body += "\\b\\fs32 " + RtfEscaped(QStringLiteral("第%1条通知").arg(paragraph + 1)) +
                "\\b0\\fs24\\par\n" + RtfEscaped(Repeated(120)) + "\\par\n";
    }
    program->TextArea()->SetRichTextBytes(RichText(body));
    RunCompile(state, project);
}
BENCHMARK(BM_CompileLargeMultiLine)->Unit(benchmark::kMillisecond);

// Opening a 10-byte column in N pages of 256 × 48: the one pass the compiler uses …
void BM_OpenClockColumn(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const ByteVector text(static_cast<size_t>(pages) * 22 * 48, 0x5A);
    const ClockGap gap = ClockGapFor(kClockTwoLine80, 256, 48, pages);
    for (auto _ : state) {
        ByteVector out;
        AppendWithClockGap(text, gap, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(pages);
}
BENCHMARK(BM_OpenClockColumn)->RangeMultiplier(4)->Range(1, 256)->Complexity();

// … and inserting each block into the middle of the growing byte string, for comparison.
void BM_OpenClockColumnByInsertion(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    const ByteVector text(static_cast<size_t>(pages) * 22 * 48, 0x5A);
    const ClockGap gap = ClockGapFor(kClockTwoLine80, 256, 48, pages);
    for (auto _ : state) {
        ByteVector out = text;
        for (size_t k = 0; k < gap.count; ++k) {
            const size_t at = std::min(k * gap.stride, out.size());
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), gap.blockBytes, 0xFF);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetComplexityN(pages);
}
BENCHMARK(BM_OpenClockColumnByInsertion)->RangeMultiplier(4)->Range(1, 256)->Complexity();

}  // namespace
}  // namespace ledsign
