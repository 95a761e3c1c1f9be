#pragma once
// Home Assistant's MQTT discovery: each sign appears as a device with a text entity (its
// message), a notify entity (notices), a select (the message's effect), a switch (power), a
// button (set the clock), an image (what the sign shows now) and two diagnostic sensors
// (state, last send). The sign's controls are available while the agent is online and its
// card has not failed to answer; the sensors while the agent is online. Pure; any thread.
//
// Ids are unique and stable for any sign name: letters and digits stay, every other UTF-8
// byte is written "_xx", and '-' separates the parts, so no two names share an id.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "agent_config.h"

namespace ledsign::agent {

struct DiscoveryMessage {
    QString topic;  // <discovery prefix>/<component>/<node id>/<object id>/config, retained
    QByteArray payload;
};

// statusTopic is the agent's availability topic (its last will); version the agent's.
std::vector<DiscoveryMessage> DiscoveryMessages(const AgentConfig& config, const SignConfig& sign,
                                                const QString& statusTopic, const QString& version);

// The topic the sign's picture (PNG, retained) is published on.
QString PictureTopic(const AgentConfig& config, const SignConfig& sign);

// The filter that finds every config this agent has published (its node), so that those of
// signs no longer configured can be taken off at start.
QString OwnDiscoveryFilter(const AgentConfig& config);

// Letters and digits as they are, any other byte of the UTF-8 text as "_xx": injective.
QString DiscoveryId(const QString& text);
// A Home Assistant object id ([a-z0-9_]) for a sign name: the name itself when it is one,
// else its letters and digits and a short hash that tells it from similar names.
QString EntitySlug(const QString& signName);

// The effects the select offers, in effect code order.
QStringList EffectOptions();

}  // namespace ledsign::agent
