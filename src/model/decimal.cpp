/*
 * atoi-like parsing: ParseLeadingInt skips blanks and a sign, and both parsers gather digits in 64
 * bits, clamping at a limit so long inputs cannot overflow.
 */
#include "decimal.h"

#include <climits>
#include <cstdint>

namespace ledsign {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Accumulates digits from pos on, saturating at limit.
int64_t Digits(std::string_view text, size_t pos, int64_t limit) {
    int64_t value = 0;
    for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
        value = value * 10 + (text[pos] - '0');
        // Clamping at each digit keeps value ≤ limit, so value * 10 + 9 stays within int64.
        if (value > limit) {
            value = limit;
        }
    }
    return value;
}

}  // namespace

int ParseLeadingInt(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // The negative limit is 2147483648, so "-2147483648" and "-9999999999" both give INT_MIN.
    const int64_t limit = negative ? -static_cast<int64_t>(INT_MIN) : INT_MAX;
    const int64_t value = Digits(text, pos, limit);
    return static_cast<int>(negative ? -value : value);
}

int ParseLeadingDigits(std::string_view text) {
    return static_cast<int>(Digits(text, 0, INT_MAX));
}

}  // namespace ledsign
