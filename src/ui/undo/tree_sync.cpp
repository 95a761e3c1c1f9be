/*
 * Renames the tree's items after an undo step, without rebuilding the tree. It first checks that
 * the tree holds exactly this project's objects in order, and reports false so the caller rebuilds
 * when it does not.
 */
#include "ui/undo/tree_sync.h"

#include <QTreeWidget>

#include "model/project_model.h"
#include "ui/common/tree_node.h"

namespace ledsign {

namespace {

// The tree must have one top item pointing at the project, one child per program, and one
// grandchild per area, each pointing at the same object in the same order. The first mismatch
// returns false.
bool HoldsProject(const QTreeWidget& tree, const ProjectModel& project) {
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    if (tree.topLevelItemCount() != 1 || NodeProject(root) != &project ||
        root->childCount() != project.programCount())
        return false;
    for (int p = 0; p < project.programCount(); ++p) {
        const QTreeWidgetItem* programItem = root->child(p);
        const ProgramNode* program = project.ProgramAt(p);
        if (NodeProgram(programItem) != program ||
            programItem->childCount() != program->areaCount())
            return false;
        for (int a = 0; a < program->areaCount(); ++a) {
            if (NodeArea(programItem->child(a)) != program->AreaAt(a))
                return false;
        }
    }
    return true;
}

// The item's text is set only when the shown form of the name differs from what the item already
// shows.
void Rename(QTreeWidgetItem* item, const QString& name) {
    const QString shown = ShownName(name);
    if (item->text(0) != shown)
        item->setText(0, shown);
}

}  // namespace

bool RenameTreeInPlace(QTreeWidget& tree, const ProjectModel& project) {
    // The structure is checked before any item is touched, so a tree that does not match is left
    // unchanged.
    if (!HoldsProject(tree, project))
        return false;
    QTreeWidgetItem* root = tree.topLevelItem(0);
    Rename(root, project.screen.NodeName);
    for (int p = 0; p < project.programCount(); ++p) {
        const ProgramNode* program = project.ProgramAt(p);
        Rename(root->child(p), program->NodeName);
        for (int a = 0; a < program->areaCount(); ++a)
            Rename(root->child(p)->child(a), program->AreaAt(a)->NodeName);
    }
    return true;
}

}  // namespace ledsign
