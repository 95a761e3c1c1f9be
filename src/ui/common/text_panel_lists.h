#pragma once
// The item lists of the text area panel: texts and the values stored beside them. Plain data,
// so tests check the tables without a window. Face names need a QGuiApplication (font
// database); everything else is pure.

#include <QString>
#include <QStringList>
#include <vector>

namespace ledsign {

struct ListItem {
    QString text;
    int value;
};

// Speed (and exit speed): values 1–10, "1-最慢", "2" … "9", "10-最快"; position = value − 1.
std::vector<ListItem> SpeedItems();
// Still time: "0" … "10" seconds; position = value.
std::vector<ListItem> StillTimeItems();
// Exit effects: position = stored `exitMode` (0–14).
QStringList ExitModeNames();
// Point sizes "0" … "199"; position = size.
inline constexpr int kSizeItemCount = 200;
QStringList SizeItems();

// The face list: every installed family in the font database's order, then the Windows face
// names that stored rich text uses (宋体 first) when no installed family carries that name.
// The stored names stay selectable so that text keeps the face name the card's program and
// other editors of the project know; drawing maps them to an installed face.
QStringList FaceItems();

}  // namespace ledsign
