// Pictures in the text: inserting a 4000 × 3000 photo into a 512 × 128 area until the screen
// view shows it (goal: under 200 ms), compiling a show of picture pages (goal: linear in
// the pages), and projects of 4000 × 4000 pictures (legal one by one): 300 of them (goal:
// under a second; they pass the project's bound together and are refused before any is
// decoded), and six, the most that is compiled, decoded afresh and from the cache. What one
// such picture costs to decode, and to make into dots, shows why 300 are refused.
//
// Figures (Release, `bench` preset, 2 cores shared with two other builds, load 4-6; wall
// time, CPU time in brackets):
// - 300 one-bit pictures refused in 35 ms (34 ms); an earlier build decoded them all, 168 s.
// - Six grey pictures compiled in 1.46 s (0.88 s) decoded afresh, 4 ms from the cache.
// - One one-bit 4000 × 4000 PNG decoded whole: 8.8 ms (4.1 ms); grey: 102 ms (50 ms). Asked at
//   64 × 64 the PNG reader still decodes whole and then scales: 226 ms (102 ms).
// - The 300 one-bit pictures only decoded, on two threads and nothing else: 0.76 s.
// - One one-bit picture from its data to its 32 × 32 dots: 414 ms (184 ms), nearly all of it
//   the whole picture made 32-bit and smoothly scaled; 300 of them would take about a minute
//   of CPU. Even with that step made nearly free, decoding alone takes 0.76 s of the second
//   here, so the bound stays: a compile of the 300 cannot honestly be promised under a second.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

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

// count different 4000 × 4000 pictures, each shown 32 dots high: one-bit (a few kilobytes
// each, as in a 3.6 MB project of 300) or grey (dearer to decode). Made once per kind.
const std::vector<RtfPicture>& LargePictures(int count, QImage::Format format) {
    static std::map<std::pair<int, int>, std::vector<RtfPicture>> made;
    std::vector<RtfPicture>& pictures = made[{count, static_cast<int>(format)}];
    for (int i = static_cast<int>(pictures.size()); i < count; ++i) {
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
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// The pictures above in one single-line area of a 128 × 32 sign.
std::unique_ptr<ProjectModel> LargePictureProject(int count, QImage::Format format) {
    std::string groups;
    for (const RtfPicture& picture : LargePictures(count, format))
        groups += WritePictureGroup(picture);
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

QImage::Format LargeFormat(const benchmark::State& state) {
    return state.range(0) == 0 ? QImage::Format_Mono : QImage::Format_Grayscale8;
}

// One 4000 × 4000 PNG (range(0): 0 one-bit, 1 grey) decoded whole, as every picture must be:
// the PNG reader cannot shrink while it decodes.
void BM_DecodeLargePng(benchmark::State& state) {
    const RtfPicture& picture = LargePictures(1, LargeFormat(state)).front();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePicture(picture).constBits());
}
BENCHMARK(BM_DecodeLargePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same asked of the reader at 64 × 64: Qt decodes whole and then scales, dearer still.
void BM_DecodeLargePngScaled(benchmark::State& state) {
    const RtfPicture& picture = LargePictures(1, LargeFormat(state)).front();
    PictureStatus status;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodePicture(picture, &status, QSize(64, 64)).constBits());
}
BENCHMARK(BM_DecodeLargePngScaled)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One picture from its data to its 32 × 32 dots, as a compile makes it (nothing cached).
void BM_LargePngToDots(benchmark::State& state) {
    const RtfPicture& picture = LargePictures(1, LargeFormat(state)).front();
    for (auto _ : state) {
        ClearPictureDotsCache();
        benchmark::DoNotOptimize(CachedPictureDots(picture, QSize(0, 32)));
    }
}
BENCHMARK(BM_LargePngToDots)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor under a compile of the 300 one-bit pictures: only their decoding, shared between
// two threads (this machine's cores) with nothing else done.
void BM_Decode300LargePngOnTwoThreads(benchmark::State& state) {
    const std::vector<RtfPicture>& pictures = LargePictures(300, QImage::Format_Mono);
    for (auto _ : state) {
        std::atomic<size_t> next{0};
        const auto decode = [&] {
            for (size_t i = next++; i < pictures.size(); i = next++)
                benchmark::DoNotOptimize(DecodePicture(pictures[i]).constBits());
        };
        std::thread other(decode);
        decode();
        other.join();
    }
}
BENCHMARK(BM_Decode300LargePngOnTwoThreads)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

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
