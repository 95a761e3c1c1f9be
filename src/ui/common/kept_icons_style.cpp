/*
 * Keeps one icon per standard icon and layout direction in the mutable kept_ hash; calls that
 * carry an option go straight to the base style.
 */
#include "ui/common/kept_icons_style.h"

#include <QApplication>
#include <QGuiApplication>

namespace ledsign {

KeptIconsStyle::KeptIconsStyle() = default;

QIcon KeptIconsStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                   const QWidget* widget) const {
    if (option != nullptr)
        return QProxyStyle::standardIcon(icon, option, widget);
    // Arrows point the other way right to left.
    const int key = static_cast<int>(icon) * 2 +
                    (QGuiApplication::layoutDirection() == Qt::RightToLeft ? 1 : 0);
    // The key is the icon's number times two, plus one right to left, so icon 5 is kept as 10 and
    // 11.
    const auto it = kept_.constFind(key);
    if (it != kept_.cend())
        return *it;
    // The first call's widget makes the kept icon; later calls for that key get it whatever their
    // widget.
    return *kept_.insert(key, QProxyStyle::standardIcon(icon, nullptr, widget));
}

void KeepStandardIcons() {
    QApplication::setStyle(new KeptIconsStyle);
}

}  // namespace ledsign
