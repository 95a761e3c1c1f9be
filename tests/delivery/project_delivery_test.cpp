// The road from a project to the card: each card model's limits, at and past the boundary, a
// refused image never reaching the port, and a project compiled, sent and kept by the card.
#include "delivery/project_delivery.h"

#include <gtest/gtest.h>

#include <thread>

#include "link/pty_card.h"
#include "link/recording_observer.h"
#include "model/clock_style.h"
#include "model/project_model.h"
#include "model/screen_params.h"
#include "render/card_image.h"

namespace ledsign {
namespace {

using test::OpenerFor;
using test::PtyCard;
using test::RecordingObserver;

// Counts opens and fails every one, so a transfer that passes its checks ends as kOpenFailed
// without touching a line.
class CountingOpener : public PortOpener {
  public:
    std::unique_ptr<ByteStream> Open(int, int) override {
        ++opens;
        return nullptr;
    }
    int opens = 0;
};

// Keeps only the last status and the close-button text.
class SilentObserver : public TransferObserver {
  public:
    void OnStatus(const std::string& text) override { last = text; }
    void OnSummary(const std::string&) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnCloseButton(const std::string& text) override { button = text; }
    void OnFinished(const TransferReport&) override {}
    std::string last, button;
};

// Each case builds an image with CheckedImage from a model, a screen count, 26 zero parameter
// bytes and a count of zero dot bytes. Accepted images reach the opener and fail there; refused
// ones must never call it.
TEST(CheckedImageTest, LimitsPerCardModelAtAndPastTheBoundary) {
    const std::string sMessage = "提示：S卡最大支持255屏，请减少数据或增大屏幕！";
    const std::string mMessage = "提示：M1卡或M2卡最大支持49屏，请减少数据或增大屏幕！";
    const std::string sizeMessage = "提示：添加数据太多，请减少数据量！";
    struct Case {
        int card;
        int screens;
        size_t dots;
        std::string refusal;  // empty: sent
    };
    // Limits at the boundary: S cards take 255 screens and 450560 dot bytes, KV-M1 takes 32256 and
    // KV-M2 takes 97792, and M cards take 49 screens. One past any of these is refused, an empty
    // image gets its own message, and model 99 has no limit.
    const Case cases[] = {
        {kCardKvS1, 255, 450560, ""},
        {kCardKvS2, 256, 512, sMessage},
        {kCardKvS3, 1, 450561, sizeMessage},
        {kCardKvM1, 49, 32256, ""},
        {kCardKvM1, 1, 32257, sizeMessage},
        {kCardKvM1, 50, 512, mMessage},
        {kCardKvM2, 49, 97792, ""},
        {kCardKvM2, 1, 97793, sizeMessage},
        {kCardKvM2, 50, 97793, mMessage},  // screens are checked first
        {kCardKvS1, 0, 0, "提示：数据为空或者字体过大超出显示区域！"},
        {99, 1000, 10000000, ""},  // an unknown model has no limits
    };
    for (const Case& c : cases) {
        CountingOpener opener;
        SilentObserver observer;
        // The lambda is the transfer's image maker; it captures c by reference, which is valid for
        // this iteration.
        ProjectTransfer transfer(
            opener, {},
            [&] {
                return CheckedImage(c.card, c.screens, ByteVector(26, 0), ByteVector(c.dots, 0));
            },
            observer);
        const TransferReport report = transfer.Run();
        // An empty refusal marks an image that should pass the checks.
        if (c.refusal.empty()) {
            EXPECT_EQ(report.outcome, TransferOutcome::kOpenFailed) << c.card << " " << c.dots;
            EXPECT_EQ(opener.opens, 1);
        } else {
            EXPECT_EQ(report.outcome, TransferOutcome::kRefused) << c.card << " " << c.dots;
            EXPECT_EQ(observer.last, c.refusal);
            EXPECT_EQ(observer.button, "发送失败，关闭");
            EXPECT_EQ(opener.opens, 0) << "the port is never opened";
        }
    }
}

// Clock-only programs: one blank 256 × 80 screen each, 2560 dot bytes (5 blocks).
void AddClockPrograms(ProjectModel& project, int programs, int width = 256, int height = 80) {
    project.screen.port = 1;
    project.screen.Width = width;
    project.screen.Height = height;
    for (int i = 0; i < programs; ++i) {
        ProgramNode* program = project.AddProgram();
        program->CreateArea(kAreaClock);
        program->SetClockStyle(kClockSingleLine);
    }
}

// Pads a copy to block size to match what the card stores.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes) {
    PadToBlocks(bytes);
    return bytes;
}

TEST(ProjectDeliveryTest, CompilesForTheCardSendsEveryBlockAndTheCardKeepsTheImage) {
    ProjectModel project;
    AddClockPrograms(project, 2);
    std::vector<uint8_t> param, dots;
    // A reference compile that gives the bytes the card should keep.
    const int screens = CompileProject(project, param, dots);
    ASSERT_EQ(screens, 2);

    PtyCard card;
    SerialPortOpener opener = OpenerFor({&card});
    RecordingObserver observer;
    // Port 1 at 57600 baud on a KV-S1, with no card-model query.
    ProjectDelivery delivery(project, opener, {.line = {1, 57600}, .cardType = kCardKvS1},
                             observer);
    const TransferReport report = delivery.Run();

    EXPECT_EQ(report.outcome, TransferOutcome::kSent) << observer.lastStatus();
    EXPECT_EQ(delivery.state(), kTransferSucceeded);
    // Two screens of five blocks each give the 10, plus one more frame; this matches the 11 in the
    // summary.
    EXPECT_EQ(report.frames, 1 + 10);
    EXPECT_EQ(observer.statuses.front(), "提示：正在准备数据，请稍后！");
    EXPECT_EQ(observer.summaries, std::vector<std::string>{"共有2屏，总11帧需要发送。"});
    EXPECT_EQ(observer.finishCalls, 1);
    ASSERT_TRUE(card.host().WaitUntil([](auto& c) { return c.transfersCompleted() == 1; }));
    const auto got = card.host().Inspect([](auto& c) { return c.transfers().back(); });
    EXPECT_EQ(got.param, Padded(param));
    EXPECT_EQ(got.dots, Padded(dots));
}

// A compile runner given by the caller does the compile, on its own thread; the card still
// gets the same image, and the line work stays on the thread that called Run().
TEST(ProjectDeliveryTest, CompileRunsWhereTheCallerSaysAndTheCardGetsTheSameImage) {
    ProjectModel project;
    AddClockPrograms(project, 2);
    std::vector<uint8_t> param, dots;
    ASSERT_EQ(CompileProject(project, param, dots), 2);

    PtyCard card;
    SerialPortOpener opener = OpenerFor({&card});
    RecordingObserver observer;
    int compiles = 0;
    std::thread::id compiledOn;
    // Counts its calls, runs the compile on a new thread and joins it before returning, so the
    // compile result is complete when delivery continues.
    const CompileRunner onAnotherThread = [&](const std::function<void()>& compile) {
        ++compiles;
        std::thread worker([&] {
            compiledOn = std::this_thread::get_id();
            compile();
        });
        worker.join();
    };
    ProjectDelivery delivery(project, opener, {.line = {1, 57600}, .cardType = kCardKvS1}, observer,
                             CurrentLocalTime, onAnotherThread);
    const TransferReport report = delivery.Run();

    EXPECT_EQ(report.outcome, TransferOutcome::kSent) << observer.lastStatus();
    EXPECT_EQ(compiles, 1);
    // The compile must not have run on the test's own thread.
    EXPECT_NE(compiledOn, std::this_thread::get_id());
    ASSERT_TRUE(card.host().WaitUntil([](auto& c) { return c.transfersCompleted() == 1; }));
    const auto got = card.host().Inspect([](auto& c) { return c.transfers().back(); });
    EXPECT_EQ(got.param, Padded(param));
    EXPECT_EQ(got.dots, Padded(dots));
}

// The model whose limits apply: the one given, or the one the card on the line names.
TEST(ProjectDeliveryTest, CardModelGivenOrAskedOfTheCardDecidesTheLimits) {
    const std::string mRange = "提示：屏幕尺寸超出KV-M1卡控制范围：32*16--1024*64";
    // Each case gives the model the project names, whether to ask the card, the family the
    // simulated card replies with, the expected refusal and the expected number of family queries.
    struct Case {
        const char* name;
        int cardType;
        bool ask;
        uint8_t family;
        std::string refusal;  // empty: sent
        int familyQueries;
    };
    // A given model is used as it stands, with 0 queries. An asked card's reply decides, with 1
    // query, whatever model was given.
    const Case cases[] = {
        {"KV-M1 given", kCardKvM1, false, kFamilyS, mRange, 0},
        {"KV-S3 given", kCardKvS3, false, kFamilyM, "", 0},
        {"an M card asked", kCardKvS3, true, kFamilyM, mRange, 1},
        {"an S card asked", kCardKvM1, true, kFamilyS, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectModel project;
        project.screen.cardType = c.cardType;
        AddClockPrograms(project, 1, 1024, 128);  // an S card's size, too tall for KV-M1
        cardsim::CardOptions options;
        options.familyReply = c.family;
        PtyCard card(options);
        SerialPortOpener opener = OpenerFor({&card});
        RecordingObserver observer;
        ProjectDelivery delivery(
            project, opener, {.line = {1, 57600}, .cardType = c.cardType, .askCardModel = c.ask},
            observer);
        const TransferReport report = delivery.Run();

        if (c.refusal.empty()) {
            EXPECT_EQ(report.outcome, TransferOutcome::kSent) << observer.lastStatus();
        } else {
            EXPECT_EQ(report.outcome, TransferOutcome::kRefused);
            EXPECT_EQ(observer.lastStatus(), c.refusal);
        }
        EXPECT_EQ(card.host().Inspect([](const auto& sim) { return sim.familyQueries(); }),
                  c.familyQueries);
        // Even when the card's reply decided the limits, the project's own cardType stays
        // unchanged.
        EXPECT_EQ(project.screen.cardType, c.cardType) << "the project keeps its model";
    }
}

// Opens fail with `kind`, counted.
class FailingOpener : public PortOpener {
  public:
    // Every open fails and reports this kind.
    explicit FailingOpener(OpenFailureKind kind) : kind_(kind) {}
    std::unique_ptr<ByteStream> Open(int, int) override {
        ++opens;
        return nullptr;
    }
    // Fills in the failure kind and port, then goes through Open so that every attempt is counted.
    std::unique_ptr<ByteStream> OpenWithReason(int port, int baud, OpenFailure& why) override {
        why.kind = kind_;
        why.port = port;
        return Open(port, baud);
    }
    int opens = 0;

  private:
    OpenFailureKind kind_;
};

TEST(ProjectDeliveryTest, LineThatDidNotOpenWhenTheCardWasAsked_IsNotWaitedForTwice) {
    struct Case {
        OpenFailureKind kind;
        int opens;
    };
    // The number of opens is the check: it shows how many times each kind of failure leads to
    // another attempt.
    const Case cases[] = {
        {OpenFailureKind::kNegotiationFailed, 1},  // a silent server costs its bound once
        {OpenFailureKind::kNoDevice, 1},
        {OpenFailureKind::kLineSettings, 2},  // asked at the probe's rate, not the line's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        ProjectModel project;
        AddClockPrograms(project, 1, 256, 32);
        FailingOpener opener(c.kind);
        SilentObserver observer;
        ProjectDelivery delivery(project, opener,
                                 {.line = {1, 57600}, .cardType = kCardKvS1, .askCardModel = true},
                                 observer);
        const TransferReport report = delivery.Run();
        EXPECT_EQ(report.outcome, TransferOutcome::kOpenFailed);
        // The report carries the kind of failure the opener gave.
        EXPECT_EQ(report.openFailure.kind, c.kind);
        EXPECT_EQ(opener.opens, c.opens);
    }
}

}  // namespace
}  // namespace ledsign
