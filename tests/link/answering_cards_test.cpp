// Every port where a card answers, against simulated cards on terminals and a TCP line: all
// cards are found (not only the first), each with its family, and silent or missing ports are
// left out.
#include <gtest/gtest.h>

#include "link/answering_cards.h"
#include "pty_card.h"

namespace ledsign {
namespace {

using test::OpenerFor;
using test::SimCard;
using test::SimLine;

TEST(AnsweringCardsTest, EveryAnsweringCardIsFoundWithItsFamily_SilentAndMissingPortsAreNot) {
    cardsim::CardOptions silent;
    silent.faults.noAnswerAtStep = 1;
    SimCard sCard;
    SimCard quiet(silent);
    SimCard mCard({kFamilyM, {}}, SimLine::kTcp);
    SimCard oddCard({0x7E, {}});
    auto opener = OpenerFor({&sCard, &quiet, &mCard, &oddCard});
    const int ports[] = {4, 3, 2, 1, 3, 9};  // COM9 has no device; COM3 listed twice

    const std::vector<AnsweringCard> found = FindAnsweringCards(opener, ports);

    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].port, 4);
    EXPECT_FALSE(found[0].cardType) << "an unknown family still answered";
    EXPECT_EQ(found[0].familyReply, 0x7E);
    EXPECT_EQ(found[1].port, 3);
    EXPECT_EQ(found[1].cardType, 3);  // KV-M1
    EXPECT_EQ(found[2].port, 1);
    EXPECT_EQ(found[2].cardType, 2);  // an S card: KV-S3
}

}  // namespace
}  // namespace ledsign
