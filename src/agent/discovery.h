#pragma once
// Home Assistant's MQTT discovery: each sign appears as a device with a text entity (its
// message), a switch (power), a button (set the clock) and two sensors (state, last send),
// all available while the agent's status topic says "online". Pure; any thread.

#include <QByteArray>
#include <QString>
#include <vector>

#include "agent_config.h"

namespace ledsign::agent {

struct DiscoveryMessage {
    QString topic;  // <discovery prefix>/<component>/<node id>/<object id>/config, retained
    QByteArray payload;
};

// statusTopic is the agent's availability topic (its last will).
std::vector<DiscoveryMessage> DiscoveryMessages(const AgentConfig& config, const SignConfig& sign,
                                                const QString& statusTopic);

}  // namespace ledsign::agent
