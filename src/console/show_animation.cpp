#include "show_animation.h"

#include <algorithm>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "model/project_file.h"
#include "render/preview_player.h"

namespace ledsign::console {

namespace {

QImage ColourStrip(const std::vector<QImage>& frames) {
    const int height = frames.front().height();
    QImage strip(frames.front().width(), height * static_cast<int>(frames.size()),
                 QImage::Format_RGB32);
    QPainter painter(&strip);
    for (size_t i = 0; i < frames.size(); ++i)
        painter.drawImage(0, height * static_cast<int>(i), frames[i]);
    return strip;
}

// frames: Indexed8, each with its colour table; toPalette maps its indices into palette,
// which has two colours at most.
QImage MonoStrip(const std::vector<QImage>& frames,
                 const std::vector<std::vector<uchar>>& toPalette, QList<QRgb> palette) {
    const int width = frames.front().width();
    const int height = frames.front().height();
    QImage strip(width, height * static_cast<int>(frames.size()), QImage::Format_Mono);
    while (palette.size() < 2)
        palette.append(qRgb(0, 0, 0));
    strip.setColorTable(palette);
    strip.fill(0);
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::vector<uchar>& map = toPalette[i];
        for (int y = 0; y < height; ++y) {
            const uchar* from = frames[i].constScanLine(y);
            uchar* to = strip.scanLine(static_cast<int>(i) * height + y);
            for (int x = 0; x < width; ++x) {
                if (from[x] < map.size() && map[from[x]] == 1)
                    to[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
            }
        }
    }
    return strip;
}

}  // namespace

ShowAnimation AnimateShow(const std::string& projectXml) {
    ShowAnimation animation;
    ProjectModel project;
    if (!LoadProjectFromBytes(projectXml, project))
        return animation;
    const int width = project.screen.Width;
    const int height = project.screen.Height;
    if (width <= 0 || height <= 0)
        return animation;
    const QDateTime start = QDateTime::currentDateTime();
    int tick = 0;
    PreviewPlayer player(project, [&] { return start.addMSecs(qint64{tick} * kPreviewTickMs); });
    player.StartPreview();
    // The LED area of the view: the yellow frame around it is the editor's, not the sign's.
    const QRect led(3, 3, width, height);
    std::vector<QImage> frames;
    // The colours of every frame: a sign's dots are lit or dark, so the strip takes a bit a
    // dot while it is made and as PNG, not four bytes.
    QList<QRgb> palette;
    std::vector<std::vector<uchar>> toPalette;  // a frame's colour index → palette's
    // Large screens keep fewer frames, so that one strip stays a few megabytes.
    const int maxFrames =
        std::max(1, std::min(kMaxAnimationFrames, kMaxAnimationDots / (width * height)));
    const int limitTicks = kAnimationSeconds * 1000 / kPreviewTickMs;
    for (; tick < limitTicks; ++tick) {
        const PreviewPaint paint = player.Paint();
        for (const PreviewPhase& phase : paint.phases) {
            // A byte a dot: the sign's few colours fit a palette, and 400 frames stay small.
            const QImage frame = phase.image.copy(led).convertToFormat(
                QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
            if (!frames.empty() &&
                (frame == frames.back() || static_cast<int>(frames.size()) >= maxFrames)) {
                animation.durationsMs.back() += phase.durationMs;
                continue;
            }
            std::vector<uchar> map;
            for (QRgb colour : frame.colorTable()) {
                qsizetype at = palette.indexOf(colour);
                if (at < 0) {
                    at = palette.size();
                    palette.append(colour);
                }
                map.push_back(static_cast<uchar>(std::min<qsizetype>(at, 2)));
            }
            toPalette.push_back(std::move(map));
            frames.push_back(frame);
            animation.durationsMs.push_back(phase.durationMs);
        }
        if (paint.program < 0 && tick > 0)
            break;  // round: the tick with no content before the first program again
    }
    if (frames.empty())
        return animation;
    const QImage strip =
        palette.size() <= 2 ? MonoStrip(frames, toPalette, palette) : ColourStrip(frames);
    frames.clear();
    QBuffer buffer(&animation.strip);
    buffer.open(QIODevice::WriteOnly);
    if (!strip.save(&buffer, "PNG")) {
        animation.durationsMs.clear();
        return animation;
    }
    animation.strip.squeeze();  // kept for as long as the show is on: no room to grow
    animation.width = width;
    animation.height = height;
    return animation;
}

}  // namespace ledsign::console
