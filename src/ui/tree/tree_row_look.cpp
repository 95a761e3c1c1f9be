/*
 * Chooses a tree row's colours and font as plain values: RowLook ranks group over selected over
 * hot, and TreeRowFont builds the same 12-dot CJK font for every row, bold only for the root.
 */
#include "ui/tree/tree_row_look.h"

#include <QStringList>

namespace ledsign {

namespace {

const QColor kGroupLeft(196, 220, 247);
const QColor kGroupRight(128, 160, 255);
const QColor kHotLeft(238, 238, 238);
const QColor kHotRight(0, 238, 238);
const QColor kSelectedBand(11, 111, 222);

}  // namespace

// Text colour depends only on selected. Fills follow a fixed priority; e.g. a leaf that is both
// selected and hot gets the solid band, not the hot gradient, and a leaf that is neither is left
// unfilled.
TreeRowLook RowLook(bool group, bool selected, bool hot) {
    const QColor text = selected ? QColor(Qt::white) : QColor(Qt::black);
    if (group)
        return {true, kGroupLeft, kGroupRight, text};
    if (selected)
        return {true, kSelectedBand, kSelectedBand, text};
    if (hot)
        return {true, kHotLeft, kHotRight, text};
    return {false, {}, {}, text};
}

QFont TreeRowFont(bool root) {
    QFont font;
    // 宋体 where it exists; otherwise the closest CJK faces this system has.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    font.setWeight(root ? QFont::Bold : QFont::Normal);
    return font;
}

}  // namespace ledsign
