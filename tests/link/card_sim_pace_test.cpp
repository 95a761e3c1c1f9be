// A paced simulator is as slow as the line: bytes cross at 10 bits a byte at the rate the PC
// set, on a terminal and over the network. Only lower bounds on time are asserted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "cardsim/card_sim_host.h"
#include "cardsim/line_pacer.h"
#include "link/card_commands.h"
#include "link/port_map.h"
#include "link/project_transfer.h"
#include "link/serial_port_opener.h"
#include "pty_card.h"
#include "recording_observer.h"

namespace ledsign {
namespace {

using namespace std::chrono_literals;
using cardsim::LinePacer;
using cardsim::LineTime;
using test::SimLine;
using Clock = std::chrono::steady_clock;

TEST(LinePacerTest, LineTimeIsTenBitsAByteAtTheRate) {
    struct Case {
        size_t bytes;
        uint32_t baud;
        std::chrono::nanoseconds expected;
    };
    const Case cases[] = {
        {5760, 57600, 1s},
        {1, 9600, 1'041'667ns},  // rounded up, never faster
        {512, 115200, 44'444'445ns},
        {0, 57600, 0ns},
        {512, 0, 0ns},  // an unknown rate is not paced
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineTime(c.bytes, c.baud), c.expected) << c.bytes << " bytes at " << c.baud;
}

TEST(LinePacerTest, BytesQueueBehindThoseOnTheirWayAndAnIdleLineStartsAtOnce) {
    LinePacer pacer;
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(pacer.Inbound(5760, 57600, t0), t0 + 1s);
    EXPECT_EQ(pacer.Inbound(576, 57600, t0 + 10ms), t0 + 1100ms);
    EXPECT_EQ(pacer.Inbound(576, 57600, t0 + 5s), t0 + 5100ms);
    // The other direction has a wire of its own.
    EXPECT_EQ(pacer.Outbound(1, 9600, t0 + 10ms), t0 + 10ms + LineTime(1, 9600));
    pacer.Reset();
    EXPECT_EQ(pacer.Inbound(576, 57600, t0), t0 + 100ms);
}

TEST(LinePacerTest, UnknownRateDeliversAtOnce) {
    LinePacer pacer;
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(pacer.Inbound(100000, 0, t0), t0);
    EXPECT_EQ(pacer.Outbound(1, 0, t0), t0);
}

// A card served on `line`, paced or not, counting what the PC sends.
class PacedCard {
  public:
    PacedCard(SimLine line, bool paced, uint32_t rawTcpBaud = 57600) {
        host_.pacing = {paced, rawTcpBaud};
        std::string error;
        const bool opened = line == SimLine::kPty
                                ? host_.Open(&error)
                                : host_.Listen("127.0.0.1", 0, line == SimLine::kRfc2217, &error);
        EXPECT_TRUE(opened) << error;
        host_.onTraffic = [this](bool fromPc, std::span<const uint8_t> bytes) {
            if (fromPc)
                fromPc_ += bytes.size();
        };
        host_.Start();
    }

    cardsim::CardSimHost& host() { return host_; }
    size_t bytesFromPc() const { return fromPc_; }

    // Sends `image` at `baud`; the time from the start to the transfer's end.
    Clock::duration Send(const PreparedImage& image, int baud, TransferReport* report) {
        PortMap map;
        map.SetOverride(1, host_.devicePath());
        SerialPortOpener opener(map);
        test::RecordingObserver observer;
        ProjectTransfer transfer(
            opener, {1, baud}, [image] { return image; }, observer);
        const Clock::time_point start = Clock::now();
        *report = transfer.Run();
        return Clock::now() - start;
    }

  private:
    std::atomic<size_t> fromPc_{0};
    cardsim::CardSimHost host_;  // last: stops before the counter goes away
};

// One param block and four dot blocks: 2 565 bytes from the PC with the handshake and frames.
PreparedImage FiveBlocks() {
    return {1, std::vector<uint8_t>(26, 0x01), std::vector<uint8_t>(4 * 512, 0x5A), {}};
}

class PacedLineTest : public ::testing::TestWithParam<SimLine> {};

TEST_P(PacedLineTest, TransferTakesAtLeastTheLineTimeOfEveryByteSent) {
    PacedCard card(GetParam(), true);
    TransferReport report;
    const Clock::duration took = card.Send(FiveBlocks(), 57600, &report);
    ASSERT_EQ(report.outcome, TransferOutcome::kSent);
    EXPECT_EQ(report.frames, 5);
    EXPECT_EQ(card.host().lineBaud(), 57600u);
    // Every byte the card took in crossed the line before the last acknowledgement came back.
    EXPECT_GE(card.bytesFromPc(), 5u * 514);
    EXPECT_GE(took, LineTime(card.bytesFromPc(), 57600));
}

INSTANTIATE_TEST_SUITE_P(Lines, PacedLineTest,
                         ::testing::Values(SimLine::kPty, SimLine::kTcp, SimLine::kRfc2217),
                         [](const auto& info) { return test::SimLineName(info.param); });

TEST(PacedLineRateTest, RateIsWhatThePcSetOrAskedForAndRawTcpTakesTheConverterRate) {
    struct Case {
        SimLine line;
        int pcBaud;
        uint32_t expected;
    };
    const Case cases[] = {
        {SimLine::kPty, 115200, 115200},      // the terminal's speed as the PC set it
        {SimLine::kPty, 28800, 28800},        // a speed without a classic constant
        {SimLine::kRfc2217, 115200, 115200},  // the rate the PC asked for
        {SimLine::kTcp, 115200, 19200},       // never told: the converter's serial side
    };
    for (const Case& c : cases) {
        PacedCard card(c.line, true, 19200);
        PortMap map;
        map.SetOverride(1, card.host().devicePath());
        SerialPortOpener opener(map);
        EXPECT_EQ(ResetCommand(opener, {1, c.pcBaud}).message, "复位成功") << c.line;
        EXPECT_EQ(card.host().lineBaud(), c.expected) << c.line << " " << c.pcBaud;
    }
}

TEST(PacedLineRateTest, UnpacedCardAnswersABlockFasterThanNineThousandSixHundredBaudCarriesIt) {
    // 512 bytes take 533 ms at 9600 baud, longer than the PC waits for an acknowledgement
    // (250 ms): the unpaced card answers at once, so the transfer goes through.
    PacedCard card(SimLine::kPty, false);
    TransferReport report;
    card.Send(FiveBlocks(), 9600, &report);
    EXPECT_EQ(report.outcome, TransferOutcome::kSent);
    EXPECT_EQ(report.framesSent, 5);
}

}  // namespace
}  // namespace ledsign
