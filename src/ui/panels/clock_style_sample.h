#pragma once
// The sample pictures of the clock panel: each clock style drawn by the clock renderer at a
// fixed time, on a screen just large enough for it, inside the screen view's frame, one pixel
// per dot. UI thread only (fonts).

#include <QDateTime>
#include <QImage>
#include <QSize>

namespace ledsign {

// The moment every sample shows: 2010-08-08 08:08:08.
QDateTime ClockSampleTime();
// The screen, in dots, a style's sample is drawn on; empty for a value that is no style.
QSize ClockSampleScreenSize(int style);
// The sample of one style (ClockStyle value) as the screen view would show it; a null image
// for a value that is no style.
QImage ClockStyleSample(int style);

}  // namespace ledsign
