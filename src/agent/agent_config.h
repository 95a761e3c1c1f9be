#pragma once
// What ledsign-agent is told to do: which broker, under which topic prefix, and which signs.
// Read from a TOML file (config_file.h), then overridden by the command line
// (command_line.h); both report where each error is. Plain data; any thread.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "schedule.h"

namespace ledsign::agent {

inline constexpr int kMqttV311 = 4;  // the protocol level MQTT 3.1.1 puts on the wire
inline constexpr int kMqttV5 = 5;

struct BrokerConfig {
    // False: the agent runs its signs and their schedules alone, without a broker.
    bool enabled = true;
    QString host = QStringLiteral("localhost");
    int port = 1883;
    bool tls = false;
    QString caFile;        // TLS: the certificate authorities to trust; empty: the system's
    QString user;          // empty: no credentials
    QString passwordFile;  // the password is read from here, never given inline
    int protocol = kMqttV5;
    int keepAliveSeconds = 30;
};

// The web console and HTTP API; off while listen is empty.
struct HttpConfig {
    QString listen;  // "ADDR:PORT"
    // Who may use it from beyond the loopback: Basic credentials (the password as a
    // "pbkdf2-sha256$…" hash) and/or bearer tokens (each as "sha256:HEX" of the token).
    QString user;
    QString passwordHash;
    QStringList tokenHashes;
    QString certificate, privateKey;  // PEM files: HTTPS when both are given
    int line = 0;
};

struct SignConfig {
    QString name;
    QString port;  // device path, /dev/serial/by-id/…, tcp://HOST:PORT or rfc2217://HOST:PORT
    int baud = 57600;
    std::optional<int> cardType;  // none: the card is asked for its model
    QString project;              // the show sent at start when no retained one arrives
    // The screen for texts and notices when no project says otherwise.
    std::optional<int> width, height, scanMode, oe;
    int dataReversed = 0;
    QStringList groups;
    int line = 0;  // where the file defines it; 0 when it came from the command line
};

// A [[schedule]] entry of the file and the signs it is for.
struct ConfiguredEntry {
    ScheduleEntry entry;
    QStringList signs, groups;  // both empty: every sign
    int line = 0;
};

struct AgentConfig {
    BrokerConfig broker;
    QString prefix = QStringLiteral("ledsign");
    QString agentId;  // the broker's client id and the name in the availability topic
    int retryMaxSeconds = 60;
    std::vector<SignConfig> signs;
    std::vector<ConfiguredEntry> schedule;
    // Where each sign's last show is remembered across restarts; empty: DefaultStateDir().
    QString stateDir;
    // Home Assistant's discovery topics; empty: none published.
    QString discoveryPrefix = QStringLiteral("homeassistant");
    HttpConfig http;
};

// The configured schedule of one sign: the entries for it and for its groups, in the file's
// order.
Schedule ScheduleFor(const AgentConfig& config, const SignConfig& sign);

struct ConfigError {
    int line = 0;  // 0: not tied to a line of the file
    QString message;
};

// "FILE:LINE: message", or "FILE: message" without a line.
QString ErrorText(const QString& file, const ConfigError& error);

// The checks that need the whole configuration: at least one sign, unique usable names, a
// usable prefix, credentials that come as a pair, schedules for known signs and groups.
std::vector<ConfigError> ValidateConfig(const AgentConfig& config);

// A topic level MQTT can carry as a name: not empty, no '/', '+', '#' or NUL.
bool IsTopicLevel(const QString& name);

// $STATE_DIRECTORY (given by systemd), else $XDG_STATE_HOME/ledsign-agent, else
// ~/.local/state/ledsign-agent.
QString DefaultStateDir();

// The agent id when none is configured: "ledsign-agent-" and the host name.
QString DefaultAgentId();

}  // namespace ledsign::agent
