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
#include "discovery.h"
#include "kept_show.h"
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

    // The one entry for orders, whatever carried them (MQTT, HTTP): gives the order to the
    // sign named signName. Returns why it was refused (recorded in the sign's state too), or
    // empty when it was taken. origin names the sender for the log ("<topic>", "http
    // user@addr"). Agent's thread.
    QString Order(const QString& signName, Verb verb, const QByteArray& payload,
                  const QString& origin);
    // A field order names its field; the same entry otherwise.
    QString Order(const QString& signName, Verb verb, const QByteArray& payload,
                  const QString& origin, const QString& field);
    // The sign's state document as published on its state topic; empty for an unknown sign.
    // Agent's thread.
    QByteArray StateOf(const QString& signName) const;
    // The session with the broker: empty while connected (or without a broker), else why it
    // is down ("bad user name or password: …"). Agent's thread.
    QString BrokerDownReason() const;
    // The names of the configured signs, in configuration order.
    QStringList SignNames() const;
    // What the web console shows besides the state: the document of the show on a sign's
    // card (empty before any send) and the schedule it runs. Agent's thread.
    std::string ShownXml(const QString& signName) const;
    Schedule ScheduleOf(const QString& signName) const;
    // The picture (PNG) of the page the sign's card shows, drawn for its model after each show
    // it took, with a serial that changes with it (0: nothing shown yet; an empty picture
    // then means the show could not be drawn). Made when there is a broker or a console.
    // Agent's thread.
    QByteArray PictureOf(const QString& signName, quint64* serial) const;
    // Runs `work` on the lane that compiles the signs' shows and returns when it is done, so
    // whatever else draws shows (the console's pictures) loads the fonts there, not once more
    // on a thread of its own. Any thread, until Shutdown().
    void RunOnRenderLane(const std::function<void()>& work);

  signals:
    // A sign's state document changed (also without a broker). Agent's thread.
    void stateChanged(const QString& signName, const QByteArray& stateJson);

  private:
    struct Sign {
        std::unique_ptr<SignWorker> worker;
        std::unique_ptr<QThread> thread;
        std::unique_ptr<SignShows> shows;
        QString keptPath;  // empty: nothing is kept across restarts
        // Retained sources already applied (see KeptShow::applied).
        QMap<QString, QByteArray> applied;
        quint64 pictureSerial = 0;  // of the picture last published
        QStringList otherAgents;    // seen writing this sign's state too, each warned of once
    };

    void OnConnected();
    void OnMessage(const QString& topic, const QByteArray& payload, bool retained);
    QString Deliver(Sign& sign, Verb verb, const QString& field, const QByteArray& payload,
                    const KeptOrder& order);
    // An order from a source that delivers its message again (a retained topic, the
    // configured project file): applied only when it differs from the one applied last.
    QString OrderFromRetained(Sign& sign, const TopicTarget& target, const QByteArray& payload,
                              const QString& source);
    void RememberApplied(Sign& sign, const QString& source, const QByteArray& payload);
    void RestoreKept(Sign& sign);
    void SaveKept(Sign& sign);
    Sign* FindSign(const QString& name);
    const Sign* FindSign(const QString& name) const;
    QByteArray StateDocument(const Sign& sign, bool agentOnline) const;
    void PublishState(Sign& sign, bool agentOnline = true);
    void PublishPicture(Sign& sign, bool always);
    // A retained config found under this agent's node: taken off when no sign has it.
    void OnOwnDiscovery(const QString& topic, const QByteArray& payload);
    // A state on a sign's topic: another agent writing it is worth a warning.
    void OnStateSeen(const QString& topic, const QByteArray& payload);
    void TakeOffStaleDiscovery(const std::vector<DiscoveryMessage>& published);
    Schedule ConfiguredSchedule(const SignConfig& sign, SignWorker& worker) const;

    AgentConfig config_;
    RenderLane renderLane_;  // before the signs: it outlives their workers
    DeliveryFactory delivery_;
    std::unique_ptr<MqttSession> session_;
    std::vector<Sign> signs_;
    bool stopped_ = false;
    QStringList discoveryTopics_;  // every config this agent publishes
    // This agent's state and picture topics, and those of removed signs already taken off.
    QStringList ownRetained_;
    QString stateDir_;  // empty: nothing is kept across restarts
    QString DiscoveryListPath() const;
};

// The state topic's document.
QByteArray StateJson(const SignReport& report, const ScheduleStatus& schedule,
                     const SignConfig& sign, const QString& agentId, bool agentOnline,
                     const QString& effect = {});

}  // namespace ledsign::agent
