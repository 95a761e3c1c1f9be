#include "ui/app/app_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "ui/common/icons.h"

namespace ledsign {

void PrepareEditorApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("ledsign"));
    QApplication::setApplicationDisplayName(QStringLiteral("LED控制软件"));
    QApplication::setApplicationVersion(QStringLiteral(LEDSIGN_VERSION));
    QApplication::setWindowIcon(AppIcon());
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
