/*
 * Maps RTF font charset numbers and Windows code page numbers to the charset names FromCharset
 * takes. It also tells double-byte charsets and their lead bytes apart, so a reader can keep both
 * bytes of a character together before decoding. Byte runs are decoded in the given charset, with
 * CP1252 as the fallback.
 */
#include "rtf/rtf_charset.h"

#include <algorithm>

#include "model/ansi_codec.h"

namespace ledsign {

// Numbers not listed, 1 among them, return an empty string, which tells callers to use the
// document's code page.
std::string CharsetForFontCharset(int fcharset) {
    switch (fcharset) {
        case 0:
            return "CP1252";
        case 2:
            return "ISO-8859-1";  // symbol faces: the byte values as they are
        case 77:
            return "MACINTOSH";
        case 128:
            return "CP932";
        case 129:
            return "CP949";
        case 130:
            return "JOHAB";
        case 134:
            return "CP936";
        case 136:
            return "CP950";
        case 161:
            return "CP1253";
        case 162:
            return "CP1254";
        case 163:
            return "CP1258";
        case 177:
            return "CP1255";
        case 178:
            return "CP1256";
        case 186:
            return "CP1257";
        case 204:
            return "CP1251";
        case 222:
            return "CP874";
        case 238:
            return "CP1250";
        case 255:
            return "CP437";
        default:
            return {};
    }
}

// Any other positive number becomes "CP" plus the number, for example 1251 gives "CP1251"; zero or
// a negative number gives CP1252.
std::string CharsetForCodePage(int codePage) {
    switch (codePage) {
        case 10000:
            return "MACINTOSH";
        case 20936:
            return "CP936";
        case 65001:
            return "UTF-8";
        default:
            return codePage > 0 ? "CP" + std::to_string(codePage) : "CP1252";
    }
}

bool IsDoubleByteCharset(std::string_view charset) {
    static constexpr std::string_view kDoubleByte[] = {"CP932", "CP936", "CP949", "CP950", "JOHAB"};
    return std::find(std::begin(kDoubleByte), std::end(kDoubleByte), charset) !=
           std::end(kDoubleByte);
}

bool IsLeadByte(std::string_view charset, unsigned char byte) {
    if (!IsDoubleByteCharset(charset))
        return false;
    // Shift-JIS lead bytes come in two ranges, so bytes between them, such as 0xA5, are
    // single-byte characters.
    if (charset == "CP932")
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    // The other double-byte charsets here lead with any byte from 0x81 to 0xFE.
    return byte >= 0x81 && byte <= 0xFE;
}

QString DecodeRtfBytes(std::string_view bytes, const std::string& charset) {
    // A run of pure ASCII decodes the same in every listed charset, so Latin-1 is used and the
    // conversion is skipped.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    QString text;
    if (!charset.empty() && FromCharset(bytes, charset.c_str(), text))
        return text;
    // Reached when the charset is empty or its conversion fails; the result of this CP1252 attempt
    // is not checked.
    FromCharset(bytes, "CP1252", text);
    return text;
}

}  // namespace ledsign
