/*
 * Builds the entry's starting and fly-in character formats and reads a format's face and size
 * back. WearsFlyInFormat compares a format with FlyInFormat's values through FormatFace and
 * FormatPointSize, so a format naming no face counts as 宋体 and one with no size counts as 12
 * points.
 */
#include "ui/common/char_formats.h"

#include <QBrush>
#include <QColor>
#include <QStringList>
#include <QTextCursor>
#include <cmath>

namespace ledsign {

QTextCharFormat DefaultCharFormat() {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{kDefaultFace});
    format.setFontPointSize(kDefaultPointSize);
    format.setForeground(QColor(255, 0, 0));
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    format.setFontStrikeOut(false);
    return format;
}

QTextCharFormat FlyInFormat() {
    QTextCharFormat format;
    format.setFontFamilies(QStringList{kDefaultFace});
    format.setFontPointSize(kFlyInPointSize);
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontStrikeOut(false);
    return format;
}

QTextCharFormat ShownCharFormat(const QTextCursor& cursor) {
    if (!cursor.hasSelection())
        return cursor.charFormat();
    // A cursor reports the format before its position: just after the first selected one.
    QTextCursor first(cursor);
    // selectionStart is the smaller end whichever way the selection was dragged; for a selection
    // of 3 to 7, position 4 reports the character at 3.
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

bool WearsFlyInFormat(const QTextCharFormat& format) {
    return FormatFace(format, kDefaultFace) == kDefaultFace &&
           FormatPointSize(format, kDefaultPointSize) == kFlyInPointSize &&
           format.fontWeight() == QFont::Normal && !format.fontItalic() && !format.fontStrikeOut();
}

QString FormatFace(const QTextCharFormat& format, const QString& fallback) {
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.constFirst().isEmpty())
        return families.constFirst();
    return fallback;
}

int FormatPointSize(const QTextCharFormat& format, int fallback) {
    const double points = format.fontPointSize();
    // An unset size reads as 0 here.
    if (points <= 0)
        return fallback;
    // Whole points with the half point dropped, as the sign's reader takes \fs21 for 10.
    return static_cast<int>(std::floor(points + 1e-6));
}

}  // namespace ledsign
