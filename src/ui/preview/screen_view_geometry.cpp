/*
 * Computes window top-left corners by integer arithmetic: a view centred on the desktop, and a
 * companion stacked directly above the view.
 */
#include "ui/preview/screen_view_geometry.h"

namespace ledsign {

QPoint CentredOn(const QRect& desktop, const QSize& view) {
    return {desktop.left() + (desktop.width() - view.width()) / 2,
            desktop.top() + (desktop.height() - view.height()) / 2};
}

QPoint CompanionTopLeft(const QRect& view, const QSize& companion) {
    return {view.left(), view.top() - companion.height()};
}

}  // namespace ledsign
