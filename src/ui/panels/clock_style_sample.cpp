/*
 * Draws the clock panel's sample pictures. Each style gets a screen size from
 * ClockSampleScreenSize, and a black image of the screen view's size for that screen. The clock
 * items are laid out for the whole screen at the fixed sample time and drawn first. The screen
 * view's frame is painted over them last.
 */
#include "ui/panels/clock_style_sample.h"

#include "model/area.h"
#include "model/clock_style.h"
#include "render/clock_layout.h"
#include "render/screen_view_frame.h"
#include "render/surface.h"

namespace ledsign {

QDateTime ClockSampleTime() {
    // A fixed moment, so every sample shows the same digits and looks the same on every run.
    return QDateTime(QDate(2010, 8, 8), QTime(8, 8, 8));
}

QSize ClockSampleScreenSize(int style) {
    switch (style) {
        case kClockSingleLine:  // two bands high, so the caption fits and the text's place shows
            return {kClockShortFormWidth, 32};
        case kClockTwoLine112:
        case kClockTwoLine80:
            return {ClockColumnWidth(style), 32};
        case kClockThreeLine112:
        case kClockThreeLine80:
            // Three-line styles need a screen 48 dots high rather than 32.
            return {ClockColumnWidth(style), 48};
        default:
            return {};
    }
}

QImage ClockStyleSample(int style) {
    const QSize screen = ClockSampleScreenSize(style);
    // A value that is no style yields an empty size, and the caller gets a null image.
    if (screen.isEmpty())
        return {};
    QImage image(ScreenViewSize(screen.width(), screen.height()), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        Surface view(image);
        const AreaRect area = WholeScreen(screen.width(), screen.height());
        // The layout covers the whole sample screen, so the clock fills exactly the screen chosen
        // for its style.
        DrawClockItems(view, ClockLayout(style, area, ClockSampleTime()));
        ScreenViewFrame frame;
        // The frame is painted after the clock items, so it lies on top of them.
        frame.Paint(view);
    }
    return image;
}

}  // namespace ledsign
