/*
 * Converts between model objects, positions and tree items: AddressOf finds a program or area in
 * the project, AddressOfItem picks the lookup by the item's depth, and ProgramAt, AreaAt and
 * ItemAt walk back from an address.
 */
#include "ui/undo/node_address.h"

#include <QTreeWidget>

#include "model/project_model.h"
#include "ui/common/tree_node.h"

namespace ledsign {

NodeAddress AddressOf(const ProjectModel& project, const ProgramNode* program) {
    return {project.IndexOf(program), -1};
}

// A linear search over every program's areas; a miss gives the default {-1, -1}, which is the
// screen's address.
NodeAddress AddressOf(const ProjectModel& project, const CUnit* area) {
    for (int p = 0; p < project.programCount(); ++p) {
        const ProgramNode* program = project.ProgramAt(p);
        for (int a = 0; a < program->areaCount(); ++a) {
            if (program->AreaAt(a) == area)
                return {p, a};
        }
    }
    return {};
}

NodeAddress AddressOfItem(const ProjectModel& project, const QTreeWidgetItem* item) {
    // Depth 1 and any other depth give the screen address.
    switch (NodeDepth(item)) {
        case 2:
            return AddressOf(project, NodeProgram(item));
        case 3:
            return AddressOf(project, NodeArea(item));
        default:
            return {};
    }
}

ProgramNode* ProgramAt(const ProjectModel& project, NodeAddress at) {
    return project.ProgramAt(at.program);
}

CUnit* AreaAt(const ProjectModel& project, NodeAddress at) {
    const ProgramNode* program = ProgramAt(project, at);
    return program != nullptr ? program->AreaAt(at.area) : nullptr;
}

// The walk starts at the first top-level item and goes down by child index; a -1 part stops the
// walk at that level, and an index past the end gives null.
QTreeWidgetItem* ItemAt(const QTreeWidget& tree, NodeAddress at) {
    QTreeWidgetItem* item = tree.topLevelItem(0);
    if (item == nullptr || at.program < 0)
        return item;
    item = item->child(at.program);
    if (item == nullptr || at.area < 0)
        return item;
    return item->child(at.area);
}

}  // namespace ledsign
