#include "show_animation.h"

#include <algorithm>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "model/project_file.h"
#include "render/preview_player.h"

namespace ledsign::console {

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
            frames.push_back(frame);
            animation.durationsMs.push_back(phase.durationMs);
        }
        if (paint.program < 0 && tick > 0)
            break;  // round: the tick with no content before the first program again
    }
    if (frames.empty())
        return animation;
    QImage strip(width, height * static_cast<int>(frames.size()), QImage::Format_RGB32);
    {
        QPainter painter(&strip);
        for (size_t i = 0; i < frames.size(); ++i)
            painter.drawImage(0, height * static_cast<int>(i), frames[i]);
    }
    frames.clear();
    QBuffer buffer(&animation.strip);
    buffer.open(QIODevice::WriteOnly);
    if (!strip.save(&buffer, "PNG")) {
        animation.durationsMs.clear();
        return animation;
    }
    animation.width = width;
    animation.height = height;
    return animation;
}

}  // namespace ledsign::console
