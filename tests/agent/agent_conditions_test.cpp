// ledsign-agent under real conditions: the newest show survives broker restarts (with and
// without persistence) and the agent's own death; an MQTT 5 refusal is outlived; a card that
// never acknowledges an order holds up nothing; sign names in Chinese; every character a text
// can hold; and Home Assistant's discovery checked against its schemas. The real binary, a
// mosquitto of the test's own and simulated cards.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <memory>
#include <set>

#include "agent_process.h"
#include "ha_discovery_schema.h"
#include "mosquitto_broker.h"
#include "mqtt_watcher.h"
#include "support/temp_dir.h"

namespace ledsign::test {
namespace {

using namespace std::chrono_literals;

// Runs the real ledsign-agent binary against a private mosquitto broker and simulated sign cards,
// and checks how it behaves when things go wrong. The fixture supplies the broker, a watcher
// subscribed to every topic, a temporary home directory, and helpers that build command lines,
// publish orders and wait for a sign's JSON state. The call order matters: a test that needs
// broker options sets them first, then calls StartBroker, and only then starts an agent. The home
// directory is kept between agent runs inside one test, so a restarted agent finds what the
// earlier one stored.
class AgentConditionsTest : public testing::Test {
  protected:
    // Skipping here means no test body runs when mosquitto is absent, so no test can fail for lack
    // of the broker.
    void SetUp() override {
        if (!broker_.available())
            GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
    }
    // Kept apart from SetUp because some tests must set up the broker before it starts, such as
    // retained persistence or a password. The watcher can only connect once the port exists.
    void StartBroker() {
        ASSERT_TRUE(broker_.Start());
        watcher_ = std::make_unique<MqttWatcher>(broker_.port(), QStringLiteral("#"));
    }
    // Every agent gets the prefix "test", so sign topics are test/<sign>/... and status is
    // test/agent/<id>/status. The value 1 for --retry-max is the smallest the command line
    // accepts; 0 is refused in the config tests.
    QStringList Args(const QStringList& signs, const char* id = "t1") const {
        QStringList args = {"--broker",   broker_.url(),         "--prefix",    "test",
                            "--agent-id", QString::fromUtf8(id), "--retry-max", "1"};
        for (const QString& sign : signs)
            args << "--sign" << sign;
        return args;
    }
    // Builds the NAME=PORT,card=... form that --sign parses. For example, "hall" on device
    // /dev/pts/5 gives "hall=/dev/pts/5,card=KV-S1".
    static QString Sign(const QString& name, SimCard& card) {
        return QStringLiteral("%1=%2,card=KV-S1").arg(name, QString::fromStdString(card.device()));
    }
    // Publishes to test/<sign>/<verb>, for example test/hall/text/set. Only orders sent with
    // retain set come back to a client that reconnects.
    void Order(const QString& sign, const char* verb, const QByteArray& payload,
               bool retain = false) {
        watcher_->Publish(QStringLiteral("test/%1/%2").arg(sign, QString::fromUtf8(verb)), payload,
                          retain);
    }
    bool WaitState(const QString& sign, const std::function<bool(const QJsonObject&)>& done) {
        return watcher_->WaitForJson(QStringLiteral("test/%1/state").arg(sign), done);
    }
    QString StateText(const QString& sign) {
        return QString::fromUtf8(watcher_->Last(QStringLiteral("test/%1/state").arg(sign)));
    }
    // ASSERT_TRUE inside a void helper ends only this helper, not the calling test. The agent's
    // log is printed so a failed connection can be diagnosed.
    void WaitOnline(AgentProcess& agent, const char* id = "t1") {
        ASSERT_TRUE(watcher_->WaitFor(QStringLiteral("test/agent/%1/status").arg(id),
                                      [](const QByteArray& p) { return p == "online"; }))
            << agent.Log().toStdString();
    }
    // Both extractors return an empty string when the key is missing, so a wait predicate stays
    // false until the state has the field.
    static QString Showing(const QJsonObject& state) {
        return state["showing"].toObject()["text"].toString();
    }
    static QString Result(const QJsonObject& state) {
        return state["last_send"].toObject()["result"].toString();
    }

    // Used as the agent's home directory. The agent-killed case relies on it surviving the first
    // agent process.
    TempDir home_;
    MosquittoBroker broker_;
    std::unique_ptr<MqttWatcher> watcher_;
};

// The three ways of breaking the link between agent and card. A broker restart that keeps retained
// messages replays the retained project; one that forgets them does not; killing the agent forces
// it to rebuild from its home directory.
enum class Interruption { kBrokerRestartKeepingRetained, kBrokerRestartForgetting, kAgentKilled };

class NewestShowTest : public AgentConditionsTest,
                       public testing::WithParamInterface<Interruption> {};

// Builds one state per case, then applies the interruption: a retained project (transfer 1)
// followed by a newer, non-retained text (transfer 2). The newer text must still be shown
// afterwards and the card must get nothing more until a fresh order arrives.
TEST_P(NewestShowTest, TextAfterARetainedProject_SurvivesTheInterruption_NothingSentAgain) {
    if (GetParam() == Interruption::kBrokerRestartKeepingRetained)
        broker_.KeepRetained();
    StartBroker();
    SimCard card;
    auto agent = std::make_unique<AgentProcess>();
    agent->Start(Args({Sign("hall", card)}), home_);
    WaitOnline(*agent);
    Order("hall", "project/set", ReadExample("single_line.pro"), true);
    // The retained project is transfer 1.
    ASSERT_TRUE(WaitTransfers(card, 1)) << agent->Log().toStdString();
    Order("hall", "text/set", "newer text");
    // A queue of 0 means the text is fully handled, not just accepted.
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return Showing(s) == "newer text" && s["queue"] == 0;
    })) << StateText("hall").toStdString();
    ASSERT_TRUE(WaitTransfers(card, 2));

    switch (GetParam()) {
        case Interruption::kBrokerRestartKeepingRetained:
        case Interruption::kBrokerRestartForgetting:
            ASSERT_TRUE(broker_.Restart());
            WaitOnline(*agent);
            break;
        case Interruption::kAgentKilled:
            agent->Kill();
            // The new process uses the same home_, so whatever the first one stored is all it has
            // to go on.
            agent = std::make_unique<AgentProcess>();
            agent->Start(Args({Sign("hall", card)}), home_);
            WaitOnline(*agent);
            // The kept show is taken back without a send: the card has it.
            ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
                return Showing(s) == "newer text" && Result(s) == "unchanged";
            })) << StateText("hall").toStdString();
            // A null "online" shows the card was never contacted, so the show was restored from
            // what was stored, not read back from the card.
            EXPECT_TRUE(StateText("hall").contains("\"online\":null"))
                << "the card was not asked: " << StateText("hall").toStdString();
            break;
    }
    // When the broker forgets retained messages, the project is never delivered again, so there is
    // nothing to recognise.
    if (GetParam() != Interruption::kBrokerRestartForgetting) {
        // The retained project came again and was recognised.
        ASSERT_TRUE(agent->WaitForLog("was applied before")) << agent->Log().toStdString();
    }
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return Showing(s) == "newer text" && s["queue"] == 0;
    })) << StateText("hall").toStdString();
    // Gives any wrong resend time to reach the card before the count is checked.
    QThread::msleep(500);
    EXPECT_EQ(Transfers(card), 2) << agent->Log().toStdString();

    // Only a new order changes the show.
    Order("hall", "project/set", ReadExample("single_line.pro"));
    EXPECT_TRUE(WaitTransfers(card, 3)) << agent->Log().toStdString();
    EXPECT_EQ(agent->Terminate(), 0);
    // This is the Qt warning printed when timers are stopped from the wrong thread. Shutdown must
    // be clean as well as returning 0.
    EXPECT_FALSE(agent->Log().contains("Timers cannot be stopped")) << agent->Log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Interruptions, NewestShowTest,
                         testing::Values(Interruption::kBrokerRestartKeepingRetained,
                                         Interruption::kBrokerRestartForgetting,
                                         Interruption::kAgentKilled),
                         [](const testing::TestParamInfo<Interruption>& info) {
                             switch (info.param) {
                                 case Interruption::kBrokerRestartKeepingRetained:
                                     return "BrokerRestartKeepingRetained";
                                 case Interruption::kBrokerRestartForgetting:
                                     return "BrokerRestartForgetting";
                                 case Interruption::kAgentKilled:
                                     return "AgentKilled";
                             }
                             // Never reached for a valid enum value. It only gives the name
                             // generator a return on every path.
                             return "";
                         });

// The broker demands a password. The agent reads it from a file and connects with MQTT 5, then
// loses it and gets it back. The refusal must be logged with its reason, and the agent must
// reconnect by itself.
TEST_F(AgentConditionsTest, Mqtt5Refused_NamedAndOutlived_ReconnectsOncePasswordIsBack) {
    const QString password = QStringLiteral("right-Passw0rd");
    ASSERT_TRUE(broker_.RequirePassword("signs", password));
    ASSERT_TRUE(broker_.Start());
    // The watcher needs the same credentials, otherwise it could not see the agent's status or
    // send orders.
    watcher_ =
        std::make_unique<MqttWatcher>(broker_.port(), QStringLiteral("test/#"), "signs", password);
    QFile file(home_.Path(QStringLiteral("password")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file ends with a newline; the agent connecting below shows that the trailing newline is
    // not taken as part of the password.
    file.write(password.toUtf8() + "\n");
    file.close();
    SimCard card;
    AgentProcess agent;
    agent.Start(Args({Sign("hall", card)})
                    << "--user"
                    << "signs"
                    << "--password-file" << file.fileName() << "--mqtt-version"
                    << "5",
                home_);
    WaitOnline(agent);

    // Only a restart makes the agent reconnect and meet the changed password.
    ASSERT_TRUE(broker_.SetPassword("signs", "changed-elsewhere"));
    ASSERT_TRUE(broker_.Restart());
    // mosquitto answers a wrong password "not authorised".
    ASSERT_TRUE(agent.WaitForLog("refused the connection: not authorised"))
        << agent.Log().toStdString();
    // The MQTT 5 reason code must be turned into words, not left as an unnamed code.
    EXPECT_FALSE(agent.Log().contains("unknown reason"));

    ASSERT_TRUE(broker_.SetPassword("signs", password));
    // Reload, not Restart: the broker keeps running, so reconnecting depends only on the agent's
    // own retry loop.
    broker_.Reload();
    ASSERT_TRUE(watcher_->WaitFor(QStringLiteral("test/agent/t1/status"), [](const QByteArray& p) {
        return p == "online";
    })) << agent.Log().toStdString();
    Order("hall", "text/set", "back");
    EXPECT_TRUE(WaitTransfers(card, 1)) << agent.Log().toStdString();
    // The password must not leak into the log, even in connection messages.
    EXPECT_FALSE(agent.Log().contains(password));
}

// The card gets transfers but never replies to commands. A power order queued before a text must
// not block the text; it fails after a bounded number of tries and leaves the queue empty.
TEST_F(AgentConditionsTest, PowerNeverAcknowledged_FailsAfterBoundedTries_TextStillArrives) {
    StartBroker();
    cardsim::CardOptions deaf;
    // kNone means every command goes unanswered. Transfers still work, which is why the text can
    // arrive.
    deaf.faults.commandReply = cardsim::CommandReply::kNone;
    SimCard card(deaf);
    AgentProcess agent;
    agent.Start(Args({Sign("hall", card)}), home_);
    WaitOnline(agent);
    // Sent first, so the text queues behind a power order that can never succeed.
    Order("hall", "power/set", "OFF");
    Order("hall", "text/set", "still arrives");
    ASSERT_TRUE(WaitTransfers(card, 1)) << agent.Log().toStdString();
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return Showing(s) == "still arrives";
    })) << StateText("hall").toStdString();
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        const QJsonObject last = s["last_send"].toObject();
        // Five tries is the bound the agent reports. A queue of 0 shows the failed power order was
        // removed, not kept.
        return last["order"] == "power" && last["result"] == "failed" && s["queue"] == 0 &&
               last["reason"].toString().contains("gave up after 5 tries");
    })) << StateText("hall").toStdString();
    // A later order is tried afresh.
    Order("hall", "text/set", "after");
    // A second transfer shows the failed power order left no lasting block.
    EXPECT_TRUE(WaitTransfers(card, 2));
}

// Four signs whose names are non-ASCII or differ only in '.' versus '_' must each get their own
// Home Assistant entities. Every discovery config must pass the schema check and carry distinct
// ids.
TEST_F(AgentConditionsTest, ChineseSignNames_EachItsOwnEntities_EveryConfigValid) {
    StartBroker();
    SimCard hall, door, dot, underscore;
    AgentProcess agent;
    const QString hallName = QString::fromUtf8("大厅");
    const QString doorName = QString::fromUtf8("门口");
    agent.Start(Args({Sign(hallName, hall), Sign(doorName, door), Sign("a.b", dot),
                      Sign("a_b", underscore)}),
                home_);
    WaitOnline(agent);
    // Each sign's order reaches its own card.
    Order(hallName, "text/set", "欢迎");
    ASSERT_TRUE(WaitTransfers(hall, 1)) << agent.Log().toStdString();
    // The door card staying at 0 shows the order topic for one non-ASCII name did not also match
    // the other.
    EXPECT_EQ(Transfers(door), 0);

    // Subscribes only after the agent has published, so it can receive the configs only if they
    // were retained.
    MqttWatcher late(broker_.port(), QStringLiteral("homeassistant/#"));
    // 8 entities a sign; a late subscriber sees them all retained.
    std::map<QString, QByteArray> configs;
    // Polls every 20 ms for up to 300 rounds, about 6 seconds, until all 32 configs (4 signs × 8)
    // have arrived.
    for (int i = 0; i < 300 && configs.size() < 32; ++i) {
        QThread::msleep(20);
        configs = late.All();
    }
    ASSERT_EQ(configs.size(), 32u);
    std::set<QString> uniqueIds, entityIds;
    for (const auto& [topic, payload] : configs) {
        const QStringList problems =
            CheckHomeAssistantDiscovery(topic.section(u'/', 1, 1), payload);
        EXPECT_TRUE(problems.isEmpty())
            << topic.toStdString() << ": " << problems.join("; ").toStdString();
        const QJsonObject config = QJsonDocument::fromJson(payload).object();
        uniqueIds.insert(config["unique_id"].toString());
        entityIds.insert(config["default_entity_id"].toString());
    }
    // "a.b" and "a_b" must still give different ids; a set of 32 means no two of the 32 configs
    // share one.
    EXPECT_EQ(uniqueIds.size(), 32u);
    EXPECT_EQ(entityIds.size(), 32u);
}

// Three agent runs share one home directory. When a sign is dropped from the configuration, or the
// agent id changes, the next run must clear the retained topics it no longer owns.
TEST_F(AgentConditionsTest, RemovedSignsAndRenamedAgent_OldConfigsTakenOff) {
    StartBroker();
    SimCard hall, door;
    auto configOf = [](const char* agent, const char* sign) {
        return QStringLiteral("homeassistant/text/%1/%2-message/config").arg(agent, sign);
    };
    // For each topic in gone, waits for an empty payload, which is how a retained MQTT message is
    // cleared. The agent is then stopped cleanly so the next run starts afresh.
    auto run = [&](const char* id, const QStringList& signs, const QStringList& gone) {
        AgentProcess agent;
        agent.Start(Args(signs, id), home_);
        WaitOnline(agent, id);
        for (const QString& topic : gone) {
            EXPECT_TRUE(watcher_->WaitFor(topic, [](const QByteArray& p) { return p.isEmpty(); }))
                << topic.toStdString() << "\n"
                << agent.Log().toStdString();
        }
        EXPECT_EQ(agent.Terminate(), 0);
    };
    run("t1", {Sign("hall", hall), Sign("door", door)}, {});
    // Confirms the first run really published the door config, so the later check that it was
    // cleared means something.
    ASSERT_FALSE(watcher_->Last(configOf("t1", "door")).isEmpty());
    // The door sign is no longer configured: its retained state goes too.
    run("t1", {Sign("hall", hall)}, {configOf("t1", "door"), "test/door/state"});
    // The agent is renamed: its entities are published under the new id only.
    run("t2", {Sign("hall", hall)}, {configOf("t1", "hall")});
    // The clearing must not remove the new id's own config.
    EXPECT_FALSE(watcher_->Last(configOf("t2", "hall")).isEmpty());
}

// Two agents with separate home directories both serve a sign called "hall". Each must notice the
// other and log a warning naming the other agent's id.
TEST_F(AgentConditionsTest, TwoAgentsWithOneSignName_EachWarnsOfTheOther) {
    StartBroker();
    SimCard one, two;
    AgentProcess first, second;
    first.Start(Args({Sign("hall", one)}, "t1"), home_);
    WaitOnline(first, "t1");
    TempDir otherHome;
    second.Start(Args({Sign("hall", two)}, "t2"), otherHome);
    WaitOnline(second, "t2");
    // A single order to hall reaches both agents, since they share the prefix and the sign name.
    Order("hall", "text/set", "both");
    EXPECT_TRUE(first.WaitForLog("sign hall is also served by agent t2"))
        << first.Log().toStdString();
    EXPECT_TRUE(second.WaitForLog("sign hall is also served by agent t1"))
        << second.Log().toStdString();
}

// Text with CJK, yen and euro characters must arrive intact. A version with '?' in place of ¥ must
// render differently, which shows ¥ is really drawn rather than replaced by '?'.
TEST_F(AgentConditionsTest, TextWithYen_ArrivesWhole_StateIsCleanUtf8) {
    StartBroker();
    SimCard card;
    AgentProcess agent;
    agent.Start(Args({Sign("hall", card)}), home_);
    WaitOnline(agent);
    const QString text = QString::fromUtf8("欢迎光临 ¥5 €3");
    Order("hall", "text/set", text.toUtf8());
    ASSERT_TRUE(WaitState("hall", [&](const QJsonObject& s) { return Showing(s) == text; }))
        << StateText("hall").toStdString();
    ASSERT_TRUE(WaitTransfers(card, 1));
    // The same text with '?' where ¥ was must look different on the sign.
    Order("hall", "text/set", QString::fromUtf8("欢迎光临 ?5 €3").toUtf8());
    ASSERT_TRUE(WaitTransfers(card, 2));
    // Inspect runs the lambda on the card simulator and returns its result. Here that is the dot
    // patterns of the last two transfers.
    const auto dots = card.host().Inspect([](const cardsim::CardSimulator& c) {
        const auto& all = c.transfers();
        return std::make_pair(all[all.size() - 2].dots, all.back().dots);
    });
    EXPECT_NE(dots.first, dots.second);
    // A payload that only looks like JSON is text.
    Order("hall", "text/set", "{time} Welcome");
    EXPECT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return Showing(s).endsWith(" Welcome") && Result(s) == "sent";
    })) << StateText("hall").toStdString();
}

// An 8 MiB text order is dropped by the broker before it reaches the agent. The small order after
// it must still be shown, and the agent must never have held the large one.
TEST_F(AgentConditionsTest, OversizedMessage_DroppedByTheBroker_NeverHeld) {
    StartBroker();
    SimCard card;
    AgentProcess agent;
    agent.Start(Args({Sign("hall", card)}) << "--mqtt-version"
                                           << "5",
                home_);
    WaitOnline(agent);
    // 8 × 1024 × 1024 = 8388608 bytes, the number the log check below looks for.
    Order("hall", "text/set", QByteArray(8 * 1024 * 1024, 'x'));
    Order("hall", "text/set", "small");
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) { return Showing(s) == "small"; }))
        << StateText("hall").toStdString();
    // Had the agent received or reported the oversized message, its size would likely show up in
    // the log.
    EXPECT_FALSE(agent.Log().contains("8388608")) << agent.Log().toStdString();
}

}  // namespace
}  // namespace ledsign::test
