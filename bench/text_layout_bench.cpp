// Card data of one text area as its page count grows: the one-pass layout that BuildTextCardData
// uses against fetching every page with its own layout from the start (the page-by-page way,
// quadratic). Single-line 24-point text on a 256 × 80 area.
#include <benchmark/benchmark.h>

#include "model/ansi_codec.h"
#include "model/text_area.h"
#include "render/page_bits.h"
#include "render/surface.h"
#include "render/text_area_draw.h"

namespace ledsign {
namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 80;

// Enough 32-dot glyphs for `pages` pages of kWidth, as the rich edit control writes them.
std::string RichTextForPages(int pages) {
    std::string body;
    const std::string glyph = ToAnsi(QStringLiteral("欢"));
    for (int i = 0; i < pages * kWidth / 32; ++i) {
        for (const char c : glyph) {
            static const char kHex[] = "0123456789abcdef";
            const auto b = static_cast<unsigned char>(c);
            body += "\\'";
            body += kHex[b >> 4];
            body += kHex[b & 0xF];
        }
    }
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
           "\\'cb\\'ce\\'cc\\'e5;}}\n\\viewkind4\\uc1\\pard\\f0\\fs48 " +
           body + "\\par\n}\n";
}

void BM_BuildCardDataOnePass(benchmark::State& state) {
    CText area(kAreaSingleLine, 3, 3, 3 + kWidth, 3 + kHeight);
    area.SetRichTextBytes(RichTextForPages(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        ByteVector dots, entries;
        benchmark::DoNotOptimize(BuildTextCardData(area, dots, entries));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildCardDataOnePass)->Arg(1)->Arg(8)->Arg(32)->Arg(128)->Complexity();

void BM_PageByPage(benchmark::State& state) {
    CText area(kAreaSingleLine, 3, 3, 3 + kWidth, 3 + kHeight);
    area.SetRichTextBytes(RichTextForPages(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        ByteVector dots;
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        for (int n = 0;; ++n) {
            Surface surface(image);
            surface.FillBlack();
            if (RenderTextPage(area, surface, n) != n)
                break;
            surface.Flush();
            AppendPageBits(image, kWidth, kHeight, dots);
        }
        benchmark::DoNotOptimize(dots.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PageByPage)->Arg(1)->Arg(8)->Arg(32)->Arg(128)->Complexity();

}  // namespace
}  // namespace ledsign
