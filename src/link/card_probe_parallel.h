#pragma once
// The card probe with every listed port tried at once, so that start-up does not grow with the
// number of ports: each port is opened at 57600 baud and handshaken on a thread of its own.
// The result is the one the one-port-at-a-time probe (card_probe.h) gives: the first port IN
// LIST ORDER that completes the handshake wins, even when a later port answers sooner. Only the
// winner gets the family query 'r'; every other port sees nothing beyond the handshake bytes
// and is closed. No closing 's' follows the query.
//
// Blocks the calling thread until every attempt has ended: about 250 ms when no port answers,
// however many ports there are. Any thread may call; `opener` must allow concurrent Open calls
// (SerialPortOpener does).

#include <span>

#include "link/card_probe.h"

namespace ledsign {

// `ports` are COM port numbers in the order the system lists them; at most kProbeMaxPorts are
// looked at, and a number listed twice is tried once.
ProbeReport ProbeCardParallel(PortOpener& opener, std::span<const int> ports);

}  // namespace ledsign
