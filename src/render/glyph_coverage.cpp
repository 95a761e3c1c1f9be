/*
 * Finds the characters of a text area that no installed face can draw. UndrawableCharacters reads
 * the area's rich text run by run and builds the font each run is drawn in. It checks each new
 * character with CanDrawCharacter, which asks the face's own glyph table first. Only when the face
 * lacks the character does it lay the character out, to see whether the font system's fallback
 * finds a glyph.
 */
#include "render/glyph_coverage.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>
#include <set>

#include "render/enter_mode.h"
#include "render/fly_in.h"
#include "render/rich_text_reader.h"
#include "render/run_text.h"
#include "render/surface.h"

namespace ledsign {

namespace {

// C0 controls and DEL, line feeds among them, are never drawn, so they are never reported.
bool IsControl(char32_t ch) {
    return ch < 0x20 || ch == 0x7F;
}

// Lays the character out as drawing would, fallback faces included; glyph 0 is the
// "missing" glyph the face draws when nothing has the character.
bool FallbackDrawsCharacter(const QFont& font, char32_t ch) {
    QTextLayout layout(QString::fromUcs4(&ch, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // A layout that yields no glyph runs at all counts as undrawable.
    if (runs.isEmpty())
        return false;
    for (const QGlyphRun& run : runs) {
        for (const quint32 glyph : run.glyphIndexes()) {
            // A single missing glyph in any run fails the character, even when other runs have
            // real glyphs.
            if (glyph == 0)
                return false;
        }
    }
    return true;
}

}  // namespace

bool CanDrawCharacter(const QFont& font, char32_t ch) {
    // The face's own glyphs answer quickly for almost every character.
    return QFontMetrics(font).inFontUcs4(ch) || FallbackDrawsCharacter(font, ch);
}

QString UndrawableCharacters(const CText& area) {
    RichTextReader reader(area.RichTextBytes());
    if (!reader.IsRichText())
        return {};
    const bool flyIn = area.EnterMode == kEnterFlyIn;
    // Each character is checked only the first time it appears; if a later run uses another font,
    // the verdict from the first run's font stands.
    std::set<char32_t> seen;
    QString missing;
    reader.PrepareScan();
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun) {
        // Picture runs carry no characters to check.
        if (run.picture)
            continue;
        // Fly-in areas draw every run in the fly-in face, so there the run's own format is
        // ignored.
        const QFont font = MakeFont(flyIn ? FlyInFont() : RunFont(run.format));
        for (const char32_t ch : DecodeRunText(run.text).toStdU32String()) {
            if (IsControl(ch) || !seen.insert(ch).second)
                continue;
            if (!CanDrawCharacter(font, ch))
                missing += QString::fromUcs4(&ch, 1);
        }
    }
    reader.RewindScan();
    return missing;
}

}  // namespace ledsign
