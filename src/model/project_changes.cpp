/*
 * Detects unsaved edits by keeping the project's XML from its last save and comparing it with a
 * fresh serialization.
 */
#include "project_changes.h"

#include "project_file.h"

namespace ledsign {

ProjectChanges::ProjectChanges(const ProjectModel& project) : project_(project) {
    MarkSaved();
}

void ProjectChanges::MarkSaved() {
    saved_ = ProjectToXml(project_);
}

bool ProjectChanges::HasUnsavedChanges() const {
    return ProjectToXml(project_) != saved_;
}

}  // namespace ledsign
