#pragma once
// Looking for the control card at start-up: each listed port in turn at 57600 baud, the
// handshake, then the family query 'r'. The first port that completes the handshake decides;
// the ports after it are never opened. No closing 's' follows the query.
// Blocks the calling thread: about 250 ms for every port that opens but does not answer.

#include <optional>
#include <span>
#include <vector>

#include "link/byte_stream.h"
#include "link/card_protocol.h"

namespace ledsign {

inline constexpr int kProbeBaud = 57600;
// Ports beyond this many entries of the list are not looked at.
inline constexpr size_t kProbeMaxPorts = 256;

// A port the probe went past: it did not open (failure says why) or no card completed the
// handshake on it.
struct SkippedPort {
    int port = 0;
    bool opened = false;
    OpenFailure failure;  // when !opened
};

struct ProbeReport {
    ProbeResult result = kProbeNoCard;
    // Set when a card completed the handshake (kProbeFound and kProbeUnknownFamily): the
    // caller stores them in the screen parameters.
    int port = 0;
    int baud = 0;
    // Set only for kProbeFound; otherwise the caller keeps its card type.
    std::optional<int> cardType;
    uint8_t familyReply = 0;
    // The ports tried before the one that answered (every port when none did), in list order.
    std::vector<SkippedPort> skipped;
};

// `ports` are COM port numbers in the order the system lists them.
ProbeReport ProbeCard(PortOpener& opener, std::span<const int> ports);

}  // namespace ledsign
