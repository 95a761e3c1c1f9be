// Who the console lets in, on which addresses it may start, and the schedule it hands back.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "agent/command_line.h"
#include "agent/config_file.h"
#include "console/http_access.h"
#include "console/schedule_json.h"
#include "model/access_password.h"

namespace ledsign::console {
namespace {

// Checks the console's access rules and settings: ParseListenAddress accepts only numeric hosts or
// localhost with a numeric port, and AccessProblem refuses non-loopback addresses unless
// credentials are set. HttpAccess::Who names the caller from Basic or Bearer headers and holds
// back an address after a wrong password. The [http] table and the --http option are read into
// HttpConfig. A schedule must survive being written back by ScheduleJson and parsed again.
TEST(ConsoleListenAddress, ParsesHostAndPort_RefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        const char* address;
        int port;
    };
    // localhost becomes 127.0.0.1. A missing port, a port above 65535, any other host name, an
    // empty host and a non-numeric port are refused, and each refusal quotes the text given.
    const Case cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"localhost:0", true, "127.0.0.1", 0},
        {"[::1]:9000", true, "::1", 9000},
        {"0.0.0.0:80", true, "0.0.0.0", 80},
        {"127.0.0.1", false, "", 0},
        {"127.0.0.1:99999", false, "", 0},
        {"hall:8080", false, "", 0},
        {":8080", false, "", 0},
        {"127.0.0.1:http", false, "", 0},
    };
    for (const Case& c : cases) {
        QString why;
        const auto parsed = ParseListenAddress(QString::fromUtf8(c.text), &why);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(parsed->address, QHostAddress(QString::fromUtf8(c.address))) << c.text;
            EXPECT_EQ(parsed->port, c.port) << c.text;
        } else {
            EXPECT_TRUE(why.contains(QString::fromUtf8(c.text))) << why.toStdString();
        }
    }
}

TEST(ConsoleAccess, BeyondLoopbackOnlyWithCredentials) {
    agent::HttpConfig open;
    // With no credentials, IPv4 and IPv6 loopback pass; the wildcard and LAN addresses each get a
    // problem.
    EXPECT_TRUE(AccessProblem(open, QHostAddress::LocalHost).isEmpty());
    EXPECT_TRUE(AccessProblem(open, QHostAddress::LocalHostIPv6).isEmpty());
    EXPECT_TRUE(AccessProblem(open, QHostAddress(QStringLiteral("0.0.0.0")))
                    .contains(QStringLiteral("open to the network")));
    EXPECT_FALSE(AccessProblem(open, QHostAddress(QStringLiteral("192.168.1.5"))).isEmpty());

    agent::HttpConfig tokens;
    // A single token hash is enough to allow the wildcard address.
    tokens.tokenHashes << TokenHash("secret-token");
    EXPECT_TRUE(AccessProblem(tokens, QHostAddress(QStringLiteral("0.0.0.0"))).isEmpty());

    struct Case {
        const char* what;
        agent::HttpConfig http;
        const char* problem;
    };
    agent::HttpConfig userOnly;
    userOnly.user = QStringLiteral("ops");
    agent::HttpConfig badHash;
    badHash.user = QStringLiteral("ops");
    badHash.passwordHash = QStringLiteral("plain-password");
    agent::HttpConfig badToken;
    badToken.tokenHashes << QStringLiteral("secret-token");
    agent::HttpConfig halfTls = tokens;
    halfTls.certificate = QStringLiteral("/etc/cert.pem");
    // Each half-set or malformed credential is reported with its own phrase, even on the wildcard
    // address.
    const Case cases[] = {
        {"user without hash", userOnly, "come together"},
        {"hash not readable", badHash, "not a pbkdf2"},
        {"token given in the clear", badToken, "not sha256"},
        {"certificate without key", halfTls, "certificate and private_key"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(AccessProblem(c.http, QHostAddress(QStringLiteral("0.0.0.0")))
                        .contains(QString::fromUtf8(c.problem)))
            << c.what;
}

TEST(ConsoleAccess, WhoSentIt_BasicAndBearer_WrongOnesRefused) {
    agent::HttpConfig http;
    http.user = QStringLiteral("ops");
    // The password is stored only as a hash, made here with 1000 iterations.
    http.passwordHash = HashAccessPassword(QStringLiteral("s3cret 密码"), 1000);
    http.tokenHashes << TokenHash("tok-one") << TokenHash("tok-two");
    HttpAccess access(http);
    ASSERT_TRUE(access.required());
    const auto basic = [](const QString& pair) { return "Basic " + pair.toUtf8().toBase64(); };

    // Basic login answers "user <name>"; Bearer answers "token <n>", with n counting the
    // configured hashes from 1. The scheme word is matched without regard to case.
    EXPECT_EQ(access.Who(basic(QStringLiteral("ops:s3cret 密码"))), QStringLiteral("user ops"));
    // A second time comes from the remembered digest; still the same answer.
    EXPECT_EQ(access.Who(basic(QStringLiteral("ops:s3cret 密码"))), QStringLiteral("user ops"));
    EXPECT_EQ(access.Who("Bearer tok-two"), QStringLiteral("token 2"));
    EXPECT_EQ(access.Who("bearer tok-one"), QStringLiteral("token 1"));
    // Refused: no header, Bearer with no token, an unknown token, a wrong password, a wrong user,
    // a pair with no colon, an unsupported scheme and undecodable Basic data.
    for (const QByteArray& refused :
         {QByteArray(), QByteArray("Bearer"), QByteArray("Bearer tok-three"),
          basic(QStringLiteral("ops:wrong")), basic(QStringLiteral("root:s3cret 密码")),
          basic(QStringLiteral("ops")), QByteArray("Digest x"), QByteArray("Basic !!!")}) {
        EXPECT_FALSE(access.Who(refused)) << refused.toStdString();
    }

    // A wrong password makes its address wait before the next one is even checked; another
    // address is not held up.
    EXPECT_FALSE(access.Who(basic(QStringLiteral("ops:guess")), QStringLiteral("10.0.0.9")));
    EXPECT_FALSE(access.Who(basic(QStringLiteral("ops:s3cret 密码 ")), QStringLiteral("10.0.0.9")));
    HttpAccess fresh(http);
    EXPECT_FALSE(fresh.Who(basic(QStringLiteral("ops:guess")), QStringLiteral("10.0.0.9")));
    EXPECT_FALSE(fresh.Who(basic(QStringLiteral("ops:s3cret 密码")), QStringLiteral("10.0.0.9")));
    EXPECT_EQ(fresh.Who(basic(QStringLiteral("ops:s3cret 密码")), QStringLiteral("10.0.0.8")),
              QStringLiteral("user ops"));

    // With nothing configured, access is not required and any caller is named "loopback".
    HttpAccess open{agent::HttpConfig()};
    EXPECT_FALSE(open.required());
    EXPECT_EQ(open.Who({}), QStringLiteral("loopback"));
}

TEST(ConsoleSettings, HttpTableAndOption_Read_InlinePasswordRefused) {
    // The base directory is /etc/ledsign, so the relative certificate and key paths resolve under
    // it.
    const agent::ConfigRead read = agent::ParseConfigText(R"(
[http]
listen = "0.0.0.0:8443"
user = "ops"
password_hash = "pbkdf2-sha256$1000$c2FsdA==$aGFzaA=="
token_hashes = ["sha256:00"]
certificate = "tls/console.pem"
private_key = "tls/console.key"

[[sign]]
name = "hall"
port = "/dev/ttyUSB0"
)",
                                                          QStringLiteral("/etc/ledsign"));
    ASSERT_TRUE(read) << read.errors.front().message.toStdString();
    const agent::HttpConfig& http = read.config.http;
    EXPECT_EQ(http.listen, QStringLiteral("0.0.0.0:8443"));
    EXPECT_EQ(http.user, QStringLiteral("ops"));
    EXPECT_EQ(http.tokenHashes, QStringList{QStringLiteral("sha256:00")});
    EXPECT_EQ(http.certificate, QStringLiteral("/etc/ledsign/tls/console.pem"));
    EXPECT_EQ(http.privateKey, QStringLiteral("/etc/ledsign/tls/console.key"));

    // The --http option replaces only listen; the file's user and other credentials stay.
    agent::AgentConfig config = read.config;
    const agent::CommandLine line =
        agent::ParseCommandLine({QStringLiteral("--http"), QStringLiteral("127.0.0.1:9000")});
    ASSERT_TRUE(line.errors.isEmpty());
    EXPECT_TRUE(agent::ApplyCommandLine(line, config).empty());
    EXPECT_EQ(config.http.listen, QStringLiteral("127.0.0.1:9000"));
    EXPECT_EQ(config.http.user, QStringLiteral("ops"));  // the file's access stays

    // Both a plain password and an unknown key are errors, reported in text order. The password
    // error points at the third line of the text, where it stands.
    const agent::ConfigRead inline_ = agent::ParseConfigText(
        "[http]\nlisten = \"127.0.0.1:1\"\npassword = \"hunter2\"\nport = 1\n",
        QStringLiteral("/"));
    ASSERT_EQ(inline_.errors.size(), 2u);
    EXPECT_TRUE(inline_.errors[0].message.contains(QStringLiteral("password_hash")));
    EXPECT_EQ(inline_.errors[0].line, 3);
    EXPECT_TRUE(
        inline_.errors[1].message.contains(QStringLiteral("unknown setting \"port\" in [http]")));
}

TEST(ConsoleSchedule, WrittenBackAsTheOrderTakesIt) {
    const QByteArray given = R"({"entries": [
        {"name": "lunch", "days": ["mon", "fri"], "from": "11:00", "to": "14:30:15",
         "start_date": "2026-12-01", "end_date": "2026-12-24", "priority": 3, "text": "午餐"},
        {"text": "all day"}]})";
    // The schedule is parsed, written back through ScheduleJson and parsed again; every field must
    // survive both steps.
    const agent::ParsedSchedule parsed = agent::ParseScheduleJson(given);
    ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
    const QByteArray written = QJsonDocument(ScheduleJson(parsed.schedule)).toJson();
    const agent::ParsedSchedule again = agent::ParseScheduleJson(written);
    ASSERT_TRUE(again.error.isEmpty()) << again.error.toStdString();
    ASSERT_EQ(again.schedule.entries().size(), 2u);
    const agent::ScheduleEntry& lunch = again.schedule.entries()[0];
    EXPECT_EQ(lunch.name, QStringLiteral("lunch"));
    // Days combine as a bitmask, with Monday at 1 and Friday at 16, so mon and fri give 17.
    EXPECT_EQ(lunch.days, 1 | 16);
    EXPECT_EQ(lunch.from, QTime(11, 0));
    EXPECT_EQ(lunch.to, QTime(14, 30, 15));
    EXPECT_EQ(lunch.firstDay, QDate(2026, 12, 1));
    EXPECT_EQ(lunch.lastDay, QDate(2026, 12, 24));
    EXPECT_EQ(lunch.priority, 3);
    EXPECT_EQ(lunch.text, QStringLiteral("午餐"));
    // An entry with only text applies every day, with no start time.
    const agent::ScheduleEntry& allDay = again.schedule.entries()[1];
    EXPECT_EQ(allDay.days, agent::kEveryDay);
    EXPECT_FALSE(allDay.from.isValid());
    EXPECT_EQ(allDay.text, QStringLiteral("all day"));
}

}  // namespace
}  // namespace ledsign::console
