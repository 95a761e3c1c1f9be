#pragma once
// Integer parsing the way the stored files have always been read.

#include <string_view>

namespace ledsign {

// Reads a leading integer as the C library's atoi does: leading blanks, an optional sign,
// then decimal digits; anything after them is ignored. No digits give 0. Values beyond the
// 32-bit range saturate instead of overflowing.
int ParseLeadingInt(std::string_view text);

// Reads only leading decimal digits (no sign, no blanks), as the profile integer reader does.
// No leading digit gives 0; saturates at INT_MAX.
int ParseLeadingDigits(std::string_view text);

}  // namespace ledsign
