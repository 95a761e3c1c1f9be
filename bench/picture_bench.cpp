// Pictures in the text: inserting a 4000 × 3000 photo into a 512 × 128 area until the screen
// view shows it (goal: under 200 ms), compiling a show of picture pages (goal: linear in
// the pages), and projects of 4000 × 4000 pictures (legal one by one): 300 of them (goal:
// under a second; they pass the project's bound together and are refused before any is
// decoded), and six, the most that is compiled, decoded afresh and from the cache.
//
// Figures (a Debug build, 2 cores shared with other builds, load 9-12): 300 one-bit pictures
// refused in 0.74 s (0.42 s CPU; an earlier build decoded them all, 168 s); six grey
// pictures 3.4 s decoded afresh (0.8 s CPU), 0.14 s from the cache.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include "model/program_node.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "render/compile_for_card.h"
#include "render/picture_dots.h"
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

// count different 4000 × 4000 pictures in one single-line area of a 128 × 32 sign, each shown
// 32 dots high: one-bit (a few kilobytes each, as in a 3.6 MB project of 300) or grey (dearer
// to decode).
std::unique_ptr<ProjectModel> LargePictureProject(int count, QImage::Format format) {
    std::string groups;
    for (int i = 0; i < count; ++i) {
        QImage image(4000, 4000, QImage::Format_Grayscale8);
        image.fill(0);
        QPainter(&image).fillRect(QRect((i * 13) % 3000, (i * 7) % 3000, 1000, 1000),
                                  QColor(255, 255, 255));
        if (format != image.format())
            image = image.convertToFormat(format);
        RtfPicture picture;
        picture.kind = RtfPicture::kPng;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        picture.data = png.toStdString();
        picture.goalWidthTwips = picture.goalHeightTwips = 32 * kTwipsPerDot;
        groups += WritePictureGroup(picture);
    }
    auto project = std::make_unique<ProjectModel>();
    project->screen.Width = 128;
    project->screen.Height = 32;
    ProgramNode* program = project->AddProgram();
    auto* area = static_cast<CText*>(program->CreateArea(kAreaSingleLine));
    area->SetRichTextBytes(
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 "
        "\\'cb\\'ce\\'cc\\'e5;}}\\pard\\f0\\fs24 " +
        groups + "\\par\n}\n");
    return project;
}

void BM_Compile300LargePictures(benchmark::State& state) {
    const auto project = LargePictureProject(300, QImage::Format_Mono);
    bool refused = false;
    for (auto _ : state) {
        ClearPictureDotsCache();
        const CardImageForModel image = CompileForCard(*project, kCardKvS1);
        refused = !image.check;
    }
    state.counters["refused"] = refused ? 1 : 0;
}
BENCHMARK(BM_Compile300LargePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

// Six large pictures, compiled: range(0) = 1 decodes them afresh each time, 0 from the cache.
void BM_CompileSixLargePictures(benchmark::State& state) {
    const bool fresh = state.range(0) != 0;
    const auto project = LargePictureProject(6, QImage::Format_Grayscale8);
    int screens = 0;
    ClearPictureDotsCache();
    CompileForCard(*project, kCardKvS1);
    for (auto _ : state) {
        if (fresh)
            ClearPictureDotsCache();
        screens = CompileForCard(*project, kCardKvS1).screens;
    }
    state.counters["screens"] = screens;
}
BENCHMARK(BM_CompileSixLargePictures)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace ledsign
