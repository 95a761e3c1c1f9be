#pragma once
// The card simulator on a pseudo-terminal for link tests: the PC side reaches it through the
// real serial port (CnComm) under a COM number mapped to the terminal's device path.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "cardsim/card_sim_host.h"
#include "link/port_map.h"
#include "link/serial_port_opener.h"

namespace ledsign::test {

class PtyCard {
  public:
    explicit PtyCard(cardsim::CardOptions options = {}) : host_(options) {
        std::string error;
        opened_ = host_.Open(&error);
        EXPECT_TRUE(opened_) << error;
        host_.onTraffic = [this](bool fromPc, std::span<const uint8_t> bytes) {
            std::lock_guard lock(mutex_);
            auto& list = fromPc ? fromPc_ : fromCard_;
            list.insert(list.end(), bytes.begin(), bytes.end());
        };
        host_.Start();
    }

    bool opened() const { return opened_; }
    std::string device() const { return host_.devicePath(); }
    cardsim::CardSimHost& host() { return host_; }

    // Everything the PC sent so far, once the card has taken `atLeast` bytes (or after a
    // short wait, for checks that nothing more arrives).
    std::vector<uint8_t> FromPc(size_t atLeast = 0) {
        host_.WaitUntil([&](const cardsim::CardSimulator&) { return Received() >= atLeast; },
                        std::chrono::seconds(5));
        std::lock_guard lock(mutex_);
        return fromPc_;
    }
    std::vector<uint8_t> FromCard() {
        std::lock_guard lock(mutex_);
        return fromCard_;
    }

  private:
    size_t Received() {
        std::lock_guard lock(mutex_);
        return fromPc_.size();
    }

    std::mutex mutex_;
    std::vector<uint8_t> fromPc_;
    std::vector<uint8_t> fromCard_;
    bool opened_ = false;
    cardsim::CardSimHost host_;  // last: stops before the recorders above go away
};

// An opener that reaches each given card under COM 1, 2, 3 … in that order.
inline SerialPortOpener OpenerFor(std::initializer_list<PtyCard*> cards) {
    PortMap map;
    int port = 1;
    for (PtyCard* card : cards)
        map.SetOverride(port++, card->device());
    return SerialPortOpener(map);
}

}  // namespace ledsign::test
