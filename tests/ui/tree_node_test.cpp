/*
 * Tree items tagged with a project, program or area pointer give that pointer back only through
 * the getter of the same kind, and depth counts levels from the top item.
 */
#include "ui/common/tree_node.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

#include "model/project_model.h"

namespace ledsign {
namespace {

TEST(TreeNode, ObjectsReadBackOnlyAsTheirOwnKind) {
    ProjectModel project;
    // The default project supplies the program and area at index 0 that the items are tagged with.
    project.MakeDefault();
    ProgramNode* program = project.ProgramAt(0);
    CUnit* area = program->AreaAt(0);

    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("显示屏")});
    auto* programItem = new QTreeWidgetItem(root, {QStringLiteral("节目0")});
    auto* areaItem = new QTreeWidgetItem(programItem, {QStringLiteral("单行文本")});
    SetNodeProject(root, &project);
    SetNodeProgram(programItem, program);
    SetNodeArea(areaItem, area);

    // A null item has depth 0 and the top item 1, so the area two levels down is 3.
    EXPECT_EQ(NodeDepth(nullptr), 0);
    EXPECT_EQ(NodeDepth(root), 1);
    EXPECT_EQ(NodeDepth(areaItem), 3);
    EXPECT_EQ(NodeProject(root), &project);
    EXPECT_EQ(NodeProgram(programItem), program);
    EXPECT_EQ(NodeArea(areaItem), area);
    // Asking an item for a different kind than it was tagged with yields null, as does a null
    // item.
    EXPECT_EQ(NodeArea(programItem), nullptr);
    EXPECT_EQ(NodeProgram(root), nullptr);
    EXPECT_EQ(NodeProject(nullptr), nullptr);
}

}  // namespace
}  // namespace ledsign
