#include "ui/app/app_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "ui/common/icons.h"

namespace ledsign {

void SetEditorIdentity() {
    QApplication::setApplicationName(QStringLiteral("ledsign"));
    // No display name: the platform would append it to every window title ("… — name"), and
    // each window's title is exactly its own.
    QApplication::setApplicationVersion(QStringLiteral(LEDSIGN_VERSION));
    QApplication::setWindowIcon(AppIcon());
}

void PrepareEditorApplication(QApplication& app) {
    SetEditorIdentity();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& name : {QStringLiteral("qtbase_zh_CN")}) {
        auto* translator = new QTranslator(&app);
        if (translator->load(name, folder))
            QApplication::installTranslator(translator);
        else
            delete translator;
    }
}

}  // namespace ledsign
