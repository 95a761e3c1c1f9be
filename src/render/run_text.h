#pragma once
// The bytes of a run's text (TextRun::text): code page 936 (GBK), except that a character
// the rich text gives as a Unicode escape (\uN) is held as kUnicodeMark followed by its UTF-16
// code unit, high byte first. 0xFF is never a GBK byte, so the mark cannot be mistaken for
// text; a stray 0xFF byte in the source is held as the mark of U+FFFD, which is what GBK
// decoding makes of it.

#include <QString>
#include <string>
#include <string_view>

namespace ledsign {

inline constexpr char kUnicodeMark = '\xFF';
// What marks a picture's place in its run (TextRun::picture says which picture).
inline constexpr char16_t kPictureCharacter = 0xFFFC;

// Appends one UTF-16 code unit in the marked form.
void AppendUnicodeUnit(std::string& runText, char16_t unit);

// The run's characters: GBK bytes decoded as FromAnsi does, marked units as themselves (a
// surrogate pair given as two escapes is one character again).
QString DecodeRunText(std::string_view runText);

}  // namespace ledsign
