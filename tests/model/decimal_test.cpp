/*
 * Checks two readers of a leading integer side by side. ParseLeadingInt skips spaces, takes a sign
 * and clamps to INT_MAX or INT_MIN. ParseLeadingDigits reads only digits at the very start and
 * clamps only upward.
 */
#include "model/decimal.h"

#include <gtest/gtest.h>

#include <climits>

namespace ledsign {
namespace {

struct IntCase {
    const char* text;
    int leadingInt;     // as atoi reads it
    int leadingDigits;  // as the profile reader reads it
};

TEST(DecimalTest, LeadingIntegerRules) {
    // A leading space or sign stops the digit reader at once, so it gives 0 where the atoi-style
    // reader still finds a number.
    const IntCase cases[] = {
        {"128", 128, 128},
        {"  42", 42, 0},
        {"-7", -7, 0},
        {"+9", 9, 0},
        {"12abc", 12, 12},
        {"abc", 0, 0},
        {"", 0, 0},
        {"0x10", 0, 0},
        {"99999999999", INT_MAX, INT_MAX},
        {"-99999999999", INT_MIN, 0},
        {"3.5", 3, 3},
        {"-", 0, 0},
    };
    for (const IntCase& c : cases) {
        EXPECT_EQ(ParseLeadingInt(c.text), c.leadingInt) << '"' << c.text << '"';
        EXPECT_EQ(ParseLeadingDigits(c.text), c.leadingDigits) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace ledsign
