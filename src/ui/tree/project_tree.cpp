/*
 * Builds and paints the project tree. RebuildTree walks the model's programs and areas through
 * InsertNode, tags each item with its model object and picture number, then makes the current
 * program or area the current item. drawRow paints rows from RowLook and TreeRowFont,
 * TreeRowDelegate sizes them, and itemAtRow hit-tests by clamping points into column 0 so a whole
 * row counts. hot_ holds the row under the mouse; mouse moves set it and Leave clears it. Context
 * menus come from a node's depth, run through the replaceable menuRunner_, and report the chosen
 * id with commandTriggered.
 */
#include "ui/tree/project_tree.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <algorithm>

#include "model/project_model.h"
#include "ui/common/command_ids.h"
#include "ui/common/icons.h"
#include "ui/common/tree_node.h"
#include "ui/tree/tree_row_look.h"

namespace ledsign {

namespace {

// Next to tree_node.h's kind and object roles.
constexpr int kPictureRole = Qt::UserRole + 3;

// Any type other than multi-line or clock, including unknown values, gets the single-line picture.
int AreaPicture(const CUnit& area) {
    switch (area.type) {
        case kAreaMultiLine:
            return kPictureMultiLine;
        case kAreaClock:
            return kPictureClock;
        default:
            return kPictureSingleLine;
    }
}

// Sizes rows for the owner drawing in CTreeCtrlBT::drawRow: 25 dots high, wide enough for
// the picture, the gap and the text in the row's font.
class TreeRowDelegate : public QStyledItemDelegate {
  public:
    // tree_ is kept only so sizeHint can read the tree's current icon size.
    TreeRowDelegate(QTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    // Width is the name's advance in the row's own font (bold for the root, the index with no
    // valid parent) plus 2 dots, plus the icon width and the gap only when an icon is set; e.g. a
    // 60-dot name with a 16-dot icon gives 60 + 2 + 16 + 4 = 82 by 25. The passed style option is
    // ignored, so the tree's own font plays no part.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const bool root = !index.parent().isValid();
        const QFontMetrics metrics(TreeRowFont(root));
        int width = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + 2;
        if (!index.data(Qt::DecorationRole).value<QIcon>().isNull())
            width += tree_->iconSize().width() + kTreeTextGap;
        return {width, kTreeRowHeight};
    }

  private:
    QTreeView* tree_;
};

}  // namespace

// The default runner blocks in QMenu::exec. Both expand icons are built once here, and
// DrawExpandButton uses the style's branch indicator when either of them is null.
CTreeCtrlBT::CTreeCtrlBT(QWidget* parent)
    : QTreeWidget(parent),
      menuRunner_([](QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }),
      expandClosed_(ExpandButtonIcon(false)),
      expandOpen_(ExpandButtonIcon(true)) {
    setAccessibleName(QCoreApplication::translate("ProjectTree", "项目"));
    setColumnCount(1);
    setHeaderHidden(true);
    // The column grows with the longest name so long names scroll instead of being cut;
    // rows are still hit and painted across the whole viewport.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Matches the delegate, which gives every row the same 25-dot height.
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setItemDelegate(new TreeRowDelegate(this));
    // Tracking delivers mouseMoveEvent with no button held, which is what keeps the hot row up to
    // date.
    setMouseTracking(true);
}

CTreeCtrlBT::~CTreeCtrlBT() = default;

void CTreeCtrlBT::RebuildTree(ProjectModel& project) {
    // Announce "no item" while the old current item still exists, then delete quietly.
    setCurrentItem(nullptr);
    // The current item is already null here, so deleting the items raises no currentItemChanged
    // that carries a deleted item.
    clear();

    // The root node takes the screen's name and carries the project itself as its model object.
    QTreeWidgetItem* root = InsertNode(nullptr, project.screen.NodeName, kPictureGroup);
    SetNodeProject(root, &project);
    QTreeWidgetItem* currentProgramItem = nullptr;
    QTreeWidgetItem* currentAreaItem = nullptr;
    for (const auto& program : project.programs()) {
        QTreeWidgetItem* programItem = InsertNode(root, program->NodeName, kPictureGroup);
        SetNodeProgram(programItem, program.get());
        // Only an area of the current program can become current; a match against another
        // program's currentArea is ignored.
        const bool current = program.get() == project.currentProgram;
        if (current)
            currentProgramItem = programItem;
        for (const auto& area : program->areas()) {
            QTreeWidgetItem* areaItem = InsertNode(programItem, area->NodeName, AreaPicture(*area));
            SetNodeArea(areaItem, area.get());
            if (current && area.get() == program->currentArea)
                currentAreaItem = areaItem;
        }
    }
    // Every level is opened so all three depths show after a rebuild.
    expandAll();

    // The program first, then its area: the receiver ends on the last one selected.
    for (QTreeWidgetItem* item : {currentProgramItem, currentAreaItem}) {
        if (item == nullptr)
            continue;
        setCurrentItem(item);
        scrollToItem(item);
    }
}

// The picture number is stored under kPictureRole beside the icon, so PictureOf can read it back
// later without comparing icons.
QTreeWidgetItem* CTreeCtrlBT::InsertNode(QTreeWidgetItem* parent, const QString& text,
                                         int picture) {
    auto* item = new QTreeWidgetItem(QStringList{ShownName(text)});
    item->setIcon(0, NodeIcon(picture));
    item->setData(0, kPictureRole, picture);
    if (parent != nullptr)
        parent->addChild(item);
    else
        addTopLevelItem(item);
    return item;
}

// Depth 1 is the screen node, 2 a program and 3 an area; any other depth gets an empty list, and
// ShowContextMenu then only selects the node.
QList<int> CTreeCtrlBT::ContextMenuCommands(int depth) {
    switch (depth) {
        case 1:
            return {kCmdOpen, kCmdSave, kCmdAddProgram, kCmdNew, kCmdFindCard};
        case 2:
            return {kCmdDeleteProgram, kCmdAddSingleLine, kCmdAddMultiLine, kCmdAddClock};
        case 3:
            return {kCmdDeleteArea};
        default:
            return {};
    }
}

// Both delete commands share one text; an id that is not listed gives an empty string.
QString CTreeCtrlBT::ContextMenuText(int commandId) {
    switch (commandId) {
        case kCmdOpen:
            return QCoreApplication::translate("ProjectTree", "打开项目");
        case kCmdSave:
            return QCoreApplication::translate("ProjectTree", "保存项目");
        case kCmdAddProgram:
            return QCoreApplication::translate("ProjectTree", "添加节目");
        case kCmdNew:
            return QCoreApplication::translate("ProjectTree", "重置项目");
        case kCmdFindCard:
            return QCoreApplication::translate("ProjectTree", "查找控制卡");
        case kCmdDeleteProgram:
        case kCmdDeleteArea:
            return QCoreApplication::translate("ProjectTree", "删除该项");
        case kCmdAddSingleLine:
            return QCoreApplication::translate("ProjectTree", "添加单行");
        case kCmdAddMultiLine:
            return QCoreApplication::translate("ProjectTree", "添加多行");
        case kCmdAddClock:
            return QCoreApplication::translate("ProjectTree", "添加时间");
        default:
            return {};
    }
}

// A null item, or an item without the picture role, gives 0, because an invalid QVariant converts
// to 0.
int CTreeCtrlBT::PictureOf(const QTreeWidgetItem* item) {
    return item != nullptr ? item->data(0, kPictureRole).toInt() : 0;
}

void CTreeCtrlBT::setMenuRunner(MenuRunner runner) {
    menuRunner_ = std::move(runner);
}

// hot_ is a persistent index, so it turns invalid when its row is deleted, and this then returns
// null.
QTreeWidgetItem* CTreeCtrlBT::hotItem() const {
    return itemFromIndex(hot_);
}

QTreeWidgetItem* CTreeCtrlBT::itemAtRow(const QPoint& viewportPos) const {
    return itemFromIndex(indexAt(IntoColumn(viewportPos)));
}

// x is clamped into column 0's span, so indexAt finds the row even left of the indent or past the
// label. The width is floored at 1 so right never falls below left; e.g. a column at 0 that is 120
// wide turns x = 300 into 119 and x = -5 into 0.
QPoint CTreeCtrlBT::IntoColumn(const QPoint& viewportPos) const {
    const int columnLeft = columnViewportPosition(0);
    const int columnRight = columnLeft + std::max(columnWidth(0), 1) - 1;
    return {std::clamp(viewportPos.x(), columnLeft, columnRight), viewportPos.y()};
}

// The row runs from the content's left edge to whichever ends later, the viewport or the header;
// e.g. scrolled by 30 with a 200-dot viewport and a 400-dot header, left is -30, right is max(200,
// 370) = 370, and the width is 400.
QRect CTreeCtrlBT::RowRect(const QModelIndex& index) const {
    if (!index.isValid())
        return {};
    const QRect cell = visualRect(index);
    const int left = -horizontalOffset();
    const int right = std::max(viewport()->width(), header()->length() - horizontalOffset());
    return {left, cell.top(), right - left, cell.height()};
}

// The slot is one indentation step wide and ends just left of the cell, where the view leaves room
// for the branch.
QRect CTreeCtrlBT::BranchSlot(const QRect& cell) const {
    return {cell.left() - indentation(), cell.top(), indentation(), cell.height()};
}

QRect CTreeCtrlBT::ExpandButtonRect(const QRect& cell) const {
    QRect button(0, 0, kTreeExpandButtonSize, kTreeExpandButtonSize);
    button.moveCenter(BranchSlot(cell).center());
    return button;
}

// The two icons are used when both exist; otherwise the style draws its branch indicator across
// the whole slot.
void CTreeCtrlBT::DrawExpandButton(QPainter* painter, const QRect& cell,
                                   const QModelIndex& index) const {
    const bool expanded = isExpanded(index);
    if (!expandClosed_.isNull() && !expandOpen_.isNull()) {
        (expanded ? expandOpen_ : expandClosed_).paint(painter, ExpandButtonRect(cell));
        return;
    }
    QStyleOption option;
    option.initFrom(this);
    option.rect = BranchSlot(cell);
    // Only the children and open flags are set, so the style is asked for the expander alone,
    // without sibling or item flags.
    option.state = QStyle::State_Children | QStyle::State_Enabled;
    if (expanded)
        option.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
}

// The style option is ignored. Painting goes in this order: row fill, expander, picture, then
// text, each placed from cell and row.
void CTreeCtrlBT::drawRow(QPainter* painter, const QStyleOptionViewItem&,
                          const QModelIndex& index) const {
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (item == nullptr)
        return;
    const QRect cell = visualRect(index);
    const QRect row = RowRect(index);
    const bool root = item->parent() == nullptr;
    const bool hasChildren = item->childCount() > 0;
    // The selection shows whether or not the tree has focus.
    const TreeRowLook look =
        RowLook(root || hasChildren, selectionModel()->isSelected(index), index == hot_);

    painter->save();
    // An unfilled row paints nothing, so the viewport background shows through.
    if (look.filled) {
        QLinearGradient gradient(row.topLeft(), row.topRight());
        gradient.setColorAt(0, look.from);
        gradient.setColorAt(1, look.to);
        painter->fillRect(row, gradient);
    }
    if (hasChildren)
        DrawExpandButton(painter, cell, index);

    int textLeft = cell.left();
    const QIcon picture = item->icon(0);
    if (!picture.isNull()) {
        QRect pictureRect(QPoint(0, 0), iconSize());
        // The picture is centred vertically in the row; e.g. a 16-dot icon in a 25-dot row sits
        // (25 - 16) / 2 = 4 dots below the row top.
        pictureRect.moveTo(cell.left(), row.top() + (row.height() - pictureRect.height()) / 2);
        picture.paint(painter, pictureRect);
        // Text starts 4 dots past the icon's right edge, e.g. at cell.left() + 16 + 4.
        textLeft = pictureRect.right() + 1 + kTreeTextGap;
    }
    painter->setFont(TreeRowFont(root));
    painter->setPen(look.text);
    // The width is floored at 0 for the case where the picture already reaches past the row's
    // right end.
    const QRect textRect(textLeft, row.top(), std::max(row.right() - textLeft + 1, 0),
                         row.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      item->text(0));
    painter->restore();
}

// A left press anywhere on a row makes that row current first. The one exception is the expand
// button enlarged by 2 dots on every side, where the press is left to the default handling, which
// toggles the node.
void CTreeCtrlBT::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        QTreeWidgetItem* item = itemAtRow(pos);
        // The expand button keeps its own meaning: the default handling toggles the node.
        if (item != nullptr &&
            !(item->childCount() > 0 &&
              ExpandButtonRect(visualItemRect(item)).adjusted(-2, -2, 2, 2).contains(pos)))
            setCurrentItem(item);
    }
    // The default handling still runs for every button, so expanding, dragging and the
    // selectionCommand filter keep working.
    QTreeWidget::mousePressEvent(event);
}

// The hot row is recomputed on every move by row hit-testing, and becomes invalid when the mouse
// is over no row.
void CTreeCtrlBT::mouseMoveEvent(QMouseEvent* event) {
    // Without a button held the view would only track its own hover item, by column and
    // decoration, repainting within a row; the hot row below replaces it.
    if (event->buttons() != Qt::NoButton)
        QTreeWidget::mouseMoveEvent(event);
    QTreeWidgetItem* item = itemAtRow(event->position().toPoint());
    SetHot(item != nullptr ? indexFromItem(item) : QModelIndex());
}

// Hover events skip QAbstractItemView's handling and go straight to QAbstractScrollArea. Leave
// clears the hot row and still passes on to the default handling.
bool CTreeCtrlBT::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove:
        case QEvent::HoverLeave:
            // Skips the view's hover repaints (see mouseMoveEvent).
            return QAbstractScrollArea::viewportEvent(event);
        case QEvent::Leave:
            SetHot({});
            break;
        default:
            break;
    }
    return QTreeWidget::viewportEvent(event);
}

// Nothing happens when the hot row is unchanged. Otherwise only the old and new rows are
// repainted, and an invalid index gives an empty rect, so nothing is repainted for it.
void CTreeCtrlBT::SetHot(const QModelIndex& index) {
    if (hot_ == index)
        return;
    const QModelIndex previous = hot_;
    hot_ = index;
    viewport()->update(RowRect(previous));
    viewport()->update(RowRect(index));
}

// The event is accepted even over empty space, so no parent widget offers its own menu. A keyboard
// request uses the current item, a mouse request the row under the point.
void CTreeCtrlBT::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse) {
        ShowCurrentItemMenu();
        return;
    }
    if (QTreeWidgetItem* item = itemAtRow(event->pos()))
        ShowContextMenu(item, event->globalPos());
}

// Delete with no modifier and Shift+F10 are consumed here; every other key goes to the default
// handling.
void CTreeCtrlBT::keyPressEvent(QKeyEvent* event) {
    // Shift+F10 is the other context-menu key; the platform only turns the Menu key into a
    // context-menu event.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        event->accept();
        ShowCurrentItemMenu();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // The node's own "删除该项"; the screen node has none.
        const QList<int> commands = ContextMenuCommands(NodeDepth(currentItem()));
        // A depth's list holds at most one of the two delete ids, so at most one signal is
        // emitted, and the screen node and a null item emit none.
        for (const int command : {kCmdDeleteProgram, kCmdDeleteArea}) {
            if (commands.contains(command))
                emit commandTriggered(command);
        }
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// An invalid index means a click on empty space, so the selection stays. Deselect and toggle
// requests, such as a Ctrl-click on the selected row, are also dropped, which keeps the shown
// node's band.
QItemSelectionModel::SelectionFlags CTreeCtrlBT::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    // The selection is the node whose panel is shown: only another node replaces it.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags flags = QTreeWidget::selectionCommand(index, event);
    if (flags.testAnyFlags(QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return flags;
}

// Without a current item there is no menu. The row is scrolled into view first, so the menu opens
// at its bottom-left corner.
void CTreeCtrlBT::ShowCurrentItemMenu() {
    QTreeWidgetItem* item = currentItem();
    if (item == nullptr)
        return;
    scrollToItem(item);
    ShowContextMenu(item, viewport()->mapToGlobal(visualItemRect(item).bottomLeft()));
}

// The node is selected even when its depth has no commands. The chosen action is accepted only if
// it belongs to this menu, and its data carries the command id.
void CTreeCtrlBT::ShowContextMenu(QTreeWidgetItem* item, const QPoint& globalPos) {
    const QList<int> commands = ContextMenuCommands(NodeDepth(item));
    // Selection first: the receiver shows the node's panel before the menu opens.
    setCurrentItem(item);
    if (commands.isEmpty())
        return;
    QMenu menu(this);
    for (int command : commands)
        menu.addAction(ContextMenuText(command))->setData(command);
    QAction* chosen = menuRunner_(menu, globalPos);
    if (chosen != nullptr && menu.actions().contains(chosen))
        emit commandTriggered(chosen->data().toInt());
}

}  // namespace ledsign
