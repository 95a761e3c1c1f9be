#pragma once
// RtfTokenizer: splits RTF bytes into groups, control words, control symbols, \'xx bytes and
// text bytes. Pure scanning over a byte span the caller keeps alive; any input is safe: every
// call moves forward, never reads past the end and allocates nothing.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ledsign {

struct RtfToken {
    enum Kind {
        kEnd,         // no bytes left
        kGroupStart,  // '{'
        kGroupEnd,    // '}'
        kWord,        // \word or \wordN
        kSymbol,      // \ followed by one non-letter (\~ \- \_ \* \{ \} \\ …): symbol
        kHexByte,     // \'xx: byte
        kText,        // any other byte except CR and LF (which RTF ignores): byte
    };
    Kind kind = kEnd;
    std::string_view word;  // kWord: its letters, at most kMaxWordLetters of them
    bool hasParameter = false;
    int32_t parameter = 0;   // kWord: clamped to the 32-bit range
    char symbol = 0;         // kSymbol
    unsigned char byte = 0;  // kHexByte and kText
};

class RtfTokenizer {
  public:
    static constexpr size_t kMaxWordLetters = 32;  // longer words are cut (RTF's own limit)

    explicit RtfTokenizer(std::string_view rtf) : rtf_(rtf) {}

    RtfToken Next();
    // Passes over count raw bytes (the data of \binN), or to the end.
    void SkipBytes(int64_t count);
    size_t position() const { return position_; }

  private:
    // After a backslash: fills token, or returns false when the bytes make no token.
    bool ReadControl(RtfToken& token);

    std::string_view rtf_;
    size_t position_ = 0;
};

}  // namespace ledsign
