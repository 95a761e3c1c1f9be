/*
 * Decides how a project file's bytes reach pugixml. Wide Unicode starts pass untouched with
 * automatic detection; a UTF-8 mark, a missing declaration or a Unicode label means the bytes are
 * validated as UTF-8 and parsed as they are. Any other declared charset is converted to UTF-8
 * through DecodeCharset, with the GBK family mapped to CP936. Each refusal carries an English
 * reason, with a byte offset where bytes are bad.
 */
#include "xml_input.h"

#include <algorithm>
#include <cctype>

#include "ansi_codec.h"

namespace ledsign {

namespace {

// Lowercases ASCII only, through unsigned char, so "GB2312" matches "gb2312" and no byte above 127
// reaches tolower as a negative value.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of text, so a text shorter than prefix simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// UTF-16 and UTF-32 files, with or without byte-order mark, are pugixml's to detect.
bool IsWideUnicode(std::string_view bytes) {
    static constexpr std::string_view kStarts[] = {
        std::string_view("\xFE\xFF", 2),
        std::string_view("\xFF\xFE", 2),
        std::string_view("\x00\x00\xFE\xFF", 4),
        std::string_view("\x00<", 2),
        std::string_view("<\x00", 2),
    };
    return std::any_of(std::begin(kStarts), std::end(kStarts),
                       [&](std::string_view start) { return StartsWith(bytes, start); });
}

bool IsUnicodeLabel(const std::string& label) {
    // Empty counts as Unicode: a file with no declaration, or no encoding in it, is read as UTF-8.
    return label.empty() || label == "utf-8" || label == "utf8" || StartsWith(label, "utf-16") ||
           StartsWith(label, "utf-32") || StartsWith(label, "ucs");
}

// Windows writes code page 936 under all of these names; its superset is what such files hold.
const char* IconvCharset(const std::string& label) {
    static constexpr std::string_view kGbkLabels[] = {
        "gb2312", "gbk", "cp936", "x-gbk", "windows-936", "ms936", "euc-cn", "csgb2312",
    };
    // Exact match after lowercasing: "GBK" matches, but "gbk " with a trailing blank does not and
    // goes to DecodeCharset under its own name.
    if (std::find(std::begin(kGbkLabels), std::end(kGbkLabels), label) != std::end(kGbkLabels))
        return "CP936";
    return nullptr;
}

XmlInput Refused(std::string why) {
    XmlInput input;
    input.error = std::move(why);
    return input;
}

// Bytes that must be UTF-8: checked, then parsed as they are.
XmlInput Utf8Input(std::string_view text, size_t offsetInFile, const std::string& because) {
    const CharsetText check = DecodeCharset(text, "UTF-8");
    if (check.status == CharsetStatus::kInvalidBytes) {
        // The offset is into the file: after the 3-byte mark, bad byte 10 of the text is reported
        // at 13.
        return Refused("not valid UTF-8 at offset " +
                       std::to_string(offsetInFile + check.invalidOffset) + " (" + because + ")");
    }
    XmlInput input;
    // converted and useConverted keep their defaults, so the bytes themselves are parsed.
    input.encoding = pugi::encoding_utf8;
    return input;
}

}  // namespace

std::string DeclaredEncoding(std::string_view bytes) {
    // Only a declaration at the very first byte counts; a leading blank or mark means none.
    if (!StartsWith(bytes, "<?xml"))
        return {};
    const size_t end = bytes.find("?>");
    // Without "?>", substr(0, npos) keeps the whole input, and the search runs over all of it.
    const std::string_view declaration = bytes.substr(0, end);
    size_t pos = declaration.find("encoding");
    if (pos == std::string_view::npos)
        return {};
    // 8 is the length of "encoding", so pos now sits just past the keyword.
    pos += 8;
    const auto skipBlanks = [&] {
        while (pos < declaration.size() &&
               std::isspace(static_cast<unsigned char>(declaration[pos])))
            ++pos;
    };
    skipBlanks();
    if (pos >= declaration.size() || declaration[pos] != '=')
        return {};
    ++pos;
    skipBlanks();
    if (pos >= declaration.size() || (declaration[pos] != '"' && declaration[pos] != '\''))
        return {};
    const char quote = declaration[pos++];
    // Example: encoding = 'GBK' gives GBK; a missing closing quote or a missing '=' gives empty.
    const size_t close = declaration.find(quote, pos);
    if (close == std::string_view::npos)
        return {};
    return std::string(declaration.substr(pos, close - pos));
}

XmlInput PrepareXmlInput(std::string_view bytes) {
    // An empty XmlInput: no error, no conversion, and encoding_auto for pugixml to detect.
    if (IsWideUnicode(bytes))
        return {};
    constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
    // The mark is skipped before validation, and no declaration is looked for after it.
    if (StartsWith(bytes, kUtf8Bom))
        return Utf8Input(bytes.substr(kUtf8Bom.size()), kUtf8Bom.size(), "after a UTF-8 mark");

    const std::string declared = DeclaredEncoding(bytes);
    const std::string label = Lower(declared);
    if (IsUnicodeLabel(label))
        return Utf8Input(
            bytes, 0, declared.empty() ? "no other encoding is declared" : "declared " + declared);
    const char* gbk = IconvCharset(label);
    // Labels outside the GBK list go to DecodeCharset as declared, which either reads them or
    // reports kUnknownCharset.
    const std::string charset = gbk != nullptr ? gbk : declared;
    CharsetText decoded = DecodeCharset(bytes, charset.c_str());
    switch (decoded.status) {
        case CharsetStatus::kUnknownCharset:
            return Refused("declares encoding \"" + declared + "\", which cannot be read here");
        case CharsetStatus::kInvalidBytes:
            // The message names the charset as declared, not CP936.
            return Refused("not valid " + declared + " text at offset " +
                           std::to_string(decoded.invalidOffset));
        case CharsetStatus::kOk:
            break;
    }
    XmlInput input;
    input.converted = std::move(decoded.utf8);
    input.useConverted = true;
    // encoding now describes converted, which is UTF-8 whatever the file held.
    input.encoding = pugi::encoding_utf8;
    return input;
}

}  // namespace ledsign
