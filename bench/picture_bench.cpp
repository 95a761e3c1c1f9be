// Pictures in the text: inserting a 4000 × 3000 photo into a 512 × 128 area until the screen
// view shows it (goal: under 200 ms), and compiling a show of picture pages (goal: linear in
// the pages).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include "model/text_area.h"
#include "render/picture_group.h"
#include "render/surface.h"
#include "render/text_area_draw.h"
#include "rtf/picture_file.h"
#include "rtf/rtf_export.h"
#include "rtf/rtf_picture.h"

namespace ledsign {
namespace {

// A photograph-like 4000 × 3000 JPEG: smooth gradients and detail.
QString WritePhoto(const QTemporaryDir& dir) {
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    QRadialGradient gradient(QPointF(2000, 1500), 2500);
    gradient.setColorAt(0, QColor(250, 230, 200));
    gradient.setColorAt(1, QColor(20, 40, 90));
    painter.fillRect(photo.rect(), gradient);
    for (int i = 0; i < 200; ++i)
        painter.fillRect(QRect((i * 97) % 3900, (i * 61) % 2900, 60, 40), QColor(i, 255 - i, 128));
    painter.end();
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    photo.save(path, "JPEG", 90);
    return path;
}

// From the file to the screen view: read and scale, insert into the text, store the text as
// the panel does, draw the area. The dot level changes every time so no result is reused.
void BM_InsertPhotoUntilShown(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = WritePhoto(dir);
    CText area(kAreaSingleLine, kAreaMargin, kAreaMargin, kAreaMargin + 512, kAreaMargin + 128);
    QImage window(518, 134, QImage::Format_RGB32);
    int level = 1;
    for (auto _ : state) {
        PictureRequest request;
        request.areaHeight = area.Height();
        request.dots = {DotOptions::kDiffusion, level++ % 255 + 1, false};
        const PictureMade made = PictureFromFile(path, request);
        if (!made.picture) {
            state.SkipWithError("the photo was not read");
            return;
        }
        QTextDocument document;
        QTextCursor cursor(&document);
        InsertPicture(cursor, *made.picture, QTextCharFormat());
        area.SetRichTextBytes(ExportRtf(document).toStdString());
        Surface surface(window);
        surface.FillBlack();
        DrawTextArea(area, surface);
        surface.Flush();
        benchmark::DoNotOptimize(window.constBits());
    }
}
BENCHMARK(BM_InsertPhotoUntilShown)->Unit(benchmark::kMillisecond);

// N pictures of a full screen each, in a single-line 512 × 128 area: N pages.
void BM_CompilePicturePages(benchmark::State& state) {
    const int pages = static_cast<int>(state.range(0));
    QImage art(512, 128, QImage::Format_RGB32);
    art.fill(Qt::black);
    QPainter(&art).drawEllipse(QRect(10, 10, 490, 100));
    RtfPicture picture;
    picture.kind = RtfPicture::kPng;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        art.save(&buffer, "PNG");
    }
    picture.data = png.toStdString();
    std::string body;
    for (int i = 0; i < pages; ++i)
        body += WritePictureGroup(picture);
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}}\\pard\\f0\\fs24 " +
        body + "\\par\n}\n";
    CText area(kAreaSingleLine, kAreaMargin, kAreaMargin, kAreaMargin + 512, kAreaMargin + 128);
    area.SetRichTextBytes(rtf);
    for (auto _ : state) {
        ByteVector dots;
        ByteVector entries;
        benchmark::DoNotOptimize(BuildTextCardData(area, dots, entries));
    }
    state.SetComplexityN(pages);
}
BENCHMARK(BM_CompilePicturePages)
    ->RangeMultiplier(4)
    ->Range(1, 64)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace ledsign
