/*
 * Builds a picture of one screen of a decoded card image. Each lit dot becomes a red pixel on
 * black. The clock of the screen's entry can be painted, clipped, into the space the card keeps
 * for it. EnlargeDots then turns each dot into a square, and it also works alone on any dot image.
 */
#include "render/card_screen_image.h"

#include <QPainter>
#include <algorithm>

#include "model/clock_area.h"
#include "model/clock_style.h"
#include "render/clock_area_draw.h"
#include "render/surface.h"

namespace ledsign {

namespace {

// The space the card keeps for a clock of this style on a width × height screen.
QRect ClockSpace(int style, int width, int height) {
    // A single-line clock takes a 16-row band across the top; other styles take a full-height
    // column of ClockColumnWidth(style) dots at the left.
    if (style == kClockSingleLine)
        return {0, 0, width, 16};
    return {0, 0, ClockColumnWidth(style), height};
}

}  // namespace

QImage CardScreenImage(const DecodedCardImage& image, int index, int scale,
                       std::optional<QDateTime> clockTime) {
    if (image.ScreenDots(index).empty())
        return {};
    const int width = image.header.width();
    const int height = image.header.height;
    QImage dots(width, height, QImage::Format_RGB32);
    dots.fill(Qt::black);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(dots.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (image.DotLit(index, x, y))
                row[x] = kLedRed.rgb();
        }
    }

    const int style = ClockStyleFromCode(image.entries[static_cast<size_t>(index)].clockCode);
    if (clockTime && style != 0) {
        Surface surface(dots);
        // The clip keeps the clock inside its reserved space, so text dots outside it stay as
        // decoded.
        surface.SetClip(ClockSpace(style, width, height));
        CTimeItem clock(0, 0, width, height);
        clock.timeFlag = style;
        DrawClockAreaAt(clock, surface, *clockTime);
        surface.Flush();
    }
    return EnlargeDots(dots, scale);
}

QImage EnlargeDots(const QImage& dots, int scale) {
    // Out-of-range scales are clamped rather than refused: 0 draws at 1, 40 at 32.
    scale = std::clamp(scale, 1, kMaxDotScale);
    const QImage source = dots.convertToFormat(QImage::Format_RGB32);
    QImage out(source.width() * scale, source.height() * scale, QImage::Format_RGB32);
    out.fill(Qt::black);
    // From scale 4 on, a lit dot fills only the top-left (scale−1)² pixels of its cell, for
    // example 3×3 of 4×4, leaving a dark gap.
    const int lamp = scale >= kDotGapFromScale ? scale - 1 : scale;
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < source.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Only the RGB bits are compared, so black with any alpha is unlit; any other colour
            // is drawn pure red.
            if ((row[x] & 0xFFFFFF) == (black & 0xFFFFFF))
                continue;
            for (int dy = 0; dy < lamp; ++dy) {
                auto* outRow = reinterpret_cast<QRgb*>(out.scanLine(y * scale + dy));
                std::fill_n(outRow + x * scale, lamp, kLedRed.rgb());
            }
        }
    }
    return out;
}

}  // namespace ledsign
