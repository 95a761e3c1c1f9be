// One project to several signs at once: compiled once, each card's range judged on its own,
// every sign sent in parallel, and a sign that fails (silent, hung up mid-transfer, no device)
// never stopping the others.
#include "delivery/fleet_delivery.h"

#include <gtest/gtest.h>

#include "link/pty_card.h"
#include "link/recording_observer.h"
#include "model/clock_style.h"
#include "model/project_model.h"
#include "model/screen_params.h"
#include "render/card_image.h"
#include "render/project_values.h"

namespace ledsign {
namespace {

using test::OpenerFor;
using test::RecordingObserver;
using test::SimCard;
using test::SimLine;

// Clock-only programs: one blank screen each.
void AddClockPrograms(ProjectModel& project, int programs, int width, int height) {
    // Sets the screen size, then adds programs that each hold one single-line clock area.
    project.screen.Width = width;
    project.screen.Height = height;
    for (int i = 0; i < programs; ++i) {
        ProgramNode* program = project.AddProgram();
        program->CreateArea(kAreaClock);
        program->SetClockStyle(kClockSingleLine);
    }
}

// Pads a copy to the transfer's block size so it can be compared with what a card received.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes) {
    PadToBlocks(bytes);
    return bytes;
}

struct FleetRun {
    std::vector<TransferReport> reports;
    int compilations = 0;
};

// Makes one observer per sign and returns the reports together with the fleet's compile count.
FleetRun Deliver(ProjectModel& project, PortOpener& opener, const std::vector<FleetSign>& signs,
                 std::vector<RecordingObserver>& observers) {
    // The vector is filled before any address is taken; resizing it later would leave
    // FleetDelivery with dangling pointers.
    observers = std::vector<RecordingObserver>(signs.size());
    std::vector<TransferObserver*> pointers;
    for (auto& observer : observers)
        pointers.push_back(&observer);
    FleetDelivery fleet(project, opener, signs, pointers);
    FleetRun run;
    run.reports = fleet.Run();
    run.compilations = fleet.compilations();
    return run;
}

TEST(FleetDeliveryTest, CompiledOnceSentToEverySign_FailingSignsDoNotStopTheOthers) {
    ProjectModel project;
    AddClockPrograms(project, 2, 256, 80);
    std::vector<uint8_t> param, dots;
    // This separate compile gives the bytes each card is expected to receive.
    ASSERT_EQ(CompileProject(project, param, dots), 2);

    // One card stops answering at step 1, and the other hangs up at block 3.
    cardsim::CardOptions silent;
    silent.faults.noAnswerAtStep = 1;
    cardsim::CardOptions hangsUp;
    hangsUp.faults.hangUpAtBlock = 3;
    SimCard onTerminal;
    SimCard onTcp({}, SimLine::kTcp);
    SimCard quiet(silent);
    SimCard dropping(hangsUp, SimLine::kTcp);
    // The assertions below tie ports 1 to 4 to these cards in list order; port 5 has no card.
    SerialPortOpener opener = OpenerFor({&onTerminal, &onTcp, &quiet, &dropping});
    std::vector<FleetSign> signs;
    for (int port : {1, 2, 3, 4, 5})  // COM5 has no device
        signs.push_back({.line = {port, 57600}, .cardType = kCardKvS1});

    std::vector<RecordingObserver> observers;
    const FleetRun run = Deliver(project, opener, signs, observers);

    // All five signs share a single compile.
    EXPECT_EQ(run.compilations, 1);
    ASSERT_EQ(run.reports.size(), 5u);
    EXPECT_EQ(run.reports[0].outcome, TransferOutcome::kSent) << observers[0].lastStatus();
    EXPECT_EQ(run.reports[1].outcome, TransferOutcome::kSent) << observers[1].lastStatus();
    EXPECT_EQ(run.reports[2].outcome, TransferOutcome::kHandshakeFailed);
    EXPECT_EQ(observers[2].lastStatus(), kTransferConnectFailedText);
    EXPECT_EQ(run.reports[3].outcome, TransferOutcome::kNotAcknowledged);
    // The hung-up card's report names frame 3 as the one that was not acknowledged.
    EXPECT_EQ(run.reports[3].failedFrame, 3);
    EXPECT_EQ(run.reports[4].outcome, TransferOutcome::kOpenFailed);
    // Every sign, whether it failed or not, gets exactly one finish call and starts with the
    // preparing status.
    for (size_t i = 0; i < observers.size(); ++i) {
        EXPECT_EQ(observers[i].finishCalls, 1) << "sign " << i;
        EXPECT_EQ(observers[i].statuses.front(), kTransferPreparingText) << "sign " << i;
    }
    EXPECT_EQ(observers[0].summaries, std::vector<std::string>{"共有2屏，总11帧需要发送。"});
    // The summary counts 2 screens and 11 frames, and the first sign's progress reaches 11.
    EXPECT_EQ(observers[0].lastPosition(), 11);
    for (SimCard* card : {&onTerminal, &onTcp}) {
        // Waits until the simulator has recorded the completed transfer before inspecting it.
        ASSERT_TRUE(card->host().WaitUntil([](auto& c) { return c.transfersCompleted() == 1; }));
        const auto got = card->host().Inspect([](auto& c) { return c.transfers().back(); });
        EXPECT_EQ(got.param, Padded(param));
        EXPECT_EQ(got.dots, Padded(dots));
    }
}

// 1024 × 128 is an S card's screen but too tall for a KV-M1: each sign's own model decides.
TEST(FleetDeliveryTest, EachCardsModelDecidesItsRange_OneCompileServesEveryModel) {
    // Each case lists the card families on the line, which signs should be sent, and the expected
    // compile count.
    struct Case {
        const char* name;
        std::vector<uint8_t> families;
        std::vector<bool> sent;
        int compilations;
    };
    // With S and M cards, one compile serves the S card and the M card is refused. With two M
    // cards, no sign can take 1024 × 128, so nothing is compiled.
    const Case cases[] = {
        {"an S and an M card", {kFamilyS, kFamilyM}, {true, false}, 1},
        {"two M cards", {kFamilyM, kFamilyM}, {false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectModel project;
        AddClockPrograms(project, 1, 1024, 128);
        std::vector<std::unique_ptr<SimCard>> cards;
        PortMap map;
        std::vector<FleetSign> signs;
        for (uint8_t family : c.families) {
            cards.push_back(std::make_unique<SimCard>(cardsim::CardOptions{family, {}}));
            // Port numbers follow the card's position in the list, starting at 1.
            map.SetOverride(static_cast<int>(cards.size()), cards.back()->device());
            // Every sign names KV-S1 but asks the card, so the family the card reports decides the
            // range.
            signs.push_back({.line = {static_cast<int>(cards.size()), 57600},
                             .cardType = kCardKvS1,
                             .askCardModel = true});
        }
        SerialPortOpener opener(map);
        std::vector<RecordingObserver> observers;
        const FleetRun run = Deliver(project, opener, signs, observers);

        EXPECT_EQ(run.compilations, c.compilations);
        for (size_t i = 0; i < signs.size(); ++i) {
            if (c.sent[i]) {
                EXPECT_EQ(run.reports[i].outcome, TransferOutcome::kSent)
                    << observers[i].lastStatus();
            } else {
                EXPECT_EQ(run.reports[i].outcome, TransferOutcome::kRefused);
                EXPECT_EQ(observers[i].lastStatus(),
                          "提示：屏幕尺寸超出KV-M1卡控制范围：32*16--1024*64");
            }
        }
    }
}

TEST(FleetDeliveryTest, ValuesNoCardTakes_AreRefusedForEverySignWithoutOpeningAPort) {
    ProjectModel project;
    AddClockPrograms(project, 1, 256, 32);
    // An OE of 5 makes the project fail the value check for every sign.
    project.screen.OE = 5;
    SimCard first, second;
    SerialPortOpener opener = OpenerFor({&first, &second});
    std::vector<RecordingObserver> observers;
    const FleetRun run = Deliver(
        project, opener,
        {{.line = {1, 57600}, .cardType = kCardKvS1}, {.line = {2, 57600}, .cardType = kCardKvS1}},
        observers);
    // The refusal comes before any compile.
    EXPECT_EQ(run.compilations, 0);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(run.reports[i].outcome, TransferOutcome::kRefused);
        // rfind with start 0 returning 0 means the status begins with ValueProblemsText.
        EXPECT_EQ(observers[i].lastStatus().rfind(ValueProblemsText().toStdString(), 0), 0u)
            << observers[i].lastStatus();
    }
    // No byte reached either card, so no port was used.
    EXPECT_TRUE(first.FromPc().empty());
    EXPECT_TRUE(second.FromPc().empty());
}

}  // namespace
}  // namespace ledsign
