#pragma once
// The agent's configuration file (TOML). Every error names its line; unknown keys are errors,
// so a misspelt setting is never silently ignored. Relative paths in the file are taken from
// the file's folder.
//
//   prefix = "ledsign"
//   [broker]
//   host = "broker.example"   port = 8883   tls = true   ca_file = "ca.pem"
//   user = "signs"   password_file = "/etc/ledsign/mqtt-password"   protocol = "3.1.1"
//   [[sign]]
//   name = "hall"   port = "/dev/serial/by-id/usb-…"   card = "KV-S1"   project = "hall.pro"
//   groups = ["lobby"]

#include <string_view>

#include "agent_config.h"

namespace ledsign::agent {

struct ConfigRead {
    AgentConfig config;
    std::vector<ConfigError> errors;
    explicit operator bool() const { return errors.empty(); }
};

// Reads and checks the file's settings (not yet ValidateConfig: the command line may still
// add signs).
ConfigRead ReadConfigFile(const QString& path);
// The same for text already in memory; relative paths are taken from baseDir.
ConfigRead ParseConfigText(std::string_view text, const QString& baseDir);

}  // namespace ledsign::agent
