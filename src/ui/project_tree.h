#pragma once
// CTreeCtrlBT: the project tree on the left of the main window: the screen (depth 1), its
// programs (depth 2) and each program's areas (depth 3). Item data are the model objects
// (tree_node.h). Owner-drawn rows: gradient group rows, a selection band, a bold root font,
// 25-dot rows and a hot row under the mouse.
//
// Selecting a node is reported through QTreeWidget::currentItemChanged; the main window
// switches panels on it. A right click selects the node under the cursor first, then offers
// the context menu of its depth; the chosen command is reported by commandTriggered.
// UI thread only.

#include <QTreeWidget>

namespace ledsign {

class ProjectModel;

class CTreeCtrlBT : public QTreeWidget {
    Q_OBJECT

  public:
    explicit CTreeCtrlBT(QWidget* parent = nullptr);
    ~CTreeCtrlBT() override;

    // Rebuilds every item from the project and selects the current program's current area,
    // else the current program (each selection raises currentItemChanged).
    void RebuildTree(ProjectModel& project);
    // Appends an item with text and the node picture (command_ids.h NodePicture) as the last
    // child of parent (a top-level item when parent is none). Does not select it.
    QTreeWidgetItem* InsertNode(QTreeWidgetItem* parent, const QString& text, int picture);

    // The command ids of the context menu for a node of this depth (empty for other depths).
    static QList<int> ContextMenuCommands(int depth);
    // The text of a context menu command ("打开项目", "删除该项", …).
    static QString ContextMenuText(int commandId);

  signals:
    // A context menu command (command_ids.h) chosen by the operator.
    void commandTriggered(int commandId);
};

}  // namespace ledsign
