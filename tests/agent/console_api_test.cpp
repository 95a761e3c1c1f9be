// The agent's HTTP API and web console: the real binary with simulated cards, orders over
// loopback, their refusals, the live picture against what the card received, the event
// stream, access beyond the loopback, and HTTP and MQTT orders on one sign.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QThread>
#include <memory>

#include "agent/live_view.h"
#include "agent_process.h"
#include "console_http.h"
#include "mosquitto_broker.h"
#include "mqtt_watcher.h"
#include "render/card_image_decode.h"
#include "render/card_screen_image.h"

namespace ledsign::test {
namespace {

// Upper bound, in milliseconds, for the polling waits built on it; WaitState steps through it in
// 50 ms sleeps, so it allows about 600 state reads before giving up.
constexpr int kWaitMs = 30000;

// Runs one agent binary per test in its own temporary home, with an HTTP client aimed at the port
// the agent logs. The helpers read sign state over the API and compare the served live view with
// the show a simulated card received.
class ConsoleApiTest : public testing::Test {
  protected:
    // Builds a --sign value that ties a sign name to a simulated card's device on the KV-S1 model;
    // for example, "hall" with device D gives "hall=D,card=KV-S1".
    static QString Sign(const QString& name, SimCard& card) {
        return QStringLiteral("%1=%2,card=KV-S1").arg(name, QString::fromStdString(card.device()));
    }
    // Starts the agent alone with its console on a free loopback port.
    void Start(const QStringList& signs, QStringList args = {}) {
        // Without caller arguments the agent gets no broker and a console on loopback port 0, so
        // the system picks a free port. Callers who pass their own arguments replace these
        // defaults and must set --http or --config themselves.
        if (args.isEmpty())
            args = {"--broker", "none", "--http", "127.0.0.1:0"};
        // The retry limit is appended to every start, including starts with caller-supplied
        // arguments.
        args << "--retry-max"
             << "1";
        for (const QString& sign : signs)
            args << "--sign" << sign;
        agent_.Start(args, home_);
        // The port must not be read before this line appears. The text "console on http" also
        // matches the https form, so TLS starts pass here too.
        ASSERT_TRUE(agent_.WaitForLog(QStringLiteral("console on http")))
            << agent_.Log().toStdString();
        const auto match = QRegularExpression(QStringLiteral("console on https?://[^ ]*:(\\d+)/"))
                               .match(agent_.Log());
        ASSERT_TRUE(match.hasMatch());
        // Every later http_ request goes to this port, so Start must run before any request.
        http_.setPort(match.captured(1).toInt());
    }
    // Returns one sign's "state" object. An error reply without that key gives an empty object,
    // which the predicates below treat as not done.
    QJsonObject State(const QString& sign) {
        return http_.Get(QStringLiteral("/api/signs/") + sign).json()["state"].toObject();
    }
    // Polls the sign's state until done says so.
    bool WaitState(const QString& sign, const std::function<bool(const QJsonObject&)>& done) {
        // Checks every 50 ms and returns false only after roughly 30 seconds of failed checks. The
        // time spent inside State itself is not added to the count.
        for (int waited = 0; waited < kWaitMs; waited += 50) {
            if (done(State(sign)))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // The text of the current show, or an empty string when nothing is showing.
    static QString Showing(const QJsonObject& state) {
        return state["showing"].toObject()["text"].toString();
    }
    static bool Settled(const QJsonObject& state) {
        // Both conditions are needed. A "sent" result alone can belong to an earlier order while a
        // newer one still waits in the queue.
        return state["queue"] == 0 && state["last_send"].toObject()["result"] == "sent";
    }
    // The last show the card received, drawn as the sign shows it, each dot enlarged as the
    // live view enlarges it.
    static QImage CardPicture(SimCard& card) {
        // The agent counts a send done at the last acknowledgement; the card takes the
        // transfer as complete only when the end byte arrives a moment later.
        const bool settled = card.host().WaitUntil(
            [](const cardsim::CardSimulator& c) {
                // Requires at least one finished transfer and none in progress, so back() below
                // reads a complete transfer rather than one still arriving.
                return c.transfersCompleted() > 0 && !c.transferUnderway();
            },
            kCardWait);
        // An empty image on timeout makes the later equality checks fail instead of comparing a
        // half-received show.
        if (!settled)
            return {};
        // Only the newest transfer is taken; after a settled state, that is the one the live view
        // must match.
        const auto transfer = card.host().Inspect(
            [](const cardsim::CardSimulator& c) { return c.transfers().back(); });
        // Decodes the parameters and dots the card received. It then draws them with the scale the
        // agent uses for that screen width and converts to RGB32, so both sides compare pixel for
        // pixel and the format doesn't decide equality.
        const DecodedCardImage image = DecodeCardImage(transfer.param, transfer.dots);
        return CardScreenImage(image, 0, agent::LiveViewScale(image.header.width()))
            .convertToFormat(QImage::Format_RGB32);
    }
    // The status and content-type checks are soft. A failed fetch gives a null image, and the
    // comparison that follows then fails.
    QImage LiveView(const QString& sign) {
        const HttpReply reply = http_.Get(QStringLiteral("/api/signs/%1/screen.png").arg(sign));
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        EXPECT_EQ(reply.contentType, "image/png");
        return QImage::fromData(reply.body, "PNG").convertToFormat(QImage::Format_RGB32);
    }

    // Home directory handed to the agent; tests also write config and project files into it.
    TempDir home_;
    AgentProcess agent_;
    HttpClient http_;
};

TEST_F(ConsoleApiTest, TextOrder_ReachesOnlyItsCard_LiveViewIsWhatTheCardShows) {
    SimCard hall, door;
    Start({Sign("hall", hall), Sign("door", door)});

    // The list keeps the order of the --sign arguments: hall first, then door.
    const HttpReply signs = http_.Get(QStringLiteral("/api/signs"));
    ASSERT_EQ(signs.status, 200);
    const QJsonArray list = signs.json()["signs"].toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject()["name"], "hall");
    EXPECT_EQ(list[1].toObject()["name"], "door");
    EXPECT_TRUE(list[0].toObject()["state"].toObject().contains(QStringLiteral("online")));

    // Before any send, the live view returns 404 with a reason rather than an empty picture.
    const HttpReply before = http_.Get(QStringLiteral("/api/signs/hall/screen.png"));
    EXPECT_EQ(before.status, 404);
    EXPECT_TRUE(before.error().contains(QStringLiteral("nothing was sent")));

    // 202 with "queued" true means only that the order entered the sign's queue; the send itself
    // is awaited below.
    const HttpReply sent = http_.Post(QStringLiteral("/api/signs/hall/text"),
                                      R"({"text": "Line 3 stopped", "effect": 0})");
    ASSERT_EQ(sent.status, 202) << sent.body.toStdString();
    EXPECT_EQ(sent.json()["queued"], true);
    // If the wait times out, the reason from last_send is printed to explain the failure.
    ASSERT_TRUE(WaitState(QStringLiteral("hall"), [](const QJsonObject& s) {
        return Showing(s) == "Line 3 stopped" && Settled(s);
    })) << State(QStringLiteral("hall"))["last_send"].toObject()["reason"].toString().toStdString();
    EXPECT_TRUE(WaitTransfers(hall, 1));
    // Door must have received no transfer, so the order reached only its own card.
    EXPECT_EQ(Transfers(door), 0);

    const QImage first = LiveView(QStringLiteral("hall"));
    ASSERT_FALSE(first.isNull());
    // The served PNG must equal the picture decoded from the card's own transfer.
    EXPECT_EQ(first, CardPicture(hall));

    // A non-ASCII text checks that UTF-8 bodies reach the shown text unchanged.
    ASSERT_EQ(http_.Post(QStringLiteral("/api/signs/hall/text"), R"({"text": "再见 bye"})").status,
              202);
    ASSERT_TRUE(WaitState(QStringLiteral("hall"), [](const QJsonObject& s) {
        return Showing(s) == "再见 bye" && Settled(s);
    }));
    // Two transfers must have arrived before comparing again, so CardPicture reads the second show
    // and not the first.
    ASSERT_TRUE(WaitTransfers(hall, 2));
    const QImage second = LiveView(QStringLiteral("hall"));
    // The second picture must differ from the first, proving the live view follows each new send.
    EXPECT_NE(second, first);
    EXPECT_EQ(second, CardPicture(hall));
}

// Screens wider than the default model takes: the live view must be drawn for the sign's own
// card, not refused (or laid out) as the default card would.
TEST_F(ConsoleApiTest, SignOfAnotherCardModel_LiveViewIsDrawnForItsOwnCard) {
    // Each case pairs a card model with a screen width above KV-S1's, written into a copy of an
    // example project.
    struct Case {
        const char* name;
        const char* card;
        int width;  // beyond KV-S1's 512 dots
    };
    const Case cases[] = {{"wide", "KV-S2", 768}, {"widest", "KV-S3", 1024}};
    QFile example(QStringLiteral(LEDSIGN_EXAMPLES_DIR "/single_line.pro"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const QByteArray document = example.readAll();
    // The replace below depends on this exact attribute. Checking it first keeps the test from
    // silently running at the example's 256 dots.
    ASSERT_TRUE(document.contains(R"(Width="256")"));
    std::vector<std::unique_ptr<SimCard>> cards;
    QStringList signs;
    for (const Case& c : cases) {
        // Each case gets its own project file in the agent home; for example, wide.pro with
        // Width="768".
        const QString path = home_.Path(QStringLiteral("%1.pro").arg(c.name));
        QFile project(path);
        ASSERT_TRUE(project.open(QIODevice::WriteOnly));
        // The copy is needed because QByteArray::replace works in place, and the untouched
        // document is still used for the next case.
        project.write(QByteArray(document).replace(
            R"(Width="256")", QByteArray(R"(Width=")") + QByteArray::number(c.width) + '"'));
        project.close();
        // Cards are kept until the end of the test and looked up again by index when checking each
        // case.
        cards.push_back(std::make_unique<SimCard>());
        // The sign string adds the card model and the project path. The test then waits for
        // Settled without sending any order, so the project named here is what reaches the card.
        signs << QStringLiteral("%1=%2,card=%3,project=%4")
                     .arg(c.name, QString::fromStdString(cards.back()->device()), c.card, path);
    }
    Start(signs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].card);
        const QString name = QString::fromLatin1(cases[i].name);
        // The static Settled can be passed directly, since it matches the predicate's signature.
        ASSERT_TRUE(WaitState(name, Settled))
            << State(name)["last_send"].toObject()["reason"].toString().toStdString();
        const QImage card = CardPicture(*cards[i]);
        ASSERT_FALSE(card.isNull());
        // The expected width is the screen width times the live-view scale for that width; for
        // example, 768 × LiveViewScale(768).
        EXPECT_EQ(card.width(), cases[i].width * agent::LiveViewScale(cases[i].width));
        EXPECT_EQ(LiveView(name), card);
    }
}

TEST_F(ConsoleApiTest, TextEffect_ChangesHowTheShowPlays_PreviewFollows) {
    SimCard hall;
    Start({Sign("hall", hall)});
    // Posts a text, waits for the given transfer count and a settled state, then polls the preview
    // until it stops answering 503. It returns the preview's frame count.
    const auto frames = [&](const char* body, int transfers) {
        EXPECT_EQ(http_.Post("/api/signs/hall/text", body).status, 202) << body;
        EXPECT_TRUE(WaitTransfers(hall, transfers));
        EXPECT_TRUE(
            WaitState(QStringLiteral("hall"), [](const QJsonObject& s) { return Settled(s); }));
        HttpReply preview;
        // 503 counts as "preview not ready yet". Any other status ends the loop, at most 600 tries
        // 50 ms apart, and is checked below.
        for (int i = 0; i < 600; ++i, QThread::msleep(50)) {
            preview = http_.Get("/api/signs/hall/preview.json");
            if (preview.status != 503)
                break;
        }
        EXPECT_EQ(preview.status, 200) << preview.body.toStdString();
        const QJsonObject json = preview.json();
        const QImage strip = QImage::fromData(http_.Get("/api/signs/hall/preview.png").body, "PNG");
        const int count = static_cast<int>(json["durations"].toArray().size());
        // The strip stacks frames vertically, so its height must equal the frame height times the
        // number of durations.
        EXPECT_EQ(strip.height(), json["height"].toInt() * count) << body;
        return count;
    };
    const int still = frames(R"({"text": "Hi", "effect": 0})", 1);
    // The effect can be given by name as well as by number. This second order makes the card's
    // second transfer.
    const int moving = frames(R"({"text": "Hi", "effect": "向左连续移动"})", 2);
    // A moving effect must produce more than five frames beyond those of the still show.
    EXPECT_GT(moving, still + 5) << still << " " << moving;
    // An effect number the agent doesn't know is refused with 422.
    EXPECT_EQ(http_.Post("/api/signs/hall/text", R"({"text": "Hi", "effect": 99})").status, 422);
}

TEST_F(ConsoleApiTest, BadOrders_RefusedWithReasonAndStatus_NothingSent) {
    SimCard hall;
    Start({Sign("hall", hall)});
    // Each case gives a request, the status expected, and a fragment the returned error must
    // contain.
    struct Case {
        const char* method;
        const char* path;
        QByteArray body;
        QByteArray type;
        QList<std::pair<QByteArray, QByteArray>> headers;
        int status;
        const char* reason;
    };
    // A 5000-byte text, refused with a reason that mentions bytes.
    const QByteArray longText = R"({"text": ")" + QByteArray(5000, 'x') + R"("})";
    // The cases cover unknown signs and paths (404), a body that is not a JSON object (400), wrong
    // content types (415), invalid values (422), a wrong method (405) and a request carrying
    // another site's Origin (403).
    const Case cases[] = {
        {"GET", "/api/signs/nowhere", {}, {}, {}, 404, "no sign \"nowhere\""},
        {"POST",
         "/api/signs/nowhere/text",
         R"({"text": "x"})",
         "application/json",
         {},
         404,
         "no sign"},
        {"GET", "/api/nothing", {}, {}, {}, 404, "nothing at /api/nothing"},
        {"POST",
         "/api/signs/hall/text",
         "not json",
         "application/json",
         {},
         400,
         "not a JSON object"},
        {"POST",
         "/api/signs/hall/text",
         R"({"text": "x"})",
         "text/plain",
         {},
         415,
         "application/json"},
        {"POST", "/api/signs/hall/text", R"({"effect": 1})", "application/json", {}, 422, "needs"},
        {"POST",
         "/api/signs/hall/text",
         R"({"text": "x", "effect": "wobble"})",
         "application/json",
         {},
         422,
         "unknown effect \"wobble\""},
        {"POST", "/api/signs/hall/text", longText, "application/json", {}, 422, "bytes"},
        {"GET", "/api/signs/hall/text", {}, {}, {}, 405, "GET is not taken"},
        {"POST",
         "/api/signs/hall/notice",
         R"({"text": "x", "seconds": 0})",
         "application/json",
         {},
         422,
         "seconds must be 1 to 3600"},
        {"POST",
         "/api/signs/hall/notice",
         R"({"seconds": 5})",
         "application/json",
         {},
         422,
         "needs a \"text\""},
        {"POST",
         "/api/signs/hall/power",
         R"({"power": "MAYBE"})",
         "application/json",
         {},
         422,
         "ON\" or \"OFF"},
        {"PUT", "/api/signs/hall/project", "garbage", "application/octet-stream", {}, 422, "损坏"},
        {"PUT",
         "/api/signs/hall/project",
         "garbage",
         "multipart/form-data; boundary=x",
         {},
         415,
         "octet-stream"},
        {"PUT",
         "/api/signs/hall/schedule",
         R"({"entries": [{"name": "x", "from": "25:00"}]})",
         "application/json",
         {},
         422,
         "entry \"x\""},
        {"PUT",
         "/api/signs/hall/fields/a+b",
         R"({"value": "1"})",
         "application/json",
         {},
         422,
         "field order"},
        {"PUT",
         "/api/signs/hall/fields/dish",
         R"({"value": 5})",
         "application/json",
         {},
         422,
         "\"value\""},
        {"POST",
         "/api/signs/hall/text",
         R"({"text": "x"})",
         "application/json",
         {{"Origin", "http://evil.example"}},
         403,
         "another site"},
    };
    // Even refusals must come back as JSON, with both the status and the reason fragment matching.
    for (const Case& c : cases) {
        const HttpReply reply =
            http_.Send(c.method, QString::fromUtf8(c.path), c.body, c.type, c.headers);
        EXPECT_EQ(reply.status, c.status)
            << c.method << ' ' << c.path << ": " << reply.body.toStdString();
        EXPECT_TRUE(reply.error().contains(QString::fromUtf8(c.reason)))
            << c.method << ' ' << c.path << ": " << reply.body.toStdString();
        EXPECT_TRUE(reply.contentType.startsWith("application/json")) << c.path;
    }
    // A refusal is reported in the state as the MQTT road reports it.
    EXPECT_EQ(State(QStringLiteral("hall"))["last_send"].toObject()["result"], "refused");
    // None of the refused orders may reach the card.
    EXPECT_EQ(Transfers(hall), 0);
}

TEST_F(ConsoleApiTest, NoticePowerClockProjectScheduleFields_EachReachesTheCard) {
    SimCard hall;
    Start({Sign("hall", hall)});
    const QString sign = QStringLiteral("hall");

    // After power OFF, the state must report OFF and the simulated card must read unpowered.
    // value_or(true) makes a missing reading fail the check.
    ASSERT_EQ(http_.Post("/api/signs/hall/power", R"({"power": "OFF"})").status, 202);
    ASSERT_TRUE(WaitState(sign, [](const QJsonObject& s) { return s["power"] == "OFF"; }));
    EXPECT_FALSE(hall.host()
                     .Inspect([](const cardsim::CardSimulator& c) { return c.power(); })
                     .value_or(true));

    // The clock order carries no body or content type; the card must then hold a clock value.
    ASSERT_EQ(http_.Send("POST", "/api/signs/hall/clock", {}, {}).status, 202);
    EXPECT_TRUE(hall.host().WaitUntil(
        [](const cardsim::CardSimulator& c) { return c.clock().has_value(); }, kCardWait));

    // The whole project goes up as raw bytes, and the sign's showing kind must become "project".
    const HttpReply project =
        http_.Send("PUT", "/api/signs/hall/project", ReadExample("single_line.pro"),
                   "application/octet-stream");
    ASSERT_EQ(project.status, 202) << project.body.toStdString();
    ASSERT_TRUE(WaitState(sign, [](const QJsonObject& s) {
        return s["showing"].toObject()["kind"] == "project" && Settled(s);
    }));
    EXPECT_EQ(LiveView(sign), CardPicture(hall));

    // A schedule entry for every day with a field placeholder. Once the field is set, the shown
    // text must substitute it: "Menu {field:dish}" with dish 面条 becomes "Menu 面条".
    const QByteArray schedule =
        R"({"entries": [{"name": "menu", "days": ["mon","tue","wed","thu","fri","sat","sun"], "text": "Menu {field:dish}", "priority": 2}]})";
    ASSERT_EQ(http_.Put("/api/signs/hall/schedule", schedule).status, 202);
    ASSERT_EQ(http_.Put("/api/signs/hall/fields/dish", R"({"value": "面条"})").status, 202);
    ASSERT_TRUE(WaitState(sign, [](const QJsonObject& s) {
        return s["schedule"].toObject()["active"] == "menu" && Showing(s) == "Menu 面条" &&
               Settled(s);
    })) << Showing(State(sign)).toStdString();
    // Reading the schedule back returns the entry as stored, with the placeholder still
    // unresolved.
    const QJsonObject back = http_.Get("/api/signs/hall/schedule").json();
    ASSERT_EQ(back["entries"].toArray().size(), 1);
    EXPECT_EQ(back["entries"][0]["name"], "menu");
    EXPECT_EQ(back["entries"][0]["text"], "Menu {field:dish}");
    EXPECT_EQ(back["entries"][0]["days"].toArray().size(), 7);

    // A one-second notice displaces the scheduled show until it runs out.
    ASSERT_EQ(
        http_.Post("/api/signs/hall/notice", R"({"text": "Fire drill", "seconds": 1})").status,
        202);
    ASSERT_TRUE(WaitState(sign, [](const QJsonObject& s) {
        return s["showing"].toObject()["kind"] == "notice" && Showing(s) == "Fire drill";
    }));
    // After its second the schedule's show comes back.
    ASSERT_TRUE(WaitState(
        sign, [](const QJsonObject& s) { return Showing(s) == "Menu 面条" && Settled(s); }));

    // Deleting the schedule must null it in the state and leave an empty entry list.
    ASSERT_EQ(http_.Send("DELETE", "/api/signs/hall/schedule", {}, {}).status, 202);
    ASSERT_TRUE(WaitState(sign, [](const QJsonObject& s) { return s["schedule"].isNull(); }));
    EXPECT_TRUE(http_.Get("/api/signs/hall/schedule").json()["entries"].toArray().isEmpty());
}

TEST_F(ConsoleApiTest, EventStream_StartsWithEverySign_FollowsEachChange) {
    SimCard hall, door;
    Start({Sign("hall", hall), Sign("door", door)});
    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1/api/events")
                 .arg(agent_.Log()
                          .section(QStringLiteral("console on http://127.0.0.1:"), 1)
                          .section(u'/', 0, 0))));
    std::unique_ptr<QNetworkReply> events(network.get(request));
    QByteArray seen;
    // Runs the event loop in 100 ms slices, at most 300 of them, each ended by new data or the
    // timer, and appends what arrived until the text is seen.
    const auto waitFor = [&](const QByteArray& text) {
        for (int i = 0; i < 300 && !seen.contains(text); ++i) {
            QEventLoop loop;
            QObject::connect(events.get(), &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
            QTimer::singleShot(100, &loop, &QEventLoop::quit);
            loop.exec();
            seen += events->readAll();
        }
        return seen.contains(text);
    };
    // Waits for door's entry in the opening events; hall's entry is then checked in what was
    // already read.
    ASSERT_TRUE(waitFor(R"("name":"door")")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("event: state\ndata: {"));
    EXPECT_TRUE(seen.contains(R"("name":"hall")"));
    EXPECT_EQ(events->header(QNetworkRequest::ContentTypeHeader).toString(), "text/event-stream");

    // A change to door must show up as a new event on the same open stream.
    ASSERT_EQ(http_.Post("/api/signs/door/text", R"({"text": "Open"})").status, 202);
    EXPECT_TRUE(waitFor(R"("text":"Open")")) << seen.toStdString();
    // Ends the open stream before the reply is destroyed with the test body.
    events->abort();
}

TEST_F(ConsoleApiTest, PageAndDescription_ServedFromTheProgram) {
    SimCard hall;
    Start({Sign("hall", hall)});
    const HttpReply page = http_.Get("/");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.contentType.startsWith("text/html"));
    EXPECT_TRUE(page.body.contains("/console.js"));
    EXPECT_EQ(http_.Get("/console.js").status, 200);
    EXPECT_EQ(http_.Get("/console.css").status, 200);
    const QJsonObject api = http_.Get("/api/openapi.json").json();
    // Only the major version of the OpenAPI description is checked.
    EXPECT_EQ(api["openapi"].toString().left(2), "3.");
    for (const char* path : {"/api/signs", "/api/signs/{name}/text", "/api/signs/{name}/screen.png",
                             "/api/signs/{name}/schedule", "/api/events"})
        EXPECT_TRUE(api["paths"].toObject().contains(QString::fromUtf8(path))) << path;
    // The root path only answers GET, so POST gets 405.
    EXPECT_EQ(http_.Send("POST", "/", "{}").status, 405);
}

TEST_F(ConsoleApiTest, BeyondLoopbackWithoutAccess_RefusesToStart) {
    SimCard hall;
    // Start isn't used here because it waits for a console line that never comes. Listening on all
    // interfaces with no access configured must end the agent with exit code 1.
    agent_.Start({"--broker", "none", "--http", "0.0.0.0:0", "--sign", Sign("hall", hall)}, home_);
    EXPECT_TRUE(agent_.WaitForLog(QStringLiteral("open to the network")));
    EXPECT_EQ(agent_.Terminate(), 1);
    EXPECT_TRUE(agent_.Log().contains(QStringLiteral("open to the network")))
        << agent_.Log().toStdString();
    EXPECT_FALSE(agent_.Log().contains(QStringLiteral("console on http")));
}

TEST_F(ConsoleApiTest, BeyondLoopbackWithToken_OnlyTheTokenGetsIn_SenderLogged_SecretNot) {
    SimCard hall;
    const QByteArray token = "Zk3-only-for-this-test";
    // The config holds only the token's SHA-256 hex, prefixed "sha256:". The token itself is sent
    // only in Authorization headers.
    const QString hash =
        QStringLiteral("sha256:") +
        QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
    QFile file(home_.path() + QStringLiteral("/agent.toml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[http]\nlisten = \"0.0.0.0:0\"\ntoken_hashes = [\"%1\"]\n")
                   .arg(hash)
                   .toUtf8());
    file.close();
    // The listen address comes from the config. These caller arguments replace Start's defaults,
    // so no --http is given.
    Start({Sign("hall", hall)}, {"--config", file.fileName(), "--broker", "none"});

    const HttpReply anonymous = http_.Get("/api/signs");
    // Without a token, or with a wrong one, every route is refused with 401, including the page
    // and orders.
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(http_.Get("/").status, 401);
    EXPECT_EQ(http_.Send("GET", "/api/signs", {}, {}, {{"Authorization", "Bearer wrong"}}).status,
              401);
    EXPECT_EQ(http_.Send("POST", "/api/signs/hall/text", R"({"text": "x"})").status, 401);
    EXPECT_EQ(
        http_.Send("GET", "/api/signs", {}, {}, {{"Authorization", "Bearer " + token}}).status,
        200);
    const HttpReply sent = http_.Send("POST", "/api/signs/hall/text", R"({"text": "hi"})",
                                      "application/json", {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(sent.status, 202);
    // The log names the sender by token index and peer address. The check below makes sure the
    // token itself never appears there.
    EXPECT_TRUE(agent_.WaitForLog(QStringLiteral("sign hall: text from http token 1 (127.0.0.1)")))
        << agent_.Log().toStdString();
    EXPECT_FALSE(agent_.Log().contains(QString::fromLatin1(token)));
}

TEST_F(ConsoleApiTest, CertificateFiles_ServedOverHttps) {
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is not installed: no certificate to try";
    const QString key = home_.path() + QStringLiteral("/console.key");
    const QString certificate = home_.path() + QStringLiteral("/console.pem");
    ASSERT_EQ(
        QProcess::execute(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                    "-out", certificate, "-days", "1", "-subj", "/CN=127.0.0.1"}),
        0);
    QFile file(home_.path() + QStringLiteral("/agent.toml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The config names both files, which were written into the agent's home.
    file.write(
        "[http]\nlisten = \"127.0.0.1:0\"\ncertificate = \"console.pem\"\n"
        "private_key = \"console.key\"\n");
    file.close();
    SimCard hall;
    Start({Sign("hall", hall)}, {"--config", file.fileName(), "--broker", "none"});
    EXPECT_TRUE(agent_.Log().contains(QStringLiteral("console on https://127.0.0.1:")));

    QNetworkAccessManager network;
    QNetworkRequest request(
        QUrl(QStringLiteral("https://127.0.0.1:%1/api/signs")
                 .arg(agent_.Log()
                          .section(QStringLiteral("console on https://127.0.0.1:"), 1)
                          .section(u'/', 0, 0))));
    // Only the test certificate is trusted and the peer is verified. A successful reply therefore
    // shows the agent serves that certificate for 127.0.0.1.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(certificate));
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Caps the wait at 20 seconds if the TLS exchange never finishes.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(reply->readAll())["signs"].toArray().size(), 1);
    // Plain HTTP on the same port is no way round it.
    EXPECT_NE(http_.Get("/api/signs").status, 200);
}

TEST_F(ConsoleApiTest, HttpAndMqttOrdersOnOneSign_OneQueue_NewestShown_BothRoadsAgree) {
    MosquittoBroker broker;
    if (!broker.available())
        GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
    ASSERT_TRUE(broker.Start());
    MqttWatcher watcher(broker.port(), QStringLiteral("#"));
    SimCard hall;
    // The same agent takes orders from the broker under the "test" prefix and from its loopback
    // console.
    Start({Sign("hall", hall)}, {"--broker", broker.url(), "--prefix", "test", "--agent-id", "c1",
                                 "--http", "127.0.0.1:0"});
    ASSERT_TRUE(watcher.WaitFor(QStringLiteral("test/agent/c1/status"),
                                [](const QByteArray& p) { return p == "online"; }));
    // Six rounds, each sending an MQTT text and then an HTTP text to the same sign, so both roads
    // feed one queue.
    for (int i = 0; i < 6; ++i) {
        watcher.Publish(QStringLiteral("test/hall/text/set"),
                        QStringLiteral("mqtt %1").arg(i).toUtf8());
        ASSERT_EQ(http_
                      .Post("/api/signs/hall/text",
                            QStringLiteral(R"({"text": "http %1"})").arg(i).toUtf8())
                      .status,
                  202);
    }
    // The broker's order may still be on its way: the last word is the HTTP one sent after
    // the MQTT one was seen in the state.
    ASSERT_TRUE(WaitState(QStringLiteral("hall"), [](const QJsonObject& s) {
        // The MQTT text is matched by prefix, while the HTTP text must match exactly.
        return Showing(s).startsWith("mqtt 5") || Showing(s) == "http 5";
    }));
    // A final HTTP order after that wait gives a known last word for both roads to agree on.
    ASSERT_EQ(http_.Post("/api/signs/hall/text", R"({"text": "final"})").status, 202);
    ASSERT_TRUE(WaitState(QStringLiteral("hall"), [](const QJsonObject& s) {
        return Showing(s) == "final" && Settled(s);
    }));
    // The state published on the broker must report the same show and an empty queue as the HTTP
    // state.
    EXPECT_TRUE(watcher.WaitForJson(QStringLiteral("test/hall/state"), [](const QJsonObject& s) {
        return Showing(s) == "final" && s["queue"] == 0;
    }));
    // One exchange at a time, newest wins: far fewer sends than orders.
    EXPECT_LT(Transfers(hall), 13);
    EXPECT_EQ(LiveView(QStringLiteral("hall")), CardPicture(hall));
    // The log records which road an order came by and the peer address.
    EXPECT_TRUE(
        agent_.Log().contains(QStringLiteral("sign hall: text from http loopback (127.0.0.1)")));
}

TEST_F(ConsoleApiTest, OtherAgentsSigns_ListedAsRemote_OrderedThroughTheBroker) {
    MosquittoBroker broker;
    if (!broker.available())
        GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
    ASSERT_TRUE(broker.Start());
    MqttWatcher watcher(broker.port(), QStringLiteral("#"));
    SimCard hall, yard;
    AgentProcess other;
    TempDir otherHome;
    // A second agent, "far", with its own home and no console, owns yard; this test's agent,
    // "near", owns only hall.
    other.Start({"--broker", broker.url(), "--prefix", "test", "--agent-id", "far", "--sign",
                 Sign("yard", yard)},
                otherHome);
    ASSERT_TRUE(watcher.WaitFor(QStringLiteral("test/agent/far/status"),
                                [](const QByteArray& p) { return p == "online"; }));
    Start({Sign("hall", hall)}, {"--broker", broker.url(), "--prefix", "test", "--agent-id", "near",
                                 "--http", "127.0.0.1:0"});
    QJsonArray signs;
    // Polls up to 200 times, 50 ms apart, until the remote sign has arrived through the broker.
    for (int i = 0; i < 200 && signs.size() < 2; i += 1, QThread::msleep(50))
        signs = http_.Get("/api/signs").json()["signs"].toArray();
    ASSERT_EQ(signs.size(), 2) << agent_.Log().toStdString();
    // The local sign comes first with no "remote" key; the remote one is flagged and carries its
    // agent's id.
    EXPECT_EQ(signs[0].toObject()["name"], "hall");
    EXPECT_FALSE(signs[0].toObject().contains(QStringLiteral("remote")));
    EXPECT_EQ(signs[1].toObject()["name"], "yard");
    EXPECT_EQ(signs[1].toObject()["remote"], true);
    EXPECT_EQ(signs[1].toObject()["state"].toObject()["agent"], "far");

    // The order for yard travels through the broker. Yard's card must get a transfer and hall's
    // none.
    ASSERT_EQ(http_.Post("/api/signs/yard/text", R"({"text": "from afar"})").status, 202);
    ASSERT_TRUE(WaitState(QStringLiteral("yard"), [](const QJsonObject& s) {
        return Showing(s) == "from afar" && Settled(s);
    }));
    EXPECT_TRUE(WaitTransfers(yard, 1));
    EXPECT_EQ(Transfers(hall), 0);
    // Checked here as there, so a bad order is refused at once.
    EXPECT_EQ(http_.Post("/api/signs/yard/notice", R"({"seconds": 5})").status, 422);
    // A schedule through the broker: its next switch comes back in the state its agent
    // publishes; the entries themselves stay with that agent.
    ASSERT_EQ(
        http_
            .Put(
                "/api/signs/yard/schedule",
                R"({"entries": [{"name": "day", "days": ["mon","tue","wed","thu","fri","sat","sun"], "from": "00:00", "to": "23:59", "text": "all day"}]})")
            .status,
        202);
    // The owning agent's published state must show the entry active and a next switch as a string.
    ASSERT_TRUE(WaitState(QStringLiteral("yard"), [](const QJsonObject& s) {
        return s["schedule"]["next_switch"].isString() && s["schedule"]["active"] == "day";
    })) << QJsonDocument(State(QStringLiteral("yard"))).toJson().toStdString();
    const HttpReply schedule = http_.Get("/api/signs/yard/schedule");
    // The schedule entries of a remote sign can't be read here; the reply points to the sign's own
    // agent.
    EXPECT_EQ(schedule.status, 404);
    EXPECT_TRUE(schedule.error().contains(QStringLiteral("its own agent")));
    EXPECT_TRUE(agent_.Log().contains(
        QStringLiteral("sign yard: text from http loopback (127.0.0.1), through the broker")));
}

// Another agent's sign shows, through this console, the picture its agent publishes; a
// picture that is no PNG or too large is not served, and the picture goes with the sign.
TEST_F(ConsoleApiTest, OtherAgentsSign_ShowsThePictureItsAgentPublishes) {
    MosquittoBroker broker;
    if (!broker.available())
        GTEST_SKIP() << "mosquitto is not installed (scripts/setup installs it)";
    ASSERT_TRUE(broker.Start());
    MqttWatcher watcher(broker.port(), QStringLiteral("#"));
    SimCard hall, yard;
    AgentProcess other;
    TempDir otherHome;
    other.Start({"--broker", broker.url(), "--prefix", "test", "--agent-id", "far", "--sign",
                 Sign("yard", yard)},
                otherHome);
    ASSERT_TRUE(watcher.WaitFor(QStringLiteral("test/agent/far/status"),
                                [](const QByteArray& p) { return p == "online"; }));
    Start({Sign("hall", hall)}, {"--broker", broker.url(), "--prefix", "test", "--agent-id", "near",
                                 "--http", "127.0.0.1:0"});
    // Polls up to 200 times, 50 ms apart, for a 200 reply whose body is exactly these bytes.
    const auto pictureServed = [&](const QByteArray& png) {
        for (int i = 0; i < 200; i += 1, QThread::msleep(50)) {
            const auto reply = http_.Get("/api/signs/yard/screen.png");
            if (reply.status == 200 && reply.body == png)
                return true;
        }
        return false;
    };
    QJsonArray listed;
    for (int i = 0; i < 200 && listed.size() < 2; i += 1, QThread::msleep(50))
        listed = http_.Get("/api/signs").json()["signs"].toArray();
    ASSERT_EQ(listed.size(), 2) << agent_.Log().toStdString();

    ASSERT_EQ(http_.Post("/api/signs/yard/text", R"({"text": "from afar"})").status, 202);
    ASSERT_TRUE(WaitState(QStringLiteral("yard"), [](const QJsonObject& s) {
        return Showing(s) == "from afar" && Settled(s);
    }));
    QByteArray published;
    // Captures the first payload on yard's picture topic that starts with the PNG signature.
    ASSERT_TRUE(watcher.WaitFor(QStringLiteral("test/yard/picture"), [&](const QByteArray& p) {
        published = p;
        return p.startsWith("\x89PNG");
    }));
    // What the other agent published is what this console serves, and it is yard's card.
    EXPECT_TRUE(pictureServed(published));
    EXPECT_EQ(LiveView(QStringLiteral("yard")), CardPicture(yard));
    const QJsonArray signs = http_.Get("/api/signs").json()["signs"].toArray();
    ASSERT_EQ(signs.size(), 2);
    // The sign list reports a positive "picture" value for the remote sign once a picture was
    // taken in.
    EXPECT_GT(signs[1].toObject()["picture"].toInteger(), 0);

    struct Case {
        const char* what;
        QByteArray payload;
    };
    const QByteArray png(published);
    // Two payloads that must not be served: one without the PNG signature, and one with the
    // signature but over 2 MiB.
    const Case refused[] = {
        {"not a PNG", "<html>not a picture</html>"},
        {"over 2 MiB", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2 * 1024 * 1024, 'x')},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // Each case first restores a valid retained picture and waits for it. A 404 afterwards
        // therefore comes from the bad payload, not from leftover state.
        watcher.Publish(QStringLiteral("test/yard/picture"), png, true);
        ASSERT_TRUE(pictureServed(png));
        watcher.Publish(QStringLiteral("test/yard/picture"), c.payload, true);
        int status = 200;
        // Polls until the reply leaves 200, up to 200 tries.
        for (int i = 0; i < 200 && status == 200; i += 1, QThread::msleep(50))
            status = http_.Get("/api/signs/yard/screen.png").status;
        EXPECT_EQ(status, 404);
    }
    watcher.Publish(QStringLiteral("test/yard/picture"), png, true);
    ASSERT_TRUE(pictureServed(png));
    // The sign taken off the broker takes its picture with it.
    other.Terminate();
    // With the other agent gone, an empty retained state removes yard from the broker, and its
    // picture must then answer 404.
    watcher.Publish(QStringLiteral("test/yard/state"), QByteArray(), true);
    int status = 200;
    for (int i = 0; i < 200 && status != 404; i += 1, QThread::msleep(50))
        status = http_.Get("/api/signs/yard/screen.png").status;
    EXPECT_EQ(status, 404);
}

}  // namespace
}  // namespace ledsign::test
