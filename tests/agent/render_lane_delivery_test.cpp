// Two signs on simulated cards sharing the agent's compile threads: one sign's show of large
// pictures does not hold up the other sign's text.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <span>
#include <thread>

#include "../render/picture_fixture.h"
#include "agent/render_lane.h"
#include "agent/sign_delivery.h"
#include "cardsim/card_sim_host.h"
#include "model/program_node.h"
#include "model/project_model.h"
#include "model/screen_params.h"
#include "model/text_area.h"

namespace ledsign::agent {
namespace {

// One single-line text area on a 128 × 32 sign holding body.
void MakeShow(ProjectModel& project, const std::string& body) {
    project.screen.Width = 128;
    project.screen.Height = 32;
    ProgramNode* program = project.AddProgram();
    auto* area = static_cast<CText*>(program->CreateArea(kAreaSingleLine));
    area->SetRichTextBytes(test::DocumentWithPicture("", body, ""));
}

TEST(RenderLaneDeliveryTest, PictureHeavyShowOfOneSign_DoesNotHoldUpAnotherSignsText) {
    cardsim::CardSimHost heavyCard;
    cardsim::CardSimHost textCard;
    std::string error;
    ASSERT_TRUE(heavyCard.Open(&error)) << error;
    ASSERT_TRUE(textCard.Open(&error)) << error;
    std::atomic<size_t> heavyBytes{0};
    heavyCard.onTraffic = [&](bool fromPc, std::span<const uint8_t> bytes) {
        if (fromPc)
            heavyBytes += bytes.size();
    };
    heavyCard.Start();
    textCard.Start();

    RenderLane lane;
    const auto heavySign =
        MakeCardDelivery({QString::fromStdString(heavyCard.devicePath()), 57600, kCardKvS1}, &lane);
    const auto textSign =
        MakeCardDelivery({QString::fromStdString(textCard.devicePath()), 57600, kCardKvS1}, &lane);

    // Six different grey 4000 × 4000 pictures: the most a project may hold, seconds to decode.
    std::string pictures;
    for (int i = 0; i < 6; ++i)
        pictures += WritePictureGroup(test::LargePicture(i, QImage::Format_Grayscale8));
    ProjectModel heavy;
    MakeShow(heavy, pictures);
    ProjectModel text;
    MakeShow(text, "Open 9-17");

    DeliveryResult heavyResult;
    std::thread first([&] { heavyResult = heavySign->SendProject(heavy); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its compile under way
    const DeliveryResult textResult = textSign->SendProject(text);
    // The text is on its card while the show of pictures is still being compiled: nothing
    // has gone to that card yet, as its line opens only once the compile is done.
    const size_t heavySentMeanwhile = heavyBytes;
    first.join();
    EXPECT_TRUE(textResult.ok()) << textResult.reason.toStdString();
    EXPECT_TRUE(textCard.WaitUntil(
        [](const cardsim::CardSimulator& card) { return card.transfersCompleted() == 1; },
        std::chrono::seconds(10)));
    EXPECT_EQ(heavySentMeanwhile, 0u);
    EXPECT_TRUE(heavyResult.ok()) << heavyResult.reason.toStdString();
    EXPECT_GT(heavyBytes, 0u);
}

}  // namespace
}  // namespace ledsign::agent
