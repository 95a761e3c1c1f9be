#pragma once
// Whether the project has edits that were not saved. The project file the writer would
// produce now is compared with the one taken when the project was last opened, saved or made
// new: every edit counts, whichever road it took into the model (commands, panels writing
// straight into it, the settings dialog), and an edit undone by hand counts as none.
//
// A project is a few hundred kilobytes at most, so a comparison is cheap enough to run after
// each edit. UI thread only (reads the project).

#include <string>

#include "project_model.h"

namespace ledsign {

class ProjectChanges {
  public:
    // project must outlive the object. The project as it is now is the unchanged one.
    explicit ProjectChanges(const ProjectModel& project);

    // After an open, a save or a new project: the project as it is now has nothing unsaved.
    void MarkSaved();
    bool HasUnsavedChanges() const;

  private:
    const ProjectModel& project_;
    std::string saved_;
};

}  // namespace ledsign
