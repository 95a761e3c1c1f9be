#pragma once
// The application's style with its standard icons made once. Qt's own style makes a new icon
// (new pixmaps read from its resources) at every call, and every message box, file dialog
// and file list asks afresh; the pixmap cache then keeps scaled copies of each new icon, so
// the editor grew by tens of kilobytes at every 打开 until the cache's limit. Icons asked with
// an option (which may change them) are not kept. UI thread only.

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

namespace ledsign {

class KeptIconsStyle : public QProxyStyle {
    Q_OBJECT

  public:
    // Wraps the application's default style.
    KeptIconsStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

  private:
    mutable QHash<int, QIcon> kept_;  // by icon and layout direction
};

// Makes KeptIconsStyle the application's style (the application takes it).
void KeepStandardIcons();

}  // namespace ledsign
