#pragma once
// CTreeCtrlBT: the project tree on the left of the main window: the screen (depth 1), its
// programs (depth 2) and each program's areas (depth 3). Item data are the model objects
// (tree_node.h). Owner-drawn rows: gradient group rows, a selection band, a bold root font,
// 25-dot rows and a hot row under the mouse (tree_row_look.h).
//
// Selecting a node is reported through QTreeWidget::currentItemChanged; the main window
// switches panels on it. A right click (or the keyboard's context-menu key) selects the node
// under the cursor first, then offers the context menu of its depth; the chosen command is
// reported by commandTriggered, as is Delete on a program or area node (its "删除该项").
// Hit-testing is by row: a point anywhere on a row, in its indent or right of its label, finds
// that row's item. The current node stays highlighted: clicking empty space or Ctrl-clicking
// it never leaves the node whose panel is shown without its band.
// UI thread only.

#include <QIcon>
#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <functional>

class QMenu;

namespace ledsign {

class ProjectModel;

class CTreeCtrlBT : public QTreeWidget {
    Q_OBJECT

  public:
    // Shows a context menu at a global screen position and returns the chosen action, or
    // none when the operator dismissed it. The default runs QMenu::exec.
    using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;

    explicit CTreeCtrlBT(QWidget* parent = nullptr);
    ~CTreeCtrlBT() override;

    // Rebuilds every item from the project and selects the current program's current area,
    // else the current program (each selection raises currentItemChanged); with no current
    // program nothing is selected. All three levels are expanded.
    //
    // Before any item is deleted the current item is cleared, which raises
    // currentItemChanged(nullptr, previous) while previous still exists (its model object
    // may already be gone: do not read it). Every later currentItemChanged of the rebuild
    // carries new items only, so no receiver is handed a deleted item.
    void RebuildTree(ProjectModel& project);
    // Appends an item with text and the node picture (command_ids.h NodePicture) as the last
    // child of parent (a top-level item when parent is none). Does not select it. The caller
    // attaches the model object (tree_node.h). The tree owns the item.
    QTreeWidgetItem* InsertNode(QTreeWidgetItem* parent, const QString& text, int picture);

    // The command ids of the context menu for a node of this depth (empty for other depths).
    static QList<int> ContextMenuCommands(int depth);
    // The text of a context menu command ("打开项目", "删除该项", …); empty for others.
    static QString ContextMenuText(int commandId);
    // The node picture an item was inserted with, or 0 for an item InsertNode did not make.
    static int PictureOf(const QTreeWidgetItem* item);

    // Replaces how context menus are shown (tests answer without a blocking exec).
    void setMenuRunner(MenuRunner runner);
    // The item under the mouse, or none.
    QTreeWidgetItem* hotItem() const;
    // The item whose row contains the viewport point (dots, viewport origin), or none.
    QTreeWidgetItem* itemAtRow(const QPoint& viewportPos) const;

  signals:
    // A context menu command (command_ids.h) chosen by the operator.
    void commandTriggered(int commandId);

  protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event = nullptr) const override;

  private:
    // The point moved sideways into the column, so the view's hit-tests find its row.
    QPoint IntoColumn(const QPoint& viewportPos) const;
    // The full-width row of an index in viewport coordinates; empty for an invalid index.
    QRect RowRect(const QModelIndex& index) const;
    // The indentation step just left of a cell, where its expand button sits (viewport
    // coordinates).
    QRect BranchSlot(const QRect& cell) const;
    // The expand button's square centred in the branch slot.
    QRect ExpandButtonRect(const QRect& cell) const;
    void DrawExpandButton(QPainter* painter, const QRect& cell, const QModelIndex& index) const;
    void SetHot(const QModelIndex& index);
    // Selects item, then offers its depth's menu at globalPos (screen coordinates).
    void ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos);
    // The keyboard's way: the current item's menu below its row.
    void ShowCurrentItemMenu();

    MenuRunner menuRunner_;
    QPersistentModelIndex hot_;
    QIcon expandClosed_;
    QIcon expandOpen_;
};

}  // namespace ledsign
