#include "ui/common/shipped_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "model/program_node.h"
#include "model/project_file.h"
#include "model/project_model.h"

namespace ledsign {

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
        ProjectModel project;
        const QString path = dir.filePath(name);
        if (!LoadProject(path, project) || project.programs().empty())
            continue;
        QString title = project.programs().front()->NodeName;
        if (title.isEmpty())
            title = QFileInfo(name).completeBaseName();
        templates.push_back({path, title, project.screen.Width, project.screen.Height});
    }
    return templates;
}

QString TemplateLabel(const ProjectTemplate& entry) {
    return QCoreApplication::translate("ShippedFiles", "%1（%2 × %3）")
        .arg(entry.title)
        .arg(entry.width)
        .arg(entry.height);
}

}  // namespace ledsign
