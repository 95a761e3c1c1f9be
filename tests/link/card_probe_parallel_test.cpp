// The parallel probe against simulated cards on pseudo-terminals: the winner is decided by list
// order, not by who answers first, and only the winner hears the family query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/card_probe_parallel.h"
#include "pty_card.h"

namespace ledsign {
namespace {

using test::OpenerFor;
using test::PtyCard;
using Bytes = std::vector<uint8_t>;

// C1 to C3 are the three challenges the probe sends in order.
constexpr uint8_t C1 = kHandshakeChallenge1, C2 = kHandshakeChallenge2, C3 = kHandshakeChallenge3;
// kHandshakeOnly is what a card that finished the handshake but was not chosen has received.
// kHandshakeAndQuery is what the chosen card receives once the family query follows.
const Bytes kHandshakeOnly = {C1, C2, C3};
const Bytes kHandshakeAndQuery = {C1, C2, C3, kFamilyQueryByte};

// A card that gives no answer at the first handshake step, so a port with this card never
// completes a handshake.
cardsim::CardOptions Silent() {
    cardsim::CardOptions options;
    options.faults.noAnswerAtStep = 1;
    return options;
}

// Ports 1 and 3 stay silent. The probe must report port 2 at 57600 baud and send the family query
// to that card alone.
TEST(CardProbeParallelTest, CardOnTheSecondOfThreePortsIsFoundAndOnlyItIsQueried) {
    PtyCard first(Silent());
    PtyCard card({kFamilyM, {}});
    PtyCard third(Silent());
    auto opener = OpenerFor({&first, &card, &third});
    const int ports[] = {1, 2, 3};

    const ProbeReport report = ProbeCardParallel(opener, ports);

    EXPECT_EQ(report.result, kProbeFound);
    EXPECT_EQ(report.port, 2);
    EXPECT_EQ(report.baud, 57600);
    EXPECT_EQ(report.cardType, 3);  // KV-M1;
    // The winner's first four received bytes are the three challenges followed by the family
    // query.
    EXPECT_EQ(card.FromPc(4), kHandshakeAndQuery);
    // Each silent neighbour still received challenge 1 first, so every listed port was tried.
    EXPECT_EQ(first.FromPc(1), Bytes{C1});
    EXPECT_EQ(third.FromPc(1), Bytes{C1});
}

// slowFirst answers after a 60 ms delay and fastLast answers at once. The report still names port
// 1, because order in the list decides the winner, not reply speed.
TEST(CardProbeParallelTest, EarlierCardWinsEvenWhenTheLaterOneAnswersFirst) {
    cardsim::CardOptions slow;
    slow.familyReply = kFamilyN;
    slow.faults.replyDelayMs = 60;
    PtyCard slowFirst(slow);
    PtyCard middle(Silent());
    PtyCard fastLast({kFamilyS, {}});
    auto opener = OpenerFor({&slowFirst, &middle, &fastLast});
    const int ports[] = {1, 2, 3};

    const ProbeReport report = ProbeCardParallel(opener, ports);

    EXPECT_EQ(report.result, kProbeFound);
    EXPECT_EQ(report.port, 1);
    EXPECT_EQ(report.cardType, 4);  // KV-M2;
    EXPECT_EQ(slowFirst.FromPc(4), kHandshakeAndQuery);
    // fastLast received all three challenges, so it finished the handshake, but it lost on order
    // and so receives no query.
    EXPECT_EQ(fastLast.FromPc(3), kHandshakeOnly) << "the later card hears no 'r'";
}

// Port 1 maps to a path that does not exist, so it fails at open before any handshake. The probe
// records it in skipped with opened false and kind kNoDevice, then goes on to port 2.
TEST(CardProbeParallelTest, CardAfterAPortThatCannotOpenWins) {
    PtyCard card({kFamilyS, {}});
    PortMap map;
    map.SetOverride(1, "/nonexistent/ttyLED");
    map.SetOverride(2, card.device());
    SerialPortOpener opener(map);
    const int ports[] = {1, 2};

    const ProbeReport report = ProbeCardParallel(opener, ports);

    EXPECT_EQ(report.result, kProbeFound);
    EXPECT_EQ(report.port, 2);
    EXPECT_EQ(report.cardType, 2);  // KV-S3;
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].port, 1);
    EXPECT_FALSE(report.skipped[0].opened);
    EXPECT_EQ(report.skipped[0].failure.kind, OpenFailureKind::kNoDevice);
}

// The test opens port 1 itself and keeps holder alive through the probe. The probe's own open of
// that device is then refused as kInUse, and the failure names held's device path.
TEST(CardProbeParallelTest, PortHeldByAnotherOpenerIsSkippedAsInUse) {
    PtyCard held({kFamilyS, {}});
    PtyCard card({kFamilyM, {}});
    auto opener = OpenerFor({&held, &card});
    OpenFailure unused;
    const std::unique_ptr<ByteStream> holder = opener.OpenWithReason(1, 57600, unused);
    ASSERT_NE(holder, nullptr);
    const int ports[] = {1, 2};

    const ProbeReport report = ProbeCardParallel(opener, ports);

    EXPECT_EQ(report.port, 2);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].failure.kind, OpenFailureKind::kInUse);
    EXPECT_EQ(report.skipped[0].failure.device, held.device());
}

// Two ways to find nothing: an empty port list, and cards that either never answer or give a wrong
// answer at step 3. Both report kProbeNoCard with port 0 and no card type.
TEST(CardProbeParallelTest, NoPortsOrNoAnswerFindsNoCard) {
    PtyCard silent(Silent());
    cardsim::CardOptions wrongLastStep;
    wrongLastStep.faults.wrongAnswerAtStep = 3;
    PtyCard wrong(wrongLastStep);
    auto opener = OpenerFor({&silent, &wrong});

    const ProbeReport none = ProbeCardParallel(opener, {});
    EXPECT_EQ(none.result, kProbeNoCard);
    EXPECT_EQ(none.port, 0);

    const int ports[] = {1, 2};
    const ProbeReport report = ProbeCardParallel(opener, ports);
    EXPECT_EQ(report.result, kProbeNoCard);
    EXPECT_EQ(report.port, 0);
    EXPECT_FALSE(report.cardType);
    // The card with the wrong third answer heard all three challenges but no query, because the
    // query only follows a complete handshake.
    EXPECT_EQ(wrong.FromPc(3), kHandshakeOnly);
}

// 'Z' matches no family, so the result is kProbeUnknownFamily. The port and baud are still kept,
// and the raw reply is passed back in familyReply.
TEST(CardProbeParallelTest, UnknownFamilyKeepsPortAndBaudWithoutCardType) {
    PtyCard odd({'Z', {}});
    auto opener = OpenerFor({&odd});
    const int ports[] = {1};

    const ProbeReport report = ProbeCardParallel(opener, ports);

    EXPECT_EQ(report.result, kProbeUnknownFamily);
    EXPECT_EQ(report.port, 1);
    EXPECT_EQ(report.baud, 57600);
    EXPECT_FALSE(report.cardType);
    EXPECT_EQ(report.familyReply, 'Z');
}

// The repeated entry must not start a second handshake ahead of the query. The card's first four
// bytes are therefore one handshake followed by the query.
TEST(CardProbeParallelTest, PortListedTwiceIsHandshakenOnce) {
    PtyCard card({kFamilyS, {}});
    auto opener = OpenerFor({&card});
    const int ports[] = {1, 1};

    EXPECT_EQ(ProbeCardParallel(opener, ports).port, 1);
    EXPECT_EQ(card.FromPc(4), kHandshakeAndQuery);
}

}  // namespace
}  // namespace ledsign
