// The configuration file and the command line that overrides it: every error names its line.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "agent/command_line.h"
#include "agent/config_file.h"
#include "support/temp_dir.h"

namespace ledsign::agent {
namespace {

// Parses agent configuration text and command lines, then validates the result. Each error must
// carry the line it came from, or 0 when it concerns the configuration as a whole. Parse always
// uses "/etc/ledsign" as the base, so relative paths in the text come out under that directory
// while absolute ones stay as written. ParseConfigText reads the text, ApplyCommandLine merges a
// parsed command line into the result, and ValidateConfig then checks rules that span several
// entries, such as unknown signs or duplicate names.
ConfigRead Parse(const char* text) {
    return ParseConfigText(text, QStringLiteral("/etc/ledsign"));
}

TEST(AgentConfigFile, FullFile_ReadsEverySetting) {
    const ConfigRead read = Parse(R"(
prefix = "site/signs"
agent_id = "hall-pc"
retry_max_seconds = 5

[broker]
host = "broker.example"
port = 8883
tls = true
ca_file = "ca.pem"
user = "signs"
password_file = "/run/secrets/mqtt"
protocol = "3.1.1"

[[sign]]
name = "hall"
port = "/dev/serial/by-id/usb-card"
baud = 9600
card = "KV-M1"
project = "shows/hall.pro"
groups = ["lobby", "all"]

[[sign]]
name = "door"
port = "tcp://10.0.0.5:4001"
card = "ask"
width = 128
height = 32
scan_mode = 16
)");
    // Prints only the first error. A ConfigRead is true only when there are no errors.
    ASSERT_TRUE(read) << ErrorText("f", read.errors.front()).toStdString();
    const AgentConfig& c = read.config;
    EXPECT_EQ(c.prefix, "site/signs");
    EXPECT_EQ(c.agentId, "hall-pc");
    EXPECT_EQ(c.retryMaxSeconds, 5);
    EXPECT_EQ(c.broker.host, "broker.example");
    EXPECT_EQ(c.broker.port, 8883);
    EXPECT_TRUE(c.broker.tls);
    // "ca.pem" is relative, so it is joined to the base directory. The absolute password_file
    // below is kept as written.
    EXPECT_EQ(c.broker.caFile, "/etc/ledsign/ca.pem");
    EXPECT_EQ(c.broker.user, "signs");
    EXPECT_EQ(c.broker.passwordFile, "/run/secrets/mqtt");
    // The string "3.1.1" maps to the kMqttV311 constant.
    EXPECT_EQ(c.broker.protocol, kMqttV311);
    ASSERT_EQ(c.signs.size(), 2u);
    EXPECT_EQ(c.signs[0].name, "hall");
    EXPECT_EQ(c.signs[0].baud, 9600);
    // Card names become numbers: KV-M1 is 3 here, KV-S2 is 1 and KV-M2 is 4 in the command-line
    // test.
    EXPECT_EQ(c.signs[0].cardType, 3);
    EXPECT_EQ(c.signs[0].project, "/etc/ledsign/shows/hall.pro");
    EXPECT_EQ(c.signs[0].groups, QStringList({"lobby", "all"}));
    EXPECT_EQ(c.signs[0].line, 15);
    EXPECT_EQ(c.signs[1].port, "tcp://10.0.0.5:4001");
    // "ask" leaves the card type unset, so it tests false.
    EXPECT_FALSE(c.signs[1].cardType);
    EXPECT_EQ(c.signs[1].width, 128);
    EXPECT_EQ(c.signs[1].scanMode, 16);
    EXPECT_TRUE(ValidateConfig(c).empty());
}

// One bad input, the line its first error must name, and text that message must contain. An empty
// message always matches, so only the line is checked.
struct BadFile {
    const char* text;
    int line;
    const char* message;
};

class AgentConfigFileErrors : public testing::TestWithParam<BadFile> {};

// Only the first error is checked, for both line and text.
TEST_P(AgentConfigFileErrors, NamesTheLine) {
    const ConfigRead read = Parse(GetParam().text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.errors.front().line, GetParam().line);
    EXPECT_TRUE(read.errors.front().message.contains(QString::fromUtf8(GetParam().message)))
        << read.errors.front().message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgentConfigFileErrors,
    testing::Values(
        BadFile{"prefix = \"a\"\n[broker]\nhost = \n", 3, ""},  // not TOML
        BadFile{"prefx = \"a\"\n", 1, "unknown setting \"prefx\""},
        BadFile{"[broker]\nhost = \"h\"\nprot = 1883\n", 3, "unknown setting \"prot\" in [broker]"},
        BadFile{"[broker]\nport = 70000\n", 2, "port must be a whole number from 1 to 65535"},
        BadFile{"[broker]\ntls = \"yes\"\n", 2, "tls must be true or false"},
        BadFile{"[broker]\nprotocol = \"4\"\n", 2, "protocol must be \"3.1.1\" or \"5\""},
        BadFile{"[broker]\nuser = \"u\"\npassword = \"secret\"\n", 3, "password_file"},
        BadFile{"\n[[sign]]\nname = \"a\"\nport = \"/dev/x\"\nbaud = 4800\n", 5, "baud must be"},
        BadFile{"[[sign]]\nname = \"a\"\nport = \"/dev/x\"\ncard = \"KV-X9\"\n", 4, "card must be"},
        BadFile{"[[sign]]\nname = \"a\"\nport = \"/dev/x\"\nscan_mode = 4\n", 4, "scan_mode"},
        BadFile{"[[sign]]\nname = \"a\"\nport = \"/dev/x\"\ngroups = [1]\n", 4,
                "groups must be a list of strings"},
        BadFile{"\n\n[[sign]]\nname = \"a\"\n", 3, "needs a port"},
        BadFile{"sign = 3\n", 1, "[[sign]]"},
        BadFile{"broker = \"nowhere\"\n", 1, "[broker] table or \"none\""},
        BadFile{"discovery = 1\n", 1, "discovery must be true or false"},
        BadFile{"[[schedule]]\ntext = \"x\"\nfrom = \"11:70\"\nto = \"12:00\"\n", 3,
                "from must be a time of day"},
        BadFile{"[[schedule]]\ntext = \"x\"\ndays = [\"mon\", \"funday\"]\n", 3, "days must be"},
        BadFile{"[[schedule]]\ntext = \"x\"\nend_date = \"2026-13-01\"\n", 3, "end_date"},
        BadFile{"\n[[schedule]]\nname = \"n\"\nfrom = 11:00:00\n", 2,
                "schedule entry \"n\" from and to go together"},
        BadFile{"[[schedule]]\nname = \"n\"\n", 1, "needs a project or a text"},
        BadFile{"[[schedule]]\ntext = \"x\"\ncolour = 1\n", 3,
                "unknown setting \"colour\" in [[schedule]]"}));

// The file has no [broker] table, so the signs run alone. Schedules are matched to signs by name
// or group, and each schedule field accepts either TOML dates and times or strings.
TEST(AgentConfigFile, Schedules_ForSignsAndGroups_WithoutABroker) {
    const ConfigRead read = Parse(R"(
discovery = false
state_dir = "state"

[[sign]]
name = "hall"
port = "/dev/x"
groups = ["lobby"]

[[sign]]
name = "door"
port = "/dev/y"

[[schedule]]
name = "lunch"
groups = ["lobby"]
days = "weekdays"
from = "11:00"
to = 14:00:00
text = "Menu"
priority = 2

[[schedule]]
name = "sale"
signs = ["door"]
start_date = 2026-12-01
end_date = "2026-12-24"
project = "sale.pro"

[[schedule]]
name = "closed"
days = ["sat", "sun"]
text = "Closed"
)");
    ASSERT_TRUE(read) << ErrorText("f", read.errors.front()).toStdString();
    const AgentConfig& c = read.config;
    EXPECT_FALSE(c.broker.enabled);  // no [broker]: the signs run alone
    EXPECT_TRUE(c.discoveryPrefix.isEmpty());
    EXPECT_EQ(c.stateDir, "/etc/ledsign/state");
    EXPECT_TRUE(ValidateConfig(c).empty());
    ASSERT_EQ(c.schedule.size(), 3u);
    const ScheduleEntry& lunch = c.schedule[0].entry;
    // "weekdays" gives 0x1f, the five lowest bits set.
    EXPECT_EQ(lunch.days, 0x1f);
    // The bare TOML time 14:00:00 is accepted, just as the quoted "11:00" is.
    EXPECT_EQ(lunch.to, QTime(14, 0));
    EXPECT_EQ(lunch.priority, 2);
    EXPECT_EQ(c.schedule[1].entry.firstDay, QDate(2026, 12, 1));
    EXPECT_EQ(c.schedule[1].entry.projectFile, "/etc/ledsign/sale.pro");

    // Collects, in file order, the names of the schedule entries that apply to a sign.
    auto names = [&](const SignConfig& sign) {
        QStringList list;
        for (const ScheduleEntry& entry : ScheduleFor(c, sign).entries())
            list << entry.name;
        return list;
    };
    // An entry with neither signs nor groups ("closed") applies to every sign. "lunch" reaches
    // hall only through its group.
    EXPECT_EQ(names(c.signs[0]), QStringList({"lunch", "closed"}));
    EXPECT_EQ(names(c.signs[1]), QStringList({"sale", "closed"}));

    EXPECT_TRUE(Parse("[broker]\nhost = \"h\"\n").config.broker.enabled);
    EXPECT_FALSE(Parse("broker = \"none\"\n").config.broker.enabled);
    // Without a discovery setting the prefix defaults to "homeassistant". With discovery = false
    // it is empty.
    EXPECT_EQ(Parse("").config.discoveryPrefix, "homeassistant");
}

// Parsing succeeds here; only ValidateConfig finds schedules that point at nothing. Each error
// names the line of its [[schedule]] header, 6 and 10.
TEST(AgentConfigValidate, SchedulesForUnknownSignsOrGroups) {
    ConfigRead read = Parse(R"(
[[sign]]
name = "hall"
port = "/dev/x"

[[schedule]]
signs = ["hal"]
text = "x"

[[schedule]]
groups = ["lobby"]
text = "x"
)");
    ASSERT_TRUE(read);
    std::vector<ConfigError> errors = ValidateConfig(read.config);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].line, 6);
    EXPECT_TRUE(errors[0].message.contains("unknown sign \"hal\""));
    EXPECT_EQ(errors[1].line, 10);
    EXPECT_TRUE(errors[1].message.contains("group \"lobby\", which no sign is in"));
}

TEST(AgentConfigFile, EveryErrorIsReported) {
    const ConfigRead read = Parse("prefx = 1\n[broker]\nport = 0\n[[sign]]\nbaud = 1\n");
    std::vector<int> lines;
    for (const ConfigError& e : read.errors)
        lines.push_back(e.line);
    EXPECT_EQ(lines, (std::vector<int>{3, 5, 4, 4, 1}));
}

TEST(AgentConfigFile, MissingFile_SaysWhy) {
    const ConfigRead read = ReadConfigFile(QStringLiteral("/nonexistent/agent.toml"));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.errors.front().line, 0);
    // The 23-character path plus ": " makes the 25 characters compared.
    EXPECT_EQ(ErrorText("/nonexistent/agent.toml", read.errors.front()).left(25),
              "/nonexistent/agent.toml: ");
}

TEST(AgentConfigValidate, WholeConfigErrors) {
    AgentConfig config;
    // An empty configuration gives exactly one error.
    EXPECT_EQ(ValidateConfig(config).size(), 1u);  // no sign
    auto sign = [](const char* name, const char* port, int line) {
        SignConfig s;
        s.name = name;
        s.port = port;
        s.line = line;
        return s;
    };
    config.signs = {sign("a/b", "/dev/x", 4), sign("hall", "/dev/y", 9), sign("hall", "", 12),
                    sign("group", "/dev/z", 15)};
    config.prefix = "a//b";
    config.broker.user = "u";
    std::vector<int> lines;
    for (const ConfigError& e : ValidateConfig(config))
        lines.push_back(e.line);
    // prefix, credentials, bad name, twice, no port, reserved name
    EXPECT_EQ(lines, (std::vector<int>{0, 0, 4, 12, 12, 15}));
}

// A --sign whose name matches a file sign merges into it. An empty port keeps the file's port and
// card type, while project and group are added. A new name adds a new sign.
TEST(AgentCommandLine, OverridesTheFileAndAddsSigns) {
    ConfigRead read = Parse(R"(
[broker]
host = "file-host"
[[sign]]
name = "hall"
port = "/dev/ttyUSB0"
card = "KV-S2"
)");
    ASSERT_TRUE(read);
    // Accepts both "--prefix=shop" and "--prefix shop".
    const CommandLine line =
        ParseCommandLine({"--config", "agent.toml", "--broker", "mqtts://10.1.2.3", "--prefix=shop",
                          "--mqtt-version", "3.1.1", "--sign", "hall=,project=/p/a.pro,group=g1",
                          "--sign", "door=tcp://127.0.0.1:4001,card=KV-M2,baud=115200"});
    ASSERT_TRUE(line.errors.isEmpty()) << line.errors.join(';').toStdString();
    EXPECT_EQ(line.configFile, "agent.toml");
    EXPECT_FALSE(line.check);
    EXPECT_TRUE(ApplyCommandLine(line, read.config).empty());
    const AgentConfig& c = read.config;
    // The mqtts scheme with no port gives TLS on port 8883.
    EXPECT_EQ(c.broker.host, "10.1.2.3");
    EXPECT_EQ(c.broker.port, 8883);
    EXPECT_TRUE(c.broker.tls);
    EXPECT_EQ(c.broker.protocol, kMqttV311);
    EXPECT_EQ(c.prefix, "shop");
    ASSERT_EQ(c.signs.size(), 2u);
    EXPECT_EQ(c.signs[0].port, "/dev/ttyUSB0");  // empty port keeps the file's
    EXPECT_EQ(c.signs[0].cardType, 1);
    EXPECT_EQ(c.signs[0].project, "/p/a.pro");
    EXPECT_EQ(c.signs[0].groups, QStringList{"g1"});
    EXPECT_EQ(c.signs[1].name, "door");
    EXPECT_EQ(c.signs[1].cardType, 4);
    EXPECT_EQ(c.signs[1].baud, 115200);
}

// The command line alone can make a valid configuration. "none" turns off the broker and
// discovery, just as it does in the file.
TEST(AgentCommandLine, NoFileNeededForOneSign) {
    AgentConfig config;
    const CommandLine line =
        ParseCommandLine({"--broker", "mqtt://127.0.0.1:1884", "--sign", "a=/dev/pts/3"});
    EXPECT_TRUE(line.configFile.isEmpty());
    EXPECT_TRUE(ApplyCommandLine(line, config).empty());
    EXPECT_EQ(config.broker.port, 1884);
    EXPECT_FALSE(config.broker.tls);
    EXPECT_TRUE(ValidateConfig(config).empty());

    AgentConfig alone;
    const CommandLine none = ParseCommandLine(
        {"--broker", "none", "--discovery-prefix", "none", "--sign", "a=/dev/pts/3"});
    EXPECT_TRUE(ApplyCommandLine(none, alone).empty());
    EXPECT_FALSE(alone.broker.enabled);
    EXPECT_TRUE(alone.discoveryPrefix.isEmpty());
}

// Each message may come from any of three stages, parsing, applying or validating, so errors from
// all three are pooled before the search.
TEST(AgentCommandLine, BadArgumentsAreNamed) {
    struct Case {
        QStringList args;
        const char* message;
    };
    const Case cases[] = {
        {{"--frobnicate"}, "unknown argument \"--frobnicate\""},
        {{"--prefix"}, "--prefix needs a value"},
        {{"--prefix", "a", "--prefix", "b"}, "--prefix given twice"},
        {{"--config", "a", "--check", "b"}, "only one configuration file"},
        {{"--broker", "http://x"}, "--broker \"http://x\""},
        {{"--broker", "mqtt://user:pw@x"}, "credentials go in --user"},
        {{"--sign", "hall"}, "give NAME=PORT"},
        {{"--sign", "hall=/dev/x,card=KV-Z"}, "bad setting \"card=KV-Z\""},
        {{"--sign", "hall=/dev/x,speed=3"}, "bad setting \"speed=3\""},
        {{"--mqtt-version", "4"}, "--mqtt-version must be"},
        {{"--retry-max", "0"}, "--retry-max must be"},
        {{"--discovery-prefix", "a/b", "--sign", "s=/dev/x"}, "discovery_prefix \"a/b\""},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args);
        AgentConfig config;
        QStringList all = line.errors;
        for (const ConfigError& e : ApplyCommandLine(line, config))
            all << e.message;
        for (const ConfigError& e : ValidateConfig(config))
            all << e.message;
        EXPECT_TRUE(all.join('\n').contains(QString::fromUtf8(c.message)))
            << c.args.join(' ').toStdString() << " -> " << all.join('\n').toStdString();
    }
}

}  // namespace
}  // namespace ledsign::agent
