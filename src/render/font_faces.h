#pragma once
// Font faces: the Windows face names stored in rich text mapped to the faces installed here.
// The CJK names (宋体, 黑体, 楷体, …) map to CJK faces whose cells are refitted to the
// character height (see font_cell.h); the common Latin names map to the metric-compatible
// Liberation faces, which keep their own metrics.

#include <QString>

namespace ledsign {

// The installed face used for 宋体 and whenever a face is not given. Tests pin it.
inline const QString kDefaultCjkFace = QStringLiteral("AR PL UMing CN");
// The stored name a font without a face stands for.
inline const QString kDefaultFaceName = QStringLiteral("宋体");

// Registers the substitutions (宋体 → AR PL UMing CN, Arial → Liberation Sans, …) once per
// process, so that a QFont naming a Windows face finds its stand-in. Safe to call repeatedly
// and from any thread.
void InstallFontSubstitutions();

// The installed family that stands for a stored face name (empty → the default face).
QString ResolveFace(const QString& face);

// True when face is a Windows CJK face drawn here by a stand-in (empty counts as 宋体): its
// cell is the character height. A face named by its own installed name is not one.
bool IsSubstitutedCjkFace(const QString& face);

}  // namespace ledsign
