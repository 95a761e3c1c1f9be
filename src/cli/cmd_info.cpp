/*
 * Prints a project's description. It accepts exactly one project path and an optional --json,
 * opens the project, and writes either indented JSON or the plain-text summary to standard output.
 */
#include <QJsonDocument>

#include "cli_command.h"
#include "project_info.h"
#include "project_loading.h"

namespace ledsign::cli {

int RunInfo(const QStringList& args) {
    QString path;
    bool json = false;
    for (const QString& arg : args) {
        if (arg == QStringLiteral("--json")) {
            json = true;
        } else if (arg.startsWith(u'-') || !path.isEmpty()) {
            return UnexpectedArgument("info", arg);
        } else {
            path = arg;
        }
    }
    if (path.isEmpty())
        return UsageError("info", QStringLiteral("no project given"));

    ProjectModel project;
    if (!OpenProjectOrReport(path, project))
        return 1;
    if (json) {
        Out() << QJsonDocument(ProjectInfoJson(project)).toJson(QJsonDocument::Indented);
    } else {
        Out() << ProjectInfoText(project);
    }
    // Neither branch ends with Qt::endl, so the output is flushed here.
    Out().flush();
    return 0;
}

}  // namespace ledsign::cli
