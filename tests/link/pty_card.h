#pragma once
// The card simulator for link tests: on a pseudo-terminal that the PC side reaches through the
// real serial port (CnComm), or on a loopback TCP port that it reaches through a network line
// (raw or RFC 2217), under a COM number mapped to the terminal's path or the address.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <ostream>
#include <vector>

#include "cardsim/card_sim_host.h"
#include "link/port_map.h"
#include "link/serial_port_opener.h"

namespace ledsign::test {

enum class SimLine { kPty, kTcp, kRfc2217 };

inline const char* SimLineName(SimLine line) {
    switch (line) {
        case SimLine::kPty:
            return "Pty";
        case SimLine::kTcp:
            return "Tcp";
        case SimLine::kRfc2217:
            return "Rfc2217";
    }
    return "?";
}

inline std::ostream& operator<<(std::ostream& out, SimLine line) {
    return out << SimLineName(line);
}

class SimCard {
  public:
    explicit SimCard(cardsim::CardOptions options = {}, SimLine line = SimLine::kPty)
        : host_(options) {
        std::string error;
        opened_ = line == SimLine::kPty
                      ? host_.Open(&error)
                      : host_.Listen("127.0.0.1", 0, line == SimLine::kRfc2217, &error);
        EXPECT_TRUE(opened_) << error;
        host_.onTraffic = [this](bool fromPc, std::span<const uint8_t> bytes) {
            std::lock_guard lock(mutex_);
            auto& list = fromPc ? fromPc_ : fromCard_;
            list.insert(list.end(), bytes.begin(), bytes.end());
        };
        host_.Start();
    }

    bool opened() const { return opened_; }
    // The terminal's path or the network address ("tcp://127.0.0.1:40123").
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

using PtyCard = SimCard;

// An opener that reaches each given card under COM 1, 2, 3 … in that order.
inline SerialPortOpener OpenerFor(std::initializer_list<SimCard*> cards) {
    PortMap map;
    int port = 1;
    for (SimCard* card : cards)
        map.SetOverride(port++, card->device());
    return SerialPortOpener(map);
}

}  // namespace ledsign::test
