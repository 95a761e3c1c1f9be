#pragma once
// Where a node of the project lies, by position rather than by pointer: an undo step that
// reloads the project replaces every program and area object, but positions stay valid along
// a linear history. UI thread only.

class QTreeWidget;
class QTreeWidgetItem;

namespace ledsign {

class CUnit;
class ProgramNode;
class ProjectModel;

struct NodeAddress {
    int program = -1;  // -1: the screen node
    int area = -1;     // -1: the program node itself

    friend bool operator==(const NodeAddress&, const NodeAddress&) = default;
};

// The address of a program or an area of project; the screen's when it is not one of ours.
NodeAddress AddressOf(const ProjectModel& project, const ProgramNode* program);
NodeAddress AddressOf(const ProjectModel& project, const CUnit* area);
// The node a tree item stands for.
NodeAddress AddressOfItem(const ProjectModel& project, const QTreeWidgetItem* item);

// The objects at an address, or none when it names no such node.
ProgramNode* ProgramAt(const ProjectModel& project, NodeAddress at);
CUnit* AreaAt(const ProjectModel& project, NodeAddress at);
// The tree item at an address of a tree built from the project (screen → programs → areas).
QTreeWidgetItem* ItemAt(const QTreeWidget& tree, NodeAddress at);

}  // namespace ledsign
