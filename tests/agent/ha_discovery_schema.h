/*
 * Checks one discovery payload for a named platform and reports every problem found, not just the
 * first. The check ends at once with a single line only when the payload is not a JSON object or
 * the platform has no table. Abbreviated keys are first rewritten to full names in a second
 * object, and every later check reads only that object, so "cmd_t" and "command_topic" count
 * alike. Each key is type-checked against the common table before the platform's own. Then
 * required keys, identity, availability, enumerations and each platform's cross-key rules follow
 * in turn.
 */
#pragma once
// Our own check of Home Assistant MQTT discovery payloads, written from Home Assistant's
// documented schemas for the platforms the agent uses: the keys each platform takes (full
// names; an abbreviation and its full name together is an error), the required ones, the
// allowed values of enumerations, types, and the rules across keys (availability_topic or an
// availability list, not both; options only for an enum sensor; image_topic or url_topic).
// Returns one line per problem; empty when the payload is valid.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <map>
#include <set>

namespace ledsign::test {

// component is the platform as it appears in the topic, e.g. "text".
inline QStringList CheckHomeAssistantDiscovery(const QString& component,
                                               const QByteArray& payload) {
    QStringList problems;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    // A well-formed array or scalar also ends here; its parse succeeded, so the reason names no
    // parse error.
    if (!document.isObject())
        return {QStringLiteral("not a JSON object: %1").arg(error.errorString())};
    const QJsonObject config = document.object();

    // kTopic allows wildcards, kPublishTopic refuses '#' and '+', and kTemplate needs text besides
    // whitespace.
    enum Type { kString, kInt, kBool, kObject, kList, kTopic, kPublishTopic, kTemplate };
    // Keys every platform takes. They are looked up before the platform's table, so a key listed
    // in both is checked with the type given here.
    const std::map<QString, Type> common = {
        {"name", kString},
        {"unique_id", kString},
        {"default_entity_id", kString},
        {"device", kObject},
        {"origin", kObject},
        {"availability", kList},
        {"availability_topic", kTopic},
        {"availability_mode", kString},
        {"availability_template", kTemplate},
        {"payload_available", kString},
        {"payload_not_available", kString},
        {"qos", kInt},
        {"icon", kString},
        {"entity_category", kString},
        {"enabled_by_default", kBool},
        {"json_attributes_topic", kTopic},
        {"json_attributes_template", kTemplate},
        {"encoding", kString},
        {"entity_picture", kString},
    };
    // Required keys are tested for presence only. deviceClasses lists the only values device_class
    // may take on the platform.
    struct Platform {
        std::map<QString, Type> keys;
        std::set<QString> required;
        std::set<QString> deviceClasses;  // empty: the platform has none
    };
    // Each entry holds keys, required keys and device classes in that order. For example, select
    // requires command_topic and options, while image requires nothing here because its own rule
    // comes later.
    const std::map<QString, Platform> platforms = {
        {"text",
         {{{"command_topic", kPublishTopic},
           {"command_template", kTemplate},
           {"state_topic", kTopic},
           {"value_template", kTemplate},
           {"min", kInt},
           {"max", kInt},
           {"mode", kString},
           {"pattern", kString},
           {"retain", kBool}},
          {"command_topic"},
          {}}},
        {"switch",
         {{{"command_topic", kPublishTopic},
           {"command_template", kTemplate},
           {"state_topic", kTopic},
           {"value_template", kTemplate},
           {"payload_on", kString},
           {"payload_off", kString},
           {"state_on", kString},
           {"state_off", kString},
           {"optimistic", kBool},
           {"retain", kBool},
           {"device_class", kString}},
          {},
          {"outlet", "switch"}}},
        {"button",
         {{{"command_topic", kPublishTopic},
           {"command_template", kTemplate},
           {"payload_press", kString},
           {"retain", kBool},
           {"device_class", kString}},
          {"command_topic"},
          {"identify", "restart", "update"}}},
        {"sensor",
         {{{"state_topic", kTopic},
           {"value_template", kTemplate},
           {"device_class", kString},
           {"options", kList},
           {"state_class", kString},
           {"unit_of_measurement", kString},
           {"expire_after", kInt},
           {"force_update", kBool},
           {"suggested_display_precision", kInt}},
          {"state_topic"},
          {"enum", "timestamp", "duration", "data_size"}}},
        {"notify",
         {{{"command_topic", kPublishTopic}, {"command_template", kTemplate}, {"retain", kBool}},
          {"command_topic"},
          {}}},
        {"select",
         {{{"command_topic", kPublishTopic},
           {"command_template", kTemplate},
           {"state_topic", kTopic},
           {"value_template", kTemplate},
           {"options", kList},
           {"optimistic", kBool},
           {"retain", kBool}},
          {"command_topic", "options"},
          {}}},
        {"image",
         {{{"image_topic", kTopic},
           {"url_topic", kTopic},
           {"url_template", kTemplate},
           {"content_type", kString},
           {"image_encoding", kString}},
          {},
          {}}},
    };
    // The abbreviations Home Assistant expands, for the keys above.
    const std::map<QString, QString> abbreviations = {
        {"avty", "availability"},
        {"avty_t", "availability_topic"},
        {"avty_mode", "availability_mode"},
        {"cmd_t", "command_topic"},
        {"cmd_tpl", "command_template"},
        {"dev", "device"},
        {"dev_cla", "device_class"},
        {"ent_cat", "entity_category"},
        {"json_attr_t", "json_attributes_topic"},
        {"json_attr_tpl", "json_attributes_template"},
        {"o", "origin"},
        {"ops", "options"},
        {"pl_avail", "payload_available"},
        {"pl_not_avail", "payload_not_available"},
        {"pl_on", "payload_on"},
        {"pl_off", "payload_off"},
        {"pl_prs", "payload_press"},
        {"stat_t", "state_topic"},
        {"uniq_id", "unique_id"},
        {"val_tpl", "value_template"},
        {"def_ent_id", "default_entity_id"},
        {"obj_id", "object_id"},
    };

    const auto platform = platforms.find(component);
    if (platform == platforms.end())
        return {QStringLiteral("no schema for platform %1").arg(component)};

    QJsonObject expanded;
    for (auto it = config.begin(); it != config.end(); ++it) {
        QString key = it.key();
        // Only the listed abbreviations are rewritten; "obj_id" becomes "object_id", so the
        // deprecation rule catches either spelling.
        if (const auto full = abbreviations.find(key); full != abbreviations.end()) {
            // When both spellings are present, e.g. "stat_t" and "state_topic", the pair is
            // reported and the expanded object keeps whichever value the loop writes last.
            if (config.contains(full->second))
                problems << QStringLiteral("%1 given twice (%2)").arg(full->second, key);
            key = full->second;
        }
        expanded[key] = it.value();
    }

    // A publish topic may hold no wildcard or NUL, so "c/#" fails as a command_topic. A subscribe
    // topic only has to be non-empty and free of NUL.
    const QRegularExpression publishTopic(QStringLiteral("^[^#+\\x00]+$"));
    const QRegularExpression subscribeTopic(QStringLiteral("^[^\\x00]+$"));
    auto checkType = [&](const QString& key, const QJsonValue& value, Type type) {
        bool ok = true;
        switch (type) {
            case kString:
                ok = value.isString();
                break;
            case kInt:
                // A number counts as an integer only when it equals its int conversion: 2.0
                // passes, 2.5 fails.
                ok = value.isDouble() && value.toDouble() == value.toInt();
                break;
            case kBool:
                ok = value.isBool();
                break;
            case kObject:
                ok = value.isObject();
                break;
            case kList:
                ok = value.isArray();
                break;
            case kTopic:
                ok = value.isString() && subscribeTopic.match(value.toString()).hasMatch();
                break;
            case kPublishTopic:
                ok = value.isString() && publishTopic.match(value.toString()).hasMatch();
                break;
            case kTemplate:
                // A template of only whitespace, such as "  ", is refused.
                ok = value.isString() && !value.toString().trimmed().isEmpty();
                break;
        }
        if (!ok)
            problems << QStringLiteral("%1 has the wrong type or form").arg(key);
    };
    // object_id is reported and skipped, so it adds no "no key" line. A key found in neither table
    // is unknown, e.g. "options" on a text entity.
    for (auto it = expanded.begin(); it != expanded.end(); ++it) {
        if (it.key() == QStringLiteral("object_id")) {
            problems << QStringLiteral("object_id is deprecated: default_entity_id replaces it");
            continue;
        }
        if (const auto c = common.find(it.key()); c != common.end())
            checkType(it.key(), it.value(), c->second);
        else if (const auto p = platform->second.keys.find(it.key());
                 p != platform->second.keys.end())
            checkType(it.key(), it.value(), p->second);
        else
            problems << QStringLiteral("%1 is no key of the %2 platform").arg(it.key(), component);
    }
    // Tested on the expanded object, so an abbreviation satisfies its required key.
    for (const QString& key : platform->second.required) {
        if (!expanded.contains(key))
            problems << QStringLiteral("%1 is required").arg(key);
    }

    // Identity.
    const QString uniqueId = expanded.value("unique_id").toString();
    // A unique_id that is not a string also reads as empty here, on top of its type error.
    if (uniqueId.isEmpty())
        problems << QStringLiteral("unique_id is missing: the entity could not be edited");
    // The id must start with this platform's name and a dot, so "text.x" fails for notify.
    // Escaping keeps the component from acting as a pattern.
    if (expanded.contains("default_entity_id")) {
        const QRegularExpression entityId(
            QStringLiteral("^%1\\.[a-z0-9_]+$").arg(QRegularExpression::escape(component)));
        if (!entityId.match(expanded.value("default_entity_id").toString()).hasMatch())
            problems
                << QStringLiteral("default_entity_id must be %1.<lower-case id>").arg(component);
    }
    if (expanded.contains("device")) {
        const QJsonObject device = expanded.value("device").toObject();
        const QJsonValue identifiers = device.value("identifiers");
        // A device passes with a non-empty identifiers string or array, or with a connections key
        // of any value. A device that is not an object reads as empty and fails here.
        if (!(identifiers.isString() && !identifiers.toString().isEmpty()) &&
            !(identifiers.isArray() && !identifiers.toArray().isEmpty()) &&
            !device.contains("connections"))
            problems << QStringLiteral("device needs identifiers or connections");
        // Only these four device fields are typed; other device fields are not looked at.
        for (const char* key : {"name", "manufacturer", "model", "sw_version"}) {
            if (device.contains(key) && !device.value(key).isString())
                problems << QStringLiteral("device.%1 must be a string").arg(key);
        }
    }
    if (expanded.contains("origin")) {
        const QJsonObject origin = expanded.value("origin").toObject();
        // Only the origin's name is checked, and it must be a non-empty string.
        if (!origin.value("name").isString() || origin.value("name").toString().isEmpty())
            problems << QStringLiteral("origin.name is required");
    }

    // Availability.
    if (expanded.contains("availability") && expanded.contains("availability_topic"))
        problems << QStringLiteral("availability and availability_topic exclude each other");
    // A non-object entry reads as an empty object and is reported as lacking a topic. A missing or
    // non-array availability gives an empty list and no entry checks.
    for (const QJsonValue item : expanded.value("availability").toArray()) {
        const QJsonObject entry = item.toObject();
        if (!entry.value("topic").isString() || entry.value("topic").toString().isEmpty())
            problems << QStringLiteral("each availability entry needs a topic");
        for (auto it = entry.begin(); it != entry.end(); ++it) {
            if (!QStringList{"topic", "payload_available", "payload_not_available",
                             "value_template"}
                     .contains(it.key()))
                problems << QStringLiteral("availability entry key %1 is unknown").arg(it.key());
        }
    }
    // A non-string mode reads as empty and fails the same way.
    if (expanded.contains("availability_mode") &&
        !QStringList{"all", "any", "latest"}.contains(
            expanded.value("availability_mode").toString()))
        problems << QStringLiteral("availability_mode must be all, any or latest");

    // Enumerations.
    if (expanded.contains("qos") &&
        (expanded.value("qos").toInt(-1) < 0 || expanded.value("qos").toInt(-1) > 2))
        problems << QStringLiteral("qos must be 0, 1 or 2");
    // Only the two listed values pass. A sensor with "config" passes the first test but gets its
    // own line.
    if (expanded.contains("entity_category")) {
        const QString category = expanded.value("entity_category").toString();
        if (category != "config" && category != "diagnostic")
            problems << QStringLiteral("entity_category must be config or diagnostic");
        if (component == "sensor" && category == "config")
            problems << QStringLiteral("a sensor cannot be a config entity");
    }
    // A text entity with a device_class gets this line along with the unknown-key line, because
    // its table lacks the key. A sensor with "temperature" is reported by the second branch.
    if (expanded.contains("device_class")) {
        const QString deviceClass = expanded.value("device_class").toString();
        if (platform->second.deviceClasses.empty())
            problems << QStringLiteral("the %1 platform has no device_class").arg(component);
        else if (!platform->second.deviceClasses.count(deviceClass))
            problems
                << QStringLiteral("device_class %1 is no %2 class").arg(deviceClass, component);
    }
    // A non-string icon reads as empty and is caught here too.
    if (expanded.contains("icon") && !expanded.value("icon").toString().startsWith("mdi:"))
        problems << QStringLiteral("icon must be mdi:<name>");

    // Platform rules.
    const QJsonArray options = expanded.value("options").toArray();
    // Used by sensor and select alike. An empty list is reported, and so is each non-string or
    // repeated entry: ["a","a"] gives "option a twice".
    if (expanded.contains("options")) {
        if (options.isEmpty())
            problems << QStringLiteral("options must not be empty");
        QStringList seen;
        for (const QJsonValue option : options) {
            if (!option.isString())
                problems << QStringLiteral("options must be strings");
            else if (seen.contains(option.toString()))
                problems << QStringLiteral("option %1 twice").arg(option.toString());
            // seen takes every entry, a non-string one as an empty string, so repeats are found by
            // text alone.
            seen << option.toString();
        }
    }
    // On a sensor, a missing device_class counts as not enum, so options alone are refused.
    if (component == "sensor" && expanded.contains("options") &&
        expanded.value("device_class").toString() != "enum")
        problems << QStringLiteral("options need device_class enum");
    // The reverse rule: an enum sensor may carry neither a unit nor a state class.
    if (component == "sensor" && expanded.value("device_class").toString() == "enum" &&
        (expanded.contains("unit_of_measurement") || expanded.contains("state_class")))
        problems << QStringLiteral("an enum sensor has no unit or state class");
    if (component == "text") {
        // Absent bounds default to 0 and 255, so {"max":4096} fails on max alone, and
        // {"min":10,"max":5} fails on order.
        const int min = expanded.value("min").toInt(0);
        const int max = expanded.value("max").toInt(255);
        if (min < 0 || max > 255 || min > max)
            problems << QStringLiteral("text needs 0 <= min <= max <= 255");
        // mode may only be "text" or "password".
        if (expanded.contains("mode") &&
            !QStringList{"text", "password"}.contains(expanded.value("mode").toString()))
            problems << QStringLiteral("text mode must be text or password");
    }
    if (component == "image") {
        const bool image = expanded.contains("image_topic");
        const bool url = expanded.contains("url_topic");
        // Both topics or neither give the same line; {"unique_id":"u"} has neither and is refused.
        if (image == url)
            problems << QStringLiteral("an image needs exactly one of image_topic and url_topic");
        // content_type beside url_topic is refused even when it names a valid image type.
        if (url && expanded.contains("content_type"))
            problems << QStringLiteral("content_type goes with image_topic only");
        if (expanded.contains("content_type") &&
            !expanded.value("content_type").toString().startsWith("image/"))
            problems << QStringLiteral("content_type must be an image type");
        // The value is compared with the JSON string "b64", so a non-string value fails too.
        if (expanded.contains("image_encoding") && expanded.value("image_encoding") != "b64")
            problems << QStringLiteral("image_encoding must be b64");
    }
    // An empty list means the payload passed every check above.
    return problems;
}

}  // namespace ledsign::test
