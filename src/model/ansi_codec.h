#pragma once
// Conversion between Unicode and the ANSI code page the rich text is stored in (GBK, 936).

#include <QString>
#include <string>
#include <string_view>

namespace ledsign {

// Whether this system can convert GBK at all (iconv knows CP936). Without it the two
// conversions below still answer, but only ASCII survives them: callers that must not lose
// text (loading a project) check this first.
bool AnsiCodecAvailable();

// Unicode → GBK bytes. A character GBK cannot hold becomes '?', as the Windows
// converter's default character does; without the converter every non-ASCII character does.
std::string ToAnsi(const QString& text);

// GBK bytes → Unicode. A byte sequence that is not GBK becomes U+FFFD; nothing is dropped
// silently and the conversion never reads past the end. Without the converter every
// non-ASCII byte becomes U+FFFD.
QString FromAnsi(std::string_view bytes);

// Bytes in any charset iconv knows ("CP1252", "BIG5", …) → Unicode, with the same
// replacement rule as FromAnsi. False, with out empty, when iconv does not know the charset.
bool FromCharset(std::string_view bytes, const char* charset, QString& out);

enum class CharsetStatus {
    kOk,
    kUnknownCharset,  // iconv cannot convert from it
    kInvalidBytes,    // a sequence that is not text in the charset (replaced by U+FFFD)
};

struct CharsetText {
    CharsetStatus status = CharsetStatus::kOk;
    std::string utf8;          // the converted text (empty for an unknown charset)
    size_t invalidOffset = 0;  // byte offset of the first invalid sequence (kInvalidBytes)
};

// Bytes in charset → UTF-8, telling whether every byte was valid text in it.
CharsetText DecodeCharset(std::string_view bytes, const char* charset);

// Replaces the iconv name of the ANSI code page ("CP936"), so that tests can see what happens
// on a system without the converter; nullptr restores it. Not for concurrent use.
void SetAnsiCharsetForTesting(const char* charset);

}  // namespace ledsign
