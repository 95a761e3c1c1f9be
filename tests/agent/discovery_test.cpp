// Home Assistant discovery payloads: valid against the platforms' schemas for every sign name,
// ids that never collide, and entity ids Home Assistant takes.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <set>

#include "agent/discovery.h"
#include "ha_discovery_schema.h"

namespace ledsign::agent {
namespace {

// Takes the second level of a discovery topic, which is the platform:
// "homeassistant/text/t1/hall-message/config" gives "text".
QString ComponentOf(const QString& topic) {
    return topic.section(u'/', 1, 1);
}

// The names include non-Latin script, dots, spaces and mixed case. Every payload must pass the
// schema check, and its topic may hold only letters, digits, '_', '-' and '/'. Since the agent id
// "agent 1" holds a space, that id can never appear raw in a topic.
TEST(DiscoveryTest, EveryPayload_ValidForItsPlatform_ForAnySignName) {
    AgentConfig config;
    config.prefix = QStringLiteral("site/a");
    config.agentId = QStringLiteral("agent 1");
    for (const char* name : {"hall", "大厅", "a.b", "a b", "Hall-2", "x_y"}) {
        SignConfig sign;
        sign.name = QString::fromUtf8(name);
        const auto messages =
            DiscoveryMessages(config, sign, QStringLiteral("site/a/agent/agent 1/status"), "1.0");
        // ASSERT ends the test at the first sign that yields another count, before its messages
        // are checked.
        ASSERT_EQ(messages.size(), 8u) << name;
        for (const DiscoveryMessage& message : messages) {
            const QStringList problems =
                test::CheckHomeAssistantDiscovery(ComponentOf(message.topic), message.payload);
            EXPECT_TRUE(problems.isEmpty())
                << message.topic.toStdString() << ": " << problems.join("; ").toStdString();
            // A topic level of the discovery topic takes [a-zA-Z0-9_-] only.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_/-]+$"))
                            .match(message.topic)
                            .hasMatch())
                << message.topic.toStdString();
        }
    }
}

// The names differ only in punctuation, case or script, so an id built by dropping or folding
// characters would merge some of them. Each set must hold one entry per message, and devices one
// per sign, eight in all.
TEST(DiscoveryTest, NamesThatUsedToCollide_GetDistinctIds) {
    AgentConfig config;
    config.agentId = QStringLiteral("t1");
    std::set<QString> uniqueIds, topics, entityIds, devices;
    size_t total = 0;
    for (const char* name : {"大厅", "门口", "a.b", "a_b", "a b", "a-b", "A_B", "ab"}) {
        SignConfig sign;
        sign.name = QString::fromUtf8(name);
        for (const DiscoveryMessage& message :
             DiscoveryMessages(config, sign, QStringLiteral("ledsign/agent/t1/status"), "1.0")) {
            const QJsonObject payload = QJsonDocument::fromJson(message.payload).object();
            uniqueIds.insert(payload["unique_id"].toString());
            entityIds.insert(payload["default_entity_id"].toString());
            topics.insert(message.topic);
            devices.insert(
                payload["device"].toObject()["identifiers"].toArray().first().toString());
            ++total;
        }
    }
    EXPECT_EQ(uniqueIds.size(), total);
    EXPECT_EQ(topics.size(), total);
    EXPECT_EQ(entityIds.size(), total);
    EXPECT_EQ(devices.size(), 8u);
}

// Plain names keep readable ids while other characters are escaped, so "a.b" gives "a_2eb". Slugs
// are checked by prefix only, because a name that is not already a lower-case id gets more after
// the prefix.
TEST(DiscoveryTest, Ids_StableAndReadableForPlainNames) {
    struct Case {
        const char* name;
        const char* id;
        const char* slug;
    };
    const Case cases[] = {
        {"hall", "hall", "hall"},  {"front_door", "front_5fdoor", "front_door"},
        {"Hall", "Hall", "hall_"},  // + hash: not the same entity as "hall"
        {"a.b", "a_2eb", "a_b_"},  {"大厅", "_e5_a4_a7_e5_8e_85", "sign_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiscoveryId(QString::fromUtf8(c.name)), QString::fromUtf8(c.id)) << c.name;
        const QString slug = EntitySlug(QString::fromUtf8(c.name));
        EXPECT_TRUE(slug.startsWith(QString::fromUtf8(c.slug))) << slug.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9_]+$")).match(slug).hasMatch())
            << slug.toStdString();
        // The same name always gives the same ids.
        EXPECT_EQ(slug, EntitySlug(QString::fromUtf8(c.name)));
    }
    AgentConfig config;
    config.agentId = QStringLiteral("t1");
    SignConfig sign;
    sign.name = QStringLiteral("hall");
    // The status topic plays no part here. Only the first message is read, which for "hall" is its
    // message text entity.
    const auto messages = DiscoveryMessages(config, sign, QStringLiteral("s"), "1.0");
    const QJsonObject text = QJsonDocument::fromJson(messages.front().payload).object();
    // The topic joins name and entity with '-', while the entity id uses '_', the only separator
    // its pattern allows.
    EXPECT_EQ(messages.front().topic, QStringLiteral("homeassistant/text/t1/hall-message/config"));
    EXPECT_EQ(text["default_entity_id"], "text.hall_message");
    EXPECT_EQ(text["unique_id"], "ledsign-ledsign-hall-message");
}

// Each payload breaks one rule and must be reported by a problem holding the given fragment. The
// problems are joined before the search, so other problems may be reported alongside it.
TEST(DiscoveryTest, SchemaCheck_CatchesWhatHomeAssistantRefuses) {
    struct Case {
        const char* component;
        const char* payload;
        const char* problem;
    };
    const Case cases[] = {
        {"text", R"({"unique_id":"u","object_id":"x","command_topic":"a"})", "object_id"},
        {"text", R"({"unique_id":"u"})", "command_topic is required"},
        {"text", R"({"unique_id":"u","command_topic":"a","max":4096})", "max <= 255"},
        {"sensor", R"({"unique_id":"u","state_topic":"s","options":["a"]})", "device_class enum"},
        {"sensor", R"({"unique_id":"u","state_topic":"s","entity_category":"config"})",
         "cannot be a config"},
        {"image", R"({"unique_id":"u"})", "exactly one"},
        {"select", R"({"unique_id":"u","command_topic":"c"})", "options is required"},
        {"button", R"({"unique_id":"u","command_topic":"c/#"})", "command_topic has the wrong"},
        {"switch", R"({"unique_id":"u","stat_t":"a","state_topic":"a"})", "given twice"},
        {"notify", R"({"unique_id":"u","command_topic":"c","default_entity_id":"text.x"})",
         "default_entity_id"},
        {"sensor",
         R"({"unique_id":"u","state_topic":"s","availability_topic":"a",)"
         R"("availability":[{"topic":"b"}]})",
         "exclude each other"},
    };
    for (const Case& c : cases) {
        const QStringList problems =
            test::CheckHomeAssistantDiscovery(QString::fromUtf8(c.component), c.payload);
        EXPECT_TRUE(problems.join("; ").contains(QString::fromUtf8(c.problem)))
            << c.payload << " → " << problems.join("; ").toStdString();
    }
}

}  // namespace
}  // namespace ledsign::agent
