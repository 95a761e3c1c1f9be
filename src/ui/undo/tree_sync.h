#pragma once
// After an undo step that kept every program and area object (values and texts), the tree
// need not be rebuilt: its items are renamed in place. UI thread only.

class QTreeWidget;

namespace ledsign {

class ProjectModel;

// When tree holds exactly project's screen, programs and areas (the same objects in the same
// order), gives every item its node's name and returns true; otherwise changes nothing and
// returns false (the tree must be rebuilt).
bool RenameTreeInPlace(QTreeWidget& tree, const ProjectModel& project);

}  // namespace ledsign
