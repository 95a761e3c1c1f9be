/*
 * Tests a byte queue built from a chain of blocks. Append copies bytes into blocks of at least the
 * constructor's minimum size. Take and Peek copy bytes out from the front in order, and Fill lets
 * a reader write straight into free room. Emptied blocks are either released or kept for reuse,
 * and the block counts check that policy alongside the byte order. The last test runs one producer
 * thread and one consumer thread on the same buffer.
 */
#include "link/block_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace ledsign {
namespace {

// Counts up from first and wraps past 255 because the values are uint8_t, so every byte shows its
// position.
std::vector<uint8_t> Sequence(size_t n, uint8_t first = 0) {
    std::vector<uint8_t> bytes(n);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Sizes the vector to Size() and trims it to what Take returned; in a single thread the two agree.
std::vector<uint8_t> TakeAll(BlockBuffer& buffer) {
    std::vector<uint8_t> bytes(buffer.Size());
    bytes.resize(buffer.Take(bytes.data(), bytes.size()));
    return bytes;
}

TEST(BlockBufferTest, AppendsAcrossBlocks_ComeOutInOrder) {
    BlockBuffer buffer(16);
    const std::vector<uint8_t> first = Sequence(10);
    // With a 16-byte minimum, 6 of these bytes fill the first block behind the first 10, and the
    // other 34 go into one new block, which gives two blocks.
    const std::vector<uint8_t> second = Sequence(40, 10);  // overflows the first block
    buffer.Append(first.data(), first.size());
    buffer.Append(second.data(), second.size());

    EXPECT_EQ(buffer.Size(), 50u);
    EXPECT_EQ(buffer.BlockCount(), 2u);
    EXPECT_EQ(TakeAll(buffer), Sequence(50));
    EXPECT_EQ(buffer.Size(), 0u);
}

TEST(BlockBufferTest, TakeMoreThanHeld_ReturnsOnlyWhatWasHeld) {
    BlockBuffer buffer;
    const std::vector<uint8_t> bytes = Sequence(5);
    buffer.Append(bytes.data(), bytes.size());

    // 0xEE marks the bytes that Take must leave untouched.
    std::vector<uint8_t> out(20, 0xEE);
    EXPECT_EQ(buffer.Take(out.data(), out.size()), 5u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 5), bytes);
    EXPECT_EQ(out[5], 0xEE);
    EXPECT_EQ(buffer.Take(out.data(), 1), 0u);
}

TEST(BlockBufferTest, PartialTakes_ThenDiscardWithoutDestination) {
    BlockBuffer buffer(8);
    const std::vector<uint8_t> bytes = Sequence(20);
    buffer.Append(bytes.data(), bytes.size());

    uint8_t two[2];
    ASSERT_EQ(buffer.Take(two, 2), 2u);
    EXPECT_EQ(two[1], 1);
    // A null destination drops the bytes. After 2 are taken and 10 dropped, the remaining 8 start
    // at value 12.
    EXPECT_EQ(buffer.Take(nullptr, 10), 10u);
    EXPECT_EQ(TakeAll(buffer), Sequence(8, 12));
}

// 48 bytes stay within 4 x 64, so the emptied block is kept. The second append fits only because
// the empty block starts again from its beginning, since 48 + 48 exceeds 64.
TEST(BlockBufferTest, AppendAfterEverythingTaken_ReusesTheKeptBlock) {
    BlockBuffer buffer(64);
    const std::vector<uint8_t> bytes = Sequence(48);
    buffer.Append(bytes.data(), bytes.size());
    TakeAll(buffer);
    ASSERT_EQ(buffer.BlockCount(), 1u);

    // 48 more bytes would not fit behind the old data; the reset block takes them.
    buffer.Append(bytes.data(), bytes.size());
    EXPECT_EQ(buffer.BlockCount(), 1u);
    EXPECT_EQ(TakeAll(buffer), bytes);
}

TEST(BlockBufferTest, EmptiedLargeOrLeadingBlocks_AreReleased) {
    BlockBuffer buffer(16);
    const std::vector<uint8_t> big = Sequence(100);  // more than 4 x the minimum
    buffer.Append(big.data(), big.size());
    // 100 exceeds 4 x 16, so the emptied block is released and none is left.
    TakeAll(buffer);
    EXPECT_EQ(buffer.BlockCount(), 0u);

    const std::vector<uint8_t> bytes = Sequence(30);
    buffer.Append(bytes.data(), 10);
    // 6 of these bytes fill the first 16-byte block behind the earlier 10, and the other 14 need a
    // second block.
    buffer.Append(bytes.data() + 10, 20);  // second block
    ASSERT_EQ(buffer.BlockCount(), 2u);
    uint8_t firstBlock[16];  // 10 bytes plus the 6 that filled its room
    // Taking exactly 16 bytes empties the leading block, which is released while the second block
    // stays; values 16 to 29 remain.
    buffer.Take(firstBlock, 16);
    EXPECT_EQ(buffer.BlockCount(), 1u);
    EXPECT_EQ(TakeAll(buffer), Sequence(14, 16));
}

TEST(BlockBufferTest, PeekCopiesWithoutRemoving) {
    BlockBuffer buffer(4);
    const std::vector<uint8_t> bytes = Sequence(10);
    buffer.Append(bytes.data(), bytes.size());
    uint8_t out[6];
    // The 6 bytes span two of the 4-byte blocks, and Size still counts all 10 afterwards.
    EXPECT_EQ(buffer.Peek(out, 6), 6u);
    EXPECT_EQ(out[5], 5);
    EXPECT_EQ(buffer.Size(), 10u);
    EXPECT_EQ(TakeAll(buffer), bytes);
}

TEST(BlockBufferTest, Fill_KeepsOnlyWhatTheReaderWrote) {
    BlockBuffer buffer(32);
    // Fill promises at least 20 bytes of room. The reader gets a pointer and the room, returns how
    // many bytes it wrote, and only that count joins the buffer.
    const size_t kept = buffer.Fill(20, [](uint8_t* into, size_t room) {
        EXPECT_GE(room, 20u);
        into[0] = 7;
        into[1] = 8;
        return size_t{2};
    });
    EXPECT_EQ(kept, 2u);
    EXPECT_EQ(TakeAll(buffer), (std::vector<uint8_t>{7, 8}));
}

TEST(BlockBufferTest, Clear_ReleasesEverything) {
    BlockBuffer buffer(8);
    const std::vector<uint8_t> bytes = Sequence(30);
    buffer.Append(bytes.data(), bytes.size());
    buffer.Clear();
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.BlockCount(), 0u);
}

// Chunks of 97 and 61 bytes against 64-byte blocks make appends and takes straddle block edges at
// shifting offsets. The consumer spins while Take returns 0. Each byte is its position mod 256, so
// any lost or swapped byte breaks the sequence.
TEST(BlockBufferTest, ConcurrentProducerAndConsumer_LoseAndReorderNothing) {
    BlockBuffer buffer(64);
    constexpr size_t kTotal = 200'000;
    std::thread producer([&] {
        for (size_t sent = 0; sent < kTotal;) {
            uint8_t chunk[97];
            const size_t n = std::min(sizeof chunk, kTotal - sent);
            for (size_t i = 0; i < n; ++i)
                chunk[i] = static_cast<uint8_t>(sent + i);
            buffer.Append(chunk, n);
            sent += n;
        }
    });
    size_t received = 0;
    bool inOrder = true;
    while (received < kTotal) {
        uint8_t chunk[61];
        const size_t n = buffer.Take(chunk, sizeof chunk);
        for (size_t i = 0; i < n; ++i)
            inOrder = inOrder && chunk[i] == static_cast<uint8_t>(received + i);
        received += n;
    }
    // The producer is joined before the final checks, so Size cannot see an append still in
    // progress.
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(buffer.Size(), 0u);
}

}  // namespace
}  // namespace ledsign
