#pragma once
// The orders the agent takes from its topics: which sign or group a topic names, and the
// payloads of texts, notices and power orders. Pure functions; any thread.
//
//   <prefix>/<sign>/<verb>          <prefix>/group/<group>/<verb>
//   verbs: project/set, text/set, notify, power/set, time/sync, schedule/set, field/NAME,
//          effect/set

#include <QByteArray>
#include <QString>
#include <optional>

namespace ledsign::agent {

enum class Verb { kProject, kText, kNotify, kPower, kTime, kSchedule, kField, kEffect };

// The topics subscribed under each sign and group, in the order of Verb.
inline constexpr const char* kVerbTopics[] = {"project/set", "text/set",  "notify",
                                              "power/set",   "time/sync", "schedule/set",
                                              "field/+",     "effect/set"};

struct TopicTarget {
    bool group = false;
    QString name;  // the sign's or the group's
    Verb verb = Verb::kProject;
    QString field;  // kField: the field's name
};

// None for a topic that is no order under prefix.
std::optional<TopicTarget> ParseOrderTopic(const QString& prefix, const QString& topic);

// The name an order goes by in reports ("project", "text", …).
QString VerbName(Verb verb);

struct ParsedText {
    QString text;
    std::optional<int> enterMode;  // given: becomes the sign's effect, as on effect/set
    QString error;                 // set when the payload is refused
};

// Plain UTF-8 text, or a JSON object {"text": "…", "effect": 17 or "向左连续移动"}; anything
// that is not a JSON object is text, whatever it starts with.
ParsedText ParseTextPayload(const QByteArray& payload);

struct ParsedNotice {
    QString text;
    int enterMode = 0;  // shown at once unless an effect is given
    int seconds = 10;
    QString error;
};

// {"text": "…", "effect": 17 or "向左连续移动", "seconds": 10}
ParsedNotice ParseNoticePayload(const QByteArray& payload);

// Why name cannot name a field (it becomes a topic level), else empty.
QString FieldNameProblem(const QString& name);

// An effect by its name ("向左连续移动") or code (17); none otherwise.
std::optional<int> ParseEffectPayload(const QByteArray& payload);
// Why a payload ParseEffectPayload does not take is refused.
QString EffectPayloadRefusal();

// "ON" or "OFF" (any case); none otherwise.
std::optional<bool> ParsePowerPayload(const QByteArray& payload);

}  // namespace ledsign::agent
