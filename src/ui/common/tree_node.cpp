/*
 * Tags each tree item with a kind and a raw pointer in two user roles of column 0, and gives the
 * pointer back only when the item's kind matches the one asked for.
 */
#include "ui/common/tree_node.h"

#include <QVariant>

namespace ledsign {

namespace {

enum class NodeKind { kNone, kProject, kProgram, kArea };

// Two roles past Qt::UserRole: one holds the NodeKind as int, the other the pointer as quintptr.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kObjectRole = Qt::UserRole + 2;

void Attach(QTreeWidgetItem* item, NodeKind kind, void* object) {
    if (item == nullptr)
        return;
    item->setData(0, kKindRole, static_cast<int>(kind));
    item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

// An item never attached reads as kind 0, kNone, and so matches no getter; a program item asked
// for as an area gives nullptr.
void* Attached(const QTreeWidgetItem* item, NodeKind kind) {
    if (item == nullptr || item->data(0, kKindRole).toInt() != static_cast<int>(kind))
        return nullptr;
    return reinterpret_cast<void*>(item->data(0, kObjectRole).value<quintptr>());
}

}  // namespace

QString ShownName(const QString& name) {
    if (name.size() <= kMaxShownNameChars)
        return name;
    // A 300-character name shows as its first 256 characters plus U+2026, 257 in all.
    return name.left(kMaxShownNameChars) + QChar(0x2026);
}

int NodeDepth(const QTreeWidgetItem* item) {
    int depth = 0;
    // A top-level item has no parent and counts 1; its child counts 2.
    for (; item != nullptr; item = item->parent())
        ++depth;
    return depth;
}

void SetNodeProject(QTreeWidgetItem* item, ProjectModel* project) {
    Attach(item, NodeKind::kProject, project);
}

void SetNodeProgram(QTreeWidgetItem* item, ProgramNode* program) {
    Attach(item, NodeKind::kProgram, program);
}

void SetNodeArea(QTreeWidgetItem* item, CUnit* area) {
    Attach(item, NodeKind::kArea, area);
}

ProjectModel* NodeProject(const QTreeWidgetItem* item) {
    return static_cast<ProjectModel*>(Attached(item, NodeKind::kProject));
}

ProgramNode* NodeProgram(const QTreeWidgetItem* item) {
    return static_cast<ProgramNode*>(Attached(item, NodeKind::kProgram));
}

CUnit* NodeArea(const QTreeWidgetItem* item) {
    return static_cast<CUnit*>(Attached(item, NodeKind::kArea));
}

}  // namespace ledsign
