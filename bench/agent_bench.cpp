// ledsign-agent as it runs (the real binary, a mosquitto of its own on the loopback and
// simulated cards): a text/set publish to the first block on the line; a group project to
// 20 signs on two agents against the same project to one sign, the cards paced at the
// line's speed; the agent's resident memory with 50 signs.
//
// Figures (Release, 2 shared cores, simulated cards):
// - text/set to the first block: 121 ms, of which 12-19 ms to the first byte (the MQTT hop,
//   the compile, the sign's queue). About 100 ms of the rest is the clock frame's reply read:
//   the transfer reads up to 511 bytes there, the simulated card answers one, and the read
//   ends 100 ms after it (the line's inter-byte timeout). With that read cut to one byte the
//   figure was 42 ms, but the read's length is what the card exchange asks for and a real
//   card's reply length there is not known: bytes left unread would be taken for the first
//   block's acknowledgement. So the 50 ms goal is out of reach without changing the exchange.
// - a group project: 1 sign 598 ms, 20 signs on two agents 626 ms (1.05 times).
// - a second sign's text while the first sign's show of six 4000 × 4000 pictures compiles
//   (seconds): the text on its card 233 ms after its publish, before the show in every round
//   (a Debug build, 2 shared cores). On one render thread the text waited for the whole show.
//   Since the render lane waits 200 ms before it starts a second thread: 277 ms (Release,
//   load 3 from a build beside it), still before the show in every round.
// - text/set to the first byte on the line, median of 20: 20.4 ms (goal 25 ms; load average
//   13 on the 2 cores while it ran).
// - a 60 MB text/set to a group of 50 signs and to one sign (MQTT 5: the broker drops it, the
//   agent told it the largest packet it takes): peak Rss 36.7 MB (goal 60 MB), Rss after
//   36.3 MB.
// - memory after a text to every sign: 1 sign Rss 32.4 MB (Pss 24.7), 50 signs Rss 35.0 MB
//   (Pss 27.3). Before the shows were compiled on one render thread, each sign's thread
//   loaded the fonts again: 50 signs Rss 98 MB (Pss 39.7).
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "agent/mosquitto_broker.h"
#include "agent/mqtt_watcher.h"
#include "cardsim/card_sim_host.h"

namespace ledsign {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBaud = 57600;

struct Card {
    explicit Card(bool paced) {
        host.pacing = {paced, kBaud};
        host.onTraffic = [this](bool fromPc, std::span<const uint8_t> bytes) {
            if (fromPc)
                received += bytes.size();
        };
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
    std::atomic<size_t> received{0};
    bool ok = false;
    std::string error;
};

class Agent {
  public:
    Agent(const test::MosquittoBroker& broker, const QString& id,
          const std::vector<std::unique_ptr<Card>>& cards, int first, int count) {
        QStringList args = {"--broker",   broker.url(), "--prefix",           "bench",
                            "--agent-id", id,           "--discovery-prefix", "none"};
        for (int i = first; i < first + count; ++i)
            args << "--sign"
                 << QStringLiteral("s%1=%2,card=KV-S1,group=all")
                        .arg(i)
                        .arg(QString::fromStdString(cards[i]->host.devicePath()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("STATE_DIRECTORY"), state_.path());  // nothing remembered
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(LEDSIGN_AGENT_PATH), args);
        process_.waitForStarted(10000);
    }
    ~Agent() {
        kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(30000))
            process_.kill();
    }
    // A line of /proc/PID/smaps_rollup in kilobytes ("Rss", "Pss"). Pss counts pages shared
    // with other processes (Qt's libraries, the font file) in part only.
    long MemoryKb(const QByteArray& key) const {
        if (key == "VmHWM")
            return StatusKb(key);
        QFile status(QStringLiteral("/proc/%1/smaps_rollup").arg(process_.processId()));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(key + ':'))
                return line.mid(key.size() + 1).trimmed().split(' ').front().toLong();
        }
        return -1;
    }

    // A line of /proc/PID/status in kilobytes ("VmHWM": the peak resident size).
    long StatusKb(const QByteArray& key) const {
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(key + ':'))
                return line.mid(key.size() + 1).trimmed().split(' ').front().toLong();
        }
        return -1;
    }

  private:
    test::TempDir state_;
    QProcess process_;
};

bool WaitOnline(test::MqttWatcher& watcher, const char* id) {
    return watcher.WaitFor(QStringLiteral("bench/agent/%1/status").arg(id),
                           [](const QByteArray& p) { return p == "online"; });
}

QByteArray Example(const char* name) {
    QFile file(QStringLiteral(LEDSIGN_EXAMPLES_DIR "/") + QString::fromUtf8(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// From the publish to the first 512-byte block's bytes on the line (after the handshake);
// first_byte_ms: to the handshake's first byte.
void BM_TextSetToFirstBlock(benchmark::State& state) {
    test::MosquittoBroker broker;
    if (!broker.available() || !broker.Start()) {
        state.SkipWithError("mosquitto is not available");
        return;
    }
    std::vector<std::unique_ptr<Card>> cards;
    cards.push_back(std::make_unique<Card>(false));
    Agent agent(broker, QStringLiteral("b1"), cards, 0, 1);
    test::MqttWatcher watcher(broker.port(), QStringLiteral("bench/#"));
    if (!WaitOnline(watcher, "b1")) {
        state.SkipWithError("the agent did not come online");
        return;
    }
    Card& card = *cards[0];
    int n = 0;
    double firstByte = 0;  // ms to the first byte on the line: the agent's own part
    std::vector<double> firstBytes;
    for (auto _ : state) {
        const int before = card.Transfers();
        const size_t start = card.received;
        const auto t0 = Clock::now();
        watcher.Publish(QStringLiteral("bench/s0/text/set"),
                        QByteArray("Text ") + QByteArray::number(++n));
        while (card.received == start && Clock::now() - t0 < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        firstByte += ms;
        firstBytes.push_back(ms);
        while (card.received < start + 520 && Clock::now() - t0 < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        card.WaitTransfers(before + 1);
    }
    state.counters["first_byte_ms"] = firstByte / static_cast<double>(state.iterations());
    // The goal: median below 25 ms.
    std::sort(firstBytes.begin(), firstBytes.end());
    if (!firstBytes.empty())
        state.counters["first_byte_median_ms"] = firstBytes[firstBytes.size() / 2];
}
BENCHMARK(BM_TextSetToFirstBlock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A project to every sign of group "all", paced cards: 1 sign on one agent, then 20 signs
// on two agents. The goal: 20 signs take less than 1.5 times one.
void BM_GroupProject(benchmark::State& state) {
    const int signs = static_cast<int>(state.range(0));
    test::MosquittoBroker broker;
    if (!broker.available() || !broker.Start()) {
        state.SkipWithError("mosquitto is not available");
        return;
    }
    std::vector<std::unique_ptr<Card>> cards;
    for (int i = 0; i < signs; ++i)
        cards.push_back(std::make_unique<Card>(true));
    const int half = (signs + 1) / 2;
    Agent first(broker, QStringLiteral("b1"), cards, 0, half);
    std::unique_ptr<Agent> second;
    if (signs > half)
        second = std::make_unique<Agent>(broker, QStringLiteral("b2"), cards, half, signs - half);
    test::MqttWatcher watcher(broker.port(), QStringLiteral("bench/#"));
    if (!WaitOnline(watcher, "b1") || (second && !WaitOnline(watcher, "b2"))) {
        state.SkipWithError("the agents did not come online");
        return;
    }
    QByteArray project = Example("demo.pro");
    int round = 0;
    for (auto _ : state) {
        // A different show each round, so that none is skipped as already shown.
        ++round;
        QByteArray changed = project;
        changed.replace("</LEDProject>", "<!-- " + QByteArray::number(round) + " --></LEDProject>");
        std::vector<int> before;
        for (auto& card : cards)
            before.push_back(card->Transfers());
        const auto t0 = Clock::now();
        watcher.Publish(QStringLiteral("bench/group/all/project/set"), changed);
        for (int i = 0; i < signs; ++i)
            cards[i]->WaitTransfers(before[i] + 1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        // The next round must not find a send still finishing.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    state.counters["signs"] = signs;
}
BENCHMARK(BM_GroupProject)
    ->Arg(1)
    ->Arg(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A show of six different 4000 × 4000 grey pictures (the most a project may hold together),
// as a project for a 128 × 32 sign; round makes each show differ from the last.
QByteArray PictureHeavyProject(int round) {
    QByteArray groups;
    for (int i = 0; i < 6; ++i) {
        QImage image(4000, 4000, QImage::Format_Grayscale8);
        image.fill(0);
        QPainter(&image).fillRect(QRect(i * 400 + round % 50, i * 300, 1200, 900),
                                  QColor(255, 255, 255));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        groups += "{\\pict\\pngblip\\picwgoal480\\pichgoal480 " + png.toHex() + "}";
    }
    return "<LEDProject>\n<Screen NodeName=\"heavy\" Width=\"128\" Height=\"32\" "
           "OpenColseFlag=\"0\" openTime=\"8-0\" closeTime=\"17-30\" ScanMode=\"49\" "
           "OE=\"1\">\n<Program NodeName=\"p\">\n<Unit NodeName=\"t\" type=\"0\" "
           "left=\"3\" top=\"3\" right=\"131\" bottom=\"35\" EnterMode=\"1\" "
           "EnterSpeed=\"10\" StillTime=\"0\">{\\rtf1\\ansi\\ansicpg936\\deff0"
           "{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\pard\\f0\\fs24 " +
           groups + "\\par\n}\n</Unit>\n</Program>\n</Screen>\n</LEDProject>\n";
}

// From a text/set to sign s1 until its card has the whole text, while sign s0's
// picture-heavy show (published just before) still compiles; heavy_done counts the rounds in
// which s0's show had already reached its card (0: the text never waited for it).
void BM_SecondSignWhileHeavyShowRenders(benchmark::State& state) {
    test::MosquittoBroker broker;
    if (!broker.available() || !broker.Start()) {
        state.SkipWithError("mosquitto is not available");
        return;
    }
    std::vector<std::unique_ptr<Card>> cards;
    cards.push_back(std::make_unique<Card>(false));
    cards.push_back(std::make_unique<Card>(false));
    Agent agent(broker, QStringLiteral("b1"), cards, 0, 2);
    test::MqttWatcher watcher(broker.port(), QStringLiteral("bench/#"));
    if (!WaitOnline(watcher, "b1")) {
        state.SkipWithError("the agent did not come online");
        return;
    }
    int round = 0;
    int heavyDone = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray heavy = PictureHeavyProject(++round);
        const int heavyBefore = cards[0]->Transfers();
        const int textBefore = cards[1]->Transfers();
        state.ResumeTiming();
        watcher.Publish(QStringLiteral("bench/s0/project/set"), heavy);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its compile under way
        const auto t0 = Clock::now();
        watcher.Publish(QStringLiteral("bench/s1/text/set"),
                        QByteArray("Second ") + QByteArray::number(round));
        cards[1]->WaitTransfers(textBefore + 1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        heavyDone += cards[0]->Transfers() > heavyBefore ? 1 : 0;
        cards[0]->WaitTransfers(heavyBefore + 1);
    }
    state.counters["heavy_done"] = heavyDone;
}
BENCHMARK(BM_SecondSignWhileHeavyShowRenders)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Resident memory of one agent with 1 and with 50 signs, after each was sent a text.
void BM_AgentMemory(benchmark::State& state) {
    const int kSigns = static_cast<int>(state.range(0));
    test::MosquittoBroker broker;
    if (!broker.available() || !broker.Start()) {
        state.SkipWithError("mosquitto is not available");
        return;
    }
    std::vector<std::unique_ptr<Card>> cards;
    for (int i = 0; i < kSigns; ++i)
        cards.push_back(std::make_unique<Card>(false));
    Agent agent(broker, QStringLiteral("b1"), cards, 0, kSigns);
    test::MqttWatcher watcher(broker.port(), QStringLiteral("bench/#"));
    if (!WaitOnline(watcher, "b1")) {
        state.SkipWithError("the agent did not come online");
        return;
    }
    watcher.Publish(QStringLiteral("bench/group/all/text/set"), "Memory {time}");
    for (auto& card : cards)
        card->WaitTransfers(1);
    long rss = 0, pss = 0;
    for (auto _ : state) {
        rss = agent.MemoryKb("Rss");
        pss = agent.MemoryKb("Pss");
    }
    state.counters["rss_MB"] = static_cast<double>(rss) / 1024.0;
    state.counters["pss_MB"] = static_cast<double>(pss) / 1024.0;
}
BENCHMARK(BM_AgentMemory)->Arg(1)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

// 50 signs, then a 60 MB text/set to all of them and one to a single sign: the agent tells
// the broker (MQTT 5) the largest packet it takes, so the broker drops these and the agent
// never holds them. The goal: the peak resident size stays below 60 MB.
void BM_AgentMemoryUnderAHugePayload(benchmark::State& state) {
    constexpr int kSigns = 50;
    test::MosquittoBroker broker;
    if (!broker.available() || !broker.Start()) {
        state.SkipWithError("mosquitto is not available");
        return;
    }
    std::vector<std::unique_ptr<Card>> cards;
    for (int i = 0; i < kSigns; ++i)
        cards.push_back(std::make_unique<Card>(false));
    Agent agent(broker, QStringLiteral("b1"), cards, 0, kSigns);
    test::MqttWatcher watcher(broker.port(), QStringLiteral("bench/agent/#"));
    if (!WaitOnline(watcher, "b1")) {
        state.SkipWithError("the agent did not come online");
        return;
    }
    watcher.Publish(QStringLiteral("bench/group/all/text/set"), "Memory {time}");
    for (auto& card : cards)
        card->WaitTransfers(1);
    const QByteArray huge(60 * 1024 * 1024, 'x');
    long rss = 0, peak = 0;
    for (auto _ : state) {
        watcher.Publish(QStringLiteral("bench/group/all/text/set"), huge);
        watcher.Publish(QStringLiteral("bench/s0/text/set"), huge);
        // After the huge ones, a small one: once it is sent, the huge ones have passed.
        watcher.Publish(QStringLiteral("bench/s0/text/set"), "after");
        cards[0]->WaitTransfers(2);
        rss = agent.MemoryKb("Rss");
        peak = agent.MemoryKb("VmHWM");
    }
    state.counters["rss_MB"] = static_cast<double>(rss) / 1024.0;
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(BM_AgentMemoryUnderAHugePayload)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ledsign

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
