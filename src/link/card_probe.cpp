#include "link/card_probe.h"

#include <algorithm>

#include "link/card_exchange.h"

namespace ledsign {

ProbeReport ProbeCard(PortOpener& opener, std::span<const int> ports) {
    ProbeReport report;
    for (const int port : ports.first(std::min(ports.size(), kProbeMaxPorts))) {
        std::unique_ptr<ByteStream> line = opener.Open(port, kProbeBaud);
        if (!line || CardHandshake(*line) != kCardOk)
            continue;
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
