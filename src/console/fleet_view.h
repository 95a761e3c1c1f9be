#pragma once
// The signs other agents under the same prefix report on the broker: their retained state
// and picture topics, watched through a session of the console's own, and orders for them published
// on their topics, which their agent checks and queues as it does every order. Without a broker it
// knows no sign. Agent's thread.

#include <QHash>
#include <QObject>
#include <QStringList>
#include <memory>

#include "agent/agent_config.h"
#include "agent/mqtt_session.h"
#include "agent/orders.h"

namespace ledsign::console {

class FleetView : public QObject {
    Q_OBJECT

  public:
    // ownSigns are the agent's own, never taken from the broker.
    FleetView(const agent::AgentConfig& config, QStringList ownSigns);
    ~FleetView() override;

    // Starts watching when the configuration has a broker; false with the reason when its
    // settings cannot be used.
    bool Start(QString* why);

    // The other agents' signs, by name.
    QStringList Names() const;
    bool Has(const QString& sign) const { return states_.contains(sign); }
    QByteArray StateOf(const QString& sign) const { return states_.value(sign); }
    // The PNG the sign's agent published of its current page, empty for none; serial counts
    // the pictures taken (0: none yet), so a page can ask for a new one only when it changed.
    QByteArray PictureOf(const QString& sign) const { return pictures_.value(sign).png; }
    quint64 PictureSerial(const QString& sign) const { return pictures_.value(sign).serial; }

    // Pictures larger than this are not kept (a sign's picture is a few kB).
    static constexpr qsizetype kMaxPictureBytes = 2 * 1024 * 1024;

    // Checks the order as the sign's agent will and publishes it on its topic; the reason it
    // was refused, else empty. field names the field of agent::Verb::kField, as in Agent::Order.
    QString Order(const QString& sign, agent::Verb verb, const QByteArray& payload,
                  const QString& field = {});

  signals:
    void stateChanged(const QString& sign, const QByteArray& stateJson);
    void pictureChanged(const QString& sign, quint64 serial);

  private:
    struct Picture {
        QByteArray png;
        quint64 serial = 0;
    };

    void OnMessage(const QString& topic, const QByteArray& payload);
    void OnPicture(const QString& sign, const QByteArray& payload);

    agent::AgentConfig config_;
    QStringList own_;
    std::unique_ptr<agent::MqttSession> session_;
    QHash<QString, QByteArray> states_;
    QHash<QString, Picture> pictures_;
    quint64 pictureSerial_ = 0;
};

}  // namespace ledsign::console
