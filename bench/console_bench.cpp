// ledsign-agent's web console as a browser uses it (the real binary, no broker, 50 simulated
// cards): the page with 50 signs loaded, what the page fetches at once; from a card taking a
// send to the page's live view having the new picture (event, then picture); the agent's
// resident memory with the console on and 50 signs.
//
// Goals: load < 1 s, live view < 200 ms after the send completes, memory < 60 MB.
//
// Figures (Release, 2 shared cores, simulated cards, single_line.pro on every sign):
// - page load with 50 signs: 0.19-0.23 s the first time, about 0.2 s after (stills are the
//   pictures the signs' workers drew after each send; previews still being made answer 503
//   at once). Before: 0.46-0.97 s the first time, 0.5-0.6 s after.
// - live view after a send: 42-79 ms (the worker draws the picture before it reports the
//   send, on the lane, which also plays previews while a page is open: a drawing may wait up
//   to 200 ms for a second lane thread). Before: 12-22 ms.
// - memory, Rss: before the page (every card just took its project) / just after the page
//   loaded everything / the page still open once the render lane's extra threads ended:
//   now 53.7-54.7 / 55.7-69.7 / 55.7-57.3 MB; before 91-96 / 125-138 / 135-138 MB (same
//   machine and bench). Where it went (smaps, heaptrack):
//   - the fonts are mapped once a drawing thread (Qt keeps font engines per thread): about
//     20 MB resident a thread for this project's three CJK faces. The render lane started a
//     thread whenever work was queued while all were busy, so the start (50 compiles) had all
//     four; now a thread starts only when every thread has been held 200 ms by one work (500
//     ms by its first, which loads the fonts), and extra threads end after 10 s idle.
//   - glibc heaps: one a thread up to 16, each keeping what its thread freed: 58 MB of heaps,
//     22 MB with one heap; the agent now asks for two (M_ARENA_MAX).
//   - the previews: 50 strips of 256 x 7808 dots as RGB PNG, 158 kB each held in buffers
//     grown to 257 kB (13 MB), drawn through a 13 MB RGB32 strip each time; now a bit a dot
//     (lit or dark) as a 1-bit PNG of 18 kB, squeezed (under 1 MB for all), made through 1
//     byte a dot. They are also played only while a page is open.
//   - the agent alone with the same 50 signs and projects, no console: 52 MB once its lane
//     had one thread (72 MB with three). Shared libraries take about 25 MB of any figure.
//   - the stills: drawn on request from the main thread and cached per sign; now the
//     picture each sign's worker draws after a send (also what goes to the broker) is served.
//   The goal of 60 MB is met with the page open and the lane on one thread (run alone, the
//   memory benchmark gives 53.7 / 56.3 / 56.3 MB). A send while a page is open and a preview
//   holds the lane starts a second lane thread with its own fonts, which ends 10 s later:
//   66-70 MB meanwhile (the figure just after the page, when the live-view benchmark's sends
//   ran less than 10 s before). That second thread maps the same font files again, so those
//   pages count twice in Rss but once in Pss: in three runs just after the page, Rss 55.6 /
//   55.7 / 67.1 MB, Pss 44.3 / 44.4 / 46.0 MB, of which Anonymous (heaps and stacks)
//   9.1 / 9.0 / 10.6 MB. Counted once a page, the agent stays under 60 MB throughout.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QTcpServer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "agent/console_http.h"
#include "agent/render_lane.h"
#include "cardsim/card_sim_host.h"
#include "render/headless.h"
#include "support/temp_dir.h"

namespace ledsign {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSigns = 50;

struct Card {
    Card() {
        ok = host.Open(&error);
        if (ok)
            host.Start();
    }
    int Transfers() {
        return host.Inspect([](const cardsim::CardSimulator& c) { return c.transfersCompleted(); });
    }
    bool WaitTransfers(int count) {
        return host.WaitUntil(
            [&](const cardsim::CardSimulator& c) { return c.transfersCompleted() >= count; },
            std::chrono::seconds(120));
    }
    cardsim::CardSimHost host;
    bool ok = false;
    std::string error;
};

int FreePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// The agent with its console and 50 signs, each sent the same project at start.
class Fleet {
  public:
    Fleet() : port_(FreePort()) {
        for (int i = 0; i < kSigns; ++i)
            cards_.push_back(std::make_unique<Card>());
        QStringList args = {"--broker", "none", "--http",
                            QStringLiteral("127.0.0.1:%1").arg(port_)};
        for (int i = 0; i < kSigns; ++i)
            args << "--sign"
                 << QStringLiteral("s%1=%2,card=KV-S1,project=%3")
                        .arg(i)
                        .arg(QString::fromStdString(cards_[i]->host.devicePath()),
                             QStringLiteral(LEDSIGN_EXAMPLES_DIR "/single_line.pro"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("STATE_DIRECTORY"), state_.path());
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(LEDSIGN_AGENT_PATH), args);
        process_.waitForStarted(10000);
        for (auto& card : cards_)
            ready_ = card->WaitTransfers(1) && ready_;
        // As a page sees it: every sign's state says its send is done.
        test::HttpClient http(port_);
        for (int waited = 0; ready_ && !AllSent(http) && waited < 60000; waited += 100)
            QThread::msleep(100);
        rssBeforePageKb_ = RssKb();
    }
    long rssBeforePageKb() const { return rssBeforePageKb_; }
    ~Fleet() {
        kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(30000))
            process_.kill();
    }
    bool ready() const { return ready_; }
    int port() const { return port_; }
    Card& card(int i) { return *cards_[i]; }
    long RssKb() const { return RollupKb("Rss:"); }
    // Font files mapped by several drawing threads count once a thread in Rss, once in Pss;
    // Anonymous is the heap and stacks alone.
    long PssKb() const { return RollupKb("Pss:"); }
    long AnonymousKb() const { return RollupKb("Anonymous:"); }
    long RollupKb(const QByteArray& field) const {
        QFile status(QStringLiteral("/proc/%1/smaps_rollup").arg(process_.processId()));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(field.size()).trimmed().split(' ').front().toLong();
        }
        return -1;
    }

  private:
    static bool AllSent(test::HttpClient& http) {
        const QJsonArray signs = http.Get(QStringLiteral("/api/signs")).json()["signs"].toArray();
        if (signs.size() != kSigns)
            return false;
        return std::all_of(signs.begin(), signs.end(), [](const QJsonValue& sign) {
            return sign["state"]["last_send"]["result"] == "sent";
        });
    }

    test::TempDir state_;
    int port_;
    std::vector<std::unique_ptr<Card>> cards_;
    QProcess process_;
    bool ready_ = true;
    long rssBeforePageKb_ = 0;
};

// Sends every request at once (the network manager keeps six connections, as a browser
// does) and waits for all; false when one failed.
bool FetchAll(QNetworkAccessManager& network, int port, const QStringList& paths) {
    int open = static_cast<int>(paths.size());
    bool ok = true;
    QEventLoop loop;
    for (const QString& path : paths) {
        QNetworkReply* reply = network.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path))));
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
            // A preview still being made is answered at once; the page shows the still meanwhile.
            const bool later =
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 503;
            ok = ok && (later ||
                        (reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty()));
            reply->deleteLater();
            if (--open == 0)
                loop.quit();
        });
    }
    loop.exec();
    return ok;
}

Fleet& SharedFleet() {
    static Fleet fleet;
    return fleet;
}

// What the page fetches on opening with 50 signs: its files, the signs, each live view and
// each show's frames.
void BM_ConsoleLoad50(benchmark::State& state) {
    Fleet& fleet = SharedFleet();
    if (!fleet.ready()) {
        state.SkipWithError("the cards did not all get their project");
        return;
    }
    QStringList paths = {"/", "/console.js", "/console.css", "/api/console", "/api/signs"};
    for (int i = 0; i < kSigns; ++i)
        paths << QStringLiteral("/api/signs/s%1/screen.png").arg(i)
              << QStringLiteral("/api/signs/s%1/preview.json").arg(i)
              << QStringLiteral("/api/signs/s%1/preview.png").arg(i);
    bool first = true;
    for (auto _ : state) {
        QNetworkAccessManager network;  // new connections, as a newly opened page
        const auto start = Clock::now();
        if (!FetchAll(network, fleet.port(), paths)) {
            state.SkipWithError("a request failed");
            return;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (first)
            state.counters["first_ms"] = seconds * 1000;
        first = false;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ConsoleLoad50)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// From the card completing a send to the page holding the new picture: the state event on
// the stream, then the picture fetched.
void BM_LiveViewAfterSend(benchmark::State& state) {
    Fleet& fleet = SharedFleet();
    if (!fleet.ready()) {
        state.SkipWithError("the cards did not all get their project");
        return;
    }
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> events(network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/events").arg(fleet.port())))));
    test::HttpClient http(fleet.port());
    int round = 0;
    for (auto _ : state) {
        const QByteArray text = QByteArray("Live ") + QByteArray::number(++round);
        Card& card = fleet.card(0);
        const int before = card.Transfers();
        events->readAll();
        http.Post(QStringLiteral("/api/signs/s0/text"), R"({"text": ")" + text + R"("})");
        card.WaitTransfers(before + 1);
        const auto sent = Clock::now();
        QByteArray seen;
        while (!seen.contains(R"("text":")" + text + R"(")")) {
            QEventLoop loop;
            QObject::connect(events.get(), &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
            seen += events->readAll();
        }
        const test::HttpReply picture =
            http.Get(QStringLiteral("/api/signs/s0/screen.png?v=%1").arg(round));
        if (picture.status != 200) {
            state.SkipWithError("no picture");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - sent).count());
    }
}
BENCHMARK(BM_LiveViewAfterSend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Resident memory with the console on and 50 signs: just after every card took its project
// (before_page), with a page open (its event stream) just after it loaded everything
// (rss: the render lane may still hold extra threads, each with its own fonts), and the same
// page open once the lane's extra threads ended (settled).
void BM_ConsoleMemory50(benchmark::State& state) {
    Fleet& fleet = SharedFleet();
    if (!fleet.ready()) {
        state.SkipWithError("the cards did not all get their project");
        return;
    }
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> events(network.get(
        QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/events").arg(fleet.port())))));
    QStringList paths = {"/", "/console.js", "/console.css", "/api/console", "/api/signs"};
    for (int i = 0; i < kSigns; ++i)
        paths << QStringLiteral("/api/signs/s%1/screen.png").arg(i)
              << QStringLiteral("/api/signs/s%1/preview.json").arg(i)
              << QStringLiteral("/api/signs/s%1/preview.png").arg(i);
    long rss = 0, pss = 0, anonymous = 0, settled = 0;
    for (auto _ : state) {
        // Until every preview is made, as the page asks again for those still being made.
        for (int round = 0; round < 120; ++round) {
            int later = 0;
            QEventLoop loop;
            int open = static_cast<int>(paths.size());
            for (const QString& path : paths) {
                QNetworkReply* reply = network.get(QNetworkRequest(
                    QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(fleet.port()).arg(path))));
                QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                    later +=
                        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 503;
                    reply->deleteLater();
                    if (--open == 0)
                        loop.quit();
                });
            }
            loop.exec();
            if (later == 0)
                break;
            QThread::sleep(1);
        }
        rss = fleet.RssKb();
        pss = fleet.PssKb();
        anonymous = fleet.AnonymousKb();
        QEventLoop wait;
        QTimer::singleShot(
            std::chrono::milliseconds(agent::RenderLane::kIdleRetire) + std::chrono::seconds(3),
            &wait, &QEventLoop::quit);
        wait.exec();
        settled = fleet.RssKb();
    }
    state.counters["before_page_MB"] = static_cast<double>(fleet.rssBeforePageKb()) / 1024.0;
    state.counters["rss_MB"] = static_cast<double>(rss) / 1024.0;
    state.counters["pss_MB"] = static_cast<double>(pss) / 1024.0;
    state.counters["anonymous_MB"] = static_cast<double>(anonymous) / 1024.0;
    state.counters["settled_MB"] = static_cast<double>(settled) / 1024.0;
}
BENCHMARK(BM_ConsoleMemory50)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledsign

int main(int argc, char** argv) {
    ledsign::PrepareHeadlessGui();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
