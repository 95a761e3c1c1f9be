#pragma once
// The agent's one session with the broker, over libmosquitto. The library's network thread
// keeps the session alive; whenever the session ends or the broker refuses it (MQTT 3.1.1 and
// 5 alike) the session stops that thread and connects again itself with growing pauses (1 s
// doubling to 30 s), naming the reason each time. The signals arrive on the thread that owns
// the session. The broker holds a last will that marks the agent offline should the session
// end uncleanly. With MQTT 5 the broker is told the largest packet the agent takes, so a
// larger message is dropped by the broker rather than held here.
//
// The password is read from its file at Start() and handed to the library only: it is never
// logged.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>

#include "agent_config.h"

struct mosquitto;
struct mosquitto_message;
struct mqtt5__property;

namespace ledsign::agent {

// The largest packet the agent takes: the largest payload (a schedule with its projects) and
// room for its topic and properties.
qsizetype MaxInboundPacketBytes();

// A broker's refusal of a connection in words, with what to check (MQTT 3.1.1 connect return
// codes and MQTT 5 reason codes).
QString ConnectRefusalText(int protocol, int code);

class MqttSession : public QObject {
    Q_OBJECT

  public:
    // An empty willTopic leaves no will.
    MqttSession(BrokerConfig broker, QString clientId, QString willTopic, QByteArray willPayload);
    ~MqttSession() override;

    // Sets up credentials, TLS and the will, and starts connecting. False with the reason
    // when a setting cannot be used (an unreadable password or CA file); a broker that is not
    // there yet is no failure: it is tried again until it answers.
    bool Start(QString* why);
    // Leaves cleanly, after what was published before (the broker then drops the will), and
    // stops the network thread.
    void Stop();

    void Subscribe(const QString& filter);
    // QoS 1.
    void Publish(const QString& topic, const QByteArray& payload, bool retain);

    bool isConnected() const { return connected_; }
    // Why the session is down ("bad user name or password: …"); empty while connected.
    QString downReason() const { return downReason_; }

  signals:
    void connected();
    void connectionLost(const QString& reason);
    void messageReceived(const QString& topic, const QByteArray& payload, bool retained);

  private:
    void Connect();
    // Stops the library's thread and connects again after the current pause. Own thread.
    void Reconnect(const QString& reason);
    // Until every publish and subscription is acknowledged, for a few seconds at most.
    void WaitForAcknowledgements();
    static void OnConnect(mosquitto*, void* self, int rc, int flags,
                          const struct mqtt5__property* props);
    static void OnDisconnect(mosquitto*, void* self, int rc, const struct mqtt5__property*);
    static void OnPublish(mosquitto*, void* self, int mid, int reason,
                          const struct mqtt5__property*);
    static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted,
                            const struct mqtt5__property*);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void OnLibraryLog(mosquitto*, void* self, int level, const char* text);
    // The reason of the last TLS failure, as OpenSSL gave it.
    QString TlsError();
    QString TlsReason(const QString& openssl) const;

    BrokerConfig broker_;
    QByteArray clientId_;
    QByteArray willTopic_;
    QByteArray willPayload_;
    mosquitto* client_ = nullptr;
    bool running_ = false;  // between Start() and Stop()
    bool looping_ = false;  // the library's network thread runs
    int connectDelayMs_ = 1000;
    bool connected_ = false;
    bool reconnecting_ = false;
    std::atomic<bool> refused_{false};  // set on the library's thread
    QElapsedTimer connectedSince_;      // a Reconnect() is under way or its pause runs
    QString downReason_ = QStringLiteral("not connected yet");
    std::mutex tlsMutex_;  // the library logs on its own thread too; guards the three below
    QString tlsError_;     // the last TLS failure logged
    // What each publish and subscription in flight was for, to name an ACL's refusal.
    QHash<int, QString> pending_;
    QStringList deniedTopics_;  // each logged once
};

}  // namespace ledsign::agent
