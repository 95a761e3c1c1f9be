// Opening the clock's space: the one-pass result must equal inserting each blank block in turn
// into the growing byte string.
#include <gtest/gtest.h>

#include <numeric>

#include "render/clock_space.h"

namespace ledsign {
namespace {

// The straightforward form: insert each block at k × stride, or at the end when the string is
// shorter than that.
ByteVector InsertOneByOne(ByteVector bytes, const ClockGap& gap) {
    for (size_t k = 0; k < gap.count; ++k) {
        const size_t at = std::min(k * gap.stride, bytes.size());
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), gap.blockBytes, 0xFF);
    }
    return bytes;
}

ByteVector Counting(size_t n) {
    ByteVector bytes(n);
    std::iota(bytes.begin(), bytes.end(), uint8_t{1});
    return bytes;
}

TEST(ClockSpaceTest, GapPerStyle_MatchesBandAndColumnSizes) {
    struct Case {
        int flag, width, height, pages;
        ClockGap expected;
    } cases[] = {
        {1, 160, 32, 3, {320, 640, 3}},
        {2, 256, 32, 2, {14, 32, 64}},
        {8, 256, 48, 1, {14, 32, 48}},
        {4, 256, 32, 2, {10, 32, 64}},
        {16, 128, 64, 1, {10, 16, 64}},
        {2 | 4, 256, 32, 1, {14, 32, 32}},  // the lowest bit decides
        {0, 256, 32, 2, {0, 0, 0}},         // no style: the text already covers the screen
        {1, 160, 32, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "flag " << c.flag << " " << c.width << "x" << c.height);
        const ClockGap gap = ClockGapFor(c.flag, c.width, c.height, c.pages);
        EXPECT_EQ(gap.blockBytes, c.expected.blockBytes);
        EXPECT_EQ(gap.stride, c.expected.stride);
        EXPECT_EQ(gap.count, c.expected.count);
    }
}

TEST(ClockSpaceTest, OnePass_EqualsInsertingBlockByBlock) {
    struct Case {
        const char* name;
        size_t bytes;
        ClockGap gap;
    } cases[] = {
        {"band, pages as expected", 2 * 320, {320, 640, 2}},
        {"column, rows as expected", 2 * 32 * 18, {14, 32, 64}},
        {"column 10", 32 * 22, {10, 32, 32}},
        {"data shorter than the blocks expect", 100, {14, 32, 64}},
        {"data longer than the blocks expect", 5000, {14, 32, 64}},
        {"no data", 0, {10, 32, 4}},
        {"no gap", 77, {0, 0, 0}},
        {"stride no wider than the block", 40, {14, 14, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ByteVector text = Counting(c.bytes);
        ByteVector out = {0xAB};  // appends after what is there
        AppendWithClockGap(text, c.gap, out);
        ByteVector expected = {0xAB};
        const ByteVector reference = InsertOneByOne(text, c.gap);
        expected.insert(expected.end(), reference.begin(), reference.end());
        EXPECT_EQ(out, expected);
    }
}

TEST(ClockSpaceTest, ColumnStyle_PrefixesEveryRowOfEveryPage) {
    // 256 × 32 screen, style 2: text rows of 18 bytes become 14 × 0xFF + the row.
    const ByteVector text = Counting(2 * 32 * 18);
    ByteVector out;
    AppendWithClockGap(text, ClockGapFor(2, 256, 32, 2), out);
    ASSERT_EQ(out.size(), 2u * 32 * 32);
    for (size_t row = 0; row < 64; ++row) {
        SCOPED_TRACE(row);
        for (size_t i = 0; i < 14; ++i)
            ASSERT_EQ(out[row * 32 + i], 0xFF);
        for (size_t i = 0; i < 18; ++i)
            ASSERT_EQ(out[row * 32 + 14 + i], text[row * 18 + i]);
    }
}

}  // namespace
}  // namespace ledsign
