/*
 * Checks the card protocol's framing helpers on fixed inputs, with no port or simulator involved.
 * Clock frames are built and parsed in both directions, and the power and schedule frames, block
 * announcements and family replies are compared byte for byte. The padding and frame-count helpers
 * from project transfer are checked the same way, along with their summary and progress texts.
 * Each test calls its helper directly and compares the result with literal bytes, counts or
 * strings.
 */
#include "link/card_protocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "link/project_transfer.h"

namespace ledsign {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// An answer of 0 could not be told apart from a reply that never arrived. The set collects the
// challenges to check them against each other and against every command byte.
TEST(CardProtocolTest, HandshakeAnswersNeverLookLikeAMissingReplyOrACommand) {
    std::set<uint8_t> seen;
    for (const HandshakeStep& step : kHandshakeSteps) {
        EXPECT_NE(step.answer, 0) << "a missing reply reads as 0";
        seen.insert(step.challenge);
    }
    // The set holds three members only if the three challenges are all different.
    EXPECT_EQ(seen.size(), 3u);
    // The card restarts the handshake when challenge 1 arrives where it expects a command.
    for (uint8_t command : {kClockFrameByte, kPowerByte, kFamilyQueryByte, kParamBlockByte,
                            kDotBlockByte, kEndOfExchangeByte}) {
        EXPECT_FALSE(seen.contains(command)) << int(command);
    }
}

// Pairs a date-time with the exact 10 bytes of its clock frame; each case is checked both by
// building and by parsing.
struct TimeFrameCase {
    LocalDateTime time;
    std::array<uint8_t, 10> frame;
};

TEST(CardProtocolTest, TimeFrameCarriesPlainBinaryFieldsAndTheYearInTwoHalves) {
    // Worked case: 2024-03-05 07:08:09 with weekday 2 gives 0x74 0x00, then 9, 8, 7, 5, 3, then
    // the year as 0x18 (24) and 0x14 (20), then 2. The fields are plain binary, and the low half
    // of the year comes first.
    const TimeFrameCase cases[] = {
        // 2024-03-05 is a Tuesday.
        {{2024, 3, 5, 7, 8, 9, 2}, {0x74, 0x00, 0x09, 0x08, 0x07, 0x05, 0x03, 0x18, 0x14, 0x02}},
        {{1999, 12, 31, 23, 59, 59, 5}, {0x74, 0x00, 59, 59, 23, 31, 12, 99, 19, 5}},
        {{2100, 1, 1, 0, 0, 0, 5}, {0x74, 0x00, 0, 0, 0, 1, 1, 0, 21, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BuildTimeFrame(c.time), c.frame) << c.time.year;
        EXPECT_EQ(ParseTimeFrame(c.frame), c.time) << c.time.year;
    }
}

// Starting from a valid frame, each entry sets one byte to a value just outside its range: 0x75 at
// the header, 1 at the second byte, 60 for seconds or minutes, 24 for the hour, 0 or 32 for the
// day, 0 or 13 for the month, 100 in either year half, and 7 for the weekday. Every one must make
// parsing fail.
TEST(CardProtocolTest, TimeFrameWithAFieldOutOfRangeIsNotAClock) {
    const std::array<uint8_t, 10> good = BuildTimeFrame({2024, 3, 5, 7, 8, 9, 2});
    ASSERT_TRUE(ParseTimeFrame(good));
    const std::pair<size_t, uint8_t> breaks[] = {{0, 0x75}, {1, 1},   {2, 60},  {3, 60},
                                                 {4, 24},   {5, 0},   {5, 32},  {6, 0},
                                                 {6, 13},   {7, 100}, {8, 100}, {9, 7}};
    for (const auto& [offset, value] : breaks) {
        auto frame = good;
        frame[offset] = value;
        EXPECT_FALSE(ParseTimeFrame(frame)) << "offset " << offset << " value " << int(value);
    }
    // A frame one byte short is rejected as well, so the parser checks the length and does not
    // read past the end.
    EXPECT_FALSE(ParseTimeFrame(std::span(good).first(9)));
}

// The round trip on the machine's real clock catches a local time that yields a field the parser
// would refuse.
TEST(CardProtocolTest, CurrentLocalTimeIsAValidClockFrame) {
    EXPECT_TRUE(ParseTimeFrame(BuildTimeFrame(CurrentLocalTime())));
}

TEST(CardProtocolTest, ForcePowerFramesAreAAndTheirSubCommand) {
    EXPECT_THAT(BuildForcePowerFrame(true), ElementsAre(0x61, 0x01));
    EXPECT_THAT(BuildForcePowerFrame(false), ElementsAre(0x61, 0x02));
}

// The frame is 0x61 0x00, then an enable flag, then the on hour and minute, then the off hour and
// minute. The times are sent even when the flag is 0, and no order between them is enforced.
TEST(CardProtocolTest, ScheduleFrameSendsTheTimesEvenWhenDisabled) {
    EXPECT_THAT(BuildScheduleFrame(true, {8, 0}, {17, 30}),
                ElementsAre(0x61, 0x00, 1, 8, 0, 17, 30));
    EXPECT_THAT(BuildScheduleFrame(false, {8, 0}, {17, 30}),
                ElementsAre(0x61, 0x00, 0, 8, 0, 17, 30));
    // Switch-off before switch-on is sent as it is.
    EXPECT_THAT(BuildScheduleFrame(true, {22, 15}, {6, 45}),
                ElementsAre(0x61, 0x00, 1, 22, 15, 6, 45));
}

// Each time is checked on its own. Hour 24, or hour -1 with minute 60, turns both bytes of that
// time into 0xFF, while the other time is sent unchanged.
TEST(CardProtocolTest, ScheduleTimeThatIsNotATimeOfDayIsSentAsFF) {
    EXPECT_THAT(BuildScheduleFrame(true, {24, 0}, {17, 30}),
                ElementsAre(0x61, 0x00, 1, 0xFF, 0xFF, 17, 30));
    EXPECT_THAT(BuildScheduleFrame(true, {8, 0}, {-1, 60}),
                ElementsAre(0x61, 0x00, 1, 8, 0, 0xFF, 0xFF));
}

// An announcement is the kind byte followed by the block number modulo 256; for example, block 299
// gives 299 - 256 = 43.
TEST(CardProtocolTest, BlockAnnouncementIndexWrapsAt256) {
    const std::pair<size_t, uint8_t> cases[] = {{0, 0}, {1, 1}, {255, 255}, {256, 0}, {299, 43}};
    for (const auto& [block, index] : cases) {
        EXPECT_THAT(BuildBlockAnnouncement(kParamBlockByte, block), ElementsAre(0x70, index));
        EXPECT_THAT(BuildBlockAnnouncement(kDotBlockByte, block), ElementsAre(0x64, index));
    }
}

// Only the exact upper-case letters map to a type. Lower-case 's', control bytes and 0xFF give no
// value.
TEST(CardProtocolTest, FamilyReplyGivesTheCardType) {
    EXPECT_EQ(CardTypeForFamily('S'), 2);  // KV-S3 for every S model
    EXPECT_EQ(CardTypeForFamily('M'), 3);
    EXPECT_EQ(CardTypeForFamily('N'), 4);
    for (int other : {0x00, 0x06, int{'s'}, int{'X'}, 0xFF})
        EXPECT_FALSE(CardTypeForFamily(static_cast<uint8_t>(other))) << other;
}

// An empty reply gives 0; otherwise the first byte is returned and the rest are ignored.
TEST(CardProtocolTest, MissingReplyReadsAsZero) {
    EXPECT_EQ(FirstReplyByte({}), 0);
    const uint8_t reply[] = {0x06, 0x07};
    EXPECT_EQ(FirstReplyByte(reply), 0x06);
}

// Padding rounds the length up to a multiple of 512 with 0xFF and leaves the original bytes
// untouched. An empty stream stays empty, an exact multiple gains nothing, and 513 bytes become
// 1024.
TEST(TransferFramingTest, StreamsArePaddedWithFFToWholeBlocks) {
    const std::pair<size_t, size_t> cases[] = {{0, 0},     {1, 512},    {26, 512},
                                               {512, 512}, {513, 1024}, {7680, 7680}};
    for (const auto& [length, padded] : cases) {
        std::vector<uint8_t> stream(length, 0x00);
        PadToBlocks(stream);
        ASSERT_EQ(stream.size(), padded) << length;
        EXPECT_TRUE(std::all_of(stream.begin() + static_cast<ptrdiff_t>(length), stream.end(),
                                [](uint8_t b) { return b == 0xFF; }));
        EXPECT_TRUE(std::all_of(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(length),
                                [](uint8_t b) { return b == 0x00; }));
    }
}

// The count is the block count of each stream added together. For example, 26 bytes make 1 block
// and 1024 make 2, giving 3; 46 and 7680 give 1 + 15 = 16.
TEST(TransferFramingTest, FrameCountPadsEachStreamToWholeBlocks) {
    EXPECT_EQ(TransferFrameCount(26, 1024), 3);  // one screen of 256 x 32
    EXPECT_EQ(TransferFrameCount(16 + 3 * 10, 3 * 2560), 16);
    EXPECT_EQ(TransferFrameCount(16, 0), 1);
    EXPECT_EQ(TransferFrameCount(512, 513), 3);
}

// Fixed Chinese templates with the screen count and frame total, or the frame number, inserted.
TEST(TransferFramingTest, SummaryAndProgressTexts) {
    EXPECT_EQ(TransferSummaryText(1, 3), "共有1屏，总3帧需要发送。");
    EXPECT_EQ(TransferSummaryText(255, 886), "共有255屏，总886帧需要发送。");
    EXPECT_EQ(TransferFrameSentText(12), "发送第12帧成功.");
}

}  // namespace
}  // namespace ledsign
