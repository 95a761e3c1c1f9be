#pragma once
// Where the screen view and its "停止预览" companion go on the desktop. Pure geometry in
// desktop pixels (origin at the desktop's top-left corner); any thread.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ledsign {

// Top-left corner that centres a window of outer size view on desktop (the preview's start).
QPoint CentredOn(const QRect& desktop, const QSize& view);

// Top-left corner of the companion glued above the view: left edges aligned, the companion's
// bottom at the view's top. view is the screen view's outer rectangle, companion the
// companion's outer size.
QPoint CompanionTopLeft(const QRect& view, const QSize& companion);

}  // namespace ledsign
