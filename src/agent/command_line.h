#pragma once
// ledsign-agent's command line. Each setting of the file has an option that overrides it, so a
// one-sign agent needs no file:
//   ledsign-agent --broker mqtt://127.0.0.1:1883 --sign hall=/dev/ttyUSB0,card=KV-S1

#include <optional>

#include "agent_config.h"

namespace ledsign::agent {

struct CommandLine {
    QString configFile;  // --config FILE, or the FILE of --check
    bool check = false;
    bool help = false;
    bool version = false;
    std::optional<QString> broker, prefix, caFile, user, passwordFile, protocol, agentId;
    std::optional<QString> retryMax, discoveryPrefix, http;
    QStringList signs;  // each --sign NAME=PORT[,key=value…]
    QStringList errors;
};

CommandLine ParseCommandLine(const QStringList& args);

// Puts the command line's settings over the file's. A --sign naming a sign of the file
// changes only what it gives; any other adds a sign. Errors are tied to no line.
std::vector<ConfigError> ApplyCommandLine(const CommandLine& line, AgentConfig& config);

// "mqtt://HOST[:PORT]" (1883) or "mqtts://HOST[:PORT]" (TLS, 8883) into the broker settings;
// false when it is neither.
bool ParseBrokerUrl(const QString& url, BrokerConfig& broker);

// The help text.
QString UsageText();

}  // namespace ledsign::agent
