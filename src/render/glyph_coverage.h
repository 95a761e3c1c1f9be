#pragma once
// Which characters of a text the installed fonts cannot draw. A character counts as drawable
// when its face has it or the font system finds it in any installed face (the fallback it
// uses when drawing); anything else would reach the sign as an empty box.
// Needs a QGuiApplication; any thread that may use fonts.

#include <QFont>
#include <QString>

#include "model/text_area.h"

namespace ledsign {

// True when font, or a face the font system falls back to, has a glyph for ch.
bool CanDrawCharacter(const QFont& font, char32_t ch);

// The characters of the area's text that no installed face can draw, each once, in the order
// they first appear; each is checked in the font it is drawn in (its run's, or the fly-in
// face). Line feeds and other control characters are not listed. Empty without rich text.
QString UndrawableCharacters(const CText& area);

}  // namespace ledsign
