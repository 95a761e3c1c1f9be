#include "orders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "agent_config.h"
#include "render/enter_mode.h"
#include "sign_worker.h"

namespace ledsign::agent {

namespace {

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

// An "effect" member: an effect code or its name; the reason it is refused in error.
std::optional<int> ParseEffect(const QJsonValue& effect, QString& error) {
    if (effect.isDouble() && IsKnownEnterMode(effect.toInt(-1)) &&
        effect.toDouble() == effect.toInt())
        return effect.toInt();
    if (effect.isString()) {
        for (const EnterModeItem& item : EnterModeList()) {
            if (EnterModeName(item.value) == effect.toString())
                return item.value;
        }
        error = QStringLiteral("unknown effect \"%1\"").arg(effect.toString());
    } else if (!effect.isUndefined() && !effect.isNull()) {
        error = QStringLiteral("effect must be an effect code 0 to %1 or its name")
                    .arg(kEnterModeCount - 1);
    }
    return std::nullopt;
}

}  // namespace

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
    if (slash <= 0)
        return std::nullopt;
    target.name = rest.left(slash);
    const QString verb = rest.mid(slash + 1);
    if (verb.startsWith(QStringLiteral("field/"))) {
        target.verb = Verb::kField;
        target.field = verb.mid(6);
        return IsTopicLevel(target.field) ? std::optional(target) : std::nullopt;
    }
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
    }
    return {};
}

ParsedText ParseTextPayload(const QByteArray& payload) {
    ParsedText parsed;
    if (payload.size() > kMaxTextBytes) {
        parsed.error = Oversized(payload.size());
        return parsed;
    }
    if (payload.trimmed().startsWith('{')) {
        const QJsonDocument json = QJsonDocument::fromJson(payload);
        const QJsonValue text = json.object().value(QStringLiteral("text"));
        if (!json.isObject() || !text.isString()) {
            parsed.error = QStringLiteral("a JSON text payload needs {\"text\": \"…\"}");
            return parsed;
        }
        parsed.text = text.toString();
        parsed.enterMode = ParseEffect(json.object().value(QStringLiteral("effect")), parsed.error);
        return parsed;
    }
    if (!DecodeUtf8(payload, parsed.text))
        parsed.error = QStringLiteral("the text is not UTF-8");
    return parsed;
}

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
        if (!seconds.isDouble() || value < 1 || value > kMaxNoticeSeconds)
            notice.error = QStringLiteral("seconds must be 1 to %1").arg(kMaxNoticeSeconds);
        else
            notice.seconds = static_cast<int>(value);
    }
    return notice;
}

std::optional<bool> ParsePowerPayload(const QByteArray& payload) {
    const QByteArray word = payload.trimmed().toUpper();
    if (word == "ON")
        return true;
    if (word == "OFF")
        return false;
    return std::nullopt;
}

}  // namespace ledsign::agent
