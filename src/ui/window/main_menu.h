#pragma once
// The main window's menu and toolbar as data: popups with their items (command id and text,
// in order; id 0 is a separator) and the toolbar's ten positions. The window builds its
// QMenuBar and QToolBar from these tables; tests read them.

#include <QKeySequence>
#include <QList>
#include <QString>

namespace ledsign {

struct MenuItem {
    int command = 0;  // 0: separator
    QString text;     // with its mnemonic (&X)
};

struct MenuPopup {
    QString title;
    QList<MenuItem> items;
};

struct ToolButton {
    int command = 0;  // 0: separator
    QString text;
};

// The menu bar: 文件(&F), 操作(&T), 设置(&V), 开关机(&Q), 帮助(&H). 文件(&F) ends with our own
// 从模板新建, 设置(&V) with our own 端口管理 and 查找控制卡.
const QList<MenuPopup>& MainMenu();
// The toolbar: 打开, 保存, separator, 添加节目, 添加单行, 添加多行, 添加时间, 矫正时间, 演示, 发送.
const QList<ToolButton>& MainToolBar();
// The keyboard shortcut of a menu command (Ctrl+N New, Ctrl+O Open, Ctrl+S Save); empty for
// the others. The item texts stay as they are.
QKeySequence CommandShortcut(int command);

}  // namespace ledsign
