// The protocol end to end, once for each line the card can sit behind: the real serial port on
// one side of a pseudo-terminal, or a network line to a TCP port (raw or RFC 2217), and the card
// simulator on the other. Timing bounds are loose on purpose: they only show that a missing
// reply neither hangs nor is given up on early.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "link/card_commands.h"
#include "link/card_probe.h"
#include "link/project_transfer.h"
#include "pty_card.h"
#include "recording_observer.h"

namespace ledsign {
namespace {

using test::OpenerFor;
using test::RecordingObserver;
using test::SimCard;
using test::SimLine;
using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Short aliases for the three challenge bytes used in the expected frames.
constexpr uint8_t C1 = kHandshakeChallenge1, C2 = kHandshakeChallenge2, C3 = kHandshakeChallenge3;
// Same fields as in card_commands_test; the 11-byte time frame checked below is built from them.
const LocalDateTime kTuesdayMorning{2024, 3, 5, 7, 8, 9, 2};

// Uses the steady clock, so changes to the system clock cannot distort the measured time.
double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each test runs once per SimLine: behind a pseudo-terminal, a raw TCP port or an RFC 2217 port.
class CardLinkTest : public ::testing::TestWithParam<SimLine> {};

// Instances are named by SimLineName, so a failure shows which line it ran on.
INSTANTIATE_TEST_SUITE_P(EachLine, CardLinkTest,
                         ::testing::Values(SimLine::kPty, SimLine::kTcp, SimLine::kRfc2217),
                         [](const auto& info) { return std::string(SimLineName(info.param)); });

// FromPc(14) reads the first 14 bytes the card received: 3 challenges and the 11-byte time frame.
// Reading the clock back through host().Inspect shows the card applied the frame and did not only
// receive it.
TEST_P(CardLinkTest, SyncTimeSendsTheClockFrameOfTheGivenTime) {
    SimCard card({}, GetParam());
    auto opener = OpenerFor({&card});
    const CommandResult result =
        SyncTimeCommand(opener, {1, 57600}, [] { return kTuesdayMorning; });
    EXPECT_EQ(result.message, "校时成功！");
    EXPECT_THAT(card.FromPc(14), ElementsAre(C1, C2, C3, 0x74, 0x00, 0x09, 0x08, 0x07, 0x05, 0x03,
                                             0x18, 0x14, 0x02, 0x73));
    EXPECT_EQ(card.host().Inspect([](auto& c) { return c.clock(); }), kTuesdayMorning);
}

TEST_P(CardLinkTest, EachCommandSucceedsWithItsExactBytes) {
    struct Case {
        CommandResult (*run)(PortOpener&, CardLine);
        Bytes bytes;
    };
    const Case cases[] = {
        {ResetCommand, {C1, C2, C3, 0x73}},
        {ForceOnCommand, {C1, C2, C3, 0x61, 0x01}},
        {ForceOffCommand, {C1, C2, C3, 0x61, 0x02}},
        {[](PortOpener& o, CardLine l) {
             return PowerScheduleCommand(o, l, true, {7, 5}, {19, 45});
         },
         {C1, C2, C3, 0x61, 0x00, 0x01, 7, 5, 19, 45, 0x73}},
    };
    // A fresh card per row, so FromPc starts at that row's first byte.
    for (const Case& c : cases) {
        SimCard card({}, GetParam());
        auto opener = OpenerFor({&card});
        EXPECT_TRUE(c.run(opener, {1, 57600}).succeeded());
        EXPECT_EQ(card.FromPc(c.bytes.size()), c.bytes);
    }
}

TEST_P(CardLinkTest, HandshakeFailureAtEachStepSendsNothingMore) {
    // A wrong answer at step n leaves exactly n challenges received, and the command stops at
    // kConnectFailed.
    for (int step = 1; step <= 3; ++step) {
        cardsim::CardOptions options;
        options.faults.wrongAnswerAtStep = step;
        SimCard card(options, GetParam());
        auto opener = OpenerFor({&card});
        const CommandResult result = ForceOnCommand(opener, {1, 57600});
        EXPECT_EQ(result.outcome, CommandOutcome::kConnectFailed);
        EXPECT_EQ(result.message, "连接控制卡失败，请检查控制卡是否正常。");
        const Bytes challenges = {C1, C2, C3};
        EXPECT_EQ(card.FromPc(static_cast<size_t>(step)),
                  Bytes(challenges.begin(), challenges.begin() + step));
    }
}

// A missing reply is waited for through the read timeout, which another test puts at 250 ms. The
// bounds only require at least 200 ms and under 2000 ms. They cover a card silent at the first
// challenge and a card that completes the handshake but never acknowledges.
TEST_P(CardLinkTest, MissingReplyIsNoticedAfterAboutAQuarterSecond) {
    struct Case {
        const char* what;
        cardsim::CardFaults faults;
        CommandOutcome outcome;
    };
    cardsim::CardFaults noCard;
    noCard.noAnswerAtStep = 1;
    cardsim::CardFaults silentToCommands;
    silentToCommands.commandReply = cardsim::CommandReply::kNone;
    const Case cases[] = {{"no card", noCard, CommandOutcome::kConnectFailed},
                          {"no ack", silentToCommands, CommandOutcome::kNotAcknowledged}};
    for (const Case& c : cases) {
        SimCard card({kFamilyS, c.faults}, GetParam());
        auto opener = OpenerFor({&card});
        const auto start = Clock::now();
        const CommandResult result = ForceOffCommand(opener, {1, 57600});
        const double ms = MillisecondsSince(start);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_GE(ms, 200.0) << c.what;
        EXPECT_LT(ms, 2000.0) << c.what;
    }
}

// Ports are tried in list order and the first answering card wins. Port 9 has no device, port 1
// stays silent, and port 2 holds the M card, stored as card type 3. The probe writes the
// challenges and 0x72 with no closing byte, and port 3 is never opened.
TEST_P(CardLinkTest, ProbeTakesTheFirstCardInListOrder) {
    cardsim::CardOptions silent;
    silent.faults.noAnswerAtStep = 1;
    SimCard nothing(silent, GetParam());
    SimCard cardM({kFamilyM, {}}, GetParam());
    SimCard cardS({kFamilyS, {}}, GetParam());
    auto opener = OpenerFor({&nothing, &cardM, &cardS});
    // COM 9 has no device behind it and is skipped without a word.
    const int ports[] = {9, 1, 2, 3};
    const ProbeReport report = ProbeCard(opener, ports);
    EXPECT_EQ(report.result, kProbeFound);
    EXPECT_EQ(report.port, 2);
    EXPECT_EQ(report.baud, 57600);
    EXPECT_EQ(report.cardType, 3);
    EXPECT_EQ(cardM.FromPc(4), Bytes({C1, C2, C3, 0x72}));  // no closing 's'
    EXPECT_TRUE(cardS.FromPc().empty()) << "the later card is never opened";
}

// An S family reply is stored as card type 2. A family not known to the code still reports port
// and baud, but gives kProbeUnknownFamily and no card type.
TEST_P(CardLinkTest, ProbeStoresSFamilyAsKvS3AndReportsUnknownFamilies) {
    SimCard cardS({kFamilyS, {}}, GetParam());
    auto openerS = OpenerFor({&cardS});
    const int one[] = {1};
    EXPECT_EQ(ProbeCard(openerS, one).cardType, 2);

    SimCard odd({'Z', {}}, GetParam());
    auto openerOdd = OpenerFor({&odd});
    const ProbeReport report = ProbeCard(openerOdd, one);
    EXPECT_EQ(report.result, kProbeUnknownFamily);
    EXPECT_EQ(report.port, 1);  // port and baud are still found
    EXPECT_EQ(report.baud, 57600);
    EXPECT_FALSE(report.cardType);
}

// A wrong third answer counts as no card, and so does an empty port list.
TEST_P(CardLinkTest, ProbeWithoutAnsweringPortsFindsNoCard) {
    cardsim::CardOptions wrong;
    wrong.faults.wrongAnswerAtStep = 3;
    SimCard card(wrong, GetParam());
    auto opener = OpenerFor({&card});
    const int ports[] = {1};
    EXPECT_EQ(ProbeCard(opener, ports).result, kProbeNoCard);
    EXPECT_EQ(ProbeCard(opener, {}).result, kProbeNoCard);
}

// i*13 repeats every 256 bytes, and the i/512 term shifts each 512-byte block, so a repeated,
// dropped or swapped block changes what the card stores.
Bytes Pattern(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed ^ (i * 13 + i / 512));
    return bytes;
}

// With 3 screens, 46 parameter bytes and 3 x 2560 = 7680 dot bytes, the report counts 1 parameter
// frame plus 7680 / 512 = 15 dot frames. The test waits until the simulator counts one completed
// transfer before inspecting it. The stored parameters are compared after PadToBlocks, because the
// card keeps them padded to whole blocks.
TEST_P(CardLinkTest, TransferArrivesWhole) {
    SimCard card({}, GetParam());
    auto opener = OpenerFor({&card});
    RecordingObserver observer;
    PreparedImage image{3, Pattern(46, 1), Pattern(3 * 2560, 2), {}};
    ProjectTransfer transfer(
        opener, {1, 57600}, [&] { return image; }, observer, [] { return kTuesdayMorning; });
    const TransferReport report = transfer.Run();
    ASSERT_EQ(report.outcome, TransferOutcome::kSent) << observer.lastStatus();
    EXPECT_EQ(report.frames, 1 + 15);
    ASSERT_TRUE(card.host().WaitUntil([](auto& c) { return c.transfersCompleted() == 1; }));
    const auto got = card.host().Inspect([](auto& c) { return c.transfers().back(); });
    PadToBlocks(image.param);
    EXPECT_EQ(got.param, image.param);
    EXPECT_EQ(got.dots, image.dots);
    EXPECT_EQ(got.clock, kTuesdayMorning);
}

// With 4 x 512 dot bytes, frame 1 carries the parameters and frames 2 to 5 the dot blocks, so a
// fault at block 3 is the second dot block. The three faults give kNoAnswer, kRefused and
// kLineClosed, each with its own status text. Progress stays at the 2 accepted frames, no 0x73 is
// sent, and the card records no completed transfer.
TEST_P(CardLinkTest, TransferFailingAtABlockEndsWithoutSAndSaysWhy) {
    struct Case {
        const char* what;
        cardsim::CardFaults faults;
        BlockFailure failure;
        const char* status;
    };
    cardsim::CardFaults missing, wrong, hangUp;
    missing.missingAckAtBlock = 3;
    wrong.wrongAckAtBlock = 3;
    hangUp.hangUpAtBlock = 3;
    const Case cases[] = {
        {"missing", missing, BlockFailure::kNoAnswer,
         "提示：第3帧（点阵第2块）发送失败，控制卡没有应答！"},
        {"wrong", wrong, BlockFailure::kRefused,
         "提示：第3帧（点阵第2块）发送失败，控制卡拒收（应答0xF9）！"},
        {"hang-up", hangUp, BlockFailure::kLineClosed,
         "提示：第3帧（点阵第2块）发送失败，串口连接已断开！"},
    };
    for (const Case& c : cases) {
        SimCard card({kFamilyS, c.faults}, GetParam());
        auto opener = OpenerFor({&card});
        RecordingObserver observer;
        const PreparedImage image{1, Pattern(26, 1), Pattern(4 * 512, 2), {}};
        ProjectTransfer transfer(
            opener, {1, 57600}, [&] { return image; }, observer);
        const TransferReport report = transfer.Run();
        EXPECT_EQ(report.outcome, TransferOutcome::kNotAcknowledged) << c.what;
        EXPECT_EQ(report.state, kTransferFailed);
        EXPECT_EQ(report.failedFrame, 3);
        EXPECT_EQ(report.blockFailure, c.failure) << c.what;
        EXPECT_EQ(observer.lastStatus(), c.status);
        EXPECT_THAT(observer.buttons, ElementsAre("发送失败，关闭"));
        EXPECT_EQ(observer.lastPosition(), 2) << "the bar stays at the blocks the card took";
        const Bytes sent = card.FromPc();
        EXPECT_NE(sent.back(), 0x73) << c.what;
        EXPECT_EQ(card.host().Inspect([](auto& c) { return c.transfersCompleted(); }), 0);
    }
}

// A 60 ms delay is within the 250 ms wait for a first byte, so the command succeeds. At 400 ms the
// first challenge answer counts as missing, and the command fails at connect.
TEST_P(CardLinkTest, SlowCardIsWaitedForWithinTheReadTimeout) {
    cardsim::CardOptions slow;
    slow.faults.replyDelayMs = 60;  // inside the 250 ms a read waits for its first byte
    SimCard card(slow, GetParam());
    auto opener = OpenerFor({&card});
    EXPECT_TRUE(ForceOnCommand(opener, {1, 57600}).succeeded());
    cardsim::CardOptions tooSlow;
    tooSlow.faults.replyDelayMs = 400;
    SimCard late(tooSlow, GetParam());
    auto lateOpener = OpenerFor({&late});
    EXPECT_EQ(ForceOnCommand(lateOpener, {1, 57600}).outcome, CommandOutcome::kConnectFailed);
}

// While the first stream is alive, a second open of the same port is refused as kInUse and names
// the card's device path. Destroying the first stream frees the port.
TEST_P(CardLinkTest, SecondOpenWhileTheFirstHoldsTheLine_IsRefusedAsInUse) {
    SimCard card({}, GetParam());
    auto opener = OpenerFor({&card});
    OpenFailure why;
    auto first = opener.OpenWithReason(1, 57600, why);
    ASSERT_NE(first, nullptr) << OpenFailureText(why);
    EXPECT_EQ(opener.OpenWithReason(1, 57600, why), nullptr);
    EXPECT_EQ(why.kind, OpenFailureKind::kInUse);
    EXPECT_EQ(why.device, card.device());
    EXPECT_EQ(ResetCommand(opener, {1, 57600}).outcome, CommandOutcome::kOpenFailed);

    first.reset();
    EXPECT_TRUE(ResetCommand(opener, {1, 57600}).succeeded()) << "free again once closed";
}

// The override points COM1 at a path that does not exist, so the real SerialPortOpener fails with
// kNoDevice. The transfer reports the same reason through its observer and keeps the failing
// device path.
TEST(CardLinkOpenFailureTest, PortThatDoesNotOpen_MessagesKeepTheSystemTextAndAddTheReason) {
    PortMap map;
    map.SetOverride(1, "/nonexistent/ttyLED");
    SerialPortOpener opener(map);
    const std::string reason = "COM1 /nonexistent/ttyLED：设备不存在";
    const struct {
        CommandResult (*run)(PortOpener&, CardLine);
        std::string message;
    } cases[] = {
        {[](PortOpener& o, CardLine l) { return SyncTimeCommand(o, l); },
         "打开串口失败！请检查串口"},
        {ResetCommand, "串口打开失败，请检查串口！"},
        {ForceOnCommand, "打开串口失败！请检查串口。"},
    };
    for (const auto& c : cases) {
        const CommandResult result = c.run(opener, {1, 57600});
        EXPECT_EQ(result.outcome, CommandOutcome::kOpenFailed);
        // Each command's own text is followed by a newline and the reason, which names the port,
        // the path and the system's message.
        EXPECT_EQ(result.message, c.message + "\n" + reason);
        EXPECT_EQ(result.openFailure.kind, OpenFailureKind::kNoDevice);
    }

    RecordingObserver observer;
    ProjectTransfer transfer(
        opener, {1, 57600},
        [] {
            return PreparedImage{1, Bytes(26, 1), Bytes(512, 2), {}};
        },
        observer);
    const TransferReport report = transfer.Run();
    EXPECT_EQ(report.outcome, TransferOutcome::kOpenFailed);
    EXPECT_EQ(observer.lastStatus(), std::string(kTransferOpenFailedText) + "\n" + reason);
    EXPECT_EQ(report.openFailure.device, "/nonexistent/ttyLED");
}

// skipped lists the ports tried before the card was found, in order, with whether each one opened.
// COM9 maps to /dev/ttyS8 and has no device; port 1 opened but nothing answered. The port where
// the card was found is not listed.
TEST_P(CardLinkTest, ProbeSaysWhyEachPortBeforeTheCardWasSkipped) {
    cardsim::CardOptions silent;
    silent.faults.noAnswerAtStep = 1;
    SimCard nothing(silent, GetParam());
    SimCard card({kFamilyS, {}}, GetParam());
    auto opener = OpenerFor({&nothing, &card});
    const int ports[] = {9, 1, 2};
    const ProbeReport report = ProbeCard(opener, ports);
    EXPECT_EQ(report.port, 2);
    ASSERT_EQ(report.skipped.size(), 2u);
    EXPECT_EQ(report.skipped[0].port, 9);
    EXPECT_FALSE(report.skipped[0].opened);
    EXPECT_EQ(report.skipped[0].failure.kind, OpenFailureKind::kNoDevice);
    EXPECT_EQ(report.skipped[0].failure.device, "/dev/ttyS8");
    EXPECT_EQ(report.skipped[1].port, 1);
    EXPECT_TRUE(report.skipped[1].opened) << "opened, but no card answered";

    const int none[] = {9};
    // When nothing is found, the one port that failed to open still appears in skipped.
    EXPECT_EQ(ProbeCard(opener, none).skipped.size(), 1u);
}

}  // namespace
}  // namespace ledsign
