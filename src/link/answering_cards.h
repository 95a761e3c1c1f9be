#pragma once
// Every port where a card answers: each port is opened at the probe's rate and asked the
// probe's questions (handshake, then the family query) on a thread of its own, so that the
// search costs one port's time however many ports there are. Unlike the start-up probe it does
// not stop at the first card. No closing 's' follows the query.
//
// Blocks the calling thread until every port has been tried: about 250 ms when a port opens
// without a card, longer for a network line that does not connect. Any thread may call;
// `opener` must allow concurrent Open calls (SerialPortOpener does).

#include <optional>
#include <span>
#include <vector>

#include "link/card_probe.h"

namespace ledsign {

struct AnsweringCard {
    int port = 0;
    std::optional<int> cardType;  // none when the family reply names no known card
    uint8_t familyReply = 0;
};

// The ports (COM numbers) whose card completed the handshake, in the order given; a number
// listed twice is tried once; at most kProbeMaxPorts are looked at.
std::vector<AnsweringCard> FindAnsweringCards(PortOpener& opener, std::span<const int> ports);

}  // namespace ledsign
