// ledsign-agent's web console as a browser uses it (the real binary, no broker, 50 simulated
// cards): the page with 50 signs loaded, what the page fetches at once; from a card taking a
// send to the page's live view having the new picture (event, then picture); the agent's
// resident memory with the console on and 50 signs.
//
// Goals: load < 1 s, live view < 200 ms after the send completes, memory < 60 MB.
//
// Figures (Release, 2 shared cores, simulated cards, single_line.pro on every sign):
// - page load with 50 signs: 0.97 s the first time (stills made on request, previews still
//   being made answer 503 at once), 0.5-0.6 s after.
// - live view after a send: 13-22 ms.
// - memory: 79 MB once every sign's show was played for its preview, 92 MB after the page was
//   loaded, when stills and previews were drawn off the render lane. On another machine
//   (same build): 113 / 125 MB then; 90-100 / 117-128 MB with both drawn on the agent's
//   render lane. The same agent and signs without the console take 84 MB there, and 89 MB
//   with the console but no previews: the console's own share is small, most of the figure
//   is the agent with 50 project files (agent_bench's 37-49 MB is 50 texts over a broker).
//   The goal of 60 MB is not met.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTcpServer>
#include <chrono>
#include <memory>
#include <vector>

#include "agent/console_http.h"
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
    long RssKb() const {
        QFile status(QStringLiteral("/proc/%1/smaps_rollup").arg(process_.processId()));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Rss:"))
                return line.mid(4).trimmed().split(' ').front().toLong();
        }
        return -1;
    }

  private:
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

// Resident memory with the console on, 50 signs, after the page was loaded.
void BM_ConsoleMemory50(benchmark::State& state) {
    Fleet& fleet = SharedFleet();
    long rss = 0;
    for (auto _ : state)
        rss = fleet.RssKb();
    state.counters["rss_MB"] = static_cast<double>(rss) / 1024.0;
    state.counters["before_page_MB"] = static_cast<double>(fleet.rssBeforePageKb()) / 1024.0;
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
