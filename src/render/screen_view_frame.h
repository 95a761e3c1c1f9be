#pragma once
// The screen view's geometry and its frame: the LED screen at one pixel per dot inside a yellow
// frame whose right band carries the caption "预览" (in the interface's language, one character
// a line).
//
// Coordinates are screen view pixels, origin at the window's top-left corner; screen dot
// (x, y) lies at (x + 3, y + 3), which is where the model's area rectangles already are.
// UI thread only (fonts).

#include <QFont>
#include <QRect>
#include <QSize>
#include <optional>

#include "render/surface.h"

namespace ledsign {

// Outer size of the screen view for a screen of width × height dots: (W + 23) × (H + 8).
QSize ScreenViewSize(int screenWidth, int screenHeight);
// The LED area: (3, 3) to (W + 3, H + 3), right and bottom exclusive.
QRect ScreenViewLedRect(int screenWidth, int screenHeight);

inline const QColor kScreenViewFrameColor(255, 255, 0);

// Paints the frame and caption over a screen view image; keeps the caption font between paints.
class ScreenViewFrame {
  public:
    // Paints the four yellow bands and the caption onto a surface of the view's outer size.
    void Paint(Surface& view);

  private:
    std::optional<QFont> captionFont_;
};

}  // namespace ledsign
