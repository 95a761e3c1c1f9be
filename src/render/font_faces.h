#pragma once
// Font faces: the Windows face names stored in rich text mapped to the CJK faces installed
// here, so that 宋体 text draws with a Song/Ming face whose 16-dot cell is 16 dots high.

#include <QString>

namespace ledsign {

// The face used for 宋体 and whenever a face is not given. Tests pin it.
inline const QString kDefaultCjkFace = QStringLiteral("AR PL UMing CN");

// Registers the substitutions (宋体 → AR PL UMing CN, 黑体 → WenQuanYi Zen Hei, …) once per
// process. Safe to call repeatedly; called by Surface before it makes a font.
void InstallFontSubstitutions();

// The installed family that stands for a stored face name (empty → the default face).
QString ResolveFace(const QString& face);

}  // namespace ledsign
