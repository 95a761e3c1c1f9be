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

// One port's attempt: `line` stays open only when the handshake completed.
struct Attempt {
    bool done = false;
    std::unique_ptr<ByteStream> line;
};

std::unique_ptr<ByteStream> OpenAndHandshake(PortOpener& opener, int port) {
    std::unique_ptr<ByteStream> line = opener.Open(port, kProbeBaud);
    if (line && CardHandshake(*line) != kCardOk)
        line.reset();
    return line;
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

    auto finish = [&](size_t i, std::unique_ptr<ByteStream> line) {
        std::lock_guard lock(mutex);
        attempts[i].line = std::move(line);
        attempts[i].done = true;
        changed.notify_all();
    };

    std::vector<std::thread> threads;
    threads.reserve(ports.size());
    for (size_t i = 0; i < ports.size(); ++i) {
        // Two attempts on one device would steal each other's replies.
        if (std::find(ports.begin(), ports.begin() + i, ports[i]) != ports.begin() + i) {
            finish(i, nullptr);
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
