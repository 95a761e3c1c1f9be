// The building blocks and the control commands against scripted replies and the in-process
// card: exact bytes on the line, where each failure stops, and the texts.
#include "link/card_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/card_exchange.h"
#include "scripted_stream.h"

namespace ledsign {
namespace {

using test::Bytes;
using test::InProcessCard;
using test::InProcessOpener;
using test::ScriptedLine;
using test::ScriptedOpener;
using test::ScriptedStream;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Short aliases, so the expected frames below read as plain byte lists.
constexpr uint8_t C1 = kHandshakeChallenge1, C2 = kHandshakeChallenge2, C3 = kHandshakeChallenge3;
constexpr uint8_t A1 = kHandshakeAnswer1, A2 = kHandshakeAnswer2, A3 = kHandshakeAnswer3;

// Fixed clock for SyncTimeCommand. The sync-time frames expected here and in card_link_test are
// built from these fields, so changing it changes both.
const LocalDateTime kTuesdayMorning{2024, 3, 5, 7, 8, 9, 2};

// Joins frames; used to put the challenges ahead of each command's bytes.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Each challenge is written, then answered by a one-byte read before the next one; readCounts
// shows that no read asks for more.
TEST(CardHandshakeTest, ThreeMatchingAnswersSucceedWithOneByteReads) {
    ScriptedLine line;
    line.replies = {{A1}, {A2}, {A3}};
    ScriptedStream stream(line);
    EXPECT_EQ(CardHandshake(stream), kCardOk);
    EXPECT_THAT(line.written, ElementsAre(C1, C2, C3));
    EXPECT_THAT(line.readCounts, ElementsAre(1, 1, 1));
}

// Each row holds the replies queued one per read and the bytes written before the handshake stops.
// An empty reply is a read that returns nothing. A failure at step n leaves exactly n challenges
// written.
TEST(CardHandshakeTest, WrongOrMissingAnswerStopsAtThatStep) {
    struct Case {
        std::deque<Bytes> replies;
        Bytes expectedWritten;
    };
    const Case cases[] = {
        {{{A2}}, {C1}},            // wrong answer 1
        {{{}}, {C1}},              // no answer 1: reads as zero
        {{{A1}, {A1}}, {C1, C2}},  // wrong answer 2
        {{{A1}, {}}, {C1, C2}},    // no answer 2
        {{{A1}, {A2}, {0x00}}, {C1, C2, C3}},
        {{{A1}, {A2}, {}}, {C1, C2, C3}},
    };
    for (const Case& c : cases) {
        ScriptedLine line;
        line.replies = c.replies;
        ScriptedStream stream(line);
        EXPECT_EQ(CardHandshake(stream), kCardHandshakeFailed);
        EXPECT_EQ(line.written, c.expectedWritten);
    }
}

// The force frame is 0x61, then 0x01 for on or 0x02 for off. Only kAck counts as success, and even
// on success no closing byte follows.
TEST(CardForcePowerTest, OnlyAckIsSuccessAndNoClosingByteFollows) {
    const std::pair<Bytes, CardResult> cases[] = {
        {{kAck}, kCardOk}, {{0x15}, kCardNotAcknowledged}, {{}, kCardNotAcknowledged}};
    for (bool on : {true, false}) {
        for (const auto& [reply, result] : cases) {
            ScriptedLine line;
            line.replies = {reply};
            ScriptedStream stream(line);
            EXPECT_EQ(CardForcePower(stream, on), result);
            EXPECT_THAT(line.written, ElementsAre(0x61, on ? 0x01 : 0x02));
        }
    }
}

// The schedule frame is 0x61, 0x00, the enabled flag as 0 or 1, then the on hour, on minute, off
// hour and off minute. After kAck the closing 0x73 is written; after any other reply nothing more
// is written.
TEST(CardSetPowerScheduleTest, AckIsFollowedBySAndAnythingElseEndsTheExchange) {
    ScriptedLine acked;
    acked.replies = {{kAck}};
    ScriptedStream a(acked);
    EXPECT_EQ(CardSetPowerSchedule(a, false, {8, 0}, {17, 30}), kCardOk);
    EXPECT_THAT(acked.written, ElementsAre(0x61, 0x00, 0, 8, 0, 17, 30, 0x73));

    ScriptedLine refused;
    refused.replies = {{0x15}};
    ScriptedStream r(refused);
    EXPECT_EQ(CardSetPowerSchedule(r, true, {8, 0}, {17, 30}), kCardNotAcknowledged);
    EXPECT_THAT(refused.written, ElementsAre(0x61, 0x00, 1, 8, 0, 17, 30));
}

// One row per command: how to run it and its own texts.
struct CommandCase {
    const char* name;
    // Every command is adapted to one signature, so the loops below run them alike.
    CommandResult (*run)(PortOpener&, CardLine);
    const char* openFailed;
    const char* connectFailed;
    const char* succeeded;
    Bytes commandBytes;  // what follows the handshake on success
};

// Pins the clock, so the time frame has known bytes.
CommandResult RunSyncTime(PortOpener& opener, CardLine line) {
    return SyncTimeCommand(opener, line, [] { return kTuesdayMorning; });
}
// Uses a schedule that is enabled, 6:30 on and 23:00 off, which gives the bytes 1, 6, 30, 23, 0 in
// the row below.
CommandResult RunSchedule(PortOpener& opener, CardLine line) {
    return PowerScheduleCommand(opener, line, true, {6, 30}, {23, 0});
}

// Wording and punctuation differ from command to command, and results are compared exactly, so
// each row carries its own texts.
const CommandCase kCommands[] = {
    {"sync-time",
     RunSyncTime,
     "打开串口失败！请检查串口",
     "连接卡失败！请检查卡是否已经连接！",
     "校时成功！",
     {0x74, 0x00, 0x09, 0x08, 0x07, 0x05, 0x03, 0x18, 0x14, 0x02, 0x73}},
    {"reset", ResetCommand, "串口打开失败，请检查串口！", "连接卡失败", "复位成功", {0x73}},
    {"force-on",
     ForceOnCommand,
     "打开串口失败！请检查串口。",
     "连接控制卡失败，请检查控制卡是否正常。",
     "强制开机命令成功",
     {0x61, 0x01}},
    {"force-off",
     ForceOffCommand,
     "打开串口失败！请检查串口。",
     "连接控制卡失败，请检查控制卡是否正常。",
     "强制关机命令成功",
     {0x61, 0x02}},
    {"schedule",
     RunSchedule,
     "打开串口失败！请检查串口。",
     "连接控制卡失败，请检查控制卡是否正常。",
     "定时开关机设置成功",
     {0x61, 0x00, 1, 6, 30, 23, 0, 0x73}},
};

// Each row gets a fresh InProcessCard, whose written, opens and closes record the traffic. Success
// means one open, one close, the handshake and the command bytes, and nothing else.
TEST(CardCommandTest, SuccessSendsExactlyHandshakeAndCommandAndClosesTheLine) {
    for (const CommandCase& c : kCommands) {
        InProcessCard card;
        InProcessOpener opener(card);
        const CommandResult result = c.run(opener, {7, 115200});
        EXPECT_TRUE(result.succeeded()) << c.name;
        EXPECT_EQ(result.message, c.succeeded) << c.name;
        EXPECT_EQ(card.written, Concat({{C1, C2, C3}, c.commandBytes})) << c.name;
        EXPECT_EQ(card.opens, 1);
        EXPECT_EQ(card.closes, 1) << c.name;
    }
}

// The port and baud in CardLine go straight to the opener, (3, 57600) here.
TEST(CardCommandTest, ResetSendsExactlyFourBytes) {
    ScriptedLine line;
    line.replies = {{A1}, {A2}, {A3}};
    ScriptedOpener opener(line);
    EXPECT_EQ(ResetCommand(opener, {3, 57600}).message, "复位成功");
    EXPECT_THAT(line.written, ElementsAre(C1, C2, C3, 0x73));
    EXPECT_THAT(line.opens, ElementsAre(std::pair(3, 57600)));
}

// After the time frame one byte is read and its value is never checked. 0x99 counts as success,
// and so does no byte at all.
TEST(CardCommandTest, SyncTimeReadsOneReplyByteAndIgnoresIt) {
    ScriptedLine line;
    line.replies = {{A1}, {A2}, {A3}, {0x99}};
    ScriptedOpener opener(line);
    EXPECT_TRUE(RunSyncTime(opener, {1, 57600}).succeeded());
    EXPECT_THAT(line.readCounts, ElementsAre(1, 1, 1, 1));
    // With no reply at all it still succeeds: the reply is never examined.
    ScriptedLine silent;
    silent.replies = {{A1}, {A2}, {A3}};
    ScriptedOpener silentOpener(silent);
    EXPECT_TRUE(RunSyncTime(silentOpener, {1, 57600}).succeeded());
    EXPECT_EQ(silent.written.back(), 0x73);
}

// A refused open gives kOpenFailed with the command's own text, and no byte reaches the card.
TEST(CardCommandTest, OpenFailureSendsNothingAndSaysSo) {
    for (const CommandCase& c : kCommands) {
        InProcessCard card;
        card.refuseOpen = true;
        InProcessOpener opener(card);
        const CommandResult result = c.run(opener, {1, 57600});
        EXPECT_EQ(result.outcome, CommandOutcome::kOpenFailed) << c.name;
        EXPECT_EQ(result.message, c.openFailed) << c.name;
        EXPECT_TRUE(card.written.empty());
    }
}

// Covers every command at every handshake step, with both a wrong and a missing answer. The line
// is still closed exactly once, and only the challenges up to the failing step were written.
TEST(CardCommandTest, HandshakeFailureAtEachStepSendsNothingMore) {
    for (const CommandCase& c : kCommands) {
        for (int step = 1; step <= 3; ++step) {
            for (bool silent : {false, true}) {
                InProcessCard card;
                (silent ? card.card.options().faults.noAnswerAtStep
                        : card.card.options().faults.wrongAnswerAtStep) = step;
                InProcessOpener opener(card);
                const CommandResult result = c.run(opener, {1, 57600});
                EXPECT_EQ(result.outcome, CommandOutcome::kConnectFailed) << c.name << step;
                EXPECT_EQ(result.message, c.connectFailed) << c.name;
                const Bytes challenges = {C1, C2, C3};
                EXPECT_EQ(card.written, Bytes(challenges.begin(), challenges.begin() + step))
                    << c.name << " step " << step;
                EXPECT_EQ(card.closes, 1);
            }
        }
    }
}

// With no reply or a wrong reply to the power frame, the result is kNotAcknowledged and no 0x73
// follows. The card keeps power off and has no schedule.
TEST(CardCommandTest, PowerCommandNotAcknowledgedReportsFailureWithoutClosingByte) {
    struct Case {
        CommandResult (*run)(PortOpener&, CardLine);
        const char* failed;
    };
    const Case cases[] = {{ForceOnCommand, "强制开机命令执行失败。请重试！"},
                          {ForceOffCommand, "强制关机命令执行失败。请重试！"},
                          {RunSchedule, "定时开关机命令，发送失败。请重试！"}};
    for (const Case& c : cases) {
        for (auto reply : {cardsim::CommandReply::kNone, cardsim::CommandReply::kWrong}) {
            InProcessCard card;
            card.card.options().faults.commandReply = reply;
            InProcessOpener opener(card);
            const CommandResult result = c.run(opener, {1, 57600});
            EXPECT_EQ(result.outcome, CommandOutcome::kNotAcknowledged);
            EXPECT_EQ(result.message, c.failed);
            EXPECT_NE(card.written.back(), 0x73);
            EXPECT_FALSE(card.card.power());
            EXPECT_FALSE(card.card.schedule());
        }
    }
}

// One card serves all five commands, so each command's effect on the card state is checked in
// turn; the lines use default CardLine values.
TEST(CardCommandTest, CardKeepsWhatTheCommandsSet) {
    InProcessCard card;
    InProcessOpener opener(card);
    ASSERT_TRUE(RunSyncTime(opener, {}).succeeded());
    EXPECT_EQ(card.card.clock(), kTuesdayMorning);
    ASSERT_TRUE(ForceOffCommand(opener, {}).succeeded());
    EXPECT_EQ(card.card.power(), false);
    ASSERT_TRUE(ForceOnCommand(opener, {}).succeeded());
    EXPECT_EQ(card.card.power(), true);
    ASSERT_TRUE(PowerScheduleCommand(opener, {}, false, {8, 0}, {17, 30}).succeeded());
    ASSERT_TRUE(card.card.schedule());
    EXPECT_FALSE(card.card.schedule()->enabled);
    EXPECT_EQ(card.card.schedule()->offMinute, 30);
    ASSERT_TRUE(ResetCommand(opener, {}).succeeded());
    EXPECT_EQ(card.card.resets(), 1);
}

// writeLimit 1 cuts the force frame down to 0x61. The command then ends as kNotAcknowledged, the
// same as when no reply comes, and no separate error is raised.
TEST(CardCommandTest, ShortWritesShowUpAsAMissingReply) {
    InProcessCard card;
    card.writeLimit = 1;  // the force frame loses its second byte
    InProcessOpener opener(card);
    const CommandResult result = ForceOnCommand(opener, {});
    EXPECT_EQ(result.outcome, CommandOutcome::kNotAcknowledged);
}

}  // namespace
}  // namespace ledsign
