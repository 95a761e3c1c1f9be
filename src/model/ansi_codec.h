#pragma once
// Conversion between Unicode and the ANSI code page the rich text is stored in (GBK, 936).

#include <QString>
#include <string>
#include <string_view>

namespace ledsign {

// Unicode → GBK bytes. A character GBK cannot hold becomes '?', as the Windows
// converter's default character does.
std::string ToAnsi(const QString& text);

// GBK bytes → Unicode. A byte sequence that is not GBK becomes U+FFFD; nothing is dropped
// silently and the conversion never reads past the end.
QString FromAnsi(std::string_view bytes);

// Bytes in any charset iconv knows ("CP1252", "BIG5", …) → Unicode, with the same
// replacement rule as FromAnsi. False, with out empty, when iconv does not know the charset.
bool FromCharset(std::string_view bytes, const char* charset, QString& out);

}  // namespace ledsign
