#pragma once
// Rich text for tests, written the way the rich edit control writes it: font 0 is 宋体 (as
// GBK escapes), font 1 Arial, a colour table, a generator group, then the body at 12 points.

#include <QString>
#include <string>

#include "model/ansi_codec.h"

namespace ledsign::test {

// text as GBK with bytes above 0x7F written as \'xx and \, {, } escaped.
inline std::string RtfText(const QString& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : ToAnsi(text)) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            out += "\\'";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            if (b == '\\' || b == '{' || b == '}')
                out += '\\';
            out += c;
        }
    }
    return out;
}

// A size change followed by text: "\fsN text" with N in half points.
inline std::string Sized(int points, const QString& text) {
    return "\\fs" + std::to_string(points * 2) + " " + RtfText(text);
}

inline std::string RichEditDocument(const std::string& body) {
    return "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052"
           "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
           "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
           "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
           "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 " +
           body + "\\par\r\n}\r\n";
}

}  // namespace ledsign::test
