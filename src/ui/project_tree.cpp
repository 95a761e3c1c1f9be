/*
 * Gives every tree member a minimal body: construction passes the parent to QTreeWidget, and the
 * rest build nothing, returning null or empty results.
 */
#include "ui/project_tree.h"

namespace ledsign {

// Placeholder: filled in by the tree's implementation.
CTreeCtrlBT::CTreeCtrlBT(QWidget* parent) : QTreeWidget(parent) {}
CTreeCtrlBT::~CTreeCtrlBT() = default;
void CTreeCtrlBT::RebuildTree(ProjectModel&) {}
QTreeWidgetItem* CTreeCtrlBT::InsertNode(QTreeWidgetItem*, const QString&, int) {
    return nullptr;
}
QList<int> CTreeCtrlBT::ContextMenuCommands(int) {
    return {};
}
QString CTreeCtrlBT::ContextMenuText(int) {
    return {};
}

}  // namespace ledsign
