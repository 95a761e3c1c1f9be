#pragma once
// Files that ship with the program: the ready-made shows New offers (templates) and the
// sample projects (examples). They live in share/ledsign/ beside the program's bin folder,
// which in the build tree is the binaries' src/ folder (the build copies them there), so
// the same rule finds them in an installed and in a built program. UI thread (QCoreApplication).

#include <QString>
#include <vector>

namespace ledsign {

// share/ledsign/<name> beside the running program, as an absolute path; empty when absent.
QString ShippedFolder(const QString& name);

// A ready-made show: a project file offered by New.
struct ProjectTemplate {
    QString path;
    QString title;  // its first program's name
    int width = 0;  // its screen, dots
    int height = 0;
};

// The readable project files of a folder, by file name; damaged ones are left out.
std::vector<ProjectTemplate> ListTemplates(const QString& folder);
// How the chooser names a template: "价目表（192 × 64）", the name in the interface's language.
QString TemplateLabel(const ProjectTemplate& entry);

}  // namespace ledsign
