// ledsign-agent as it runs: the real binary, a mosquitto broker of the test's own on the
// loopback, and simulated cards on pseudo-terminals.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <memory>

#include "agent_process.h"
#include "mosquitto_broker.h"
#include "mqtt_watcher.h"
#include "support/temp_dir.h"

namespace ledsign::test {
namespace {

using namespace std::chrono_literals;

// Each test gets its own broker on the loopback, a watcher subscribed to everything under the
// "test" prefix, a scratch home directory and an agent process; the watcher is made only after the
// broker has started, because it connects to that broker's port.
class AgentBrokerTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!broker_.available())
            GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
        ASSERT_TRUE(broker_.Start());
        watcher_ = std::make_unique<MqttWatcher>(broker_.port(), QStringLiteral("test/#"));
    }

    // With prefix "test" and agent id "t1", sign topics are test/<sign>/... and the availability
    // topic is test/agent/t1/status; each sign given becomes one --sign option.
    QStringList Args(const QStringList& signs) const {
        QStringList args = {"--broker",   broker_.url(), "--prefix",    "test",
                            "--agent-id", "t1",          "--retry-max", "1"};
        for (const QString& sign : signs)
            args << "--sign" << sign;
        return args;
    }
    // Sign("hall", card, ",group=lobby") gives "hall=<the card's device>,card=KV-S1,group=lobby";
    // `more` must start with its own comma.
    static QString Sign(const char* name, SimCard& card, const char* more = "") {
        return QStringLiteral("%1=%2,card=KV-S1%3")
            .arg(QString::fromUtf8(name), QString::fromStdString(card.device()),
                 QString::fromUtf8(more));
    }
    // With retain set, the broker keeps the message and hands it to later subscribers, which the
    // restart test relies on.
    void Order(const char* sign, const char* verb, const QByteArray& payload, bool retain = false) {
        watcher_->Publish(QStringLiteral("test/%1/%2").arg(sign, verb), payload, retain);
    }
    bool WaitState(const char* sign, const std::function<bool(const QJsonObject&)>& done) {
        return watcher_->WaitForJson(QStringLiteral("test/%1/state").arg(sign), done);
    }
    // Waits until the agent has subscribed: its availability is published after that.
    void WaitOnline() {
        ASSERT_TRUE(watcher_->WaitFor(QStringLiteral("test/agent/t1/status"),
                                      [](const QByteArray& p) { return p == "online"; }))
            << agent_.Log().toStdString();
    }
    // Matches the state's last_send object: {"last_send":{"order":"text","result":"sent"}} passes
    // for ("text", "sent") and fails for any other order or result.
    static bool LastResult(const QJsonObject& state, const char* order, const char* result) {
        const QJsonObject last = state[QStringLiteral("last_send")].toObject();
        return last[QStringLiteral("order")] == QString::fromUtf8(order) &&
               last[QStringLiteral("result")] == QString::fromUtf8(result);
    }

    // Members are destroyed in reverse order, so the agent goes before the watcher and the broker,
    // and the home directory last.
    TempDir home_;
    MosquittoBroker broker_;
    std::unique_ptr<MqttWatcher> watcher_;
    AgentProcess agent_;
};

// One text order must give exactly one transfer on the card and a state naming that text, online,
// an empty queue and the card model; power and time orders are checked on the simulator itself.
TEST_F(AgentBrokerTest, TextPowerAndTimeReachTheCard_StateSaysWhatIsShown) {
    SimCard card;
    agent_.Start(Args({Sign("hall", card)}), home_);
    WaitOnline();

    Order("hall", "text/set", "Hello 你好");
    ASSERT_TRUE(WaitTransfers(card, 1)) << agent_.Log().toStdString();
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return s["showing"].toObject()["text"] == "Hello 你好" && s["online"] == true &&
               s["queue"] == 0 && s["card"] == "KV-S1";
    })) << watcher_->Last("test/hall/state").toStdString();

    Order("hall", "power/set", "OFF");
    EXPECT_TRUE(card.host().WaitUntil(
        [](const cardsim::CardSimulator& c) { return c.power() == false; }, kCardWait));
    Order("hall", "time/sync", "");
    EXPECT_TRUE(card.host().WaitUntil(
        [](const cardsim::CardSimulator& c) { return c.clock().has_value(); }, kCardWait));
    EXPECT_TRUE(
        WaitState("hall", [](const QJsonObject& s) { return LastResult(s, "time", "sent"); }));

    // After a clean stop the sign's state must read offline and the agent status "offline".
    EXPECT_EQ(agent_.Terminate(), 0);
    EXPECT_TRUE(WaitState("hall", [](const QJsonObject& s) { return s["online"] == false; }))
        << watcher_->Last("test/hall/state").toStdString() << "\n"
        << agent_.Log().toStdString();
    EXPECT_EQ(watcher_->Last("test/agent/t1/status"), "offline");
    // The credentials test shows that a refused broker login is logged with "<3>"; a clean run
    // must log no such line.
    EXPECT_FALSE(agent_.Log().contains("<3>")) << agent_.Log().toStdString();
}

// Every malformed order must end as "refused" with a non-empty reason containing the case's
// fragment; for the too-wide project the fragment is empty, and QString::contains("") is always
// true, so only a non-empty reason is required.
TEST_F(AgentBrokerTest, BadOrdersAreRefusedWithTheirReason_NothingIsSent) {
    SimCard card;
    agent_.Start(Args({Sign("hall", card)}), home_);
    WaitOnline();

    struct Case {
        const char* verb;
        QByteArray payload;
        const char* order;
        const char* reason;
    };
    // Only the Width attribute is changed, so the file stays well formed and the refusal has to
    // come from the screen size.
    QByteArray tooWide = ReadExample("single_line.pro");
    tooWide.replace("Width=\"256\"", "Width=\"4000\"");
    const Case cases[] = {
        {"text/set", R"({"txt": "x"})", "text", "{\"text\""},
        {"text/set", QByteArray(5000, 'a'), "text", "5000 bytes"},
        {"notify", "{", "notify", "JSON object"},
        {"power/set", "MAYBE", "power", "ON or OFF"},
        {"project/set", "<LEDProject", "project", "项目文件已经损坏"},
        {"project/set", QByteArray(2 * 1024 * 1024, ' '), "project", "bytes"},
        {"project/set", tooWide, "project", ""},  // the card cannot drive 4000 dots
    };
    for (const Case& c : cases) {
        Order("hall", c.verb, c.payload);
        EXPECT_TRUE(WaitState("hall",
                              [&](const QJsonObject& s) {
                                  return LastResult(s, c.order, "refused") &&
                                         s["last_send"].toObject()["reason"].toString().contains(
                                             QString::fromUtf8(c.reason)) &&
                                         !s["last_send"].toObject()["reason"].toString().isEmpty();
                              }))
            << c.verb << ": " << watcher_->Last("test/hall/state").toStdString();
        // The next case must not see this one's refusal.
        Order("hall", "text/set", "{}");
        WaitState("hall", [](const QJsonObject& s) {
            return s["last_send"].toObject()["reason"].toString().contains("{\"text\"");
        });
    }
    // Neither a counted transfer nor a single byte may reach the card for any refused order.
    EXPECT_EQ(Transfers(card), 0);
    EXPECT_TRUE(card.FromPc().empty());
}

// The three agent runs share home_; the second gets the retained project from the broker and
// reports it "unchanged" for the same card, while the third, on a new card, sends it.
TEST_F(AgentBrokerTest, RetainedProjectAfterARestart_NotSentAgainToTheSignThatHasIt) {
    SimCard card;
    agent_.Start(Args({Sign("hall", card)}), home_);
    WaitOnline();
    Order("hall", "project/set", ReadExample("single_line.pro"), true);
    ASSERT_TRUE(WaitTransfers(card, 1)) << agent_.Log().toStdString();
    ASSERT_EQ(agent_.Terminate(), 0);

    AgentProcess again;
    again.Start(Args({Sign("hall", card)}), home_);
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return LastResult(s, "project", "unchanged") && s["queue"] == 0;
    })) << watcher_->Last("test/hall/state").toStdString();
    // Still one transfer: the restart did not send the retained project again.
    EXPECT_EQ(Transfers(card), 1);
    ASSERT_EQ(again.Terminate(), 0);

    // Another card on the sign's place is sent the show.
    SimCard replaced;
    AgentProcess third;
    third.Start(Args({Sign("hall", replaced)}), home_);
    EXPECT_TRUE(WaitTransfers(replaced, 1)) << third.Log().toStdString();
    EXPECT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return LastResult(s, "project", "sent") && s["online"] == true;
    }));
}

// With noAnswerAtStep set to 1 the card stops answering, so the first text order stays queued as
// "retrying" with a reason; the second order arrives meanwhile.
TEST_F(AgentBrokerTest, CardOffline_RetriedWithTheReasonInState_NewestContentWins) {
    cardsim::CardOptions silent;
    silent.faults.noAnswerAtStep = 1;
    SimCard card(silent);
    agent_.Start(Args({Sign("hall", card)}), home_);
    WaitOnline();

    Order("hall", "text/set", "first");
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return LastResult(s, "text", "retrying") && s["online"] == false && s["queue"] == 1 &&
               !s["last_send"].toObject()["reason"].toString().isEmpty();
    })) << watcher_->Last("test/hall/state").toStdString();
    Order("hall", "text/set", "second");

    // Setting noAnswerAtStep back to 0 through Inspect lets the card answer again; the lambda's
    // return value is not used.
    card.host().Inspect([](cardsim::CardSimulator& c) {
        c.options().faults.noAnswerAtStep = 0;
        return 0;
    });
    ASSERT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return LastResult(s, "text", "sent") && s["online"] == true && s["queue"] == 0;
    })) << watcher_->Last("test/hall/state").toStdString();
    // Only the newer text is shown, and exactly one transfer is counted.
    EXPECT_EQ(watcher_->LastJson("test/hall/state")["showing"].toObject()["text"], "second");
    // The card counts a transfer once it has taken the closing 's', after the agent is done.
    EXPECT_TRUE(WaitTransfers(card, 1));
    EXPECT_EQ(Transfers(card), 1);  // "first" was overtaken before it could be sent
}

// The restarted broker holds no retained messages, so the second WaitOnline can only pass on a
// status the agent publishes again after it reconnects.
TEST_F(AgentBrokerTest, BrokerRestart_AgentReconnectsAndTakesOrdersAgain) {
    SimCard card;
    agent_.Start(Args({Sign("hall", card)}), home_);
    WaitOnline();
    ASSERT_TRUE(broker_.Restart());
    // The restarted broker knows nothing: "online" comes from the agent once it is back.
    WaitOnline();
    Order("hall", "text/set", "after restart");
    ASSERT_TRUE(WaitTransfers(card, 1)) << agent_.Log().toStdString();
    EXPECT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return s["showing"].toObject()["text"] == "after restart";
    }));
}

// Kill gives the agent no clean shutdown, so "offline" can only come from the broker publishing
// the agent's MQTT will.
TEST_F(AgentBrokerTest, AgentKilled_TheWillMarksItOffline) {
    SimCard card;
    agent_.Start(Args({Sign("hall", card)}), home_);
    WaitOnline();
    agent_.Kill();
    EXPECT_TRUE(watcher_->WaitFor(QStringLiteral("test/agent/t1/status"),
                                  [](const QByteArray& p) { return p == "offline"; }));
}

// A 50 ms reply delay keeps the effects project mid-transfer when the stop arrives; more than 2000
// bytes from the PC show that sending has begun.
TEST_F(AgentBrokerTest, SigtermDuringASend_EndsAfterTheBlockAndExits) {
    cardsim::CardOptions slow;
    slow.faults.replyDelayMs = 50;
    SimCard card(slow);
    agent_.Start(Args({Sign("hall", card)}), home_);
    WaitOnline();
    Order("hall", "project/set", ReadExample("effects.pro"));
    // A few blocks in, the service is told to stop.
    for (int i = 0; i < 12 && card.FromPc(2001).size() <= 2000; ++i) {
    }
    ASSERT_GT(card.FromPc().size(), 2000u);
    // The stop must still exit with 0, leave no completed transfer and report the project as
    // "cancelled" with the sign offline.
    EXPECT_EQ(agent_.Terminate(), 0) << agent_.Log().toStdString();
    EXPECT_EQ(Transfers(card), 0);
    EXPECT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return s["online"] == false && LastResult(s, "project", "cancelled");
    })) << watcher_->Last("test/hall/state").toStdString();
}

// hall and door share group "lobby" and office has none, so the group order must reach the first
// two and never office.
TEST_F(AgentBrokerTest, GroupOrderReachesEverySignOfTheGroup_NoticeThenTheShowAgain) {
    SimCard hall, door, office;
    agent_.Start(Args({Sign("hall", hall, ",group=lobby"), Sign("door", door, ",group=lobby"),
                       Sign("office", office)}),
                 home_);
    WaitOnline();
    watcher_->Publish("test/group/lobby/text/set", "Welcome");
    ASSERT_TRUE(WaitTransfers(hall, 1));
    ASSERT_TRUE(WaitTransfers(door, 1));
    EXPECT_TRUE(WaitState(
        "door", [](const QJsonObject& s) { return s["showing"].toObject()["text"] == "Welcome"; }));

    // With "seconds" set to 1, the notice ends quickly; hall's count goes from 1 to 3, one
    // transfer for the notice and one for "Welcome" shown again.
    Order("hall", "notify", R"({"text": "Fire drill", "effect": 16, "seconds": 1})");
    EXPECT_TRUE(WaitTransfers(hall, 3));  // the notice, then the regular show again
    EXPECT_TRUE(WaitState("hall", [](const QJsonObject& s) {
        return s["showing"].toObject()["kind"] == "text" &&
               s["showing"].toObject()["text"] == "Welcome" && s["queue"] == 0;
    })) << watcher_->Last("test/hall/state").toStdString();
    EXPECT_EQ(Transfers(office), 0);
}

// The agent starts with no broker to reach; the "not reached" log line shows it tried, and it must
// connect once the broker comes up, with no restart.
TEST(AgentBrokerLater, AgentStartedBeforeTheBroker_ConnectsWhenItComesUp) {
    TempDir home;
    MosquittoBroker broker;
    if (!broker.available())
        GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
    SimCard card;
    AgentProcess agent;
    agent.Start({"--broker", broker.url(), "--prefix", "test", "--agent-id", "t1", "--sign",
                 QStringLiteral("hall=%1,card=KV-S1").arg(QString::fromStdString(card.device()))},
                home);
    // Wait until the agent has tried and failed at least once.
    ASSERT_TRUE(agent.WaitForLog("not reached")) << agent.Log().toStdString();
    ASSERT_TRUE(broker.Start());
    MqttWatcher watcher(broker.port(), QStringLiteral("test/#"));
    ASSERT_TRUE(watcher.WaitFor("test/agent/t1/status", [](const QByteArray& p) {
        return p == "online";
    })) << agent.Log().toStdString();
    watcher.Publish("test/hall/text/set", "late broker");
    EXPECT_TRUE(WaitTransfers(card, 1));
}

// Two agents log in as the same user: one with a wrong password file, which must never come
// online, and one with the right file, whose trailing newline must not stop the login.
TEST(AgentCredentials, PasswordFromItsFile_NeverInTheLog) {
    TempDir home;
    MosquittoBroker broker;
    if (!broker.available())
        GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
    const QString password = QStringLiteral("s3cret-Passw0rd");
    ASSERT_TRUE(broker.RequirePassword("signs", password));
    ASSERT_TRUE(broker.Start());
    MqttWatcher watcher(broker.port(), QStringLiteral("test/#"), "signs", password);
    SimCard card;
    const QStringList common = {
        "--broker",
        broker.url(),
        "--prefix",
        "test",
        "--user",
        "signs",
        "--sign",
        QStringLiteral("hall=%1,card=KV-S1").arg(QString::fromStdString(card.device()))};
    // Writes the password to a file named after the agent id in the home directory, then returns a
    // copy of the common arguments with that id and file added.
    const auto withPassword = [&](const char* id, const QString& text) {
        QFile file(home.Path(QString::fromUtf8(id)));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return QStringList(common) << "--agent-id" << id << "--password-file" << file.fileName();
    };

    AgentProcess wrong;
    wrong.Start(withPassword("wrong", "guess\n"), home);
    AgentProcess right;
    right.Start(withPassword("right", password + "\n"), home);
    ASSERT_TRUE(watcher.WaitFor("test/agent/right/status", [](const QByteArray& p) {
        return p == "online";
    })) << right.Log().toStdString();
    watcher.Publish("test/hall/text/set", "with credentials");
    EXPECT_TRUE(WaitTransfers(card, 1));

    EXPECT_EQ(right.Terminate(), 0);
    EXPECT_EQ(wrong.Terminate(), 0);
    // The wrong agent never connected, so neither it nor its will ever published a status.
    EXPECT_TRUE(watcher.Last("test/agent/wrong/status").isEmpty());
    EXPECT_TRUE(wrong.Log().contains("<3>broker 127.0.0.1")) << wrong.Log().toStdString();
    // Neither the password nor the wrong guess may appear in either log or in the sign's state.
    for (AgentProcess* agent : {&wrong, &right}) {
        EXPECT_FALSE(agent->Log().contains(password)) << agent->Log().toStdString();
        EXPECT_FALSE(agent->Log().contains("guess")) << agent->Log().toStdString();
    }
    EXPECT_FALSE(watcher.Last("test/hall/state").contains(password.toUtf8()));
}

// With --check, the agent only validates a configuration file and reports errors as file:line;
// standard error and output are read together after up to 60 seconds.
TEST(AgentCheck, NamesTheLineOfEachError_AcceptsAGoodFile) {
    TempDir dir;
    const auto run = [&](const QByteArray& text) {
        QFile file(dir.Path("agent.toml"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        QProcess process;
        process.start(QStringLiteral(LEDSIGN_AGENT_PATH), {"--check", dir.Path("agent.toml")});
        process.waitForFinished(60000);
        return std::pair{process.exitCode(), QString::fromUtf8(process.readAllStandardError() +
                                                               process.readAllStandardOutput())};
    };
    const auto [bad, badText] =
        run("[broker]\nport = 1883\n\n[[sign]]\nname = \"hall\"\nport = \"/dev/x\"\nbaud = 1\n"
            "project = \"missing.pro\"\n");
    EXPECT_EQ(bad, 1);
    EXPECT_TRUE(badText.contains(dir.Path("agent.toml") + ":7: baud must be"))
        << badText.toStdString();
    EXPECT_TRUE(badText.contains(dir.Path("agent.toml") + ":4: sign \"hall\": project"))
        << badText.toStdString();

    // A file naming only a sign with an existing example project must pass with status 0 and count
    // one sign.
    const auto [good, goodText] =
        run("[[sign]]\nname = \"hall\"\nport = \"/dev/x\"\nproject = \"" LEDSIGN_EXAMPLES_DIR
            "/demo.pro\"\n");
    EXPECT_EQ(good, 0) << goodText.toStdString();
    EXPECT_TRUE(goodText.contains("ok, 1 sign(s)"));
}

}  // namespace
}  // namespace ledsign::test
