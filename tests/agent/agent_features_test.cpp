// ledsign-agent's schedules, live fields, Home Assistant discovery, a group across two
// agents, a card lost mid-send, and a run without a broker: the real binary, a mosquitto of
// the test's own and simulated cards.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <memory>

#include "agent_process.h"
#include "mosquitto_broker.h"
#include "mqtt_watcher.h"

namespace ledsign::test {
namespace {

// Runs the real agent binary with a private mosquitto broker and simulated cards to exercise its
// higher-level features. These are schedules with live fields and notices, Home Assistant
// discovery, group orders spread over two agents, recovery from a card lost mid-transfer, TLS
// checking of the broker, and a broker-less run from a config file. The fixture starts the broker
// and an all-topics watcher in SetUp, so each test only starts agents and publishes orders. The
// tests then wait on the retained test/<sign>/state JSON or on card transfer counts. Certificates
// for the TLS test are made at run time with openssl in a temporary directory.
class AgentFeaturesTest : public testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so the broker is never started when mosquitto is missing.
        if (!broker_.available())
            GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
        ASSERT_TRUE(broker_.Start());
        watcher_ = std::make_unique<MqttWatcher>(broker_.port(), QStringLiteral("#"));
    }
    QStringList Args(const char* id, const QStringList& signs) const {
        QStringList args = {"--broker",   broker_.url(),         "--prefix",    "test",
                            "--agent-id", QString::fromUtf8(id), "--retry-max", "1"};
        for (const QString& sign : signs)
            args << "--sign" << sign;
        return args;
    }
    // more is appended as written, so it must begin with a comma, as ",group=all" does.
    static QString Sign(const QString& name, SimCard& card, const char* more = "") {
        return QStringLiteral("%1=%2,card=KV-S1%3")
            .arg(name, QString::fromStdString(card.device()), QString::fromUtf8(more));
    }
    void WaitOnline(const char* id, AgentProcess& agent) {
        ASSERT_TRUE(watcher_->WaitFor(QStringLiteral("test/agent/%1/status").arg(id),
                                      [](const QByteArray& p) { return p == "online"; }))
            << agent.Log().toStdString();
    }
    bool WaitState(const char* sign, const std::function<bool(const QJsonObject&)>& done) {
        return watcher_->WaitForJson(QStringLiteral("test/%1/state").arg(sign), done);
    }
    static QString Showing(const QJsonObject& state) {
        return state["showing"].toObject()["text"].toString();
    }

    TempDir home_;
    MosquittoBroker broker_;
    std::unique_ptr<MqttWatcher> watcher_;
    // Stopped by its destructor when the test ends, unless a test terminates it first.
    AgentProcess agent_;
};

TEST_F(AgentFeaturesTest, ScheduleSetAndFields_ShownAndReported_BadScheduleRefusedInState) {
    SimCard card;
    agent_.Start(Args("t1", {Sign("hall", card)}), home_);
    WaitOnline("t1", agent_);
    // Retained, and it carries a {field:dish} placeholder that is still unset when the schedule
    // starts.
    watcher_->Publish("test/hall/schedule/set",
                      R"({"entries": [{"name": "menu", "text": "Menu {field:dish}"}]})", true);
    // With the field not yet published, the text shows as "Menu". The state reports the broker as
    // the schedule's source.
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        const QJsonObject schedule = s["schedule"].toObject();
        return schedule["active"] == "menu" && schedule["source"] == "broker" &&
               s["showing"].toObject()["kind"] == "schedule" && Showing(s) == "Menu";
    })) << watcher_->Last("test/hall/state").toStdString();

    watcher_->Publish("test/hall/field/dish", "Noodles 面条", true);
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return Showing(s) == "Menu Noodles 面条" && s["queue"] == 0;
    })) << watcher_->Last("test/hall/state").toStdString();
    // Two transfers: one for the schedule's first text and one after the field filled in.
    EXPECT_TRUE(WaitTransfers(card, 2));

    // A bare array is taken as the entries list. "25:00" is not a valid time, so the whole set is
    // refused.
    watcher_->Publish("test/hall/schedule/set", R"([{"name": "x", "from": "25:00"}])");
    EXPECT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return s["schedule"].toObject()["error"].toString().contains("entry \"x\": from must be") &&
               s["last_send"].toObject()["result"] == "refused" &&
               s["schedule"].toObject()["active"] == "menu";  // the last good one still runs
    })) << watcher_->Last("test/hall/state").toStdString();
    // A refused schedule causes no transfer.
    EXPECT_EQ(Transfers(card), 2);

    // A one-second notice shows the field's current value in its text.
    watcher_->Publish("test/hall/notify", R"({"text": "{field:dish}!", "seconds": 1})");
    EXPECT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return s["showing"].toObject()["kind"] == "notice" && Showing(s) == "Noodles 面条!";
    })) << watcher_->Last("test/hall/state").toStdString();
}

// Each sign gets eight retained discovery configs under
// homeassistant/<type>/<agent>/<sign>-<entity>/config. Each has the agent's status topic for
// availability and a device id built from the prefix and sign name. An agent started with
// --discovery-prefix none publishes none.
TEST_F(AgentFeaturesTest, HomeAssistantDiscovery_RetainedPerSign_OffWhenAsked) {
    SimCard card;
    agent_.Start(Args("t1", {Sign("hall", card)}), home_);
    WaitOnline("t1", agent_);
    struct Case {
        const char* topic;
        const char* commandTopic;
    };
    // An empty command topic marks entities that only report: the picture and the two sensors.
    const Case cases[] = {
        {"homeassistant/text/t1/hall-message/config", "test/hall/text/set"},
        {"homeassistant/notify/t1/hall-notice/config", "test/hall/notify"},
        {"homeassistant/select/t1/hall-effect/config", "test/hall/effect/set"},
        {"homeassistant/switch/t1/hall-power/config", "test/hall/power/set"},
        {"homeassistant/button/t1/hall-time_sync/config", "test/hall/time/sync"},
        {"homeassistant/image/t1/hall-picture/config", ""},
        {"homeassistant/sensor/t1/hall-state/config", ""},
        {"homeassistant/sensor/t1/hall-last_send/config", ""},
    };
    // A client that comes later sees them too: they are retained.
    MqttWatcher late(broker_.port(), QStringLiteral("homeassistant/#"));
    // Accepts any payload; this wait only makes sure the topic has arrived before LastJson reads
    // it.
    for (const Case& c : cases) {
        ASSERT_TRUE(late.WaitFor(QString::fromUtf8(c.topic), [](const QByteArray&) {
            return true;
        })) << c.topic;
        const QJsonObject config = late.LastJson(QString::fromUtf8(c.topic));
        EXPECT_EQ(config["availability"].toArray().first().toObject()["topic"],
                  "test/agent/t1/status")
            << c.topic;
        EXPECT_EQ(config["command_topic"].toString(), QString::fromUtf8(c.commandTopic));
        EXPECT_FALSE(config["unique_id"].toString().isEmpty());
        EXPECT_EQ(config["device"].toObject()["identifiers"].toArray().first(),
                  "ledsign-test-hall");
        // Only the two sensors reach the check: no command topic and no image_topic.
        if (!*c.commandTopic && !config.contains("image_topic")) {
            EXPECT_EQ(config["state_topic"], "test/hall/state");
        }
    }
    // The switch follows the state's power.
    watcher_->Publish("test/hall/power/set", "OFF");
    EXPECT_TRUE(WaitState("hall", [](const QJsonObject& s) { return s["power"] == "OFF"; }));
    // Terminating before the next agent makes sure its exit code is checked while it is still the
    // only agent.
    ASSERT_EQ(agent_.Terminate(), 0);

    SimCard other;
    AgentProcess quiet;
    quiet.Start(Args("t2", {Sign("door", other)}) << "--discovery-prefix"
                                                  << "none",
                home_);
    WaitOnline("t2", quiet);
    // The late watcher is still subscribed to homeassistant/#, so anything the quiet agent
    // published would be seen there.
    EXPECT_TRUE(late.Last("homeassistant/text/t2/door-message/config").isEmpty());
}

// Six signs are split three and three between two agents, all in group "all". One order on
// test/group/all/... must reach every card, whichever agent serves it.
TEST_F(AgentFeaturesTest, TwoAgents_AGroupOrderReachesAllSixSigns) {
    std::vector<std::unique_ptr<SimCard>> cards;
    QStringList first, second;
    for (int i = 0; i < 6; ++i) {
        cards.push_back(std::make_unique<SimCard>());
        (i < 3 ? first : second) << Sign(QStringLiteral("s%1").arg(i), *cards.back(), ",group=all");
    }
    AgentProcess other;
    agent_.Start(Args("t1", first), home_);
    other.Start(Args("t2", second), home_);
    WaitOnline("t1", agent_);
    WaitOnline("t2", other);
    watcher_->Publish("test/group/all/project/set", ReadExample("single_line.pro"));
    for (auto& card : cards)
        EXPECT_TRUE(WaitTransfers(*card, 1)) << agent_.Log().toStdString();
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = QStringLiteral("s%1").arg(i).toUtf8();
        EXPECT_TRUE(WaitState(name.constData(), [](const QJsonObject& s) {
            return s["last_send"].toObject()["result"] == "sent";
        })) << name.constData();
    }
}

// The card hangs up at block 3 of a transfer, so the send stays unfinished and is retried. Once
// the fault is cleared, the whole project must go through and the state report it sent and online.
TEST_F(AgentFeaturesTest, CardLostMidSend_SentInFullOnceItIsBack) {
    cardsim::CardOptions dropping;
    dropping.faults.hangUpAtBlock = 3;
    SimCard card(dropping, SimLine::kTcp);  // a device server: the same address after a drop
    agent_.Start(Args("t1", {Sign("hall", card)}), home_);
    WaitOnline("t1", agent_);
    watcher_->Publish("test/hall/project/set", ReadExample("effects.pro"));
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return s["last_send"].toObject()["result"] == "retrying" && s["online"] == false;
    })) << watcher_->Last("test/hall/state").toStdString();
    // Clears the fault inside the running simulator. The 0 is only there because Inspect returns
    // the lambda's result.
    card.host().Inspect([](cardsim::CardSimulator& c) {
        c.options().faults.hangUpAtBlock = 0;
        return 0;
    });
    EXPECT_TRUE(WaitTransfers(card, 1)) << agent_.Log().toStdString();
    EXPECT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return s["last_send"].toObject()["result"] == "sent" && s["online"] == true &&
               s["queue"] == 0;
    })) << watcher_->Last("test/hall/state").toStdString();
}

// With no broker, a config file alone drives the agent. A schedule that applies at all times must
// be shown in place of the sign's configured project, in a single transfer.
TEST(AgentAlone, WithoutABroker_TheConfiguredScheduleIsShown) {
    TempDir dir;
    SimCard card;
    QFile file(dir.Path("agent.toml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The examples directory macro is a string literal, so it joins the surrounding literal at
    // compile time.
    file.write(QStringLiteral("[[sign]]\nname = \"hall\"\nport = \"%1\"\ncard = \"KV-S1\"\n"
                              "project = \"" LEDSIGN_EXAMPLES_DIR "/single_line.pro\"\n\n"
                              "[[schedule]]\nname = \"always\"\ntext = \"Open {date}\"\n")
                   .arg(QString::fromStdString(card.device()))
                   .toUtf8());
    file.close();
    AgentProcess agent;
    agent.Start({"--config", file.fileName()}, dir);
    ASSERT_TRUE(WaitTransfers(card, 1)) << agent.Log().toStdString();
    EXPECT_TRUE(agent.WaitForLog("schedule sent")) << agent.Log().toStdString();
    EXPECT_TRUE(agent.Log().contains("no broker")) << agent.Log().toStdString();
    EXPECT_FALSE(agent.Log().contains("broker 127.0.0.1")) << agent.Log().toStdString();
    EXPECT_EQ(agent.Terminate(), 0);
    EXPECT_EQ(Transfers(card), 1);  // the scheduled show, not the project before it
}

// A throwaway authority and a certificate for 127.0.0.1 it signed, made with openssl.
bool MakeCertificates(const TempDir& dir) {
    // Runs openssl in the temporary directory and counts a run as successful only if it ends
    // within 60 seconds with exit code 0.
    const auto run = [&](const QStringList& args) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(QStringLiteral("openssl"), args);
        return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    };
    // P-256 keys written without a passphrase (-nodes), so neither the broker nor openssl needs a
    // password.
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile ext(dir.Path("ext"));
    ext.open(QIODevice::WriteOnly);
    // The IP subjectAltName lets a client that verifies the host match the server certificate
    // against 127.0.0.1.
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    // Two unrelated self-signed authorities, then a server certificate signed by ca.pem alone. The
    // && chain stops at the first openssl failure.
    return run(QStringList{"req", "-x509"} + ec +
               QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                           "/CN=ledsign test CA"}) &&
           run(QStringList{"req", "-x509"} + ec +
               QStringList{"-keyout", "other.key", "-out", "other.pem", "-days", "2", "-subj",
                           "/CN=someone else"}) &&
           run(QStringList{"req"} + ec +
               QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                           "/CN=127.0.0.1"}) &&
           run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext"});
}

TEST(AgentTls, TrustedAuthority_Connects_AnotherAuthority_RefusedWithAClearError) {
    TempDir dir;
    MosquittoBroker broker;
    // The test needs both tools, so it skips when either is missing.
    if (!broker.available() || QStandardPaths::findExecutable("openssl").isEmpty())
        GTEST_SKIP() << "mosquitto or openssl is not installed";
    ASSERT_TRUE(MakeCertificates(dir));
    broker.AddTlsListener(dir.Path("server.pem"), dir.Path("server.key"));
    ASSERT_TRUE(broker.Start());
    MqttWatcher watcher(broker.port(), QStringLiteral("test/#"));
    SimCard card;
    const auto args = [&](const char* id, const char* ca) {
        return QStringList{
            "--broker",
            QStringLiteral("mqtts://127.0.0.1:%1").arg(broker.tlsPort()),
            "--ca-file",
            dir.Path(QString::fromUtf8(ca)),
            "--prefix",
            "test",
            "--agent-id",
            QString::fromUtf8(id),
            "--sign",
            QStringLiteral("hall=%1,card=KV-S1").arg(QString::fromStdString(card.device()))};
    };
    AgentProcess trusting;
    trusting.Start(args("good", "ca.pem"), dir);
    ASSERT_TRUE(watcher.WaitFor("test/agent/good/status", [](const QByteArray& p) {
        return p == "online";
    })) << trusting.Log().toStdString();
    watcher.Publish("test/hall/text/set", "over TLS");
    EXPECT_TRUE(WaitTransfers(card, 1));

    AgentProcess wary;
    wary.Start(args("wary", "other.pem"), dir);
    EXPECT_TRUE(wary.WaitForLog(
        "TLS: certificate verify failed: the broker's certificate is not signed by"))
        << wary.Log().toStdString();
    // An agent that never connected cannot have published a status, so the topic stays empty.
    EXPECT_TRUE(watcher.Last("test/agent/wary/status").isEmpty());
}

}  // namespace
}  // namespace ledsign::test
