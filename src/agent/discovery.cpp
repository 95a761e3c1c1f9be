/*
 * Builds the retained MQTT discovery configs that present one sign to Home Assistant as a device,
 * and the helpers that derive its ids and topics. DiscoveryId and EntitySlug turn the agent id and
 * sign names into strings fit for topics and entity ids. DiscoveryMessages joins them with the
 * configured prefixes and has a shared add lambda stamp the common fields onto each entity's JSON.
 * Every entity depends on the agent's status topic, and the card's controls also on the sign's
 * state topic, whose JSON all the templates read. OwnDiscoveryFilter matches the same topic shape
 * for this agent's node.
 */
#include "discovery.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "render/enter_mode.h"
#include "sign_worker.h"

namespace ledsign::agent {

namespace {

// Tests one byte at a time, so every byte of a multi-byte UTF-8 character fails, whether char is
// signed or unsigned here.
bool IsIdCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Home Assistant keeps at most this many characters of a state.
constexpr int kMaxStateCharacters = 255;

}  // namespace

// Because '_' itself is escaped (as "_5f"), every '_' in the result starts an escape, so no two
// texts give the same id. For example "a b" becomes "a_20b" and "a_b" becomes "a_5fb".
QString DiscoveryId(const QString& text) {
    static const char* const hex = "0123456789abcdef";
    QString id;
    for (const char c : text.toUtf8()) {
        if (IsIdCharacter(c)) {
            id += QLatin1Char(c);
        } else {
            // The cast keeps a byte above 0x7f, which is negative where char is signed, inside the
            // table. 0xC3 gives "_c3".
            const auto byte = static_cast<uint8_t>(c);
            id += u'_';
            id += QLatin1Char(hex[byte >> 4]);
            id += QLatin1Char(hex[byte & 15]);
        }
    }
    return id;
}

// A name that is non-empty and made only of a-z, 0-9 and '_' comes back unchanged. Otherwise A-Z
// are lowercased, every run of other characters (including '_') becomes one '_', and the ends are
// trimmed. The result is then suffixed with '_' and the first 8 hex digits of the name's SHA-256.
// "Hall 2" gives "hall_2_" plus the hash. An empty name gives "sign_" plus the hash.
QString EntitySlug(const QString& signName) {
    bool plain = !signName.isEmpty();
    QString slug;
    for (const QChar c : signName) {
        const bool keep = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (!keep && c != u'_')
            plain = false;
        // Letters and digits are copied. Anything else adds '_' only when the slug does not
        // already end in one, so "a--b" reduces to "a_b".
        if (keep)
            slug += c;
        else if (c >= u'A' && c <= u'Z')
            slug += c.toLower(), plain = false;
        else if (!slug.endsWith(u'_'))
            slug += u'_';
    }
    if (plain)
        return signName;
    while (slug.startsWith(u'_'))
        slug.remove(0, 1);
    while (slug.endsWith(u'_'))
        slug.chop(1);
    // The hash is taken from the full original name, so "Hall 2" and "hall-2", which both reduce
    // to "hall_2", still get different slugs.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(signName.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    return (slug.isEmpty() ? QStringLiteral("sign") : slug) + u'_' + hash;
}

QStringList EffectOptions() {
    QStringList options;
    for (const EnterModeItem& item : EnterModeList())
        options << EnterModeName(item.value);
    return options;
}

// Uses the raw prefix and sign name, the same base as the command and state topics in
// DiscoveryMessages, not the DiscoveryId form.
QString PictureTopic(const AgentConfig& config, const SignConfig& sign) {
    return QStringLiteral("%1/%2/picture").arg(config.prefix, sign.name);
}

// The '+' levels span every component and object id, and the node level is DiscoveryId(agentId),
// exactly as DiscoveryMessages builds it. If either encoding changed, this filter would stop
// finding configs published earlier.
QString OwnDiscoveryFilter(const AgentConfig& config) {
    return QStringLiteral("%1/+/%2/+/config")
        .arg(config.discoveryPrefix, DiscoveryId(config.agentId));
}

std::vector<DiscoveryMessage> DiscoveryMessages(const AgentConfig& config, const SignConfig& sign,
                                                const QString& statusTopic,
                                                const QString& version) {
    // An empty discovery prefix disables discovery, so no sign gets any config.
    if (config.discoveryPrefix.isEmpty())
        return {};
    const QString base = QStringLiteral("%1/%2/").arg(config.prefix, sign.name);
    const QString state = base + QStringLiteral("state");
    // Unique per broker: the prefix and the sign name are, the agent may change.
    const QString device =
        QStringLiteral("ledsign-%1-%2").arg(DiscoveryId(config.prefix), DiscoveryId(sign.name));
    // The node is the third level of each config topic. It depends on the agent id, while the
    // device id above does not.
    const QString node = DiscoveryId(config.agentId);
    // Used only to build default_entity_id.
    const QString slug = EntitySlug(sign.name);
    const QJsonObject deviceInfo{
        {QStringLiteral("identifiers"), QJsonArray{device}},
        {QStringLiteral("name"), sign.name},
        {QStringLiteral("manufacturer"), QStringLiteral("ledsign")},
        {QStringLiteral("model"), QStringLiteral("LED sign")},
        {QStringLiteral("sw_version"), version},
    };
    const QJsonObject origin{
        {QStringLiteral("name"), QStringLiteral("ledsign-agent")},
        {QStringLiteral("sw_version"), version},
    };
    // Entities tied to the card also read the sign's state. Only online == false makes them
    // unavailable; a missing or null online still counts as available.
    const QJsonObject agentAvailable{
        {QStringLiteral("topic"), statusTopic},
        {QStringLiteral("payload_available"), QStringLiteral("online")},
        {QStringLiteral("payload_not_available"), QStringLiteral("offline")},
    };
    // The card: available until an exchange with it failed.
    const QJsonObject signAvailable{
        {QStringLiteral("topic"), state},
        {QStringLiteral("value_template"),
         QStringLiteral("{{ 'offline' if value_json.online == false else 'online' }}")},
        {QStringLiteral("payload_available"), QStringLiteral("online")},
        {QStringLiteral("payload_not_available"), QStringLiteral("offline")},
    };

    std::vector<DiscoveryMessage> messages;
    // Adds the fields common to all entities, over whatever the caller passed. With
    // availability_mode "all", a card entity is available only while both the agent topic and the
    // state topic say online. The config topic is <discovery prefix>/<component>/<node>/<sign
    // id>-<object>/config. Because DiscoveryId never emits '-', that '-' separates the parts
    // unambiguously.
    auto add = [&](const char* component, const char* object, const char* name, bool ofTheCard,
                   QJsonObject fields) {
        const QString objectId = QLatin1String(object);
        fields[QStringLiteral("name")] = QString::fromUtf8(name);
        // The unique id is built from the prefix and sign name only, so Home Assistant keeps the
        // entity when the agent id changes. For prefix "ledsign", sign "hall" and object "message"
        // it is "ledsign-ledsign-hall-message".
        fields[QStringLiteral("unique_id")] = device + u'-' + objectId;
        // For example "text.hall_message" for the text component and sign "hall".
        fields[QStringLiteral("default_entity_id")] =
            QStringLiteral("%1.%2_%3").arg(QLatin1String(component), slug, objectId);
        fields[QStringLiteral("device")] = deviceInfo;
        fields[QStringLiteral("origin")] = origin;
        fields[QStringLiteral("availability")] =
            ofTheCard ? QJsonArray{agentAvailable, signAvailable} : QJsonArray{agentAvailable};
        fields[QStringLiteral("availability_mode")] = QStringLiteral("all");
        fields[QStringLiteral("qos")] = 1;
        messages.push_back({QStringLiteral("%1/%2/%3/%4-%5/config")
                                .arg(config.discoveryPrefix, QLatin1String(component), node,
                                     DiscoveryId(sign.name), objectId),
                            QJsonDocument(fields).toJson(QJsonDocument::Compact)});
    };
    // The state is cut to 255 characters, and "max" is kept at the same bound. The untruncated
    // text is published as the "text" attribute from the same state JSON.
    add("text", "message", "Message", true,
        {{QStringLiteral("command_topic"), base + QStringLiteral("text/set")},
         {QStringLiteral("state_topic"), state},
         // Home Assistant drops a longer state: the whole text is the "text" attribute.
         {QStringLiteral("value_template"),
          QStringLiteral("{{ (value_json.showing.text if value_json.showing else '')[:%1] }}")
              .arg(kMaxStateCharacters)},
         {QStringLiteral("json_attributes_topic"), state},
         {QStringLiteral("json_attributes_template"),
          QStringLiteral("{{ {'text': value_json.showing.text if value_json.showing else ''} "
                         "| tojson }}")},
         {QStringLiteral("max"), kMaxStateCharacters},
         {QStringLiteral("icon"), QStringLiteral("mdi:message-text")}});
    // The command template wraps the notice in a JSON object, so the agent receives {"text": ...}.
    add("notify", "notice", "Notice", true,
        {{QStringLiteral("command_topic"), base + QStringLiteral("notify")},
         {QStringLiteral("command_template"), QStringLiteral("{{ {'text': value} | tojson }}")}});
    // The options are the effect names in EnterModeList order. The state's "effect" value is shown
    // as published.
    add("select", "effect", "Effect", true,
        {{QStringLiteral("command_topic"), base + QStringLiteral("effect/set")},
         {QStringLiteral("state_topic"), state},
         {QStringLiteral("value_template"), QStringLiteral("{{ value_json.effect }}")},
         {QStringLiteral("options"), QJsonArray::fromStringList(EffectOptions())},
         {QStringLiteral("icon"), QStringLiteral("mdi:transition")}});
    add("switch", "power", "Power", true,
        {{QStringLiteral("command_topic"), base + QStringLiteral("power/set")},
         {QStringLiteral("state_topic"), state},
         {QStringLiteral("value_template"), QStringLiteral("{{ value_json.power }}")},
         {QStringLiteral("payload_on"), QStringLiteral("ON")},
         {QStringLiteral("payload_off"), QStringLiteral("OFF")},
         {QStringLiteral("state_on"), QStringLiteral("ON")},
         {QStringLiteral("state_off"), QStringLiteral("OFF")},
         {QStringLiteral("device_class"), QStringLiteral("switch")}});
    // Pressing the button publishes "sync" to the time/sync topic.
    add("button", "time_sync", "Set clock", true,
        {{QStringLiteral("command_topic"), base + QStringLiteral("time/sync")},
         {QStringLiteral("payload_press"), QStringLiteral("sync")},
         {QStringLiteral("entity_category"), QStringLiteral("config")},
         {QStringLiteral("icon"), QStringLiteral("mdi:clock-check")}});
    // Home Assistant takes the PNG from the retained picture topic.
    add("image", "picture", "Picture", true,
        {{QStringLiteral("image_topic"), PictureTopic(config, sign)},
         {QStringLiteral("content_type"), QStringLiteral("image/png")}});
    // Only the agent's availability applies here. If the card's availability also applied, this
    // sensor would go unavailable exactly when it should read "offline". A null online maps to
    // "unknown".
    add("sensor", "state", "State", false,
        {{QStringLiteral("state_topic"), state},
         {QStringLiteral("value_template"),
          QStringLiteral("{{ 'unknown' if value_json.online is none else ('online' if "
                         "value_json.online else 'offline') }}")},
         {QStringLiteral("device_class"), QStringLiteral("enum")},
         {QStringLiteral("options"), QJsonArray{QStringLiteral("online"), QStringLiteral("offline"),
                                                QStringLiteral("unknown")}},
         {QStringLiteral("entity_category"), QStringLiteral("diagnostic")},
         {QStringLiteral("json_attributes_topic"), state}});
    // Shows "none" until the state JSON carries a last_send object, then that object's result.
    add("sensor", "last_send", "Last send", false,
        {{QStringLiteral("state_topic"), state},
         {QStringLiteral("value_template"),
          QStringLiteral("{{ value_json.last_send.result if value_json.last_send else 'none' }}")},
         {QStringLiteral("device_class"), QStringLiteral("enum")},
         {QStringLiteral("options"),
          QJsonArray{QStringLiteral("none"), QStringLiteral("sent"), QStringLiteral("unchanged"),
                     QStringLiteral("refused"), QStringLiteral("retrying"),
                     QStringLiteral("failed"), QStringLiteral("cancelled")}},
         {QStringLiteral("entity_category"), QStringLiteral("diagnostic")},
         {QStringLiteral("json_attributes_topic"), state},
         // Attributes must be an object, also before the first send.
         {QStringLiteral("json_attributes_template"),
          QStringLiteral("{{ (value_json.last_send or {}) | tojson }}")}});
    // Eight configs, in the order they were added.
    return messages;
}

}  // namespace ledsign::agent
