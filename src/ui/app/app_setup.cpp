#include "ui/app/app_setup.h"

#include <QApplication>

#include "i18n/interface_language.h"
#include "ui/common/icons.h"
#include "ui/common/kept_icons_style.h"

namespace ledsign {

void SetEditorIdentity() {
    QApplication::setApplicationName(QStringLiteral("ledsign"));
    // No display name: the platform would append it to every window title ("… — name"), and
    // each window's title is exactly its own.
    QApplication::setApplicationVersion(QStringLiteral(LEDSIGN_VERSION));
    QApplication::setWindowIcon(AppIcon());
}

void PrepareEditorApplication(QApplication& app, InterfaceLanguage language) {
    SetEditorIdentity();
    InstallInterfaceTranslations(app, language);
    KeepStandardIcons();
}

}  // namespace ledsign
