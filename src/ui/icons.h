#pragma once
// The editor's pictures, our own SVG drawings compiled in through the Qt resource system
// (res/ledsign.qrc). Needs a QGuiApplication. A missing picture is an empty icon.

#include <QIcon>
#include <QPixmap>

namespace ledsign {

// The picture of a menu or toolbar command (command_ids.h); empty for commands without one.
QIcon CommandIcon(int commandId);
// The picture of a tree node kind (NodePicture).
QIcon NodeIcon(int picture);
// The tree's expand buttons, 11 × 11.
QIcon ExpandButtonIcon(bool expanded);
// The text panel's formatting buttons (kCmdBold … kCmdStrikeout): B, I, U, S.
QIcon FormatIcon(int commandId);
// The application's icon.
QIcon AppIcon();

}  // namespace ledsign
