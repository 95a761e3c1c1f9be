// The RTF tokenizer: words, parameters, symbols, escapes and hostile bytes.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "rtf/rtf_tokenizer.h"

namespace ledsign {
namespace {

// Renders each token as short text, so a whole stream compares as one string. A word shows with
// its parameter, a symbol as sym: plus the symbol, an escaped byte as x plus two lower-case hex
// digits, and text as its raw byte.
std::string Show(const RtfToken& token) {
    static const char kHex[] = "0123456789abcdef";
    switch (token.kind) {
        case RtfToken::kEnd:
            return "end";
        case RtfToken::kGroupStart:
            return "{";
        case RtfToken::kGroupEnd:
            return "}";
        case RtfToken::kWord:
            return "\\" + std::string(token.word) +
                   (token.hasParameter ? std::to_string(token.parameter) : "");
        case RtfToken::kSymbol:
            return std::string("sym:") + token.symbol;
        case RtfToken::kHexByte:
            return std::string("x") + kHex[token.byte >> 4] + kHex[token.byte & 0xF];
        case RtfToken::kText:
            return std::string(1, static_cast<char>(token.byte));
    }
    return "?";
}

std::string Tokens(std::string_view rtf) {
    RtfTokenizer tokenizer(rtf);
    std::string out;
    // Reads until kEnd, which is never appended, and puts a space after every token. A text space
    // therefore shows between two separators: "\b  x" gives \b, a space and x, written "\b   x ".
    for (RtfToken token = tokenizer.Next(); token.kind != RtfToken::kEnd;
         token = tokenizer.Next()) {
        out += Show(token) + " ";
    }
    return out;
}

struct TokenCase {
    const char* name;
    std::string rtf;
    std::string tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.name;
}

class RtfTokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(RtfTokenizerTest, SplitsBytesIntoTokens) {
    EXPECT_EQ(Tokens(GetParam().rtf), GetParam().tokens) << GetParam().rtf;
}

// Parameters are clamped to the 32-bit range. A word keeps its first 32 letters and still takes
// its digits. A hyphen without digits ends the word and becomes text. A broken hex escape keeps
// the characters after it as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RtfTokenizerTest,
    ::testing::Values(TokenCase{"WordSpaceIsItsDelimiter", "{\\fs24 ab}", "{ \\fs24 a b } "},
                      TokenCase{"SecondSpaceIsText", "\\b  x", "\\b   x "},
                      TokenCase{"NegativeParameter", "\\li-360\\u-4064?", "\\li-360 \\u-4064 ? "},
                      TokenCase{"HyphenWithoutDigitsEndsTheWord", "\\b-x", "\\b - x "},
                      TokenCase{"HugeParametersClampTo32Bits", "\\fs99999999999999\\u-99999999999",
                                "\\fs2147483647 \\u-2147483648 "},
                      TokenCase{"LongWordKeeps32Letters", "\\" + std::string(40, 'a') + "7",
                                "\\" + std::string(32, 'a') + "7 "},
                      TokenCase{"ControlSymbols", "\\{\\}\\\\\\~\\*",
                                "sym:{ sym:} sym:\\ sym:~ sym:* "},
                      TokenCase{"HexEscapesInEitherCase", "\\'cb\\'CE", "xcb xce "},
                      TokenCase{"LineEndsAreNotText", "a\r\nb\n", "a b "},
                      TokenCase{"BrokenEscapeKeepsWhatFollows", "\\'zq\\'c", "z q c "},
                      TokenCase{"LoneBackslashAtTheEnd", "ab\\", "a b "},
                      TokenCase{"RawHighBytesAreText", "\xbb\xb6", "\xbb \xb6 "}),
    [](const auto& info) { return info.param.name; });

TEST(RtfTokenizerSkipTest, BinaryDataIsPassedOverUpToTheEnd) {
    // The space after \bin3 is its delimiter, so SkipBytes(3) passes over "{}}" and the next token
    // is x.
    RtfTokenizer tokenizer("\\bin3 {}}x");
    EXPECT_EQ(Show(tokenizer.Next()), "\\bin3");
    tokenizer.SkipBytes(3);
    EXPECT_EQ(Show(tokenizer.Next()), "x");

    // The huge \bin count asks to skip far beyond the three remaining bytes; the tokenizer must
    // stop at the end of the input and report kEnd.
    RtfTokenizer hostile("\\bin2147483647 abc");
    hostile.Next();
    hostile.SkipBytes(2147483647);
    EXPECT_EQ(hostile.Next().kind, RtfToken::kEnd);
}

}  // namespace
}  // namespace ledsign
