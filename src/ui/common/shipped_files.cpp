/*
 * Finds share/ledsign beside the program, loads every project file there to list it as a template,
 * and labels templates by translated title and screen size.
 */
#include "ui/common/shipped_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "model/program_node.h"
#include "model/project_file.h"
#include "model/project_model.h"

namespace ledsign {

namespace {

// The shipped shows' names, so the chooser speaks the interface's language; the show itself
// keeps its name as stored.
[[maybe_unused]] constexpr const char* kShippedTemplateTitles[] = {
    QT_TRANSLATE_NOOP("Templates", "欢迎光临"),
    QT_TRANSLATE_NOOP("Templates", "价目表"),
    QT_TRANSLATE_NOOP("Templates", "营业时间"),
    QT_TRANSLATE_NOOP("Templates", "订餐热线"),
};

}  // namespace

// applicationDirPath()/../share/ledsign/name; canonicalFilePath resolves the "..".
QString ShippedFolder(const QString& name) {
    const QFileInfo folder(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral("../share/ledsign/") + name));
    return folder.isDir() ? folder.canonicalFilePath() : QString();
}

std::vector<ProjectTemplate> ListTemplates(const QString& folder) {
    std::vector<ProjectTemplate> templates;
    if (folder.isEmpty())
        return templates;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.pro")}, QDir::Files | QDir::Readable, QDir::Name)) {
        // Each file is loaded whole into a fresh model; one that fails to load or holds no program
        // is skipped.
        ProjectModel project;
        const QString path = dir.filePath(name);
        if (!LoadProject(path, project) || project.programs().empty())
            continue;
        QString title = project.programs().front()->NodeName;
        // A first program without a name falls back to the file name less its last suffix:
        // menu.v2.pro gives menu.v2.
        if (title.isEmpty())
            title = QFileInfo(name).completeBaseName();
        templates.push_back({path, title, project.screen.Width, project.screen.Height});
    }
    return templates;
}

QString TemplateLabel(const ProjectTemplate& entry) {
    // The title is looked up in the Templates context that kShippedTemplateTitles fills; a title
    // without a translation comes back as stored.
    return QCoreApplication::translate("ShippedFiles", "%1（%2 × %3）")
        .arg(QCoreApplication::translate("Templates", entry.title.toUtf8().constData()))
        .arg(entry.width)
        .arg(entry.height);
}

}  // namespace ledsign
