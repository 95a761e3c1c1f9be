#include "ui/window/main_menu.h"

#include "ui/common/command_ids.h"

namespace ledsign {

const QList<MenuPopup>& MainMenu() {
    static const QList<MenuPopup> menu = {
        {QStringLiteral("文件(&F)"),
         {
             {kCmdNew, QStringLiteral("新建(&N)\t")},
             {kCmdOpen, QStringLiteral("打开(&O)")},
             {0, {}},
             {kCmdSave, QStringLiteral("保存 (&S)")},
             {kCmdSaveAs, QStringLiteral("另存为 (&A)")},
             {0, {}},
             {kCmdClose, QStringLiteral("关    闭(&C)")},
         }},
        {QStringLiteral("操作(&T)"),
         {
             {kCmdAddProgram, QStringLiteral("添加节目(&P)")},
             {kCmdAddSingleLine, QStringLiteral("添加单行(&D)")},
             {kCmdAddMultiLine, QStringLiteral("添加多行(&M)")},
             {kCmdAddClock, QStringLiteral("添加时间(&T)")},
             {0, {}},
             {kCmdPreview, QStringLiteral("预览(R)")},
             {0, {}},
             {kCmdSyncTime, QStringLiteral("对时(&X)")},
             {kCmdSend, QStringLiteral("发送(&S)")},
             {kCmdMultiSend, QStringLiteral("发送到多个显示屏")},
         }},
        {QStringLiteral("设置(&V)"),
         {
             {kCmdScreenSettings, QStringLiteral("设置屏参(&P)")},
             {kCmdReset, QStringLiteral("系统复位(&R)")},
             {0, {}},
             {kCmdPortManager, QStringLiteral("端口管理(&M)")},
             {kCmdFindCard, QStringLiteral("查找控制卡(&F)")},
         }},
        {QStringLiteral("开关机(&Q)"),
         {
             {kCmdForceOn, QStringLiteral("强制开机(&O)")},
             {kCmdForceOff, QStringLiteral("强制关机(&C)")},
             {kCmdTimedPower, QStringLiteral("定时开关机(&K)")},
         }},
        {QStringLiteral("帮助(&H)"),
         {
             {kCmdAbout, QStringLiteral("关于控制卡软件")},
         }},
    };
    return menu;
}

const QList<ToolButton>& MainToolBar() {
    static const QList<ToolButton> bar = {
        {kCmdOpen, QStringLiteral("打开")},
        {kCmdSave, QStringLiteral("保存")},
        {0, {}},
        {kCmdAddProgram, QStringLiteral("添加节目")},
        {kCmdAddSingleLine, QStringLiteral("添加单行")},
        {kCmdAddMultiLine, QStringLiteral("添加多行")},
        {kCmdAddClock, QStringLiteral("添加时间")},
        {kCmdSyncTime, QStringLiteral("矫正时间")},
        {kCmdPreview, QStringLiteral("演示")},
        {kCmdSend, QStringLiteral("发送")},
    };
    return bar;
}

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
