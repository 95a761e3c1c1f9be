#pragma once
// The editor's pictures, our own SVG drawings compiled in through the Qt resource system
// (res/ledsign.qrc). Needs a QGuiApplication; call from the user-interface thread. A missing
// picture is an empty icon.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ledsign {

// Registers the pictures compiled into the ledsign_ui library. Every function below calls it
// itself; calling it again does nothing.
void InitEditorResources();

// The picture of a menu or toolbar command (command_ids.h); empty for commands without one.
QIcon CommandIcon(int commandId);
// The picture of a tree node kind (NodePicture).
QIcon NodeIcon(int picture);
// The tree's expand buttons, 11 × 11.
QIcon ExpandButtonIcon(bool expanded);
// The text panel's formatting buttons (kCmdBold … kCmdStrikeout): B, I, U, S; and its
// alignment buttons (kCmdAlignLeft … kCmdVerticalCentre).
QIcon FormatIcon(int commandId);
// The application's icon.
QIcon AppIcon();

// The program's version as the build states it, e.g. "0.1.0".
QString ProgramVersion();
// The splash and about pictures, 425 × 280 logical pixels, rendered for the primary screen's
// pixel ratio, with "V" and the program's version drawn in.
QPixmap SplashPicture();
// The about picture also carries the program's name and the line beneath it (below), drawn in
// the interface's language.
QPixmap AboutPicture();
QString AboutName();
QString AboutLine();

}  // namespace ledsign
