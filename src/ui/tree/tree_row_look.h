#pragma once
// How a row of the project tree is painted: its fill, its text colour and its fonts, as plain
// values so the rules can be checked without drawing. Lengths are in dots (device-independent
// pixels). Any thread; the fonts need a QGuiApplication.

#include <QColor>
#include <QFont>

namespace ledsign {

// Every row is this tall.
inline constexpr int kTreeRowHeight = 25;
// Gap between a node's picture and its text.
inline constexpr int kTreeTextGap = 4;
// Side of the expand buttons (ExpandButtonIcon).
inline constexpr int kTreeExpandButtonSize = 11;

struct TreeRowLook {
    // False: the window background shows through and from/to are unused.
    bool filled = false;
    // Horizontal gradient from the row's left to its right; equal colours give a solid band.
    QColor from;
    QColor to;
    QColor text;

    friend bool operator==(const TreeRowLook&, const TreeRowLook&) = default;
};

// The look of a row. group: the root, or an item with children. selected counts even when
// the tree has no focus. hot: the row under the mouse.
TreeRowLook RowLook(bool group, bool selected, bool hot);

// The text font: bold for the root item, normal for the others; 12 dots high.
QFont TreeRowFont(bool root);

}  // namespace ledsign
