#pragma once
// Font cells: the line height of a font and where its baseline sits, in dots.
//
// The Windows CJK faces that stored texts name (宋体, 黑体, 楷体, …) have no internal
// leading: their cell is exactly the character height, so 12, 24 and 48 points (16, 32 and
// 64 dots) give cells of 16, 32 and 64. The faces standing in for them here are taller (AR PL
// UMing CN at 32 dots: 34), so a substituted CJK face asked for a character height h gets
// the cell h, and its glyphs are fitted into it:
//  - the glyphs are drawn at the largest pixel size s ≤ h at which the ink of a sample (the
//    ideographs, CJK punctuation and printable ASCII in kCellInkSample) spans at most h rows;
//  - the baseline is the face's own ascent at size s, moved just as far as needed for that
//    ink to lie in rows 0 … h − 1 of the cell;
//  - advances stay those of the face at size h, so lines wrap where they would with the
//    original face; a glyph drawn smaller is centred in its advance.
// Ink is measured by drawing the sample without anti-aliasing and scanning its rows, exactly
// up to kExactInkSize dots; larger sizes scale that measurement, with a row of margin on
// either side. Measurements are cached per face, size and style.
//
// Any other face, including a stand-in picked by its own installed name and the Liberation
// faces standing in for Arial and the like, keeps its own metrics: cell = ascent + descent.

#include <QFont>
#include <QString>

namespace ledsign {

// The glyphs whose ink must stay inside a refitted cell.
extern const QString kCellInkSample;
// Largest size whose ink is measured by drawing; beyond it the measurement is scaled.
inline constexpr int kExactInkSize = 128;

struct FontCell {
    QFont drawFont;     // installed face at the size the glyphs are drawn
    QFont advanceFont;  // installed face at the asked size: gives the advances
    int height = 0;     // cell (line) height in dots
    int ascent = 0;     // baseline in dots below the cell's top
    bool DrawsSmaller() const { return drawFont.pixelSize() != advanceFont.pixelSize(); }
};

// The cell of a font as MakeFont builds it: family = the stored face name, pixel size = the
// character height. Any thread may call it.
FontCell CellOf(const QFont& font);

// The same font with its family replaced by the installed face that stands for it.
QFont InstalledFont(const QFont& font);

}  // namespace ledsign
