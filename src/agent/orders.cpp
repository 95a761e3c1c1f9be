/*
 * Turns the agent's order topics and payloads into plain values, with a readable refusal when they
 * do not fit. ParseOrderTopic() splits a topic under the prefix into an optional group marker, a
 * sign or group name and a verb matched against kVerbTopics by position. The payload parsers check
 * the size first, then read plain or JSON forms. They report a failure through an error string or
 * an empty optional. Text, notice and effect payloads share one effect lookup, which takes a known
 * numeric code or a name from the enter-mode list.
 */
#include "orders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "agent_config.h"
#include "render/enter_mode.h"
#include "sign_worker.h"

namespace ledsign::agent {

namespace {

// A fresh decoder for each call. hasError() reports any invalid UTF-8 sequence, while out still
// receives the decoded text.
bool DecodeUtf8(const QByteArray& bytes, QString& out) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    out = decoder.decode(bytes);
    return !decoder.hasError();
}

QString Oversized(qsizetype size) {
    return QStringLiteral("the payload is %1 bytes, more than the %2 taken")
        .arg(size)
        .arg(kMaxTextBytes);
}

// A linear search of the enter-mode list for an exact, case-sensitive name.
std::optional<int> EffectNamed(const QString& name) {
    for (const EnterModeItem& item : EnterModeList()) {
        if (EnterModeName(item.value) == name)
            return item.value;
    }
    return std::nullopt;
}

// An "effect" member: an effect code or its name; the reason it is refused in error.
std::optional<int> ParseEffect(const QJsonValue& effect, QString& error) {
    // A number is taken only when it is whole and a known code. Any other number falls through to
    // the generic error below.
    if (effect.isDouble() && IsKnownEnterMode(effect.toInt(-1)) &&
        effect.toDouble() == effect.toInt())
        return effect.toInt();
    if (effect.isString()) {
        if (const auto named = EffectNamed(effect.toString()))
            return named;
        error = QStringLiteral("unknown effect \"%1\"").arg(effect.toString());
    } else if (!effect.isUndefined() && !effect.isNull()) {
        error = QStringLiteral("effect must be an effect code 0 to %1 or its name")
                    .arg(kEnterModeCount - 1);
    }
    return std::nullopt;
}

}  // namespace

// For example, prefix "signs" with topic "signs/group/hall/text/set" gives group true, name "hall"
// and verb kText. Only the first slash after the name splits it, so the verb keeps any further
// slashes.
std::optional<TopicTarget> ParseOrderTopic(const QString& prefix, const QString& topic) {
    if (!topic.startsWith(prefix + u'/'))
        return std::nullopt;
    QString rest = topic.mid(prefix.size() + 1);
    TopicTarget target;
    if (rest.startsWith(QStringLiteral("group/"))) {
        target.group = true;
        rest = rest.mid(6);
    }
    const qsizetype slash = rest.indexOf(u'/');
    // A slash at 0 means an empty name, and -1 means a topic with no verb; both are refused.
    if (slash <= 0)
        return std::nullopt;
    target.name = rest.left(slash);
    const QString verb = rest.mid(slash + 1);
    if (verb.startsWith(QStringLiteral("field/"))) {
        target.verb = Verb::kField;
        target.field = verb.mid(6);
        return IsTopicLevel(target.field) ? std::optional(target) : std::nullopt;
    }
    // The index into kVerbTopics becomes the Verb, so the array and the enum must stay in the same
    // order. The "field/+" entry never matches here, because field topics returned above.
    for (size_t i = 0; i < std::size(kVerbTopics); ++i) {
        if (verb == QLatin1String(kVerbTopics[i])) {
            target.verb = static_cast<Verb>(i);
            return target;
        }
    }
    return std::nullopt;
}

QString VerbName(Verb verb) {
    switch (verb) {
        case Verb::kProject:
            return QStringLiteral("project");
        case Verb::kText:
            return QStringLiteral("text");
        case Verb::kNotify:
            return QStringLiteral("notify");
        case Verb::kPower:
            return QStringLiteral("power");
        case Verb::kTime:
            return QStringLiteral("time");
        case Verb::kSchedule:
            return QStringLiteral("schedule");
        case Verb::kField:
            return QStringLiteral("field");
        case Verb::kEffect:
            return QStringLiteral("effect");
    }
    // Reached only for a value that is none of the enum's members.
    return {};
}

// The size is checked before any parsing. A payload that starts with { but is not a valid JSON
// object falls through and is read as text.
ParsedText ParseTextPayload(const QByteArray& payload) {
    ParsedText parsed;
    if (payload.size() > kMaxTextBytes) {
        parsed.error = Oversized(payload.size());
        return parsed;
    }
    // Only a whole JSON object is read as one: "{time} Welcome" is a text.
    if (payload.trimmed().startsWith('{')) {
        const QJsonDocument json = QJsonDocument::fromJson(payload);
        if (json.isObject()) {
            const QJsonObject object = json.object();
            const QJsonValue text = object.value(QStringLiteral("text"));
            if (!text.isString()) {
                parsed.error = QStringLiteral("a JSON text payload needs {\"text\": \"…\"}");
                return parsed;
            }
            parsed.text = text.toString();
            // A bad effect sets error but keeps the text, so callers must check error rather than
            // text.
            parsed.enterMode = ParseEffect(object.value(QStringLiteral("effect")), parsed.error);
            return parsed;
        }
    }
    if (!DecodeUtf8(payload, parsed.text))
        parsed.error = QStringLiteral("the text is not UTF-8");
    return parsed;
}

// Unlike a text, a notice must be a JSON object. An absent effect gives 0, and an absent seconds
// keeps the default of 10.
ParsedNotice ParseNoticePayload(const QByteArray& payload) {
    ParsedNotice notice;
    if (payload.size() > kMaxTextBytes) {
        notice.error = Oversized(payload.size());
        return notice;
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(payload, &error);
    if (!json.isObject()) {
        notice.error = QStringLiteral(
            "a notice is a JSON object {\"text\", \"effect\", "
            "\"seconds\"}");
        return notice;
    }
    const QJsonObject object = json.object();
    const QJsonValue text = object.value(QStringLiteral("text"));
    if (!text.isString() || text.toString().trimmed().isEmpty()) {
        notice.error = QStringLiteral("a notice needs a \"text\"");
        return notice;
    }
    notice.text = text.toString();
    notice.enterMode =
        ParseEffect(object.value(QStringLiteral("effect")), notice.error).value_or(0);
    const QJsonValue seconds = object.value(QStringLiteral("seconds"));
    if (!seconds.isUndefined()) {
        const double value = seconds.toDouble(-1);
        // seconds must be a JSON number from 1 to kMaxNoticeSeconds, and a fraction is truncated,
        // so 2.9 gives 2.
        if (!seconds.isDouble() || value < 1 || value > kMaxNoticeSeconds)
            notice.error = QStringLiteral("seconds must be 1 to %1").arg(kMaxNoticeSeconds);
        else
            notice.seconds = static_cast<int>(value);
    }
    return notice;
}

QString FieldNameProblem(const QString& name) {
    return IsTopicLevel(name)
               ? QString()
               : QStringLiteral("a field order needs the field's name, without / + or #");
}

// Surrounding whitespace is ignored. A payload that reads as an integer is judged only as a code,
// so an unknown number is never looked up as a name.
std::optional<int> ParseEffectPayload(const QByteArray& payload) {
    const QString text = QString::fromUtf8(payload).trimmed();
    bool number = false;
    const int code = text.toInt(&number);
    if (number)
        return IsKnownEnterMode(code) ? std::optional(code) : std::nullopt;
    return EffectNamed(text);
}

QString EffectPayloadRefusal() {
    return QStringLiteral("effect/set takes an effect's name or its code 0 to %1")
        .arg(kEnterModeCount - 1);
}

// For example, " on\n" trims and upper-cases to "ON" and gives true.
std::optional<bool> ParsePowerPayload(const QByteArray& payload) {
    const QByteArray word = payload.trimmed().toUpper();
    if (word == "ON")
        return true;
    if (word == "OFF")
        return false;
    return std::nullopt;
}

}  // namespace ledsign::agent
