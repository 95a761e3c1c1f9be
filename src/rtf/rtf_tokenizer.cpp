/*
 * Scans the span one token per Next call, and position_ only ever grows. CR and LF outside control
 * words are dropped. A backslash goes to ReadControl, which yields a word with an optional clamped
 * parameter, a symbol or a hex byte, or nothing for a broken escape. SkipBytes lets the caller
 * pass over \bin data without tokenizing it.
 */
#include "rtf/rtf_tokenizer.h"

#include <algorithm>
#include <limits>

namespace ledsign {

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

RtfToken RtfTokenizer::Next() {
    while (position_ < rtf_.size()) {
        const char c = rtf_[position_];
        if (c == '\r' || c == '\n') {
            ++position_;
            continue;
        }
        RtfToken token;
        ++position_;
        if (c == '\\') {
            if (ReadControl(token))
                return token;
            // A broken escape yields no token, and scanning resumes after the apostrophe, so
            // "\'zz" gives the text bytes "zz".
            continue;
        }
        if (c == '{') {
            token.kind = RtfToken::kGroupStart;
        } else if (c == '}') {
            token.kind = RtfToken::kGroupEnd;
        } else {
            token.kind = RtfToken::kText;
            token.byte = static_cast<unsigned char>(c);
        }
        return token;
    }
    return {};
}

bool RtfTokenizer::ReadControl(RtfToken& token) {
    // The default token's kind is kEnd, so a trailing backslash ends the input.
    if (position_ >= rtf_.size())
        return true;  // a lone backslash at the end: kEnd
    const char c = rtf_[position_];
    if (!IsLetter(c)) {
        ++position_;
        if (c == '\'') {
            const int high = position_ < rtf_.size() ? HexValue(rtf_[position_]) : -1;
            const int low = position_ + 1 < rtf_.size() ? HexValue(rtf_[position_ + 1]) : -1;
            if (high < 0 || low < 0) {
                // A broken escape: drop the backslash and apostrophe, keep what follows.
                return false;
            }
            position_ += 2;
            token.kind = RtfToken::kHexByte;
            token.byte = static_cast<unsigned char>(high * 16 + low);
            return true;
        }
        token.kind = RtfToken::kSymbol;
        token.symbol = c;
        return true;
    }
    const size_t start = position_;
    while (position_ < rtf_.size() && IsLetter(rtf_[position_]))
        ++position_;
    token.kind = RtfToken::kWord;
    // Letters past kMaxWordLetters are consumed but left out of word, so the parameter is still
    // read after them.
    token.word = rtf_.substr(start, std::min(position_ - start, kMaxWordLetters));

    bool negative = false;
    // A minus counts only when a digit follows. In "\b-x" the minus stays in the input and becomes
    // text.
    if (position_ + 1 < rtf_.size() && rtf_[position_] == '-' && IsDigit(rtf_[position_ + 1])) {
        negative = true;
        ++position_;
    }
    if (position_ < rtf_.size() && IsDigit(rtf_[position_])) {
        constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
        int64_t value = 0;
        while (position_ < rtf_.size() && IsDigit(rtf_[position_])) {
            // Clamping during the loop keeps value bounded however many digits follow.
            // "\fs99999999999" gives 2147483647, and "\li-99999999999" gives -2147483648, because
            // the negative side may reach 2^31.
            value = std::min(kLimit, value * 10 + (rtf_[position_] - '0'));
            ++position_;
        }
        value = negative ? -value : std::min(value, kLimit - 1);
        token.hasParameter = true;
        token.parameter = static_cast<int32_t>(value);
    }
    // One space after a control word is its delimiter and is consumed; any further spaces are
    // text.
    if (position_ < rtf_.size() && rtf_[position_] == ' ')
        ++position_;
    return true;
}

void RtfTokenizer::SkipBytes(int64_t count) {
    if (count <= 0)
        return;
    const size_t left = rtf_.size() - position_;
    // A count past the remaining bytes stops at the end, so position_ never passes rtf_.size().
    position_ += static_cast<uint64_t>(count) < left ? static_cast<size_t>(count) : left;
}

}  // namespace ledsign
