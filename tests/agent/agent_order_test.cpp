// The agent's transport-neutral order entry and its live picture, without a broker: orders by
// sign name, refusals returned and recorded in the state, state documents signalled, and the
// picture of a show drawn from the compile the card receives.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include "agent/agent.h"
#include "agent/live_view.h"
#include "agent/show_text.h"
#include "model/project_file.h"
#include "scripted_delivery.h"

namespace ledsign::agent {
namespace {

// Exercises the agent's order entry and state reporting with no broker. Each test builds an Agent
// over two signs whose cards are ScriptedDelivery objects captured in cards_, sends orders through
// Order, and reads StateOf's JSON. Sends happen asynchronously, so tests first wait for a card to
// record a send with WaitSent and then spin the event loop in WaitState until the expected fields
// appear. State files live in a temporary directory that outlives restarts within one test, so a
// restarted agent sees what the previous one kept. The last test checks, on its own, the live-view
// PNG drawn from a compiled project.
class AgentOrderTest : public testing::Test {
  protected:
    // Every test begins with a running agent; a test that needs a configured project calls
    // StartAgent again.
    AgentOrderTest() { StartAgent(); }
    // Members are destroyed in reverse order, so agent_ goes before cards_ and dir_, and the state
    // directory still exists while the agent is torn down.
    ~AgentOrderTest() override { agent_->Shutdown(); }

    // An agent without a broker; hall shows `project` at start when one is given.
    void StartAgent(const QString& project = {}) {
        // On a restart the old agent is shut down and destroyed before the new one is built, so
        // two agents never use the state directory at once.
        if (agent_)
            agent_->Shutdown();
        agent_.reset();
        // With the broker off, Order is the only way an order reaches the agent.
        AgentConfig config;
        config.broker.enabled = false;
        config.agentId = QStringLiteral("t1");
        config.stateDir = dir_.path();
        // One sign name is non-ASCII, so names must survive as UTF-8 text through orders and
        // state.
        for (const char* name : {"hall", "门口"}) {
            SignConfig sign;
            sign.name = QString::fromUtf8(name);
            sign.port = QStringLiteral("/dev/null");
            sign.cardType = 0;
            // Only hall gets the project; the other sign always starts with nothing configured.
            if (sign.name == QStringLiteral("hall"))
                sign.project = project;
            config.signs.push_back(sign);
        }
        // The agent calls this factory per sign and owns the card; cards_ keeps a raw pointer. A
        // restart overwrites each entry, so cards_ then points at the new agent's cards, whose
        // sent() lists start empty.
        agent_ = std::make_unique<Agent>(config, [this](const SignConfig& sign) {
            auto card = std::make_unique<ScriptedDelivery>();
            cards_[sign.name] = card.get();
            return card;
        });
        // If Start fails, its reason is printed with the failure.
        QString why;
        EXPECT_TRUE(agent_->Start(&why)) << why.toStdString();
    }

    // For a sign the agent does not know, StateOf gives empty bytes, which parse to an empty
    // object rather than failing.
    QJsonObject State(const QString& sign) const {
        return QJsonDocument::fromJson(agent_->StateOf(sign)).object();
    }
    // Polls up to 3000 times with 10 ms sleeps, about 30 s, running queued events each round so
    // the agent's signals and timers can proceed. On timeout it returns false, and the caller's
    // ASSERT prints the state.
    bool WaitState(const QString& sign, const std::function<bool(const QJsonObject&)>& done) {
        for (int i = 0; i < 3000; ++i) {
            QCoreApplication::processEvents();
            if (done(State(sign)))
                return true;
            QThread::msleep(10);
        }
        return false;
    }

    QTemporaryDir dir_;
    std::map<QString, ScriptedDelivery*> cards_;
    std::unique_ptr<Agent> agent_;
};

TEST_F(AgentOrderTest, TextOrder_TakenByName_ShownInStateAndSignalled) {
    // The spy is attached before the order, so every stateChanged that the order causes is
    // recorded.
    QSignalSpy changed(agent_.get(), &Agent::stateChanged);
    const QString sign = QString::fromUtf8("门口");
    // An empty returned string means the order was accepted.
    EXPECT_EQ(agent_->Order(sign, Verb::kText, "欢迎 ¥5", QStringLiteral("http test@local")),
              QString());
    // The card must record its send before the state is polled for the shown text.
    ASSERT_TRUE(cards_[sign]->WaitSent(1));
    ASSERT_TRUE(WaitState(sign, [](const QJsonObject& s) {
        return s["showing"].toObject()["text"] == QString::fromUtf8("欢迎 ¥5");
    })) << agent_->StateOf(sign).toStdString();
    // The signal carries the sign's name, then its whole state document.
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().at(0).toString(), sign);
    // What was signalled is what StateOf says now.
    EXPECT_EQ(changed.last().at(1).toByteArray(), agent_->StateOf(sign));
    // The other sign is untouched.
    EXPECT_TRUE(cards_[QStringLiteral("hall")]->sent().empty());
}

// Each refusal reason must contain the expected phrase. For a known sign, the same text must also
// be recorded as last_send's reason, with result "refused".
TEST_F(AgentOrderTest, Refusals_ReturnedAndRecordedInState) {
    struct Case {
        const char* sign;
        Verb verb;
        QByteArray payload;
        const char* reasonPart;
    };
    // The last case is a well-formed project whose text has an RTF font size far beyond the 16-dot
    // screen height.
    const Case cases[] = {
        {"hall", Verb::kPower, "maybe", "ON or OFF"},
        {"hall", Verb::kProject, "<not a project", "项目文件已经损坏"},
        {"nobody", Verb::kText, "hi", "no sign is named \"nobody\""},
        {"hall", Verb::kEffect, "wobble", "effect/set takes"},
        {"hall", Verb::kText, R"({"text": "x", "effect": "wobble"})", "unknown effect"},
        // A field order without the field's name (this overload gives none).
        {"hall", Verb::kField, "1", "field order"},
        {"hall", Verb::kProject,
         "<LEDProject><Screen NodeName=\"s\" Width=\"64\" Height=\"16\" ScanMode=\"49\" "
         "OE=\"1\" OpenColseFlag=\"0\" openTime=\"8-0\" closeTime=\"17-30\"><Program "
         "NodeName=\"p\"><Unit NodeName=\"t\" type=\"0\" left=\"0\" top=\"0\" right=\"64\" "
         "bottom=\"16\" EnterMode=\"0\" EnterSpeed=\"10\" StillTime=\"0\">{\\rtf1 \\fs4000000000 "
         "AB\\par}</Unit></Program></Screen></LEDProject>",
         "taller than any screen"},
    };
    for (const Case& c : cases) {
        const QString sign = QString::fromUtf8(c.sign);
        const QString why = agent_->Order(sign, c.verb, c.payload, QStringLiteral("test"));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reasonPart))) << why.toStdString();
        // An unknown sign has no state document at all, so nothing can be recorded for it.
        if (sign == QStringLiteral("nobody")) {
            EXPECT_TRUE(agent_->StateOf(sign).isEmpty());
            continue;
        }
        const QJsonObject last = State(sign)["last_send"].toObject();
        EXPECT_EQ(last["result"], "refused") << c.reasonPart;
        EXPECT_EQ(last["reason"].toString(), why);
    }
}

TEST_F(AgentOrderTest, TextWithEffect_OneSend_EffectKeptAsEffectSetKeepsIt) {
    const QString hall = QStringLiteral("hall");
    // This is the effect name the state is expected to report after effect 17 is ordered.
    const QString moving = QString::fromUtf8("向左连续移动");
    EXPECT_TRUE(
        agent_->Order(hall, Verb::kText, R"({"text": "one", "effect": 17})", QStringLiteral("test"))
            .isEmpty());
    ASSERT_TRUE(cards_[hall]->WaitSent(1));
    ASSERT_TRUE(WaitState(hall, [&](const QJsonObject& s) {
        return s["queue"] == 0 && s["showing"].toObject()["text"] == "one";
    })) << agent_->StateOf(hall).toStdString();
    // Text and effect must reach the card as a single send, not as two.
    EXPECT_EQ(cards_[hall]->sent().size(), 1u) << "text and effect go in one send";
    EXPECT_EQ(State(hall)["effect"].toString(), moving);

    // A later text without one keeps it; an effect/set replaces it.
    EXPECT_TRUE(agent_->Order(hall, Verb::kText, "two", QStringLiteral("test")).isEmpty());
    ASSERT_TRUE(cards_[hall]->WaitSent(2));
    ASSERT_TRUE(WaitState(hall, [](const QJsonObject& s) {
        return s["queue"] == 0 && s["showing"].toObject()["text"] == "two";
    }));
    EXPECT_EQ(State(hall)["effect"].toString(), moving);
    // Effect "0" replaces the kept effect; the check only requires that the name changed.
    EXPECT_TRUE(agent_->Order(hall, Verb::kEffect, "0", QStringLiteral("test")).isEmpty());
    ASSERT_TRUE(WaitState(hall, [&](const QJsonObject& s) {
        return s["queue"] == 0 && s["effect"].toString() != moving;
    })) << agent_->StateOf(hall).toStdString();
}

TEST_F(AgentOrderTest, FieldOrder_NamedByTheOverload_FillsTheText) {
    const QString hall = QStringLiteral("hall");
    // The {field:dish} placeholder stays in the text until the field order supplies a value,
    // giving "Menu noodles".
    EXPECT_TRUE(
        agent_->Order(hall, Verb::kText, "Menu {field:dish}", QStringLiteral("test")).isEmpty());
    EXPECT_TRUE(
        agent_->Order(hall, Verb::kField, "noodles", QStringLiteral("test"), QStringLiteral("dish"))
            .isEmpty());
    ASSERT_TRUE(WaitState(hall, [](const QJsonObject& s) {
        return s["queue"] == 0 && s["showing"].toObject()["text"] == "Menu noodles";
    })) << agent_->StateOf(hall).toStdString();
    // The field name "a+b" is refused, so a non-empty reason comes back.
    EXPECT_FALSE(
        agent_->Order(hall, Verb::kField, "x", QStringLiteral("test"), QStringLiteral("a+b"))
            .isEmpty());
}

TEST_F(AgentOrderTest, KeptShow_RestoredAfterARestartWithoutASend_ConfigAppliedOnce) {
    QFile example(QStringLiteral(LEDSIGN_EXAMPLES_DIR "/single_line.pro"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const QByteArray document = example.readAll();
    const QString project = dir_.filePath(QStringLiteral("hall.pro"));
    // Truncate makes the second write replace the file entirely instead of leaving old bytes
    // behind.
    auto writeProject = [&](const QByteArray& bytes) {
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    writeProject(document);
    const QString hall = QStringLiteral("hall");
    auto showing = [&] { return State(hall)["showing"].toObject()["text"].toString(); };

    // The first start with the configured project sends it once.
    StartAgent(project);
    ASSERT_TRUE(cards_[hall]->WaitSent(1));
    // This newer text replaces the project as the show the agent keeps.
    EXPECT_TRUE(agent_->Order(hall, Verb::kText, "newer", QStringLiteral("test")).isEmpty());
    ASSERT_TRUE(cards_[hall]->WaitSent(2));
    ASSERT_TRUE(WaitState(hall, [](const QJsonObject& s) { return s["queue"] == 0; }));

    // Restarted with the same configured project: the newer text stays, nothing is sent.
    StartAgent(project);
    ASSERT_TRUE(WaitState(hall, [](const QJsonObject& s) {
        return s["last_send"].toObject()["result"] == "unchanged" && s["queue"] == 0;
    })) << agent_->StateOf(hall).toStdString();
    EXPECT_EQ(showing(), QStringLiteral("newer"));
    // cards_ now holds the restarted agent's card, so an empty list means this run sent nothing.
    EXPECT_TRUE(cards_[hall]->sent().empty());
    EXPECT_TRUE(State(hall)["online"].isNull()) << "the card was not asked";

    // An empty order is no order.
    EXPECT_TRUE(agent_->Order(hall, Verb::kText, "", QStringLiteral("test")).isEmpty());
    EXPECT_EQ(showing(), QStringLiteral("newer"));

    // A configured project that changed is a new order.
    writeProject(document + "\n");
    StartAgent(project);
    // The changed bytes make the configured project count as new, so it is sent and replaces the
    // kept text.
    ASSERT_TRUE(cards_[hall]->WaitSent(1));
    ASSERT_TRUE(WaitState(hall, [](const QJsonObject& s) { return s["queue"] == 0; }));
    EXPECT_NE(showing(), QStringLiteral("newer"));
}

// Builds a 64x16 project with one text and serializes it to XML. RenderShowPng must turn it into a
// PNG with LiveViewScale(64) pixels per dot in each direction.
TEST(LiveViewTest, ShowPicture_IsTheCompiledPage_EmptyForBadInput) {
    ProjectModel project;
    project.screen.Width = 64;
    project.screen.Height = 16;
    project.MakeDefault();
    ASSERT_TRUE(PutText(project, QStringLiteral("HELLO")));
    const std::string xml = ProjectToXml(project);

    const QByteArray png = RenderShowPng(xml);
    QImage picture;
    ASSERT_TRUE(picture.loadFromData(png, "PNG"));
    const int scale = LiveViewScale(64);
    EXPECT_EQ(picture.size(), QSize(64 * scale, 16 * scale));
    // Something is lit, and lit dots are red.
    bool lit = false;
    // The scan stops at the first pixel whose red exceeds 128; that pixel must have no green.
    for (int y = 0; y < picture.height() && !lit; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor color = picture.pixelColor(x, y);
            if (color.red() > 128) {
                EXPECT_EQ(color.green(), 0);
                lit = true;
                break;
            }
        }
    }
    EXPECT_TRUE(lit);

    // Out-of-range second arguments, unparsable XML and empty XML all give an empty byte array
    // instead of an image.
    EXPECT_TRUE(RenderShowPng(xml, 99).isEmpty());
    EXPECT_TRUE(RenderShowPng(xml, -1).isEmpty());
    EXPECT_TRUE(RenderShowPng("<garbage").isEmpty());
    EXPECT_TRUE(RenderShowPng("").isEmpty());
}

}  // namespace
}  // namespace ledsign::agent
