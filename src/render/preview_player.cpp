/*
 * Paints the screen view into images. Outside preview it draws the current program still; in
 * preview mode it plays one tick of the program at previewIndex. The frame is painted over the
 * content either way. When text areas report a blink flash during the tick, the paint is split
 * into a flash phase and the rest of the tick. StartPreview and StopPreview reset every area's
 * play state, so effects begin again from their start.
 */
#include "render/preview_player.h"

#include "model/text_area.h"
#include "render/area_render.h"
#include "render/surface.h"
#include "render/text_play_state.h"

namespace ledsign {

PreviewPlayer::PreviewPlayer(ProjectModel& project, Clock clock)
    : project_(project), clock_(std::move(clock)) {}

void PreviewPlayer::StartPreview() {
    // Reset before animating, so the first tick starts every effect from its beginning.
    project_.ResetAllPlay();
    previewMode_ = true;
}

void PreviewPlayer::StopPreview() {
    previewMode_ = false;
    project_.ResetAllPlay();
}

QSize PreviewPlayer::viewSize() const {
    return ScreenViewSize(project_.screen.Width, project_.screen.Height);
}

PreviewPaint PreviewPlayer::Paint() {
    PreviewPaint paint;
    QImage image(viewSize(), QImage::Format_RGB32);
    image.fill(Qt::black);  // the erase before every paint
    std::vector<BlinkFlash> flashes;
    {
        Surface view(image);
        if (clock_)
            view.SetClockTime(clock_());
        if (previewMode_) {
            ProgramNode* program = project_.ProgramAt(project_.previewIndex);
            if (program == nullptr) {
                // Past the last program: the index wraps, and this tick shows no content, leaving
                // paint.program at -1.
                project_.previewIndex = 0;
            } else {
                paint.program = project_.previewIndex;
                // A true result means the shown program finished its cycle, so the next tick plays
                // the next program.
                if (PlayProgramStep(*program, view))
                    project_.previewIndex += 1;
                for (const auto& area : program->areas()) {
                    // Any area that is not a clock is taken as CText; a flash is collected only
                    // when it has play state holding one.
                    const auto* text = area->IsClock() ? nullptr : static_cast<CText*>(area.get());
                    if (text != nullptr && text->play && text->play->flash)
                        flashes.push_back(*text->play->flash);
                }
            }
        } else if (ProgramNode* program = project_.currentProgram) {
            paint.program = project_.IndexOf(program);
            for (const auto& area : program->areas())
                DrawArea(*area, view);
        }
        // Painted last, so the frame lies over any content that reaches the margin.
        frame_.Paint(view);
    }

    if (flashes.empty()) {
        paint.phases.push_back({image, kPreviewTickMs});
        return paint;
    }
    // The flash is what the view showed before the flashing area went dark again.
    QImage flashed = image.copy();
    {
        Surface view(flashed);
        // Clipped to the LED rectangle so flash images cannot cover the frame.
        view.SetClip(ScreenViewLedRect(project_.screen.Width, project_.screen.Height));
        for (const BlinkFlash& flash : flashes)
            view.CopyFrom(flash.image, flash.image.rect(), flash.at);
    }
    // Only the first flash sets the split: a 20 ms flash gives phases of 20 ms and 40 ms.
    const int flashMs = flashes.front().durationMs;
    paint.phases.push_back({std::move(flashed), flashMs});
    paint.phases.push_back({image, kPreviewTickMs - flashMs});
    return paint;
}

}  // namespace ledsign
