#include "discovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ledsign::agent {

namespace {

// Discovery ids take letters, digits, '_' and '-' only.
QString IdOf(const QString& text) {
    QString id;
    for (const QChar c : text) {
        const bool plain = c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'-');
        id += plain ? c : QChar(u'_');
    }
    return id;
}

}  // namespace

std::vector<DiscoveryMessage> DiscoveryMessages(const AgentConfig& config, const SignConfig& sign,
                                                const QString& statusTopic) {
    if (config.discoveryPrefix.isEmpty())
        return {};
    const QString base = QStringLiteral("%1/%2/").arg(config.prefix, sign.name);
    const QString state = base + QStringLiteral("state");
    // Unique per broker: the prefix and the sign name are, the agent may change.
    const QString device = IdOf(QStringLiteral("ledsign_%1_%2").arg(config.prefix, sign.name));
    const QString node = IdOf(config.agentId);
    const QJsonObject deviceInfo{
        {QStringLiteral("identifiers"), QJsonArray{device}},
        {QStringLiteral("name"), sign.name},
        {QStringLiteral("manufacturer"), QStringLiteral("ledsign")},
        {QStringLiteral("model"), QStringLiteral("LED sign")},
    };

    std::vector<DiscoveryMessage> messages;
    auto add = [&](const char* component, const char* object, const char* name,
                   QJsonObject fields) {
        fields[QStringLiteral("name")] = QString::fromUtf8(name);
        fields[QStringLiteral("unique_id")] = device + u'_' + QLatin1String(object);
        fields[QStringLiteral("object_id")] = device + u'_' + QLatin1String(object);
        fields[QStringLiteral("device")] = deviceInfo;
        fields[QStringLiteral("availability_topic")] = statusTopic;
        fields[QStringLiteral("payload_available")] = QStringLiteral("online");
        fields[QStringLiteral("payload_not_available")] = QStringLiteral("offline");
        fields[QStringLiteral("qos")] = 1;
        messages.push_back({QStringLiteral("%1/%2/%3/%4/config")
                                .arg(config.discoveryPrefix, QLatin1String(component), node,
                                     IdOf(sign.name) + u'_' + QLatin1String(object)),
                            QJsonDocument(fields).toJson(QJsonDocument::Compact)});
    };
    add("text", "message", "Message",
        {{QStringLiteral("command_topic"), base + QStringLiteral("text/set")},
         {QStringLiteral("state_topic"), state},
         {QStringLiteral("value_template"),
          QStringLiteral("{{ value_json.showing.text if value_json.showing else '' }}")},
         {QStringLiteral("max"), 255},
         {QStringLiteral("icon"), QStringLiteral("mdi:message-text")}});
    add("switch", "power", "Power",
        {{QStringLiteral("command_topic"), base + QStringLiteral("power/set")},
         {QStringLiteral("state_topic"), state},
         {QStringLiteral("value_template"), QStringLiteral("{{ value_json.power }}")},
         {QStringLiteral("payload_on"), QStringLiteral("ON")},
         {QStringLiteral("payload_off"), QStringLiteral("OFF")},
         {QStringLiteral("state_on"), QStringLiteral("ON")},
         {QStringLiteral("state_off"), QStringLiteral("OFF")}});
    add("button", "time_sync", "Set clock",
        {{QStringLiteral("command_topic"), base + QStringLiteral("time/sync")},
         {QStringLiteral("payload_press"), QStringLiteral("sync")},
         {QStringLiteral("icon"), QStringLiteral("mdi:clock-check")}});
    add("sensor", "state", "State",
        {{QStringLiteral("state_topic"), state},
         {QStringLiteral("value_template"),
          QStringLiteral("{{ 'online' if value_json.online else 'offline' }}")},
         {QStringLiteral("json_attributes_topic"), state}});
    add("sensor", "last_send", "Last send",
        {{QStringLiteral("state_topic"), state},
         {QStringLiteral("value_template"),
          QStringLiteral("{{ value_json.last_send.result if value_json.last_send else 'none' }}")},
         {QStringLiteral("json_attributes_topic"), state},
         {QStringLiteral("json_attributes_template"),
          QStringLiteral("{{ value_json.last_send | tojson }}")}});
    return messages;
}

}  // namespace ledsign::agent
