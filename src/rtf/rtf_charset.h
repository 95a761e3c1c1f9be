#pragma once
// Which byte encoding RTF text is in: a font's \fcharsetN or \cpgN, or the document's
// \ansicpgN, named as iconv knows it. Any thread.

#include <QString>
#include <string>
#include <string_view>

namespace ledsign {

// The charset RTF's \fcharset number stands for ("CP936" for 134, "CP1252" for 0, …); empty
// for 1 (default: the document's code page) and for numbers this reader does not know.
std::string CharsetForFontCharset(int fcharset);
// A Windows code page number as an iconv charset ("CP936", "MACINTOSH", "UTF-8", …).
std::string CharsetForCodePage(int codePage);

// True when the charset encodes some characters in two bytes (GBK, Big5, Shift-JIS, …).
bool IsDoubleByteCharset(std::string_view charset);
// True when byte starts a two-byte character in that double-byte charset.
bool IsLeadByte(std::string_view charset, unsigned char byte);

// Decodes bytes in the charset; bytes it cannot decode become U+FFFD, and an unknown charset
// falls back to code page 1252, so nothing is ever lost silently.
QString DecodeRtfBytes(std::string_view bytes, const std::string& charset);

}  // namespace ledsign
