// A word processor's document into a text area until the screen view shows it: the largest
// document of the RTF corpus (5000 characters, three pictures, as LibreOffice wrote it) read
// as 载入文本 reads it, stored as the panel stores it, and the area's page drawn. Goal: under
// 50 ms in a Release build.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QTextDocument>

#include "model/text_area.h"
#include "render/surface.h"
#include "render/text_area_draw.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_import.h"

namespace ledsign {
namespace {

constexpr qsizetype kMaxChars = 5000;  // what the editor's text control holds

void BM_ImportLargestDocumentUntilShown(benchmark::State& state) {
    QFile file(QStringLiteral(LEDSIGN_RTF_CORPUS_DIR "/large.libreoffice.rtf"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the corpus document is missing");
        return;
    }
    const QByteArray rtf = file.readAll();
    CText area(kAreaMultiLine, kAreaMargin, kAreaMargin, kAreaMargin + 256, kAreaMargin + 64);
    QImage window(262, 70, QImage::Format_RGB32);
    for (auto _ : state) {
        QTextDocument document;
        ImportReport report;
        ImportRtf(rtf, document, QTextCharFormat(), kMaxChars, &report);
        area.SetRichTextBytes(ExportRtf(document).toStdString());
        Surface surface(window);
        surface.FillBlack();
        DrawTextArea(area, surface);
        surface.Flush();
        benchmark::DoNotOptimize(window.constBits());
    }
}
BENCHMARK(BM_ImportLargestDocumentUntilShown)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledsign
