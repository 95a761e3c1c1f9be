/*
 * The main window's menu bar and toolbar as tables, plus the keyboard shortcuts of three commands.
 * Each table is built once on the first call, as a function-local static, so its translated texts
 * are taken with whatever translator is installed at that moment. An entry with command 0 and
 * empty text is a separator. The window adds menus, tool buttons and shortcuts from these
 * functions and routes each action to its command id.
 */
#include "ui/window/main_menu.h"

#include <QCoreApplication>
#include "ui/common/command_ids.h"

namespace ledsign {

const QList<MenuPopup>& MainMenu() {
    // Built once on the first call. A language chosen later does not change these texts until the
    // next start.
    static const QList<MenuPopup> menu = {
        {QCoreApplication::translate("MainMenu", "文件(&F)"),
         {
             {kCmdNew, QCoreApplication::translate("MainMenu", "新建(&N)\t")},
             {kCmdOpen, QCoreApplication::translate("MainMenu", "打开(&O)")},
             {0, {}},
             {kCmdSave, QCoreApplication::translate("MainMenu", "保存 (&S)")},
             {kCmdSaveAs, QCoreApplication::translate("MainMenu", "另存为 (&A)")},
             {0, {}},
             {kCmdClose, QCoreApplication::translate("MainMenu", "关    闭(&C)")},
             {0, {}},
             {kCmdNewFromTemplate, QCoreApplication::translate("MainMenu", "从模板新建…")},
         }},
        {QCoreApplication::translate("MainMenu", "操作(&T)"),
         {
             {kCmdAddProgram, QCoreApplication::translate("MainMenu", "添加节目(&P)")},
             {kCmdAddSingleLine, QCoreApplication::translate("MainMenu", "添加单行(&D)")},
             {kCmdAddMultiLine, QCoreApplication::translate("MainMenu", "添加多行(&M)")},
             {kCmdAddClock, QCoreApplication::translate("MainMenu", "添加时间(&T)")},
             {0, {}},
             {kCmdPreview, QCoreApplication::translate("MainMenu", "预览(R)")},
             {0, {}},
             {kCmdSyncTime, QCoreApplication::translate("MainMenu", "对时(&X)")},
             {kCmdSend, QCoreApplication::translate("MainMenu", "发送(&S)")},
             {kCmdMultiSend, QCoreApplication::translate("MainMenu", "发送到多个显示屏")},
         }},
        {QCoreApplication::translate("MainMenu", "设置(&V)"),
         {
             {kCmdScreenSettings, QCoreApplication::translate("MainMenu", "设置屏参(&P)")},
             {kCmdReset, QCoreApplication::translate("MainMenu", "系统复位(&R)")},
             {0, {}},
             {kCmdPortManager, QCoreApplication::translate("MainMenu", "端口管理(&M)")},
             {kCmdFindCard, QCoreApplication::translate("MainMenu", "查找控制卡(&F)")},
         }},
        {QCoreApplication::translate("MainMenu", "开关机(&Q)"),
         {
             {kCmdForceOn, QCoreApplication::translate("MainMenu", "强制开机(&O)")},
             {kCmdForceOff, QCoreApplication::translate("MainMenu", "强制关机(&C)")},
             {kCmdTimedPower, QCoreApplication::translate("MainMenu", "定时开关机(&K)")},
         }},
        {QCoreApplication::translate("MainMenu", "帮助(&H)"),
         {
             {kCmdAbout, QCoreApplication::translate("MainMenu", "关于控制卡软件")},
         }},
    };
    return menu;
}

const QList<ToolButton>& MainToolBar() {
    // Ten positions: two file buttons, a separator and seven command buttons.
    static const QList<ToolButton> bar = {
        {kCmdOpen, QCoreApplication::translate("MainMenu", "打开")},
        {kCmdSave, QCoreApplication::translate("MainMenu", "保存")},
        {0, {}},
        {kCmdAddProgram, QCoreApplication::translate("MainMenu", "添加节目")},
        {kCmdAddSingleLine, QCoreApplication::translate("MainMenu", "添加单行")},
        {kCmdAddMultiLine, QCoreApplication::translate("MainMenu", "添加多行")},
        {kCmdAddClock, QCoreApplication::translate("MainMenu", "添加时间")},
        {kCmdSyncTime, QCoreApplication::translate("MainMenu", "矫正时间")},
        {kCmdPreview, QCoreApplication::translate("MainMenu", "演示")},
        {kCmdSend, QCoreApplication::translate("MainMenu", "发送")},
    };
    return bar;
}

// Only New, Open and Save have keys. Any other id gives an empty sequence, so its action gets no
// shortcut.
QKeySequence CommandShortcut(int command) {
    switch (command) {
        case kCmdNew:
            return QKeySequence(Qt::CTRL | Qt::Key_N);
        case kCmdOpen:
            return QKeySequence(Qt::CTRL | Qt::Key_O);
        case kCmdSave:
            return QKeySequence(Qt::CTRL | Qt::Key_S);
        default:
            return {};
    }
}

}  // namespace ledsign
