// Topics and payloads of the orders: which are taken, and why the others are refused.
#include <gtest/gtest.h>

#include "agent/orders.h"
#include "agent/sign_worker.h"

namespace ledsign::agent {
namespace {

// Every topic sits under the prefix "site/a", which must match whole levels ("site/ab" is
// refused); an empty sign name or an extra level after the verb is refused too.
TEST(AgentOrders, TopicsNameASignOrAGroup) {
    struct Case {
        const char* topic;
        bool order;
        bool group;
        const char* name;
        Verb verb;
    };
    // In refused rows the name and verb are never checked, as the loop skips them; e.g.
    // "site/a/group/lobby/text/set" gives group true, name "lobby" and verb kText.
    const Case cases[] = {
        {"site/a/hall/project/set", true, false, "hall", Verb::kProject},
        {"site/a/hall/text/set", true, false, "hall", Verb::kText},
        {"site/a/hall/notify", true, false, "hall", Verb::kNotify},
        {"site/a/hall/power/set", true, false, "hall", Verb::kPower},
        {"site/a/hall/time/sync", true, false, "hall", Verb::kTime},
        {"site/a/group/lobby/text/set", true, true, "lobby", Verb::kText},
        {"site/a/hall/state", false, false, "", Verb::kProject},
        {"site/a/hall/text/set/x", false, false, "", Verb::kProject},
        {"site/ab/hall/text/set", false, false, "", Verb::kProject},
        {"site/a//text/set", false, false, "", Verb::kProject},
        {"other/hall/text/set", false, false, "", Verb::kProject},
    };
    for (const Case& c : cases) {
        const auto target = ParseOrderTopic(QStringLiteral("site/a"), QString::fromUtf8(c.topic));
        // ASSERT ends the test at the first mismatch, so target is only dereferenced below when it
        // holds a value.
        ASSERT_EQ(target.has_value(), c.order) << c.topic;
        if (!target)
            continue;
        EXPECT_EQ(target->group, c.group) << c.topic;
        EXPECT_EQ(target->name, QString::fromUtf8(c.name)) << c.topic;
        EXPECT_EQ(target->verb, c.verb) << c.topic;
    }
}

// A payload counts as JSON only when it parses to an object, leading spaces allowed, and then
// needs a string "text"; anything else is taken as plain text if it is valid UTF-8 of at most
// kMaxTextBytes bytes.
TEST(AgentOrders, TextPayloads) {
    struct Case {
        QByteArray payload;
        const char* text;
        bool refused;
    };
    const Case cases[] = {
        {"Hello", "Hello", false},
        {"欢迎光临", "欢迎光临", false},
        {R"({"text": "Open 9-17"})", "Open 9-17", false},
        {"  {\"text\": \"x\"}", "x", false},
        {R"({"txt": "x"})", "", true},
        {R"({"text": 5})", "", true},
        // Not a JSON object: text, whatever its first character.
        {"{not json", "{not json", false},
        {"{time} Welcome", "{time} Welcome", false},
        {"[1, 2]", "[1, 2]", false},
        {QByteArray("\xff\xfe", 2), "", true},
        {QByteArray(kMaxTextBytes + 1, 'a'), "", true},
        {QByteArray(kMaxTextBytes, 'a'), nullptr, false},
    };
    for (const Case& c : cases) {
        const ParsedText parsed = ParseTextPayload(c.payload);
        // Refusal is told by a non-empty error, not by an empty text.
        EXPECT_EQ(!parsed.error.isEmpty(), c.refused) << c.payload.left(40).toStdString();
        // A null expected text leaves the text unchecked, as for the longest accepted payload.
        if (!c.refused && c.text) {
            EXPECT_EQ(parsed.text, QString::fromUtf8(c.text));
        }
    }
}

// The effect is optional and checked as a notice's is: the number 17 and the effect name in the
// cases both give 17, while 21 and unknown names are refused.
TEST(AgentOrders, TextPayloads_EffectOptional_CheckedAsANoticesIs) {
    struct Case {
        const char* payload;
        std::optional<int> enterMode;
        const char* error;
    };
    const Case cases[] = {
        {R"({"text": "a"})", std::nullopt, ""},
        {R"({"text": "a", "effect": null})", std::nullopt, ""},
        {R"({"text": "a", "effect": 17})", 17, ""},
        {R"({"text": "a", "effect": "向左连续移动"})", 17, ""},
        {R"({"text": "a", "effect": 21})", std::nullopt, "effect must be"},
        {R"({"text": "a", "effect": "wobble"})", std::nullopt, "unknown effect \"wobble\""},
        // Plain text never carries one.
        {R"(effect 17)", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const ParsedText parsed = ParseTextPayload(c.payload);
        EXPECT_EQ(parsed.enterMode, c.enterMode) << c.payload;
        // An empty expected error is contained in any string, so this checks only the substring;
        // the next line makes an empty expectation mean no error at all.
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.error))) << c.payload;
        EXPECT_EQ(parsed.error.isEmpty(), !*c.error) << c.payload;
    }
}

// A field name is refused when empty or when it holds '/', '+' or '#'; non-ASCII names such as "菜"
// are taken.
TEST(AgentOrders, FieldNames_TopicLevelsOnly) {
    EXPECT_TRUE(FieldNameProblem(QStringLiteral("dish")).isEmpty());
    EXPECT_TRUE(FieldNameProblem(QStringLiteral("菜")).isEmpty());
    for (const char* bad : {"", "a+b", "a/b", "#"})
        EXPECT_TRUE(FieldNameProblem(QString::fromUtf8(bad)).contains(QStringLiteral("field")))
            << bad;
}

// Notices must be JSON objects with non-blank text; unset, the effect is 0 and seconds 10, and
// seconds of 0 or 3601 are refused.
TEST(AgentOrders, NoticePayloads) {
    struct Case {
        const char* payload;
        int enterMode;
        int seconds;
        const char* error;  // empty: taken
    };
    const Case cases[] = {
        {R"({"text": "Fire drill"})", 0, 10, ""},
        {R"({"text": "a", "effect": 17, "seconds": 30})", 17, 30, ""},
        {R"({"text": "a", "effect": "向左连续移动"})", 17, 10, ""},
        {R"({"text": "a", "effect": 21})", 0, 10, "effect must be"},
        {R"({"text": "a", "effect": 1.5})", 0, 10, "effect must be"},
        {R"({"text": "a", "effect": "wobble"})", 0, 10, "unknown effect"},
        {R"({"text": "a", "seconds": 0})", 0, 10, "seconds must be"},
        {R"({"text": "a", "seconds": 3601})", 0, 10, "seconds must be"},
        {R"({"text": "  "})", 0, 10, "needs a \"text\""},
        {R"("just text")", 0, 10, "JSON object"},
    };
    for (const Case& c : cases) {
        const ParsedNotice notice = ParseNoticePayload(c.payload);
        EXPECT_TRUE(notice.error.contains(QString::fromUtf8(c.error)))
            << c.payload << " -> " << notice.error.toStdString();
        // The enterMode and seconds of refused rows are not compared, only the error.
        if (*c.error == 0) {
            EXPECT_TRUE(notice.error.isEmpty()) << c.payload;
            EXPECT_EQ(notice.enterMode, c.enterMode) << c.payload;
            EXPECT_EQ(notice.seconds, c.seconds) << c.payload;
        }
    }
}

// Numbers outside the accepted range, here -1 and 21, give nullopt just as an unknown name does.
TEST(AgentOrders, EffectPayloads) {
    EXPECT_EQ(ParseEffectPayload("17"), 17);
    EXPECT_EQ(ParseEffectPayload("向左连续移动"), 17);
    EXPECT_EQ(ParseEffectPayload("21"), std::nullopt);
    EXPECT_EQ(ParseEffectPayload("-1"), std::nullopt);
    EXPECT_EQ(ParseEffectPayload("wobble"), std::nullopt);
}

// "ON" and "off\n" are read, so case and a trailing newline do not matter; "1" and an empty
// payload are not powers.
TEST(AgentOrders, PowerPayloads) {
    EXPECT_EQ(ParsePowerPayload("ON"), true);
    EXPECT_EQ(ParsePowerPayload("off\n"), false);
    EXPECT_EQ(ParsePowerPayload("1"), std::nullopt);
    EXPECT_EQ(ParsePowerPayload(""), std::nullopt);
}

}  // namespace
}  // namespace ledsign::agent
