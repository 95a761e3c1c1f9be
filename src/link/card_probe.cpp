/*
 * Tries the listed ports one at a time, recording each one it passes over, and stops at the first
 * that completes the handshake to ask it for its card family.
 */
#include "link/card_probe.h"

#include <algorithm>

#include "link/card_exchange.h"

namespace ledsign {

ProbeReport ProbeCard(PortOpener& opener, std::span<const int> ports) {
    ProbeReport report;
    for (const int port : ports.first(std::min(ports.size(), kProbeMaxPorts))) {
        SkippedPort skip{port, false, {}};
        std::unique_ptr<ByteStream> line = opener.OpenWithReason(port, kProbeBaud, skip.failure);
        skip.opened = line != nullptr;
        // A port that opens but fails the handshake is also recorded, with opened true; its line
        // closes as the loop moves on.
        if (!line || CardHandshake(*line) != kCardOk) {
            report.skipped.push_back(std::move(skip));
            continue;
        }
        report.port = port;
        report.baud = kProbeBaud;
        const uint8_t query[] = {kFamilyQueryByte};
        SendBytes(*line, query);
        report.familyReply = ReadReplyByte(*line);
        report.cardType = CardTypeForFamily(report.familyReply);
        report.result = report.cardType ? kProbeFound : kProbeUnknownFamily;
        return report;
    }
    return report;
}

}  // namespace ledsign
