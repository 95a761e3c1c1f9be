/*
 * Probes ports in parallel, one thread for each distinct port. The reports are collected in the
 * given port order, and only those whose result is not kProbeNoCard are kept.
 */
#include "link/answering_cards.h"

#include <algorithm>
#include <thread>

namespace ledsign {

std::vector<AnsweringCard> FindAnsweringCards(PortOpener& opener, std::span<const int> ports) {
    std::vector<int> unique;
    // The list is cut to kProbeMaxPorts before duplicates are removed, so repeated numbers within
    // that cut leave fewer ports to try.
    for (const int port : ports.first(std::min(ports.size(), kProbeMaxPorts))) {
        if (std::find(unique.begin(), unique.end(), port) == unique.end())
            unique.push_back(port);
    }
    std::vector<ProbeReport> reports(unique.size());
    {
        // Each thread writes only reports[i], and the jthreads join at the end of this block
        // before the reports are read.
        std::vector<std::jthread> workers;
        workers.reserve(unique.size());
        for (size_t i = 0; i < unique.size(); ++i) {
            workers.emplace_back([&, i] {
                const int port[] = {unique[i]};
                reports[i] = ProbeCard(opener, port);
            });
        }
    }
    std::vector<AnsweringCard> found;
    for (const ProbeReport& report : reports) {
        if (report.result != kProbeNoCard)
            found.push_back({report.port, report.cardType, report.familyReply});
    }
    return found;
}

}  // namespace ledsign
