// The transfer engine against the in-process card: blocks, indices, texts, final states, the
// failure paths and cancellation.
#include "link/project_transfer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "recording_observer.h"
#include "scripted_stream.h"

namespace ledsign {
namespace {

using test::Bytes;
using test::InProcessCard;
using test::InProcessOpener;
using test::RecordingObserver;
using ::testing::ElementsAre;

// On the line this clock goes out as 9, 8, 7, 5, 3, then the year as 24 and 20, then the last
// field.
const LocalDateTime kNow{2024, 3, 5, 7, 8, 9, 2};

// A stream of `size` bytes that differ from block to block, so a misplaced block shows.
Bytes Pattern(size_t size, uint8_t seed) {
    // Each 512-byte block is shifted by one: byte 512 is seed + 3584 + 1, and 3584 is 14 × 256, so
    // it reads seed + 1 where byte 0 reads seed.
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 512);
    return bytes;
}

PreparedImage Image(int screens, size_t paramSize, size_t dotSize) {
    return {screens, Pattern(paramSize, 1), Pattern(dotSize, 2), {}};
}

// Parameters are compared padded to whole blocks, since that is how they reach the card; dots are
// compared as built.
Bytes Padded(Bytes bytes) {
    PadToBlocks(bytes);
    return bytes;
}

// One transfer against the in-process card on COM4 at 57600, with the clock fixed to kNow so its
// bytes on the line are known.
struct Fixture {
    InProcessCard card;
    InProcessOpener opener{card};
    RecordingObserver observer;

    TransferReport Send(PreparedImage image) {
        ProjectTransfer transfer(
            opener, {4, 57600}, [image] { return image; }, observer, [] { return kNow; });
        const TransferReport report = transfer.Run();
        // Whatever the outcome, the state read afterwards must match the report, and the observer
        // must be told of the finish exactly once.
        EXPECT_EQ(transfer.state(), report.state);
        EXPECT_EQ(observer.finishCalls, 1);
        return report;
    }
};

// 26 parameter bytes fill one block and 1024 dot bytes fill two, so there are three frames; the
// last position repeats when the run finishes, and dot indices restart at 0 after the parameter
// block.
TEST(ProjectTransferTest, OneScreenGoesAsOneParamAndTwoDotBlocksAndEndsWithS) {
    Fixture f;
    const PreparedImage image = Image(1, 26, 1024);
    const TransferReport report = f.Send(image);

    EXPECT_EQ(report.outcome, TransferOutcome::kSent);
    EXPECT_EQ(report.state, kTransferSucceeded);
    EXPECT_EQ(report.frames, 3);
    EXPECT_EQ(report.framesSent, 3);
    EXPECT_THAT(f.observer.summaries, ElementsAre("共有1屏，总3帧需要发送。"));
    EXPECT_EQ(f.observer.range, 3);
    EXPECT_THAT(f.observer.statuses,
                ElementsAre("提示：正在准备数据，请稍后！", "对时成功", "发送第1帧成功.",
                            "发送第2帧成功.", "发送第3帧成功."));
    EXPECT_THAT(f.observer.positions, ElementsAre(1, 2, 3, 3));
    EXPECT_THAT(f.observer.buttons, ElementsAre("发送完成，关闭"));

    ASSERT_EQ(f.card.card.transfersCompleted(), 1);
    const cardsim::ReceivedTransfer& got = f.card.card.transfers().back();
    EXPECT_EQ(got.param, Padded(image.param));
    EXPECT_EQ(got.dots, image.dots);
    EXPECT_EQ(got.clock, kNow);
    ASSERT_EQ(got.blocks.size(), 3u);
    EXPECT_EQ(got.blocks[0].kind, 'p');
    EXPECT_EQ(got.blocks[0].index, 0);
    EXPECT_EQ(got.blocks[1].kind, 'd');
    EXPECT_EQ(got.blocks[1].index, 0);
    EXPECT_EQ(got.blocks[2].index, 1);
    // 0x73 is ASCII 's', the closing byte, sent only after every block was taken.
    EXPECT_EQ(f.card.written.back(), 0x73);
    EXPECT_EQ(f.card.closes, 1);
}

TEST(ProjectTransferTest, LineCarriesHandshakeClockAnnouncementsBlocksAndS) {
    Fixture f;
    const PreparedImage image = Image(1, 16 + 10, 512);
    f.Send(image);
    // Only the PC's bytes are recorded: three challenge bytes, 't' with 0 and the clock, then 'p'
    // and 'd', each with block index 0 ahead of its data, and 's'.
    Bytes expected = {kHandshakeChallenge1,
                      kHandshakeChallenge2,
                      kHandshakeChallenge3,
                      0x74,
                      0x00,
                      9,
                      8,
                      7,
                      5,
                      3,
                      24,
                      20,
                      2,
                      0x70,
                      0x00};
    const Bytes param = Padded(image.param);
    expected.insert(expected.end(), param.begin(), param.end());
    expected.insert(expected.end(), {0x64, 0x00});
    expected.insert(expected.end(), image.dots.begin(), image.dots.end());
    expected.push_back(0x73);
    EXPECT_EQ(f.card.written, expected);
}

// 300 dot blocks plus one parameter block give 301 frames; the one-byte index wraps, so dot block
// 256 goes out as 0 and dot block 299 as 43, while the frame count in the status keeps rising.
TEST(ProjectTransferTest, BlockIndexWrapsAt256AndTheCounterGoesOn) {
    Fixture f;
    const PreparedImage image = Image(1, 26, 300 * 512);
    const TransferReport report = f.Send(image);
    ASSERT_EQ(report.outcome, TransferOutcome::kSent);
    EXPECT_EQ(report.frames, 301);
    const auto& blocks = f.card.card.transfers().back().blocks;
    ASSERT_EQ(blocks.size(), 301u);
    EXPECT_EQ(blocks[256].index, 255);  // dot block 255
    EXPECT_EQ(blocks[257].index, 0);    // dot block 256
    EXPECT_EQ(blocks[300].index, 43);   // the 300th dot block
    EXPECT_EQ(f.card.card.transfers().back().dots, image.dots);
    EXPECT_EQ(f.observer.lastStatus(), "发送第301帧成功.");
}

// Images with no screens, more than 255 screens or too much data are turned down before any port
// opens; in the last two the image carries its own text, and that text is what the status shows.
TEST(ProjectTransferTest, RefusalNeverOpensThePort) {
    const std::pair<PreparedImage, std::string> cases[] = {
        {{0, Pattern(16, 0), {}, {}}, "提示：数据为空或者字体过大超出显示区域！"},
        {{-1, {}, {}, {}}, "提示：数据为空或者字体过大超出显示区域！"},
        {{256, Pattern(2576, 0), Pattern(512, 0), "提示：S卡最大支持255屏，请减少数据或增大屏幕！"},
         "提示：S卡最大支持255屏，请减少数据或增大屏幕！"},
        {{3, Pattern(46, 0), Pattern(32257, 0), "提示：添加数据太多，请减少数据量！"},
         "提示：添加数据太多，请减少数据量！"},
    };
    for (const auto& [image, status] : cases) {
        Fixture f;
        const TransferReport report = f.Send(image);
        EXPECT_EQ(report.outcome, TransferOutcome::kRefused);
        EXPECT_EQ(report.state, kTransferFailed);
        EXPECT_EQ(f.card.opens, 0);
        EXPECT_THAT(f.observer.statuses, ElementsAre("提示：正在准备数据，请稍后！", status));
        EXPECT_THAT(f.observer.buttons, ElementsAre("发送失败，关闭"));
        EXPECT_TRUE(f.observer.summaries.empty());
    }
}

// The summary is shown before the open fails, and no button is offered at all.
TEST(ProjectTransferTest, PortThatDoesNotOpenLeavesTheCloseButtonHidden) {
    Fixture f;
    f.card.refuseOpen = true;
    const TransferReport report = f.Send(Image(1, 26, 512));
    EXPECT_EQ(report.outcome, TransferOutcome::kOpenFailed);
    EXPECT_EQ(report.state, kTransferFailed);
    EXPECT_EQ(f.observer.lastStatus(), "提示：串口打开失败，请重启操作系统后重试。");
    EXPECT_TRUE(f.observer.buttons.empty());
    EXPECT_THAT(f.observer.summaries, ElementsAre("共有1屏，总2帧需要发送。"));
}

// For each handshake step that gets a wrong answer, the PC has sent exactly that many bytes, so it
// stops at the first bad answer; the port is still closed once.
TEST(ProjectTransferTest, HandshakeFailureLeavesTheProgressAtZeroAndSaysConnectionFailed) {
    for (int step = 1; step <= 3; ++step) {
        Fixture f;
        f.card.card.options().faults.wrongAnswerAtStep = step;
        const TransferReport report = f.Send(Image(1, 26, 512));
        EXPECT_EQ(report.outcome, TransferOutcome::kHandshakeFailed);
        EXPECT_EQ(report.state, kTransferFailed);
        EXPECT_EQ(f.observer.lastStatus(), "提示：连接失败，请检查串口！");
        EXPECT_TRUE(f.observer.positions.empty()) << "no block reached the card";
        EXPECT_THAT(f.observer.buttons, ElementsAre("发送失败，关闭"));
        EXPECT_EQ(f.card.written.size(), static_cast<size_t>(step));
        EXPECT_EQ(f.card.closes, 1);
    }
}

// One parameter block and three dot blocks; the status names the block and why it failed, and
// the bar stays at the blocks the card took.
TEST(ProjectTransferTest, BlockNotAcknowledgedStopsWithoutSAndNamesTheBlockAndWhy) {
    enum Fault { kMissing, kWrong, kHangUp };
    // Block numbers count frames from 1, parameter blocks first: with one parameter block, frame 3
    // is dot block 2.
    struct Case {
        int block;
        Fault fault;
        BlockFailure failure;
        const char* status;
    };
    const Case cases[] = {
        {1, kMissing, BlockFailure::kNoAnswer,
         "提示：第1帧（参数第1块）发送失败，控制卡没有应答！"},
        {1, kWrong, BlockFailure::kRefused,
         "提示：第1帧（参数第1块）发送失败，控制卡拒收（应答0xF9）！"},
        {3, kMissing, BlockFailure::kNoAnswer,
         "提示：第3帧（点阵第2块）发送失败，控制卡没有应答！"},
        {3, kWrong, BlockFailure::kRefused,
         "提示：第3帧（点阵第2块）发送失败，控制卡拒收（应答0xF9）！"},
        {4, kMissing, BlockFailure::kNoAnswer,
         "提示：第4帧（点阵第3块）发送失败，控制卡没有应答！"},
        {2, kHangUp, BlockFailure::kLineClosed,
         "提示：第2帧（点阵第1块）发送失败，串口连接已断开！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Fixture f;
        // The conditional below is an lvalue, so the assignment arms exactly one of the three
        // fault fields with the case's block.
        auto& faults = f.card.card.options().faults;
        (c.fault == kWrong    ? faults.wrongAckAtBlock
         : c.fault == kHangUp ? faults.hangUpAtBlock
                              : faults.missingAckAtBlock) = c.block;
        const TransferReport report = f.Send(Image(1, 26, 3 * 512));
        EXPECT_EQ(report.outcome, TransferOutcome::kNotAcknowledged);
        EXPECT_EQ(report.state, kTransferFailed);
        EXPECT_EQ(report.failedFrame, c.block);
        EXPECT_EQ(report.framesSent, c.block - 1);
        EXPECT_EQ(report.blockFailure, c.failure);
        EXPECT_EQ(f.observer.lastStatus(), c.status);
        EXPECT_EQ(f.observer.lastPosition(), c.block - 1) << "the bar stays where it stopped";
        EXPECT_THAT(f.observer.buttons, ElementsAre("发送失败，关闭"));
        // No closing byte follows a failed block, so the card completes nothing, yet the port is
        // still closed once.
        EXPECT_NE(f.card.written.back(), 0x73);
        EXPECT_EQ(f.card.card.transfersCompleted(), 0);
        EXPECT_EQ(f.card.closes, 1);
    }
}

// Cancels from inside the progress report, as a terminal's Ctrl-C would between blocks.
class CancellingObserver : public RecordingObserver {
  public:
    // Must be set before Run, since OnProgress calls Cancel through it when the position reaches
    // cancelAt.
    ProjectTransfer* transfer = nullptr;
    int cancelAt = 0;
    // Cancel is called from inside the progress callback, on the thread running the transfer; the
    // run stops before the next block.
    void OnProgress(int position) override {
        RecordingObserver::OnProgress(position);
        if (position == cancelAt)
            transfer->Cancel();
    }
};

TEST(ProjectTransferTest, CancelStopsBetweenBlocksWithoutClosingByte) {
    InProcessCard card;
    InProcessOpener opener(card);
    CancellingObserver observer;
    // Cancelling at position 2 lets two blocks through: framesSent is 2, and the last status is
    // the second frame's.
    observer.cancelAt = 2;
    const PreparedImage image = Image(1, 26, 4 * 512);
    ProjectTransfer transfer(
        opener, {}, [&] { return image; }, observer, [] { return kNow; });
    observer.transfer = &transfer;
    const TransferReport report = transfer.Run();
    EXPECT_EQ(report.outcome, TransferOutcome::kCancelled);
    EXPECT_EQ(report.state, kTransferFailed);
    EXPECT_EQ(report.framesSent, 2);
    EXPECT_EQ(observer.lastStatus(), "发送第2帧成功.");
    EXPECT_THAT(observer.buttons, ElementsAre("发送失败，关闭"));
    EXPECT_NE(card.written.back(), 0x73);
    EXPECT_EQ(card.card.transfersCompleted(), 0);
    EXPECT_EQ(card.closes, 1);
}

TEST(ProjectTransferTest, CancelBeforeStartNeverOpensThePort) {
    InProcessCard card;
    InProcessOpener opener(card);
    RecordingObserver observer;
    const PreparedImage image = Image(1, 26, 512);
    ProjectTransfer transfer(
        opener, {}, [&] { return image; }, observer);
    // A cancel made before Run is kept, and Run returns kCancelled without opening the port.
    transfer.Cancel();
    EXPECT_EQ(transfer.Run().outcome, TransferOutcome::kCancelled);
    EXPECT_EQ(card.opens, 0);
}

// The state reads kTransferRunning from construction, before Run has started; joining the worker
// before reading it again orders that read after Run ends.
TEST(ProjectTransferTest, RunsOnAWorkerThreadAndReportsItsState) {
    InProcessCard card;
    InProcessOpener opener(card);
    RecordingObserver observer;
    const PreparedImage image = Image(2, 36, 2 * 2560);
    ProjectTransfer transfer(
        opener, {}, [&] { return image; }, observer);
    EXPECT_EQ(transfer.state(), kTransferRunning);
    std::thread worker([&] { transfer.Run(); });
    worker.join();
    EXPECT_EQ(transfer.state(), kTransferSucceeded);
    // 36 parameter bytes take one block and 2 × 2560 dot bytes take ten blocks of 512, so there
    // are eleven frames.
    EXPECT_EQ(observer.finished.frames, 1 + 10);
}

}  // namespace
}  // namespace ledsign
