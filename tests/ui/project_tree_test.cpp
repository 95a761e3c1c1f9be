/*
 * Checks the project tree widget that mirrors a ProjectModel as screen, program and area rows, at
 * depths 1, 2 and 3. RebuildTree builds the rows from the model and selects the current area, else
 * the current program, else nothing. Later tests click, press keys and send context-menu events to
 * the shown tree, and log its selection and commandTriggered signals in order. Each context menu
 * goes through a replaceable menu runner, so a test picks the answer without a popup. Row colours
 * and fonts are also checked directly through RowLook and TreeRowFont, apart from any widget.
 */
#include "ui/tree/project_tree.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>

#include "model/project_model.h"
#include "ui/common/command_ids.h"
#include "ui/common/icons.h"
#include "ui/common/tree_node.h"
#include "ui/tree/tree_row_look.h"

// Readable failure messages for the logs compared below.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace ledsign {
namespace {

// Two programs: the default one with a single-line area, a second with a multi-line area
// and a clock.
class ProjectTreeTest : public ::testing::Test {
  protected:
    // The rebuild test asserts that the default program from MakeDefault has exactly one area,
    // shown as single-line. Its shape, text and picture all rest on that. Each area is checked for
    // null before it is renamed, so a failed creation stops the test here instead of crashing.
    void SetUp() override {
        project.MakeDefault();
        first = project.ProgramAt(0);
        first->NodeName = QStringLiteral("早班");
        second = project.AddProgram();
        ASSERT_NE(second, nullptr);
        second->NodeName = QStringLiteral("晚班");
        multiLine = second->CreateArea(kAreaMultiLine);
        clock = second->CreateArea(kAreaClock);
        ASSERT_NE(multiLine, nullptr);
        ASSERT_NE(clock, nullptr);
        multiLine->NodeName = QStringLiteral("多行文本");
        clock->NodeName = QStringLiteral("时间");
        project.screen.NodeName = QStringLiteral("门口屏");
    }

    // Shown so mouse and paint events behave as on screen.
    void ShowTree() {
        // A fixed size is set so that the test that clicks below the last row has empty viewport
        // space to click in, and so that the long-name test gets a viewport narrower than its row.
        tree.resize(240, 300);
        tree.show();
        QCoreApplication::processEvents();
    }

    // Root is the single top-level row, the screen. Program and Area walk its children by index,
    // so they hold only after a rebuild.
    QTreeWidgetItem* Root() { return tree.topLevelItem(0); }
    QTreeWidgetItem* Program(int i) { return Root()->child(i); }
    QTreeWidgetItem* Area(int program, int i) { return Program(program)->child(i); }
    // visualItemRect is in viewport coordinates, so these points are meant for events sent to
    // tree.viewport(), not to the tree itself.
    QPoint RowCentre(QTreeWidgetItem* item) { return tree.visualItemRect(item).center(); }

    ProjectModel project;
    ProgramNode* first = nullptr;
    ProgramNode* second = nullptr;
    CUnit* multiLine = nullptr;
    CUnit* clock = nullptr;
    CTreeCtrlBT tree;
};

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& pos,
               Qt::MouseButton button = Qt::NoButton) {
    // On a release no button is reported as still held. On press and move the given button is
    // held, which is none for the default NoButton used by plain moves.
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
    // sendEvent delivers at once to this exact widget, so the tree's handlers have run by the time
    // the next line checks the result.
    QCoreApplication::sendEvent(target, &event);
}

void Click(QWidget* target, const QPoint& pos) {
    SendMouse(target, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, pos, Qt::LeftButton);
}

void CollectAccessibleNames(QAccessibleInterface* node, QStringList& names, int depth = 0) {
    // The depth cap of 8 bounds the recursion. The tree has only three levels of rows, so every
    // row's name is still reached.
    if (node == nullptr || depth > 8)
        return;
    names << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        CollectAccessibleNames(node->child(i), names, depth + 1);
}

TEST_F(ProjectTreeTest, Rebuild_TwoPrograms_MirrorsTextsDepthsObjectsAndPictures) {
    tree.RebuildTree(project);

    struct Row {
        QTreeWidgetItem* item;
        QString text;
        int depth;
        int picture;
    };
    // The counts are asserted first, so the child lookups in the table below never index past the
    // end.
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    ASSERT_EQ(Root()->childCount(), 2);
    ASSERT_EQ(Program(0)->childCount(), 1);
    ASSERT_EQ(Program(1)->childCount(), 2);
    const Row rows[] = {
        {Root(), QStringLiteral("门口屏"), 1, kPictureGroup},
        {Program(0), QStringLiteral("早班"), 2, kPictureGroup},
        {Area(0, 0), first->AreaAt(0)->NodeName, 3, kPictureSingleLine},
        {Program(1), QStringLiteral("晚班"), 2, kPictureGroup},
        {Area(1, 0), QStringLiteral("多行文本"), 3, kPictureMultiLine},
        {Area(1, 1), QStringLiteral("时间"), 3, kPictureClock},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(row.item->text(0), row.text);
        EXPECT_EQ(NodeDepth(row.item), row.depth);
        EXPECT_EQ(CTreeCtrlBT::PictureOf(row.item), row.picture);
        // Only whether an icon is present is compared with NodeIcon. The row gets an icon exactly
        // when the picture has one.
        EXPECT_EQ(row.item->icon(0).isNull(), NodeIcon(row.picture).isNull());
        // Every row with children is expected to be expanded after a rebuild, so all areas are
        // visible without a click.
        if (row.item->childCount() > 0) {
            EXPECT_TRUE(row.item->isExpanded());
        }
    }
    EXPECT_EQ(NodeProject(Root()), &project);
    EXPECT_EQ(NodeProgram(Program(0)), first);
    EXPECT_EQ(NodeProgram(Program(1)), second);
    EXPECT_EQ(NodeArea(Area(0, 0)), first->AreaAt(0));
    EXPECT_EQ(NodeArea(Area(1, 0)), multiLine);
    EXPECT_EQ(NodeArea(Area(1, 1)), clock);
}

TEST_F(ProjectTreeTest, Rebuild_SelectsCurrentAreaElseCurrentProgramElseNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString expected;  // empty: nothing selected
    };
    // The last two cases give the second program a current area on purpose. It is expected to be
    // ignored whenever that program is not the current one.
    const Case cases[] = {
        {"area of the current program",
         [&] {
             project.currentProgram = second;
             second->currentArea = clock;
         },
         QStringLiteral("时间")},
        {"current program without a current area",
         [&] {
             project.currentProgram = first;
             first->currentArea = nullptr;
             second->currentArea = clock;
         },
         QStringLiteral("早班")},
        {"no current program",
         [&] {
             project.currentProgram = nullptr;
             second->currentArea = clock;
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        tree.RebuildTree(project);
        QTreeWidgetItem* current = tree.currentItem();
        EXPECT_EQ(current != nullptr ? current->text(0) : QString(), c.expected);
        // At most one row may be selected. When nothing is current, no row is selected either.
        EXPECT_EQ(tree.selectedItems().size(), c.expected.isEmpty() ? 0 : 1);
    }
}

TEST_F(ProjectTreeTest, Rebuild_SelectionSignalsNeverCarryDeletedItems) {
    project.currentProgram = second;
    second->currentArea = multiLine;
    tree.RebuildTree(project);

    // A receiver like the main window's: every item it is handed must be in the tree.
    QStringList log;
    // This receiver fails the test if it is ever handed an item that has already left the tree.
    // That would mean the rebuild emitted the signal with a deleted item.
    QObject::connect(&tree, &QTreeWidget::currentItemChanged,
                     [&](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                         for (QTreeWidgetItem* item : {current, previous}) {
                             if (item != nullptr) {
                                 EXPECT_EQ(item->treeWidget(), &tree);
                             }
                         }
                         log << QStringLiteral("%1<-%2").arg(
                             current != nullptr ? current->text(0) : QStringLiteral("-"),
                             previous != nullptr ? previous->text(0) : QStringLiteral("-"));
                     });

    // The shown area is deleted from the model before the rebuild, as the delete command does.
    second->RemoveArea(multiLine);
    tree.RebuildTree(project);

    // The trace reads current<-previous. First the current row is cleared while the old area row
    // still exists. Then the program row becomes current with no previous row. Then the clock area
    // row follows the program row. No entry names a row after its deletion.
    EXPECT_EQ(log, QStringList({QStringLiteral("-<-多行文本"), QStringLiteral("晚班<--"),
                                QStringLiteral("时间<-晚班")}));
    EXPECT_EQ(NodeArea(tree.currentItem()), clock);
}

TEST_F(ProjectTreeTest, InsertNode_AppendsLastChildOrTopLevelWithoutSelecting) {
    project.currentProgram = first;
    first->currentArea = nullptr;
    tree.RebuildTree(project);
    int selections = 0;
    // Any selection change caused by the inserts shows up as a count above zero.
    QObject::connect(&tree, &QTreeWidget::currentItemChanged, [&] { ++selections; });

    // A parent row gets the new node as its last child, and the depth follows the parent, giving 3
    // here. A null parent adds a new top-level row at depth 1.
    QTreeWidgetItem* added = tree.InsertNode(Program(1), QStringLiteral("新时间"), kPictureClock);
    QTreeWidgetItem* top = tree.InsertNode(nullptr, QStringLiteral("另一屏"), kPictureGroup);

    ASSERT_EQ(Program(1)->childCount(), 3);
    EXPECT_EQ(Program(1)->child(2), added);
    EXPECT_EQ(added->text(0), QStringLiteral("新时间"));
    EXPECT_EQ(CTreeCtrlBT::PictureOf(added), kPictureClock);
    EXPECT_EQ(NodeDepth(added), 3);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(1), top);
    EXPECT_EQ(NodeDepth(top), 1);
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(tree.currentItem(), Program(0));
}

TEST(ProjectTreeMenu, CommandsAndTextsFollowTheNodeDepth) {
    struct Case {
        int depth;
        QList<int> commands;
        QStringList texts;
    };
    // Depths 0 and 4 lie outside the tree's three levels and get empty menus. The command list and
    // its texts are checked in the same order, which is the order shown in the menu.
    const Case cases[] = {
        {0, {}, {}},
        {1,
         {kCmdOpen, kCmdSave, kCmdAddProgram, kCmdNew, kCmdFindCard},
         {"打开项目", "保存项目", "添加节目", "重置项目", "查找控制卡"}},
        {2,
         {kCmdDeleteProgram, kCmdAddSingleLine, kCmdAddMultiLine, kCmdAddClock},
         {"删除该项", "添加单行", "添加多行", "添加时间"}},
        {3, {kCmdDeleteArea}, {"删除该项"}},
        {4, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        const QList<int> commands = CTreeCtrlBT::ContextMenuCommands(c.depth);
        EXPECT_EQ(commands, c.commands);
        QStringList texts;
        for (int command : commands)
            texts << CTreeCtrlBT::ContextMenuText(command);
        EXPECT_EQ(texts, c.texts);
    }
}

// Records selections, menus and commands in the order they happen; the menu answers with
// the action at answerIndex (-1: dismissed).
class ProjectTreeContextMenuTest : public ProjectTreeTest {
  protected:
    // The tree is shown first so that row rectangles and hit tests work. The program row is made
    // current so that right clicks on other rows show a selection change in the log.
    void SetUp() override {
        ProjectTreeTest::SetUp();
        project.currentProgram = first;
        first->currentArea = nullptr;
        tree.RebuildTree(project);
        ShowTree();
        QObject::connect(&tree, &QTreeWidget::currentItemChanged, [&](QTreeWidgetItem* current) {
            log << "select " + (current != nullptr ? current->text(0) : QString("-"));
        });
        QObject::connect(&tree, &CTreeCtrlBT::commandTriggered,
                         [&](int id) { log << QStringLiteral("command %1").arg(id); });
        tree.setMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
            QStringList texts;
            for (QAction* action : menu.actions())
                texts << action->text();
            log << "menu " + texts.join(',');
            // QList::value returns a null pointer for an index past the end, the same as for -1,
            // so a bad answerIndex reads as a dismissed menu.
            return answerIndex >= 0 ? menu.actions().value(answerIndex) : nullptr;
        });
    }

    void RightClick(const QPoint& pos) {
        // The event is sent to the viewport with a mouse reason, and pos is in viewport
        // coordinates, as RowCentre gives.
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, tree.viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(tree.viewport(), &event);
    }

    QStringList log;
    // The default answer 2 picks the third action. For a program's menu that is kCmdAddMultiLine.
    int answerIndex = 2;
};

TEST_F(ProjectTreeContextMenuTest, RightClickOnProgram_SelectsFirstThenEmitsChosenCommand) {
    // The log must show the row selected before the menu is built, then the command of the chosen
    // action.
    RightClick(RowCentre(Program(1)));

    EXPECT_EQ(log, QStringList({"select 晚班", "menu 删除该项,添加单行,添加多行,添加时间",
                                QStringLiteral("command %1").arg(kCmdAddMultiLine)}));
}

TEST_F(ProjectTreeContextMenuTest, RightClickRightOfTheLabel_FindsTheRow) {
    answerIndex = 0;
    // The x position is two pixels from the viewport's right edge, far right of the label text.
    // The row is still found by height alone.
    const QPoint pos(tree.viewport()->width() - 2, RowCentre(Area(1, 1)).y());
    RightClick(pos);

    EXPECT_EQ(log, QStringList({"select 时间", "menu 删除该项",
                                QStringLiteral("command %1").arg(kCmdDeleteArea)}));
}

TEST_F(ProjectTreeContextMenuTest, RightClickBelowTheLastRow_DoesNothing) {
    const QRect last = tree.visualItemRect(Area(1, 1));
    // This guards that empty space really exists below the last row, so the click cannot land on a
    // row.
    ASSERT_LT(last.bottom() + 10, tree.viewport()->height());
    RightClick(QPoint(20, last.bottom() + 10));

    EXPECT_TRUE(log.isEmpty());
    // The click selects nothing new, and the program row made current in SetUp stays current.
    EXPECT_EQ(tree.currentItem(), Program(0));
}

TEST_F(ProjectTreeContextMenuTest, DismissedMenu_EmitsNoCommand) {
    answerIndex = -1;
    RightClick(RowCentre(Root()));

    // The menu is shown and logged, but with no action returned no command line follows.
    EXPECT_EQ(
        log, QStringList({"select 门口屏", "menu 打开项目,保存项目,添加节目,重置项目,查找控制卡"}));
}

TEST_F(ProjectTreeContextMenuTest, KeyboardMenuKeys_OfferTheCurrentNodesMenu) {
    // Answer 3 is the fourth action of a program's menu, kCmdAddClock.
    answerIndex = 3;
    const QString expected[] = {"menu 删除该项,添加单行,添加多行,添加时间",
                                QStringLiteral("command %1").arg(kCmdAddClock)};

    // The keyboard event's position is on the top row, which is the screen row. Yet the expected
    // menu is the program's, so the menu follows the current node and not the position. No select
    // line appears because the current row does not change.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              tree.mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(&tree, &menuKey);
    EXPECT_EQ(log, QStringList(std::begin(expected), std::end(expected))) << "Menu key";

    log.clear();
    // Shift+F10 is sent as a plain key press and must give the same menu and command as the menu
    // key.
    QKeyEvent shiftF10(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&tree, &shiftF10);
    EXPECT_EQ(log, QStringList(std::begin(expected), std::end(expected))) << "Shift+F10";
}

// x = 2 hits the indent to the left of an area's label, and the other cases hit the far right of a
// row. Each must still make that row current.
TEST_F(ProjectTreeTest, LeftClickInIndentOrRightOfLabel_SelectsTheRow) {
    project.currentProgram = first;
    first->currentArea = nullptr;
    tree.RebuildTree(project);
    ShowTree();

    struct Case {
        const char* name;
        QTreeWidgetItem* item;
        int x;
    };
    const Case cases[] = {
        {"indent of an area", Area(1, 1), 2},
        {"right of an area's label", Area(1, 0), tree.viewport()->width() - 2},
        {"right of the root's label", Root(), tree.viewport()->width() - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(tree.viewport(), QPoint(c.x, RowCentre(c.item).y()));
        EXPECT_EQ(tree.currentItem(), c.item);
    }
}

TEST_F(ProjectTreeTest, ClicksThatSelectNoOtherNode_KeepTheCurrentNodeHighlighted) {
    project.currentProgram = second;
    second->currentArea = clock;
    tree.RebuildTree(project);
    ShowTree();
    QTreeWidgetItem* current = Area(1, 1);
    ASSERT_EQ(tree.currentItem(), current);
    const QRect last = tree.visualItemRect(Area(1, 1));
    // This guards that empty space exists below the last row for the first click.
    ASSERT_LT(last.bottom() + 20, tree.viewport()->height()) << "room below the last row";

    Click(tree.viewport(), QPoint(20, last.bottom() + 20));  // empty space
    EXPECT_EQ(tree.currentItem(), current);
    EXPECT_TRUE(current->isSelected());

    const QPoint onCurrent = RowCentre(current);
    // A Ctrl-modified press and release on the current row must leave it current and selected.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, onCurrent, tree.viewport()->mapToGlobal(onCurrent), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::ControlModifier);
        QCoreApplication::sendEvent(tree.viewport(), &event);
    }
    EXPECT_EQ(tree.currentItem(), current);
    EXPECT_TRUE(current->isSelected());

    // The guard above only keeps the highlight on the current node. A plain click on another row
    // still moves it.
    Click(tree.viewport(), RowCentre(Program(0)));  // another node still takes the highlight
    EXPECT_TRUE(Program(0)->isSelected());
    EXPECT_FALSE(current->isSelected());
}

TEST_F(ProjectTreeTest, DeleteKey_OffersTheNodesOwnDeleteCommand) {
    tree.RebuildTree(project);
    QList<int> commands;
    QObject::connect(&tree, &CTreeCtrlBT::commandTriggered,
                     [&commands](int id) { commands << id; });
    struct Case {
        const char* what;
        QTreeWidgetItem* item;
        QList<int> expected;
    };
    const Case cases[] = {
        {"screen", Root(), {}},
        {"program", Program(1), {kCmdDeleteProgram}},
        {"area", Area(1, 0), {kCmdDeleteArea}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        commands.clear();
        tree.setCurrentItem(c.item);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(&tree, &del);
        EXPECT_EQ(commands, c.expected);
    }
}

TEST_F(ProjectTreeTest, LongName_WidensTheRowSoItScrollsInsteadOfBeingCut) {
    // The long name makes the column wider than the viewport, so the text can be reached by
    // horizontal scrolling.
    second->NodeName = QString(40, QChar(0x8282));  // 40 × 节
    tree.RebuildTree(project);
    ShowTree();

    EXPECT_GT(tree.columnWidth(0), tree.viewport()->width());
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);
}

// Counts the viewport's paint events and keeps the last one's region.
class PaintCounter : public QObject {
  public:
    // The filter returns false, so every paint still reaches the viewport. It only counts paints
    // and keeps the last region.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
            region = static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int count = 0;
    QRegion region;
};

TEST_F(ProjectTreeTest, HotRow_RepaintsOnlyWhenCrossingIntoAnotherRow) {
    tree.RebuildTree(project);
    ShowTree();
    QWidget* viewport = tree.viewport();
    const QRect programRow = tree.visualItemRect(Program(1));
    const QRect areaRow = tree.visualItemRect(Area(1, 0));
    // The program row is made hot before the filter is installed, so the paint of that first
    // change is not counted.
    SendMouse(viewport, QEvent::MouseMove, QPoint(30, programRow.center().y()));
    QCoreApplication::processEvents();
    ASSERT_EQ(tree.hotItem(), Program(1));

    PaintCounter paints;
    viewport->installEventFilter(&paints);
    // Along the row: over the label, right of it, onto its expand button and the indent, as
    // mouse moves and as the hover events the platform sends with them.
    for (const QPoint pos : {QPoint(120, programRow.center().y() + 3),
                             QPoint(viewport->width() - 1, programRow.center().y()),
                             QPoint(30, programRow.center().y()), QPoint(5, programRow.top())}) {
        // Each position is sent both as a mouse move and as a hover move, since either may reach
        // the viewport. None may repaint while the hot row stays the same.
        SendMouse(viewport, QEvent::MouseMove, pos);
        QHoverEvent hover(QEvent::HoverMove, pos, viewport->mapToGlobal(pos), pos);
        QCoreApplication::sendEvent(viewport, &hover);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    SendMouse(viewport, QEvent::MouseMove, QPoint(30, areaRow.center().y()));
    QCoreApplication::processEvents();
    EXPECT_EQ(tree.hotItem(), Area(1, 0));
    // Crossing into the area row gives exactly one paint. Its region must stay within the old and
    // new rows, yet cover the old row's far right and the new row's left edge. Both rows are
    // therefore repainted across their full width.
    EXPECT_EQ(paints.count, 1);
    const QRect bothRows(0, programRow.top(), viewport->width(),
                         areaRow.bottom() - programRow.top() + 1);
    EXPECT_TRUE(bothRows.contains(paints.region.boundingRect())) << "repainted beyond the two rows";
    EXPECT_TRUE(paints.region.contains(QPoint(viewport->width() - 1, programRow.center().y())));
    EXPECT_TRUE(paints.region.contains(QPoint(0, areaRow.center().y())));

    // Leaving the viewport clears the hot row.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(tree.hotItem(), nullptr);
    viewport->removeEventFilter(&paints);
}

TEST_F(ProjectTreeTest, Rebuild_ForgetsTheHotRow) {
    tree.RebuildTree(project);
    ShowTree();
    SendMouse(tree.viewport(), QEvent::MouseMove, RowCentre(Area(1, 1)));
    ASSERT_NE(tree.hotItem(), nullptr);

    // The hot row's item is deleted by the rebuild. A hot pointer kept past it would point at a
    // deleted item when ShowTree paints.
    second->RemoveArea(clock);
    tree.RebuildTree(project);
    ShowTree();  // paints every row, the hot one included

    EXPECT_EQ(tree.hotItem(), nullptr);
}

TEST_F(ProjectTreeTest, Accessibility_TreeIsNamedAndExposesNodeTexts) {
    tree.RebuildTree(project);
    ShowTree();

    // The tree itself carries the accessible name. The row names are looked for anywhere in the
    // accessible children, not at fixed indexes.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&tree);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("项目"));
    QStringList names;
    CollectAccessibleNames(accessible, names);
    for (const char* text : {"门口屏", "早班", "晚班", "多行文本", "时间"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(text))) << text;
}

bool Near(QColor actual, QColor expected, int tolerance) {
    // Only red, green and blue are compared, each within the tolerance. Alpha is ignored.
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

TEST_F(ProjectTreeTest, Paint_SelectionBandAndGroupGradientSpanTheWholeRowWithoutFocus) {
    project.currentProgram = second;
    second->currentArea = clock;
    tree.RebuildTree(project);
    ShowTree();
    // With focus cleared, the band colour must be the same as with focus, which is checked by
    // exact equality below.
    tree.clearFocus();
    ASSERT_FALSE(tree.hasFocus());

    const QImage image = tree.viewport()->grab().toImage();
    const int right = tree.viewport()->width() - 2;
    const auto pixel = [&](int x, QTreeWidgetItem* item) {
        // The logical point is scaled by the image's device pixel ratio, because the grabbed image
        // has physical pixels on high-DPI screens.
        return image.pixelColor(QPoint(x, RowCentre(item).y()) * image.devicePixelRatio());
    };
    const QColor band(11, 111, 222);
    EXPECT_TRUE(Near(pixel(1, Area(1, 1)), band, 0)) << "band missing in the indent";
    EXPECT_TRUE(Near(pixel(right, Area(1, 1)), band, 0)) << "band missing right of the label";
    // A tolerance of 40 means the unselected row must differ clearly from the band, not merely by
    // rounding.
    EXPECT_FALSE(Near(pixel(right, Area(1, 0)), band, 40)) << "unselected row banded";
    for (QTreeWidgetItem* group : {Root(), Program(0)}) {
        SCOPED_TRACE(group->text(0).toStdString());
        // Group rows are the screen row and program rows. They are sampled at x = 0 and near the
        // right edge, and must show the light left colour and the darker right colour of the
        // gradient. A tolerance of 6 allows for interpolation at these points.
        EXPECT_TRUE(Near(pixel(0, group), QColor(196, 220, 247), 6));
        EXPECT_TRUE(Near(pixel(right, group), QColor(128, 160, 255), 6));
    }
}

TEST(TreeRowLook, ColoursFollowGroupSelectionAndHot) {
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    const QColor groupLeft(196, 220, 247);
    const QColor groupRight(128, 160, 255);
    const QColor band(11, 111, 222);
    const QColor hotLeft(238, 238, 238);
    const QColor hotRight(0, 238, 238);
    struct Case {
        bool group, selected, hot;
        TreeRowLook look;
    };
    // Traced from the table: a group row always fills with its own gradient, being hot changes
    // nothing, and selection only turns its text white. A selected non-group row is a solid band
    // with white text, hot or not. A hot unselected non-group row gets its own gradient with black
    // text.
    const Case cases[] = {
        {true, false, false, {true, groupLeft, groupRight, black}},
        {true, false, true, {true, groupLeft, groupRight, black}},
        {true, true, false, {true, groupLeft, groupRight, white}},
        {false, true, false, {true, band, band, white}},
        {false, true, true, {true, band, band, white}},
        {false, false, true, {true, hotLeft, hotRight, black}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.group << c.selected << c.hot);
        EXPECT_EQ(RowLook(c.group, c.selected, c.hot), c.look);
    }
    // A plain row is the only case that is not filled. Its colours other than the text are not
    // checked.
    const TreeRowLook plain = RowLook(false, false, false);
    EXPECT_FALSE(plain.filled);
    EXPECT_EQ(plain.text, black);
}

TEST(TreeRowLook, RootFontIsBoldOthersNormalBoth12DotsHigh) {
    EXPECT_TRUE(TreeRowFont(true).bold());
    EXPECT_FALSE(TreeRowFont(false).bold());
    // Both fonts are sized in pixels, not points, so the row height does not follow the screen's
    // DPI setting.
    EXPECT_EQ(TreeRowFont(true).pixelSize(), 12);
    EXPECT_EQ(TreeRowFont(false).pixelSize(), 12);
}

}  // namespace
}  // namespace ledsign
