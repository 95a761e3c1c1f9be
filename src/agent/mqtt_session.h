#pragma once
// The agent's one session with the broker, over libmosquitto. The library's network thread
// connects, keeps the session alive and reconnects with growing pauses (1 s doubling to 30 s)
// after the broker goes away; the signals arrive on the thread that owns the session. The
// broker holds a last will that marks the agent offline should the session end uncleanly.
//
// The password is read from its file at Start() and handed to the library only: it is never
// logged.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <mutex>

#include "agent_config.h"

struct mosquitto;
struct mosquitto_message;

namespace ledsign::agent {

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

  signals:
    void connected();
    void connectionLost(const QString& reason);
    void messageReceived(const QString& topic, const QByteArray& payload, bool retained);

  private:
    void Connect();
    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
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
    std::mutex tlsMutex_;  // the library logs on its own thread too
    QString tlsError_;     // the last TLS failure logged
};

}  // namespace ledsign::agent
