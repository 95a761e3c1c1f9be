/*
 * Runs one worker thread per configured sign and routes orders to each sign's shows and worker,
 * whether they arrive from an MQTT broker or from direct calls. It publishes each sign's state
 * document and picture as retained messages. Start builds every sign, restores the show kept in
 * the state folder, applies the configured project and then starts the session. Once connected,
 * OnConnected subscribes, publishes states and discovery configs, and publishes the "online"
 * status last. Retained orders are recognised by a payload digest per source, saved with the kept
 * show, so that a redelivery after a restart does not replace a newer show.
 */
#include "agent.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include "agent_log.h"
#include "discovery.h"
#include "live_view.h"

namespace ledsign::agent {

namespace {

// Status payloads: kOffline is handed to the session with the status topic when it is built, and
// is published retained again on shutdown.
const QByteArray kOnline = "online";
const QByteArray kOffline = "offline";

// "2026-05-04T09:30:00+08:00": local time with its offset, so that readers elsewhere agree.
QString IsoWithOffset(const QDateTime& time) {
    // Converting to a fixed offset equal to the time's own keeps the same clock reading and makes
    // the offset part of the value that ISODate writes out.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

// One topic a line; none for a missing file.
QStringList ReadTopicList(const QString& path) {
    // An empty path or a file that cannot be opened gives an empty list. At most 1 MiB is read,
    // and SkipEmptyParts drops blank lines and the part after the final newline.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(1024 * 1024)).split(u'\n', Qt::SkipEmptyParts);
}

void WriteTopicList(const QString& path, const QStringList& topics) {
    if (path.isEmpty())
        return;
    // QSaveFile replaces the file only on commit, so a failed write leaves the previous list in
    // place; the failure is only logged.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write((topics.join(u'\n') + u'\n').toUtf8()) < 0 ||
        !file.commit())
        Log(kLogWarning, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

// The port, baud rate and card type are all the default card delivery is given from a sign's
// config.
SignLine LineOf(const SignConfig& sign) {
    return {sign.port, sign.baud, sign.cardType};
}

}  // namespace

// Absent values become JSON null rather than being left out. For example, an online agent whose
// card has not answered yet gives "online": null, and an agent going offline always gives false.
QByteArray StateJson(const SignReport& report, const ScheduleStatus& schedule,
                     const SignConfig& sign, const QString& agentId, bool agentOnline,
                     const QString& effect) {
    QJsonObject state;
    // Unknown (null) until the card has answered.
    state[QStringLiteral("online")] = !agentOnline    ? QJsonValue(false)
                                      : report.online ? QJsonValue(*report.online)
                                                      : QJsonValue();
    state[QStringLiteral("agent")] = agentId;
    state[QStringLiteral("port")] = sign.port;
    state[QStringLiteral("card")] =
        report.cardName.isEmpty() ? QJsonValue() : QJsonValue(report.cardName);
    if (report.showingKind.isEmpty()) {
        state[QStringLiteral("showing")] = QJsonValue();
    } else {
        state[QStringLiteral("showing")] =
            QJsonObject{{QStringLiteral("kind"), report.showingKind},
                        {QStringLiteral("text"), report.showingText}};
    }
    if (report.lastOrder.isEmpty()) {
        state[QStringLiteral("last_send")] = QJsonValue();
    } else {
        state[QStringLiteral("last_send")] =
            QJsonObject{{QStringLiteral("order"), report.lastOrder},
                        {QStringLiteral("result"), report.lastResult},
                        {QStringLiteral("reason"), report.lastReason},
                        {QStringLiteral("time"), IsoWithOffset(report.lastTime)}};
    }
    state[QStringLiteral("effect")] = effect.isEmpty() ? QJsonValue() : QJsonValue(effect);
    state[QStringLiteral("queue")] = report.queue;
    // report.power is tri-state: unset gives null, true gives "ON", false gives "OFF".
    state[QStringLiteral("power")] =
        report.power ? QJsonValue(*report.power ? QStringLiteral("ON") : QStringLiteral("OFF"))
                     : QJsonValue();
    // The schedule object appears when there is either a source or an error, so a schedule that
    // failed to load still shows its error.
    if (schedule.source.isEmpty() && schedule.error.isEmpty()) {
        state[QStringLiteral("schedule")] = QJsonValue();
    } else {
        const auto orNull = [](const QString& text) {
            return text.isEmpty() ? QJsonValue() : QJsonValue(text);
        };
        state[QStringLiteral("schedule")] = QJsonObject{
            {QStringLiteral("source"), orNull(schedule.source)},
            {QStringLiteral("entries"), schedule.entries},
            {QStringLiteral("active"), orNull(schedule.active)},
            {QStringLiteral("next_switch"),
             schedule.nextSwitch ? QJsonValue(IsoWithOffset(*schedule.nextSwitch)) : QJsonValue()},
            {QStringLiteral("error"), orNull(schedule.error)}};
    }
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

// The default delivery captures this so that every sign's card delivery shares renderLane_ with
// the picture maker.
Agent::Agent(AgentConfig config, DeliveryFactory delivery)
    : config_(std::move(config)), delivery_(std::move(delivery)) {
    if (config_.agentId.isEmpty())
        config_.agentId = DefaultAgentId();
    if (!delivery_)
        delivery_ = [this](const SignConfig& sign) {
            return MakeCardDelivery(LineOf(sign), &renderLane_);
        };
}

// Shutdown checks stopped_, so an explicit Shutdown before destruction makes this call a no-op.
Agent::~Agent() {
    Shutdown();
}

QString Agent::StateTopic(const SignConfig& sign) const {
    return QStringLiteral("%1/%2/state").arg(config_.prefix, sign.name);
}

QString Agent::StatusTopic() const {
    return QStringLiteral("%1/agent/%2/status").arg(config_.prefix, config_.agentId);
}

bool Agent::Start(QString* why) {
    // The signs' addresses stay put: each one's closures hold it.
    signs_.reserve(config_.signs.size());
    // The session must exist before the signs are built: whether a sign gets a picture maker
    // depends on session_.
    if (config_.broker.enabled) {
        session_ =
            std::make_unique<MqttSession>(config_.broker, config_.agentId, StatusTopic(), kOffline);
        connect(session_.get(), &MqttSession::connected, this, &Agent::OnConnected);
        connect(session_.get(), &MqttSession::messageReceived, this, &Agent::OnMessage);
    }

    const QString stateDir = config_.stateDir.isEmpty() ? DefaultStateDir() : config_.stateDir;
    // If the folder cannot be made, stateDir_ stays empty. Then no kept show, shown record or
    // discovery list is read or written.
    const bool remember = QDir().mkpath(stateDir);
    if (remember)
        stateDir_ = stateDir;
    if (!remember)
        Log(kLogWarning, QStringLiteral("cannot create %1: every show is sent again after a "
                                        "restart")
                             .arg(stateDir));
    for (const SignConfig& config : config_.signs) {
        Sign sign;
        sign.worker =
            std::make_unique<SignWorker>(config, delivery_(config), config_.retryMaxSeconds);
        if (remember)
            sign.worker->RememberShownIn(QStringLiteral("%1/%2.shown").arg(stateDir, config.name));
        sign.thread = std::make_unique<QThread>();
        sign.thread->setObjectName(QStringLiteral("sign ") + config.name);
        // After the move, the worker's queued slots and timers run on its own thread. That is why
        // reportChanged below is queued back to the agent's thread.
        sign.worker->moveToThread(sign.thread.get());
        SignWorker* worker = sign.worker.get();
        // Building the schedule reads and normalises its project files now. A bad entry is refused
        // on this worker and left out.
        sign.shows = std::make_unique<SignShows>(*worker, ConfiguredSchedule(config, *worker));
        if (remember)
            sign.keptPath = KeptShowPath(stateDir, config.name);
        // The picture goes on the broker and to the console's live view; it is drawn on the
        // lane that compiled the show, as the card took it, for the card's own model.
        if (session_ || !config_.http.listen.isEmpty()) {
            // This may be called off the agent's thread. The PNG is read right after Run returns,
            // so the rendering must be finished by then.
            sign.worker->SetPictureMaker([this](const std::string& xml, int cardType) {
                QByteArray png;
                renderLane_.Run([&] { png = RenderShowPngFor(xml, cardType); });
                return png;
            });
        }
        // There is one push per configured sign, within the reserved size, so the address taken
        // next stays valid for the lambdas.
        signs_.push_back(std::move(sign));
        Sign* added = &signs_.back();
        connect(
            worker, &SignWorker::reportChanged, this, [this, added] { PublishState(*added); },
            Qt::QueuedConnection);
        connect(added->shows.get(), &SignShows::statusChanged, this,
                [this, added] { PublishState(*added); });
        connect(added->shows.get(), &SignShows::orderedChanged, this,
                [this, added] { SaveKept(*added); });
        added->thread->start();
        // Restoring first loads the applied digests. The configured project then goes through
        // OrderFromRetained, so if its bytes were applied before, it is skipped and a newer kept
        // show stands.
        RestoreKept(*added);
        // The read stops at one byte past kMaxProjectBytes, so an oversized file still arrives
        // longer than the limit.
        if (!config.project.isEmpty()) {
            QFile file(config.project);
            if (!file.open(QIODevice::ReadOnly))
                worker->Refuse(
                    QStringLiteral("project"),
                    QStringLiteral("cannot read %1: %2").arg(config.project, file.errorString()));
            else
                OrderFromRetained(*added, TopicTarget{false, config.name, Verb::kProject, {}},
                                  file.read(kMaxProjectBytes + 1),
                                  QStringLiteral("config ") + config.project);
        }
        added->shows->Update();
        Log(kLogInfo, QStringLiteral("sign %1 on %2").arg(config.name, config.port));
    }
    // Without a broker, Start succeeds once the signs run; otherwise its result and reason are the
    // session's.
    if (!session_)
        return true;
    return session_->Start(why);
}

// The stopped_ flag makes this run once and makes OnConnected, OnMessage and Order ignore later
// calls.
void Agent::Shutdown() {
    if (stopped_)
        return;
    stopped_ = true;
    // All workers are told to stop before any thread is joined, so each sign's stop happens
    // alongside the others rather than one after another.
    for (Sign& sign : signs_)
        sign.worker->Stop();
    for (Sign& sign : signs_) {
        // Timers die with their thread's loop, not from here.
        QMetaObject::invokeMethod(sign.worker.get(), &SignWorker::StopTimers,
                                  Qt::BlockingQueuedConnection);
        sign.thread->quit();
        sign.thread->wait();
    }
    if (session_) {
        // With agentOnline false, every sign's state says "online": false and no picture is
        // published. The offline status follows them.
        for (Sign& sign : signs_)
            PublishState(sign, false);
        session_->Publish(StatusTopic(), kOffline, true);
        session_->Stop();
    }
    Log(kLogNotice, QStringLiteral("stopped"));
}

// This runs on every (re)connection, so all subscriptions and retained publishes are made again
// each time.
void Agent::OnConnected() {
    if (stopped_)
        return;
    QStringList groups;
    std::vector<DiscoveryMessage> published;
    for (Sign& sign : signs_) {
        const SignConfig& config = sign.worker->config();
        // Topics are "<prefix>/<sign name>/<verb>" for each verb in kVerbTopics.
        for (const char* verb : kVerbTopics)
            session_->Subscribe(
                QStringLiteral("%1/%2/%3").arg(config_.prefix, config.name, QLatin1String(verb)));
        // After this agent's own state: another agent's is how a shared name shows itself.
        PublishState(sign);
        session_->Subscribe(StateTopic(config));
        for (const QString& group : config.groups) {
            if (!groups.contains(group))
                groups << group;
        }
        for (const DiscoveryMessage& message :
             DiscoveryMessages(config_, config, StatusTopic(), QStringLiteral(LEDSIGN_VERSION))) {
            session_->Publish(message.topic, message.payload, true);
            published.push_back(message);
        }
        // always is true: after a new connection the current picture is published even when its
        // serial has not changed.
        PublishPicture(sign, true);
    }
    // A group shared by several signs is subscribed once; OnMessage then delivers the order to
    // each member.
    for (const QString& group : groups) {
        for (const char* verb : kVerbTopics)
            session_->Subscribe(
                QStringLiteral("%1/group/%2/%3").arg(config_.prefix, group, QLatin1String(verb)));
    }
    if (!config_.discoveryPrefix.isEmpty()) {
        // The scan first: a stale config then still says which state topic it read.
        session_->Subscribe(OwnDiscoveryFilter(config_));
        TakeOffStaleDiscovery(published);
    }
    // Last: the broker takes a client's packets in order, so whoever sees "online" may send
    // orders at once.
    session_->Publish(StatusTopic(), kOnline, true);
}

// The configs published from this state folder, one "agent id<TAB>unique id<TAB>topic" a
// line: several agents may share the folder.
void Agent::TakeOffStaleDiscovery(const std::vector<DiscoveryMessage>& published) {
    QSet<QString> uniqueIds;
    discoveryTopics_.clear();
    for (const DiscoveryMessage& message : published) {
        uniqueIds.insert(
            QJsonDocument::fromJson(message.payload).object().value("unique_id").toString());
        discoveryTopics_ << message.topic;
    }
    const QStringList before = ReadTopicList(DiscoveryListPath());
    QStringList kept;
    for (const QString& line : before) {
        const QStringList fields = line.split(u'\t');
        // Lines without exactly three tab-separated fields are dropped, and vanish from the file
        // on the next write.
        if (fields.size() != 3)
            continue;
        const QString& agent = fields[0];
        const QString& uniqueId = fields[1];
        const QString& topic = fields[2];
        if (agent == config_.agentId) {
            // Written again below, or taken off.
            if (!discoveryTopics_.contains(topic))
                session_->Publish(topic, {}, true);
            continue;
        }
        // Another agent id: this one's own earlier name, or a second agent on the folder.
        // Only an entity this agent now serves is its to take off.
        if (uniqueIds.contains(uniqueId) && !discoveryTopics_.contains(topic)) {
            Log(kLogNotice, QStringLiteral("taking off %1: agent %2 published it, this agent "
                                           "serves it now")
                                .arg(topic, agent));
            session_->Publish(topic, {}, true);
            continue;
        }
        kept << line;
    }
    for (const DiscoveryMessage& message : published) {
        kept << QStringList{config_.agentId,
                            QJsonDocument::fromJson(message.payload)
                                .object()
                                .value("unique_id")
                                .toString(),
                            message.topic}
                    .join(u'\t');
    }
    if (kept != before)
        WriteTopicList(DiscoveryListPath(), kept);
}

// This agent also receives its own state publishes. Those, and payloads without an agent id, are
// ignored. A warning is logged once for each other agent id seen on a sign's state topic.
void Agent::OnStateSeen(const QString& topic, const QByteArray& payload) {
    const QString other =
        QJsonDocument::fromJson(payload).object().value(QStringLiteral("agent")).toString();
    if (other.isEmpty() || other == config_.agentId)
        return;
    for (Sign& sign : signs_) {
        if (StateTopic(sign.worker->config()) != topic || sign.otherAgents.contains(other))
            continue;
        sign.otherAgents << other;
        Log(kLogWarning, QStringLiteral("sign %1 is also served by agent %2 under prefix %3: both "
                                        "write %4; give one of the signs another name or prefix")
                             .arg(sign.worker->config().name, other, config_.prefix, topic));
    }
}

// ownRetained_ is filled once with this agent's own state and picture topics, so those are never
// cleared here. Empty payloads, which include this agent's own clearing publishes coming back, are
// ignored.
void Agent::OnOwnDiscovery(const QString& topic, const QByteArray& payload) {
    if (ownRetained_.isEmpty()) {
        for (const Sign& sign : signs_) {
            ownRetained_ << StateTopic(sign.worker->config())
                         << PictureTopic(config_, sign.worker->config());
        }
    }
    if (payload.isEmpty() || discoveryTopics_.contains(topic))
        return;
    Log(kLogNotice, QStringLiteral("taking off %1: no configured sign has it").arg(topic));
    session_->Publish(topic, {}, true);
    // The removed sign's retained state and picture would still say it is online.
    const QJsonObject config = QJsonDocument::fromJson(payload).object();
    for (const char* key : {"state_topic", "image_topic"}) {
        const QString retainedTopic = config.value(QLatin1String(key)).toString();
        // Only topics under this agent's prefix are cleared. Adding each to ownRetained_ means a
        // topic named by several stale configs is cleared once.
        if (!retainedTopic.startsWith(config_.prefix + u'/') ||
            ownRetained_.contains(retainedTopic))
            continue;
        ownRetained_ << retainedTopic;  // taken off once
        session_->Publish(retainedTopic, {}, true);
    }
}

QString Agent::DiscoveryListPath() const {
    // An empty path makes ReadTopicList and WriteTopicList no-ops.
    return stateDir_.isEmpty() ? QString() : stateDir_ + QStringLiteral("/discovery-topics");
}

void Agent::OnMessage(const QString& topic, const QByteArray& payload, bool retained) {
    if (stopped_)
        return;
    // The dispatch order matters: discovery configs are matched first, then any "/state" topic,
    // and only the rest are parsed as orders.
    if (!config_.discoveryPrefix.isEmpty() && topic.startsWith(config_.discoveryPrefix + u'/') &&
        topic.endsWith(u"/config")) {
        OnOwnDiscovery(topic, payload);
        return;
    }
    if (topic.endsWith(u"/state")) {
        OnStateSeen(topic, payload);
        return;
    }
    const auto target = ParseOrderTopic(config_.prefix, topic);
    if (!target)
        return;
    // A notice or a clock order kept by the broker is old news after a restart.
    if (retained && (target->verb == Verb::kNotify || target->verb == Verb::kTime))
        return;
    for (Sign& sign : signs_) {
        const SignConfig& config = sign.worker->config();
        // A group order reaches every sign listing that group; a named order reaches the sign of
        // that name.
        if (target->group ? !config.groups.contains(target->name) : config.name != target->name)
            continue;
        // Fields and schedules are not kept: theirs are applied again, to the same show.
        const bool kept = target->verb == Verb::kProject || target->verb == Verb::kText ||
                          target->verb == Verb::kPower;
        if (kept && retained) {
            OrderFromRetained(sign, *target, payload, topic);
        } else {
            Order(config.name, target->verb, payload, topic, target->field);
            // A retained publish reaches a subscriber already there as a live one: what it
            // carried is remembered, so that its delivery after a restart is recognised.
            if (kept)
                RememberApplied(sign, topic, payload);
        }
    }
}

// The source is the topic, or "config <path>" for a configured project. An order whose digest
// matches the one recorded for that source is skipped and returns no refusal.
QString Agent::OrderFromRetained(Sign& sign, const TopicTarget& target, const QByteArray& payload,
                                 const QString& source) {
    const QString& name = sign.worker->config().name;
    const QByteArray digest = PayloadDigest(payload);
    if (sign.applied.value(source) == digest) {
        Log(kLogInfo, QStringLiteral("sign %1: %2 from %3 was applied before; a newer order "
                                     "stands")
                          .arg(name, VerbName(target.verb), source));
        return {};
    }
    const QString refusal = Order(name, target.verb, payload, source, target.field);
    // A refused message stays refused when it comes again: no need to say so twice.
    RememberApplied(sign, source, payload);
    return refusal;
}

// An empty payload gives an empty digest, which removes the source's entry. An unchanged digest
// returns before saving, so the kept file is written only when something changed.
void Agent::RememberApplied(Sign& sign, const QString& source, const QByteArray& payload) {
    // An empty message takes a retained one off: nothing is left to recognise.
    const QByteArray digest = payload.isEmpty() ? QByteArray() : PayloadDigest(payload);
    if (sign.applied.value(source) == digest)
        return;
    if (digest.isEmpty())
        sign.applied.remove(source);
    else
        sign.applied.insert(source, digest);
    SaveKept(sign);
}

// A load failure without a reason is not logged. The applied digests are restored even when the
// kept show itself is empty.
void Agent::RestoreKept(Sign& sign) {
    if (sign.keptPath.isEmpty())
        return;
    QString why;
    const std::optional<KeptShow> kept = LoadKeptShow(sign.keptPath, &why);
    if (!kept) {
        if (!why.isEmpty())
            Log(kLogWarning, QStringLiteral("sign %1: the show kept from before is lost: %2")
                                 .arg(sign.worker->config().name, why));
        return;
    }
    sign.applied = kept->applied;
    if (kept->empty())
        return;
    Log(kLogInfo, QStringLiteral("sign %1: %2 kept from before restored")
                      .arg(sign.worker->config().name, kept->kind()));
    sign.shows->Restore(*kept);
}

// The file joins the show the orders set with the applied digests, and RestoreKept reads both
// back.
void Agent::SaveKept(Sign& sign) {
    if (sign.keptPath.isEmpty())
        return;
    KeptShow kept = sign.shows->Ordered();
    kept.applied = sign.applied;
    QString why;
    if (!SaveKeptShow(sign.keptPath, kept, &why))
        Log(kLogWarning, QStringLiteral("sign %1: %2; after a restart the broker's retained "
                                        "orders may replace newer shows")
                             .arg(sign.worker->config().name, why));
}

// Linear search; the first sign with that name wins.
Agent::Sign* Agent::FindSign(const QString& name) {
    for (Sign& sign : signs_) {
        if (sign.worker->config().name == name)
            return &sign;
    }
    return nullptr;
}

const Agent::Sign* Agent::FindSign(const QString& name) const {
    for (const Sign& sign : signs_) {
        if (sign.worker->config().name == name)
            return &sign;
    }
    return nullptr;
}

QString Agent::BrokerDownReason() const {
    return session_ ? session_->downReason() : QString();
}

QStringList Agent::SignNames() const {
    QStringList names;
    for (const SignConfig& sign : config_.signs)
        names << sign.name;
    return names;
}

std::string Agent::ShownXml(const QString& signName) const {
    const Sign* sign = FindSign(signName);
    return sign ? sign->worker->ShownXml() : std::string();
}

// The serial is zeroed first, so an unknown sign gives serial 0 and an empty picture.
QByteArray Agent::PictureOf(const QString& signName, quint64* serial) const {
    const Sign* sign = FindSign(signName);
    *serial = 0;
    return sign ? sign->worker->Picture(serial) : QByteArray();
}

Schedule Agent::ScheduleOf(const QString& signName) const {
    const Sign* sign = FindSign(signName);
    return sign && sign->shows ? sign->shows->schedule() : Schedule();
}

QString Agent::Order(const QString& signName, Verb verb, const QByteArray& payload,
                     const QString& origin) {
    return Order(signName, verb, payload, origin, QString());
}

// An empty return means the order was accepted or ignored. Any refusal text is also reported on
// the sign's worker, so it appears in the sign's state.
QString Agent::Order(const QString& signName, Verb verb, const QByteArray& payload,
                     const QString& origin, const QString& field) {
    if (stopped_)
        return QStringLiteral("the agent is stopping");
    Sign* sign = FindSign(signName);
    if (!sign)
        return QStringLiteral("no sign is named \"%1\"").arg(signName);
    Log(kLogInfo, QStringLiteral("sign %1: %2 from %3 (%4 bytes)")
                      .arg(signName, VerbName(verb), origin)
                      .arg(payload.size()));
    // An empty payload is how a retained order is taken off the broker, not an order.
    if (payload.isEmpty() && (verb == Verb::kProject || verb == Verb::kText)) {
        Log(kLogInfo, QStringLiteral("sign %1: empty %2 from %3 ignored")
                          .arg(signName, VerbName(verb), origin));
        return {};
    }
    // A topic's field is a topic level already; another transport's may not be.
    QString refusal = verb == Verb::kField ? FieldNameProblem(field) : QString();
    if (refusal.isEmpty())
        refusal =
            Deliver(*sign, verb, field, payload, KeptOrder{origin, QDateTime::currentDateTime()});
    if (!refusal.isEmpty())
        sign->worker->Refuse(VerbName(verb), refusal);
    return refusal;
}

// Project, text, schedule, field and effect go through the sign's shows. Notices, power and time
// go straight to the worker. A notice's text is first filled by the shows, and a time order
// ignores its payload.
QString Agent::Deliver(Sign& sign, Verb verb, const QString& field, const QByteArray& payload,
                       const KeptOrder& order) {
    SignWorker& worker = *sign.worker;
    QString refusal;
    switch (verb) {
        case Verb::kProject:
            refusal = sign.shows->SetProject(payload, order);
            break;
        case Verb::kText: {
            const ParsedText text = ParseTextPayload(payload);
            refusal = text.error.isEmpty() ? sign.shows->SetText(text.text, order, text.enterMode)
                                           : text.error;
            break;
        }
        case Verb::kNotify: {
            const ParsedNotice notice = ParseNoticePayload(payload);
            refusal = notice.error.isEmpty() ? worker.Notify(sign.shows->Fill(notice.text),
                                                             notice.enterMode, notice.seconds)
                                             : notice.error;
            break;
        }
        case Verb::kPower:
            if (const auto on = ParsePowerPayload(payload))
                worker.SetPower(*on);
            else
                refusal = QStringLiteral("power/set takes ON or OFF");
            break;
        case Verb::kTime:
            worker.SyncTime();
            break;
        case Verb::kSchedule:
            refusal = sign.shows->SetSchedule(payload);
            break;
        case Verb::kField:
            refusal = sign.shows->SetField(field, payload);
            break;
        case Verb::kEffect:
            if (const auto effect = ParseEffectPayload(payload))
                refusal = sign.shows->SetEffect(*effect);
            else
                refusal = EffectPayloadRefusal();
            break;
    }
    return refusal;
}

// entry is a copy, so setting projectXml leaves the configured schedule untouched. A failing entry
// is refused on the worker and left out, while the others are kept.
Schedule Agent::ConfiguredSchedule(const SignConfig& sign, SignWorker& worker) const {
    std::vector<ScheduleEntry> entries;
    const Schedule configured = ScheduleFor(config_, sign);
    for (ScheduleEntry entry : configured.entries()) {
        if (!entry.projectFile.isEmpty()) {
            QFile file(entry.projectFile);
            QString refusal;
            std::string xml;
            if (!file.open(QIODevice::ReadOnly))
                refusal =
                    QStringLiteral("cannot read %1: %2").arg(entry.projectFile, file.errorString());
            else
                refusal =
                    NormaliseProject(file.read(kMaxProjectBytes + 1), worker.SignScreen(), xml);
            if (!refusal.isEmpty()) {
                worker.Refuse(QStringLiteral("schedule"),
                              QStringLiteral("entry \"%1\": %2").arg(entry.name, refusal));
                continue;
            }
            entry.projectXml = std::move(xml);
        }
        entries.push_back(std::move(entry));
    }
    return Schedule(std::move(entries));
}

// A sign without shows reports an empty schedule status and no effect.
QByteArray Agent::StateDocument(const Sign& sign, bool agentOnline) const {
    const ScheduleStatus schedule = sign.shows ? sign.shows->Status() : ScheduleStatus();
    return StateJson(sign.worker->Report(), schedule, sign.worker->config(), config_.agentId,
                     agentOnline, sign.shows ? sign.shows->EffectName() : QString());
}

QByteArray Agent::StateOf(const QString& signName) const {
    const Sign* sign = FindSign(signName);
    // The state says offline once Shutdown has begun.
    return sign ? StateDocument(*sign, !stopped_) : QByteArray();
}

// The signal goes out with or without a broker, for local listeners. The picture is published only
// while the agent is online.
void Agent::PublishState(Sign& sign, bool agentOnline) {
    const QByteArray state = StateDocument(sign, agentOnline);
    emit stateChanged(sign.worker->config().name, state);
    if (!session_)
        return;
    session_->Publish(StateTopic(sign.worker->config()), state, true);
    if (agentOnline)
        PublishPicture(sign, false);
}

void Agent::RunOnRenderLane(const std::function<void()>& work) {
    // Runs work on the same lane that renders pictures and, by default, serves the card
    // deliveries.
    renderLane_.Run(work);
}

void Agent::PublishPicture(Sign& sign, bool always) {
    quint64 serial = 0;
    const QByteArray png = sign.worker->Picture(&serial);
    // Serial 0 means no picture yet. An unchanged serial is skipped unless always is set.
    if (serial == 0 || (serial == sign.pictureSerial && !always))
        return;
    // The serial is recorded even when the PNG is empty, so an empty picture is not retried until
    // the serial changes.
    sign.pictureSerial = serial;
    if (!png.isEmpty())
        session_->Publish(PictureTopic(config_, sign.worker->config()), png, true);
}

}  // namespace ledsign::agent
