#include "agent.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "agent_log.h"
#include "discovery.h"

namespace ledsign::agent {

namespace {

const QByteArray kOnline = "online";
const QByteArray kOffline = "offline";

SignLine LineOf(const SignConfig& sign) {
    return {sign.port, sign.baud, sign.cardType};
}

}  // namespace

QByteArray StateJson(const SignReport& report, const ScheduleStatus& schedule,
                     const SignConfig& sign, const QString& agentId, bool agentOnline) {
    QJsonObject state;
    state[QStringLiteral("online")] = agentOnline && report.online.value_or(false);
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
                        {QStringLiteral("time"), report.lastTime.toString(Qt::ISODate)}};
    }
    state[QStringLiteral("queue")] = report.queue;
    state[QStringLiteral("power")] =
        report.power ? QJsonValue(*report.power ? QStringLiteral("ON") : QStringLiteral("OFF"))
                     : QJsonValue();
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
             schedule.nextSwitch
                 ? QJsonValue(
                       schedule.nextSwitch->toOffsetFromUtc(schedule.nextSwitch->offsetFromUtc())
                           .toString(Qt::ISODate))
                 : QJsonValue()},
            {QStringLiteral("error"), orNull(schedule.error)}};
    }
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

Agent::Agent(AgentConfig config, DeliveryFactory delivery)
    : config_(std::move(config)), delivery_(std::move(delivery)) {
    if (config_.agentId.isEmpty())
        config_.agentId = DefaultAgentId();
    if (!delivery_)
        delivery_ = [this](const SignConfig& sign) {
            return MakeCardDelivery(LineOf(sign), &renderLane_);
        };
}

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
    if (config_.broker.enabled) {
        session_ =
            std::make_unique<MqttSession>(config_.broker, config_.agentId, StatusTopic(), kOffline);
        connect(session_.get(), &MqttSession::connected, this, &Agent::OnConnected);
        connect(session_.get(), &MqttSession::messageReceived, this, &Agent::OnMessage);
    }

    const QString stateDir = config_.stateDir.isEmpty() ? DefaultStateDir() : config_.stateDir;
    const bool remember = QDir().mkpath(stateDir);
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
        sign.worker->moveToThread(sign.thread.get());
        SignWorker* worker = sign.worker.get();
        sign.shows = std::make_unique<SignShows>(*worker, ConfiguredSchedule(config, *worker));
        signs_.push_back(std::move(sign));
        Sign* added = &signs_.back();
        connect(
            worker, &SignWorker::reportChanged, this, [this, added] { PublishState(*added); },
            Qt::QueuedConnection);
        connect(added->shows.get(), &SignShows::statusChanged, this,
                [this, added] { PublishState(*added); });
        added->thread->start();
        if (!config.project.isEmpty()) {
            QFile file(config.project);
            QString refusal;
            if (!file.open(QIODevice::ReadOnly))
                refusal =
                    QStringLiteral("cannot read %1: %2").arg(config.project, file.errorString());
            else
                refusal = added->shows->SetProject(file.read(kMaxProjectBytes + 1));
            if (!refusal.isEmpty())
                worker->Refuse(QStringLiteral("project"), refusal);
        }
        added->shows->Update();
        Log(kLogInfo, QStringLiteral("sign %1 on %2").arg(config.name, config.port));
    }
    if (!session_)
        return true;
    return session_->Start(why);
}

void Agent::Shutdown() {
    if (stopped_)
        return;
    stopped_ = true;
    for (Sign& sign : signs_)
        sign.worker->Stop();
    for (Sign& sign : signs_) {
        sign.thread->quit();
        sign.thread->wait();
    }
    if (session_) {
        for (Sign& sign : signs_)
            PublishState(sign, false);
        session_->Publish(StatusTopic(), kOffline, true);
        session_->Stop();
    }
    Log(kLogNotice, QStringLiteral("stopped"));
}

void Agent::OnConnected() {
    if (stopped_)
        return;
    QStringList groups;
    for (Sign& sign : signs_) {
        const SignConfig& config = sign.worker->config();
        for (const char* verb : kVerbTopics)
            session_->Subscribe(
                QStringLiteral("%1/%2/%3").arg(config_.prefix, config.name, QLatin1String(verb)));
        for (const QString& group : config.groups) {
            if (!groups.contains(group))
                groups << group;
        }
        for (const DiscoveryMessage& message : DiscoveryMessages(config_, config, StatusTopic()))
            session_->Publish(message.topic, message.payload, true);
        PublishState(sign);
    }
    for (const QString& group : groups) {
        for (const char* verb : kVerbTopics)
            session_->Subscribe(
                QStringLiteral("%1/group/%2/%3").arg(config_.prefix, group, QLatin1String(verb)));
    }
    // Last: the broker takes a client's packets in order, so whoever sees "online" may send
    // orders at once.
    session_->Publish(StatusTopic(), kOnline, true);
}

void Agent::OnMessage(const QString& topic, const QByteArray& payload, bool retained) {
    if (stopped_)
        return;
    const auto target = ParseOrderTopic(config_.prefix, topic);
    if (!target)
        return;
    // A notice or a clock order kept by the broker is old news after a restart.
    if (retained && (target->verb == Verb::kNotify || target->verb == Verb::kTime))
        return;
    // An empty retained project is how a project is taken off the broker, not an order.
    if (payload.isEmpty() && target->verb == Verb::kProject)
        return;
    Log(kLogInfo, QStringLiteral("%1 (%2 bytes)").arg(topic).arg(payload.size()));
    for (Sign& sign : signs_) {
        const SignConfig& config = sign.worker->config();
        if (target->group ? config.groups.contains(target->name) : config.name == target->name)
            Deliver(sign, *target, payload);
    }
}

QString Agent::Order(const QString& signName, Verb verb, const QByteArray& payload,
                     const QString& origin) {
    if (stopped_)
        return QStringLiteral("the agent is stopping");
    for (Sign& sign : signs_) {
        if (sign.worker->config().name != signName)
            continue;
        TopicTarget target;
        target.name = signName;
        target.verb = verb;
        QByteArray value = payload;
        if (verb == Verb::kField) {
            const QJsonObject field = QJsonDocument::fromJson(payload).object();
            target.field = field.value(QStringLiteral("name")).toString();
            value = field.value(QStringLiteral("value")).toString().toUtf8();
            if (target.field.isEmpty() || !IsTopicLevel(target.field))
                return QStringLiteral("a field order needs {\"name\": …, \"value\": …}");
        }
        Log(kLogInfo, QStringLiteral("%1 for %2 from %3 (%4 bytes)")
                          .arg(VerbName(verb), signName, origin)
                          .arg(payload.size()));
        return Deliver(sign, target, value);
    }
    return QStringLiteral("no sign \"%1\"").arg(signName);
}

QByteArray Agent::StateOf(const QString& signName) const {
    for (const Sign& sign : signs_) {
        if (sign.worker->config().name == signName)
            return StateOf(sign);
    }
    return {};
}

QStringList Agent::SignNames() const {
    QStringList names;
    for (const Sign& sign : signs_)
        names << sign.worker->config().name;
    return names;
}

std::string Agent::ShownXml(const QString& signName) const {
    for (const Sign& sign : signs_) {
        if (sign.worker->config().name == signName)
            return sign.worker->ShownXml();
    }
    return {};
}

Schedule Agent::ScheduleOf(const QString& signName) const {
    for (const Sign& sign : signs_) {
        if (sign.worker->config().name == signName)
            return sign.shows->schedule();
    }
    return {};
}

QByteArray Agent::StateOf(const Sign& sign, bool agentOnline) const {
    const ScheduleStatus schedule = sign.shows ? sign.shows->Status() : ScheduleStatus();
    return StateJson(sign.worker->Report(), schedule, sign.worker->config(), config_.agentId,
                     agentOnline);
}

QString Agent::Deliver(Sign& sign, const TopicTarget& target, const QByteArray& payload) {
    SignWorker& worker = *sign.worker;
    QString refusal;
    switch (target.verb) {
        case Verb::kProject:
            refusal = sign.shows->SetProject(payload);
            break;
        case Verb::kText: {
            const ParsedText text = ParseTextPayload(payload);
            refusal =
                text.error.isEmpty() ? sign.shows->SetText(text.text, text.enterMode) : text.error;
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
            refusal = sign.shows->SetField(target.field, payload);
            break;
    }
    if (!refusal.isEmpty())
        worker.Refuse(VerbName(target.verb), refusal);
    return refusal;
}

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

void Agent::PublishState(Sign& sign, bool agentOnline) {
    const QByteArray state = StateOf(sign, agentOnline);
    emit stateChanged(sign.worker->config().name, state);
    if (session_)
        session_->Publish(StateTopic(sign.worker->config()), state, true);
}

}  // namespace ledsign::agent
