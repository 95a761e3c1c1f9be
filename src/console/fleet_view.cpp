/*
 * Keeps a table of the signs other agents report on the broker and forwards orders for them. Start
 * opens an MQTT session of the console's own and subscribes to every sign's state and picture
 * topics. OnMessage splits each topic into a sign and a leaf, skips the agent's own signs and the
 * "group" and "agent" levels, and stores states or hands pictures to OnPicture. A sign is known
 * only while it has a stored state, which is what Has and Order check. Order checks each verb's
 * payload before publishing, so a refusal comes back at once instead of through the other agent.
 */
#include "fleet_view.h"

#include <QJsonDocument>

#include "agent/live_fields.h"
#include "agent/schedule.h"
#include "agent/sign_worker.h"

namespace ledsign::console {

using agent::Verb;

FleetView::FleetView(const agent::AgentConfig& config, QStringList ownSigns)
    : config_(config), own_(std::move(ownSigns)) {}

FleetView::~FleetView() {
    if (session_)
        session_->Stop();
}

bool FleetView::Start(QString* why) {
    if (!config_.broker.enabled)
        return true;
    // No will: this session speaks for no sign, and its going away tells nobody anything.
    session_ = std::make_unique<agent::MqttSession>(
        config_.broker, config_.agentId + QStringLiteral("-console"), QString(), QByteArray());
    // Subscribes each time the session reports connected, not once after Start.
    connect(session_.get(), &agent::MqttSession::connected, this, [this] {
        // "+" matches a single level, so "prefix/kitchen/state" matches but a deeper topic does
        // not.
        session_->Subscribe(config_.prefix + QStringLiteral("/+/state"));
        session_->Subscribe(config_.prefix + QStringLiteral("/+/picture"));
    });
    connect(session_.get(), &agent::MqttSession::messageReceived, this,
            [this](const QString& topic, const QByteArray& payload, bool) {
                OnMessage(topic, payload);
            });
    return session_->Start(why);
}

QStringList FleetView::Names() const {
    QStringList names = states_.keys();
    names.sort();
    return names;
}

void FleetView::OnMessage(const QString& topic, const QByteArray& payload) {
    const QString head = config_.prefix + u'/';
    if (!topic.startsWith(head))
        return;
    const QString rest = topic.mid(head.size());
    const qsizetype slash = rest.indexOf(u'/');
    // With prefix "signs" and topic "signs/kitchen/state": rest is "kitchen/state", slash 7, sign
    // "kitchen", leaf "state"; with no slash, left(-1) gives the whole rest and the leaf is empty.
    const QString sign = rest.left(slash);
    const QString leaf = slash < 0 ? QString() : rest.mid(slash + 1);
    // The agent's own signs are skipped so they are not listed a second time as remote.
    if (!agent::IsTopicLevel(sign) || sign == QStringLiteral("group") ||
        sign == QStringLiteral("agent") || own_.contains(sign))
        return;
    if (leaf == QStringLiteral("picture")) {
        OnPicture(sign, payload);
        return;
    }
    if (leaf != QStringLiteral("state"))
        return;
    // A payload that is not a JSON object is treated like an empty one.
    if (payload.isEmpty() || !QJsonDocument::fromJson(payload).isObject()) {
        // An empty retained message takes a sign off the broker, and its picture with it.
        pictures_.remove(sign);
        // Emits only for a sign that was known, and then with an empty state to say it is gone.
        if (states_.remove(sign))
            emit stateChanged(sign, {});
        return;
    }
    states_[sign] = payload;
    emit stateChanged(sign, payload);
}

void FleetView::OnPicture(const QString& sign, const QByteArray& payload) {
    static const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
    // Only what a browser may be given as image/png, and bounded: the broker is not trusted
    // to hold the size down.
    if (payload.isEmpty() || payload.size() > kMaxPictureBytes ||
        !payload.startsWith(kPngSignature)) {
        // A bad picture also drops the sign's last good one; serial 0 tells listeners there is
        // none.
        if (pictures_.remove(sign))
            emit pictureChanged(sign, 0);
        return;
    }
    Picture& picture = pictures_[sign];
    // A repeated identical picture keeps its serial, so no page asks for it again.
    if (picture.png == payload)
        return;
    picture.png = payload;
    // One counter serves all signs and only grows: kitchen gets 1, hall 2, kitchen's next picture
    // 3, so a serial is never seen twice.
    picture.serial = ++pictureSerial_;
    emit pictureChanged(sign, picture.serial);
}

QString FleetView::Order(const QString& sign, Verb verb, const QByteArray& payload,
                         const QString& field) {
    // Without a broker there is no session and every sign is unknown.
    if (!session_ || !Has(sign))
        return QStringLiteral("no sign \"%1\"").arg(sign);
    // For prefix "signs" and sign "kitchen" a text order goes to "signs/kitchen/text/set".
    const QString base = QStringLiteral("%1/%2/").arg(config_.prefix, sign);
    QString refusal;
    QString topic;
    bool retain = false;
    switch (verb) {
        case Verb::kProject:
            topic = QStringLiteral("project/set");
            if (payload.size() > agent::kMaxProjectBytes)
                refusal = QStringLiteral("the project is %1 bytes, more than the %2 taken")
                              .arg(payload.size())
                              .arg(agent::kMaxProjectBytes);
            // Retained, so the broker keeps the last project for the sign's agent to receive when
            // it subscribes.
            retain = true;
            break;
        case Verb::kText:
            topic = QStringLiteral("text/set");
            refusal = agent::ParseTextPayload(payload).error;
            break;
        case Verb::kNotify:
            topic = QStringLiteral("notify");
            refusal = agent::ParseNoticePayload(payload).error;
            break;
        case Verb::kPower:
            topic = QStringLiteral("power/set");
            break;
        case Verb::kTime:
            topic = QStringLiteral("time/sync");
            break;
        case Verb::kSchedule:
            topic = QStringLiteral("schedule/set");
            // An empty schedule is not parsed and is published as it is.
            if (!payload.isEmpty())
                refusal = agent::ParseScheduleJson(payload).error;
            retain = true;
            break;
        case Verb::kField:
            // A bad field name is refused before it becomes part of a topic.
            if (const QString problem = agent::FieldNameProblem(field); !problem.isEmpty())
                return problem;
            topic = QStringLiteral("field/") + field;
            if (payload.size() > agent::kMaxFieldBytes)
                refusal =
                    QStringLiteral("a field value is at most %1 bytes").arg(agent::kMaxFieldBytes);
            retain = true;
            break;
        case Verb::kEffect:
            topic = QStringLiteral("effect/set");
            if (!agent::ParseEffectPayload(payload))
                refusal = agent::EffectPayloadRefusal();
            break;
    }
    if (!refusal.isEmpty())
        return refusal;
    // Success means the order passed the checks and was handed to the session; whether it arrived
    // is not reported here.
    session_->Publish(base + topic, payload, retain);
    return {};
}

}  // namespace ledsign::console
