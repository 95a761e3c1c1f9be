#pragma once
// ledsign-agent's core: one MQTT session, one worker thread per sign, and the topics
// between them. Lives on the application's thread; every exchange with a card happens on
// that sign's worker.
//
// Topics under <prefix>: <sign>/project/set, text/set, notify, power/set, time/sync,
// schedule/set, field/<name> (and the same under group/<group>/ for every sign of the group);
// <sign>/state, retained JSON; and agent/<agent id>/status, retained "online" or "offline"
// (the broker's last will). Home Assistant's discovery topics describe each sign. Without a
// broker the signs run their configured shows and schedules alone.

#include <QObject>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

#include "agent_config.h"
#include "mqtt_session.h"
#include "orders.h"
#include "render_lane.h"
#include "sign_delivery.h"
#include "sign_shows.h"
#include "sign_worker.h"

namespace ledsign::agent {

using DeliveryFactory = std::function<std::unique_ptr<SignDelivery>(const SignConfig&)>;

class Agent : public QObject {
    Q_OBJECT

  public:
    explicit Agent(AgentConfig config, DeliveryFactory delivery = {});
    ~Agent() override;

    // Starts the workers, sends each sign's configured project or the show its schedule has
    // due, and connects. False with the reason when a setting cannot be used.
    bool Start(QString* why);
    // Stops every worker (a send in progress ends after its current block and its port
    // closes), reports the signs offline and leaves the broker.
    void Shutdown();

    QString StateTopic(const SignConfig& sign) const;
    QString StatusTopic() const;

    // An order for one sign from any transport, checked and queued as its MQTT topic is;
    // origin says who sent it, for the log. The reason it was refused, else empty. For
    // Verb::kField the payload is {"name": …, "value": …}.
    QString Order(const QString& signName, Verb verb, const QByteArray& payload,
                  const QString& origin);
    // The sign's state document as its state topic carries it; empty for an unknown sign.
    QByteArray StateOf(const QString& signName) const;
    // What the web console shows besides the state: the signs in configured order, the
    // document of the show on a sign's card (empty before any send) and its schedule.
    QStringList SignNames() const;
    std::string ShownXml(const QString& signName) const;
    Schedule ScheduleOf(const QString& signName) const;

  signals:
    void stateChanged(const QString& signName, const QByteArray& stateJson);

  private:
    struct Sign {
        std::unique_ptr<SignWorker> worker;
        std::unique_ptr<QThread> thread;
        std::unique_ptr<SignShows> shows;
    };

    void OnConnected();
    void OnMessage(const QString& topic, const QByteArray& payload, bool retained);
    QString Deliver(Sign& sign, const TopicTarget& target, const QByteArray& payload);
    QByteArray StateOf(const Sign& sign, bool agentOnline = true) const;
    void PublishState(Sign& sign, bool agentOnline = true);
    Schedule ConfiguredSchedule(const SignConfig& sign, SignWorker& worker) const;

    AgentConfig config_;
    RenderLane renderLane_;  // before the signs: it outlives their workers
    DeliveryFactory delivery_;
    std::unique_ptr<MqttSession> session_;
    std::vector<Sign> signs_;
    bool stopped_ = false;
};

// The state topic's document.
QByteArray StateJson(const SignReport& report, const ScheduleStatus& schedule,
                     const SignConfig& sign, const QString& agentId, bool agentOnline);

}  // namespace ledsign::agent
