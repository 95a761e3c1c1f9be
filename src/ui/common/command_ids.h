#pragma once
// Command ids of the editor's menus, toolbar and context menus, and the picture ids of the
// tree's node kinds. The ids are the identities the commands keep everywhere.

namespace ledsign {

enum CommandId : int {
    kCmdNew = 32856,
    kCmdOpen = 32771,
    kCmdSave = 32831,
    kCmdSaveAs = 32860,
    kCmdClose = 32854,
    kCmdAddProgram = 32772,
    kCmdAddSingleLine = 32773,
    kCmdAddMultiLine = 32774,
    kCmdAddClock = 32803,
    kCmdDeleteProgram = 32845,
    kCmdDeleteArea = 32843,
    kCmdPreview = 32821,
    kCmdSyncTime = 32820,
    kCmdSend = 32819,
    kCmdScreenSettings = 32815,
    kCmdReset = 32833,
    kCmdForceOn = 32866,
    kCmdForceOff = 32867,
    kCmdTimedPower = 32862,
    kCmdAbout = 32871,
    // Our own commands, after the others of 设置(&V) and on the screen node's menu.
    kCmdPortManager = 32901,
    kCmdFindCard = 32902,
    // Our own commands, numbered apart from the system's.
    kCmdMultiSend = 40001,
    // 从模板新建…: the ready-made shows, after the specified items of 文件(&F).
    kCmdNewFromTemplate = 40002,
    // Formatting toolbar of the text panel.
    kCmdBold = 32804,
    kCmdItalic = 32805,
    kCmdUnderline = 32807,
    kCmdStrikeout = 32808,
    // Our own: the text panel's alignment toolbar.
    kCmdAlignLeft = 33001,
    kCmdAlignCentre = 33002,
    kCmdAlignRight = 33003,
    kCmdVerticalCentre = 33004,
};

// Tree node pictures: screen and program 153, single-line 150, multi-line 151, clock 174.
enum NodePicture : int {
    kPictureGroup = 153,
    kPictureSingleLine = 150,
    kPictureMultiLine = 151,
    kPictureClock = 174,
};

}  // namespace ledsign
