#pragma once
// What the XML parser is given for a project file: its bytes as they are when they are Unicode
// pugixml reads by itself, or converted to UTF-8 when the declaration names another charset
// (GB2312 and GBK files written by other tools). Bytes that are not text in their encoding
// are refused, so a file is never read as garbage.
//
// Pure function on bytes; any thread.

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace ledsign {

struct XmlInput {
    std::string error;      // why the bytes cannot be read (English); empty when they can
    std::string converted;  // the document in UTF-8, when it was stored in another charset
    bool useConverted = false;
    pugi::xml_encoding encoding = pugi::encoding_auto;  // of converted, or else of the bytes
};

XmlInput PrepareXmlInput(std::string_view bytes);

// The value of the encoding declaration at the start of ASCII-compatible bytes, as written;
// empty when there is none.
std::string DeclaredEncoding(std::string_view bytes);

}  // namespace ledsign
