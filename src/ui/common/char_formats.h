#pragma once
// Character formats of the rich text entry: the format new text starts with, the format the
// fly-in effect forces, and reading a format's face and size back for the panel's lists.
// Sizes are in points (the stored rich text carries half points; 1 point = 20 twips).

#include <QString>
#include <QTextCharFormat>

class QTextCursor;

namespace ledsign {

inline const QString kDefaultFace = QStringLiteral("宋体");
inline constexpr int kDefaultPointSize = 12;
inline constexpr int kFlyInPointSize = 24;

// 宋体, 12 points, red (255, 0, 0), no bold, italic, underline or strikeout.
QTextCharFormat DefaultCharFormat();
// What the fly-in effect merges into all text: 宋体 at 24 points, bold, italic and strikeout
// off. Underline and colour are not set, so merging leaves them as they are.
QTextCharFormat FlyInFormat();

// The format the format controls show for cursor: the first selected character's, whichever
// way the selection was made, or what is typed next when nothing is selected.
QTextCharFormat ShownCharFormat(const QTextCursor& cursor);
// Whether format carries the fly-in face, size and plain style (colour and underline free).
bool WearsFlyInFormat(const QTextCharFormat& format);

// The format's face name; fallback when the format names none.
QString FormatFace(const QTextCharFormat& format, const QString& fallback);
// The format's size in whole points (a half point dropped); fallback when the format sets none.
int FormatPointSize(const QTextCharFormat& format, int fallback);

}  // namespace ledsign
