#pragma once
// What a node of the project tree stands for: the screen (depth 1), a program (depth 2) or an
// area (depth 3). The tree item carries a pointer to the model object, owned by the model;
// the tree never owns or deletes it.

#include <QTreeWidgetItem>

namespace ledsign {

class CUnit;
class ProgramNode;
class ProjectModel;

// The most of a name the tree and the name boxes show. A file can hold a name of megabytes,
// whose layout would freeze the window; the model keeps it whole until the operator renames.
inline constexpr qsizetype kMaxShownNameChars = 256;
// name, cut to kMaxShownNameChars with "…" where it was longer.
QString ShownName(const QString& name);

// Node depth: the number of ancestors plus one; 0 for no item.
int NodeDepth(const QTreeWidgetItem* item);

// Attaches a model object to an item (the depth decides which kind it is read back as).
void SetNodeProject(QTreeWidgetItem* item, ProjectModel* project);
void SetNodeProgram(QTreeWidgetItem* item, ProgramNode* program);
void SetNodeArea(QTreeWidgetItem* item, CUnit* area);

// The object attached to an item, or none when the item is empty or of another kind.
ProjectModel* NodeProject(const QTreeWidgetItem* item);
ProgramNode* NodeProgram(const QTreeWidgetItem* item);
CUnit* NodeArea(const QTreeWidgetItem* item);

}  // namespace ledsign
