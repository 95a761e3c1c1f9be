// The card's side of the protocol, in-process: what it answers in each state and what it keeps.
#include "cardsim/card_simulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/project_transfer.h"

namespace ledsign::cardsim {
namespace {

using Bytes = std::vector<uint8_t>;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A full three-step exchange as single feeds, so a test can compare one whole Receive result with
// kAnswers.
const Bytes kHandshake = {kHandshakeChallenge1, kHandshakeChallenge2, kHandshakeChallenge3};
const Bytes kAnswers = {kHandshakeAnswer1, kHandshakeAnswer2, kHandshakeAnswer3};

// Joins byte vectors in order; used to build an exchange that stops part-way through a frame.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Feeds all the bytes in one call and returns everything the card answered to them together.
Bytes Feed(CardSimulator& card, const Bytes& bytes) {
    return card.Receive(bytes);
}

// True if any of the drained events has the given kind.
bool HasEvent(const std::vector<CardEvent>& events, CardEventKind kind) {
    return std::any_of(events.begin(), events.end(),
                       [&](const CardEvent& e) { return e.kind == kind; });
}

// Each challenge gets only its own answer, and the handshake is counted once, when the third
// answer goes out.
TEST(CardSimulatorTest, AnswersTheHandshakeOneStepAtATime) {
    CardSimulator card;
    EXPECT_THAT(Feed(card, {kHandshakeChallenge1}), ElementsAre(kHandshakeAnswer1));
    EXPECT_THAT(Feed(card, {kHandshakeChallenge2}), ElementsAre(kHandshakeAnswer2));
    EXPECT_THAT(Feed(card, {kHandshakeChallenge3}), ElementsAre(kHandshakeAnswer3));
    EXPECT_EQ(card.handshakes(), 1);
    EXPECT_TRUE(HasEvent(card.TakeEvents(), CardEventKind::kConnected));
}

TEST(CardSimulatorTest, StrayBytesAreIgnoredAndChallengeOneAlwaysRestarts) {
    CardSimulator card;
    // Bytes that arrive before any challenge 1 are dropped and get no reply.
    EXPECT_THAT(Feed(card, {0x00, 0x73, 0x06}), IsEmpty());
    // A second challenge out of order drops the half-done handshake.
    EXPECT_THAT(Feed(card, {kHandshakeChallenge1, kHandshakeChallenge3}),
                ElementsAre(kHandshakeAnswer1));
    EXPECT_THAT(Feed(card, kHandshake), kAnswers);
    // A force command ends without 's': the next exchange starts over with challenge 1.
    EXPECT_THAT(Feed(card, {0x61, 0x01}), ElementsAre(kAck));
    // The force command was answered with kAck and left the card waiting for a handshake again, so
    // this one is counted as the second.
    EXPECT_THAT(Feed(card, kHandshake), kAnswers);
    EXPECT_EQ(card.handshakes(), 2);
}

TEST(CardSimulatorTest, FamilyQueryAnswersTheConfiguredFamily) {
    // Any configured reply byte is returned to the 0x72 query and counted, including 'Q', which
    // matches no family.
    for (uint8_t family : {kFamilyS, kFamilyM, kFamilyN, uint8_t{'Q'}}) {
        CardSimulator card({family, {}});
        Feed(card, kHandshake);
        EXPECT_THAT(Feed(card, {0x72}), ElementsAre(family));
        EXPECT_EQ(card.familyQueries(), 1);
    }
}

// A valid frame is acknowledged and stored. Setting offset 4, the hour, to 24 makes the frame
// invalid, so the earlier time stays and kBadClockFrame is queued.
TEST(CardSimulatorTest, ClockFrameSetsTheClockOnlyWhenEveryFieldIsValid) {
    CardSimulator card;
    Feed(card, kHandshake);
    const LocalDateTime time{2024, 3, 5, 7, 8, 9, 2};
    const auto frame = BuildTimeFrame(time);
    EXPECT_THAT(Feed(card, Bytes(frame.begin(), frame.end())), ElementsAre(kAck));
    EXPECT_EQ(card.clock(), time);
    auto bad = frame;
    bad[4] = 24;
    Feed(card, Bytes(bad.begin(), bad.end()));
    EXPECT_EQ(card.clock(), time);
    EXPECT_TRUE(HasEvent(card.TakeEvents(), CardEventKind::kBadClockFrame));
}

// 0x73 straight after a handshake, with no command in between, counts as a reset and gets no
// reply. After a schedule frame the same byte is not a reset, so the count stays at 1.
TEST(CardSimulatorTest, SAfterTheHandshakeAloneIsAReset) {
    CardSimulator card;
    Feed(card, kHandshake);
    EXPECT_THAT(Feed(card, {0x73}), IsEmpty());
    EXPECT_EQ(card.resets(), 1);
    Feed(card, kHandshake);
    Feed(card, {0x61, 0x00, 1, 8, 0, 17, 30});
    Feed(card, {0x73});
    EXPECT_EQ(card.resets(), 1);
}

// Sub-command 0x09 is not one the card handles, so it sends nothing, queues kBadCommand and leaves
// the power off.
TEST(CardSimulatorTest, UnknownPowerSubCommandIsNotAnswered) {
    CardSimulator card;
    Feed(card, kHandshake);
    EXPECT_THAT(Feed(card, {0x61, 0x09}), IsEmpty());
    EXPECT_TRUE(HasEvent(card.TakeEvents(), CardEventKind::kBadCommand));
    EXPECT_FALSE(card.power());
}

// An announcement is answered with kAck and the index. The block's kAck comes only with its 512th
// byte, here sent as 511 + 1. The blocks become a completed transfer, with param and dot data kept
// apart, only when 0x73 arrives.
TEST(CardSimulatorTest, BlocksAreAnnouncedAcknowledgedAndKeptUntilS) {
    CardSimulator card;
    Feed(card, kHandshake);
    EXPECT_THAT(Feed(card, {0x70, 0x00}), ElementsAre(kAck, 0x00));
    EXPECT_THAT(Feed(card, Bytes(511, 0x11)), IsEmpty());
    EXPECT_THAT(Feed(card, {0x11}), ElementsAre(kAck));
    EXPECT_THAT(Feed(card, {0x64, 0x00}), ElementsAre(kAck, 0x00));
    EXPECT_THAT(Feed(card, Bytes(512, 0x22)), ElementsAre(kAck));
    EXPECT_EQ(card.transfersCompleted(), 0);
    Feed(card, {0x73});
    ASSERT_EQ(card.transfersCompleted(), 1);
    EXPECT_EQ(card.transfers().back().param, Bytes(512, 0x11));
    EXPECT_EQ(card.transfers().back().dots, Bytes(512, 0x22));
}

// A new handshake part-way through a transfer drops the blocks received so far. The 0x73 that
// follows then has nothing to complete, and kTransferAbandoned is queued.
TEST(CardSimulatorTest, NewHandshakeAbandonsATransferWithoutS) {
    CardSimulator card;
    Feed(card, kHandshake);
    Feed(card, {0x70, 0x00});
    Feed(card, Bytes(512, 0x11));
    Feed(card, kHandshake);
    Feed(card, {0x73});
    EXPECT_EQ(card.transfersCompleted(), 0);
    EXPECT_TRUE(HasEvent(card.TakeEvents(), CardEventKind::kTransferAbandoned));
}

// Each case leaves the card inside a different kind of frame, including a handshake stopped after
// challenge 1. The fresh handshake must still get all three answers, and the broken transfer is
// discarded, so the 0x73 completes nothing.
TEST(CardSimulatorTest, PauseInsideAFrameDropsItSoTheNextHandshakeIsAnswered) {
    // The PC gave up half-way through a frame: without the pause the handshake bytes would be
    // taken as the frame's rest and never answered.
    const struct {
        const char* what;
        Bytes partial;
    } cases[] = {
        {"block data", Concat({kHandshake, {0x70, 0x00}, Bytes(100, 0x11)})},
        {"block index", Concat({kHandshake, {0x64}})},
        {"clock frame", Concat({kHandshake, {0x74, 0x00, 0x01}})},
        {"schedule frame", Concat({kHandshake, {0x61, 0x00, 0x01}})},
        {"handshake", {kHandshakeChallenge1}},
    };
    for (const auto& c : cases) {
        CardSimulator card;
        Feed(card, c.partial);
        EXPECT_TRUE(card.InsideFrame()) << c.what;
        EXPECT_TRUE(card.LineQuiet()) << c.what;
        EXPECT_THAT(Feed(card, kHandshake), kAnswers) << c.what;
        Feed(card, {0x73});
        EXPECT_EQ(card.transfersCompleted(), 0) << c.what << ": the broken transfer is not kept";
    }
}

// Here the card sits between frames after a whole block, so LineQuiet is false and nothing is
// dropped; the 0x73 still completes the transfer.
TEST(CardSimulatorTest, PauseBetweenFramesChangesNothing) {
    CardSimulator card;
    Feed(card, kHandshake);
    Feed(card, {0x70, 0x00});
    Feed(card, Bytes(512, 0x11));
    EXPECT_FALSE(card.LineQuiet());
    Feed(card, {0x73});
    EXPECT_EQ(card.transfersCompleted(), 1) << "a slow PC between blocks still completes";
}

// The first block of a transfer is at position 0, so index 5 raises kIndexMismatch once the
// block's data has arrived.
TEST(CardSimulatorTest, IndexThatIsNotThePositionIsReported) {
    CardSimulator card;
    Feed(card, kHandshake);
    Feed(card, {0x64, 0x05});
    Feed(card, Bytes(512, 0));
    EXPECT_TRUE(HasEvent(card.TakeEvents(), CardEventKind::kIndexMismatch));
}

// With hangUpAtBlock 2, the first block is acknowledged and the second gets no reply. The card
// then ignores even a handshake until LineReset, after which it answers normally.
TEST(CardSimulatorTest, HangUpAtABlockSilencesTheCardUntilTheLineIsReset) {
    CardOptions options;
    options.faults.hangUpAtBlock = 2;
    CardSimulator card(options);
    Feed(card, kHandshake);
    Feed(card, {0x70, 0x00});
    EXPECT_THAT(Feed(card, Bytes(512, 0)), ElementsAre(kAck));
    Feed(card, {0x64, 0x00});
    EXPECT_THAT(Feed(card, Bytes(512, 0)), IsEmpty());
    EXPECT_TRUE(card.hungUp());
    EXPECT_THAT(Feed(card, kHandshake), IsEmpty());
    card.LineReset();
    EXPECT_THAT(Feed(card, kHandshake), kAnswers);
}

// All twenty transfers are counted, but fewer than twenty are kept, and the newest comes last; its
// param bytes are all 19.
TEST(CardSimulatorTest, KeepsOnlyTheLatestTransfers) {
    CardSimulator card;
    for (int i = 0; i < 20; ++i) {
        Feed(card, kHandshake);
        Feed(card, {0x70, 0x00});
        Feed(card, Bytes(512, static_cast<uint8_t>(i)));
        Feed(card, {0x73});
    }
    EXPECT_EQ(card.transfersCompleted(), 20);
    EXPECT_LT(card.transfers().size(), 20u);
    EXPECT_EQ(card.transfers().back().param[0], 19);
}

}  // namespace
}  // namespace ledsign::cardsim
