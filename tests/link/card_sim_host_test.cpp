// The simulator on its pseudo-terminal recovers from a PC that went away mid-frame, as a real
// card resynchronises on the line.
#include "cardsim/card_sim_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <thread>

#include "link/card_commands.h"
#include "link/card_exchange.h"
#include "link/cn_comm.h"
#include "pty_card.h"

namespace ledsign {
namespace {

using namespace std::chrono_literals;
using test::OpenerFor;
using test::PtyCard;

// Opens the card's terminal, completes the handshake and leaves a block half sent.
void AbandonHalfABlock(CnComm& comm, const std::string& device) {
    ASSERT_TRUE(comm.OpenPath(device, 57600));
    ASSERT_EQ(CardHandshake(comm), kCardOk);
    SendBytes(comm, BuildBlockAnnouncement(kParamBlockByte, 0));
    comm.Read(kAnnouncementReplyRead);
    SendBytes(comm, std::vector<uint8_t>(200, 0x11));
}

TEST(CardSimHostTest, PcClosingMidBlock_NextExchangeIsAnsweredAtOnce) {
    PtyCard card;
    {
        CnComm comm;
        AbandonHalfABlock(comm, card.device());
    }
    auto opener = OpenerFor({&card});
    EXPECT_EQ(ResetCommand(opener, {1, 57600}).message, "复位成功");
    EXPECT_TRUE(card.host().WaitUntil([](const auto& c) { return c.resets() == 1; }));
}

TEST(CardSimHostTest, PauseMidBlockOnAnOpenPort_NextHandshakeIsAnswered) {
    PtyCard card;
    CnComm comm;
    AbandonHalfABlock(comm, card.device());
    std::this_thread::sleep_for(cardsim::kResyncGap + 200ms);
    EXPECT_EQ(CardHandshake(comm), kCardOk);
    EXPECT_EQ(card.host().Inspect([](auto& c) { return c.transfersCompleted(); }), 0);
}

TEST(CardSimHostTest, CompletedTransferClosedRightAway_IsKept) {
    // The close must not overtake the closing 's' still on its way through the terminal.
    PtyCard card;
    for (int i = 0; i < 5; ++i) {
        CnComm comm;
        ASSERT_TRUE(comm.OpenPath(card.device(), 57600));
        ASSERT_EQ(CardHandshake(comm), kCardOk);
        SendBytes(comm, BuildBlockAnnouncement(kDotBlockByte, 0));
        comm.Read(kAnnouncementReplyRead);
        SendBytes(comm, std::vector<uint8_t>(kBlockSize, 0x22));
        ASSERT_EQ(ReadReplyByte(comm), kAck);
        CardEndExchange(comm);
    }
    EXPECT_TRUE(card.host().WaitUntil([](const auto& c) { return c.transfersCompleted() == 5; }));
}

bool Exclusive(const std::string& device) {
    // Root opens an exclusive terminal all the same, which is what lets this look.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return true;
    int exclusive = 0;
    const bool known = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return !known || exclusive != 0;
}

TEST(CardSimHostTest, PcGoneWithoutClearingExclusiveUse_TerminalIsOpenToOthersAgain) {
    PtyCard card;
    // What a PC killed with the port open leaves: TIOCEXCL set, nobody to clear it.
    const int pc = ::open(card.device().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(pc, 0);
    ASSERT_EQ(::ioctl(pc, TIOCEXCL), 0);
    ::close(pc);

    bool exclusive = true;
    for (int i = 0; i < 100 && exclusive; ++i) {
        std::this_thread::sleep_for(50ms);
        exclusive = Exclusive(card.device());
    }
    EXPECT_FALSE(exclusive);
}

}  // namespace
}  // namespace ledsign
