#include "link/card_probe_parallel.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "link/card_exchange.h"

namespace ledsign {

namespace {

// One port's attempt: `line` stays open only when the handshake completed; otherwise `skip`
// says why the port was passed over.
struct Attempt {
    bool done = false;
    bool duplicate = false;
    std::unique_ptr<ByteStream> line;
    SkippedPort skip;
};

Attempt OpenAndHandshake(PortOpener& opener, int port) {
    Attempt attempt;
    attempt.skip.port = port;
    attempt.line = opener.OpenWithReason(port, kProbeBaud, attempt.skip.failure);
    attempt.skip.opened = attempt.line != nullptr;
    if (attempt.line && CardHandshake(*attempt.line) != kCardOk)
        attempt.line.reset();
    return attempt;
}

void QueryFamily(ByteStream& line, int port, ProbeReport& report) {
    report.port = port;
    report.baud = kProbeBaud;
    const uint8_t query[] = {kFamilyQueryByte};
    SendBytes(line, query);
    report.familyReply = ReadReplyByte(line);
    report.cardType = CardTypeForFamily(report.familyReply);
    report.result = report.cardType ? kProbeFound : kProbeUnknownFamily;
}

}  // namespace

ProbeReport ProbeCardParallel(PortOpener& opener, std::span<const int> ports) {
    ports = ports.first(std::min(ports.size(), kProbeMaxPorts));
    std::vector<Attempt> attempts(ports.size());
    std::mutex mutex;
    std::condition_variable changed;

    auto finish = [&](size_t i, Attempt attempt) {
        std::lock_guard lock(mutex);
        attempts[i] = std::move(attempt);
        attempts[i].done = true;
        changed.notify_all();
    };

    std::vector<std::thread> threads;
    threads.reserve(ports.size());
    for (size_t i = 0; i < ports.size(); ++i) {
        // Two attempts on one device would steal each other's replies.
        if (std::find(ports.begin(), ports.begin() + i, ports[i]) != ports.begin() + i) {
            Attempt duplicate;
            duplicate.duplicate = true;
            finish(i, std::move(duplicate));
            continue;
        }
        try {
            threads.emplace_back([&, i] { finish(i, OpenAndHandshake(opener, ports[i])); });
        } catch (const std::system_error&) {
            // Out of threads: this port waits its turn on the calling thread.
            finish(i, OpenAndHandshake(opener, ports[i]));
        }
    }

    ProbeReport report;
    for (size_t i = 0; i < attempts.size(); ++i) {
        std::unique_ptr<ByteStream> winner;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return attempts[i].done; });
            winner = std::move(attempts[i].line);
            if (!winner && !attempts[i].duplicate)
                report.skipped.push_back(attempts[i].skip);
        }
        if (winner) {
            QueryFamily(*winner, ports[i], report);
            break;
        }
    }

    for (std::thread& thread : threads)
        thread.join();
    // Later ports that also answered are closed here, untouched beyond the handshake.
    return report;
}

}  // namespace ledsign
