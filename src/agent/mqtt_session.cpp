#include "mqtt_session.h"

#include <mosquitto.h>

#include <QFile>
#include <QTimer>
#include <algorithm>

#include "agent_log.h"

namespace ledsign::agent {

namespace {

constexpr int kQos = 1;
constexpr int kLongestConnectDelayMs = 30000;
// Where Debian keeps the system's certificate authorities, for TLS without a CA file.
const char* const kSystemCaPath = "/etc/ssl/certs";

QString MosquittoError(int rc) {
    return QString::fromUtf8(mosquitto_strerror(rc));
}

}  // namespace

MqttSession::MqttSession(BrokerConfig broker, QString clientId, QString willTopic,
                         QByteArray willPayload)
    : broker_(std::move(broker)),
      clientId_(clientId.toUtf8()),
      willTopic_(willTopic.toUtf8()),
      willPayload_(std::move(willPayload)) {}

MqttSession::~MqttSession() {
    Stop();
    if (client_)
        mosquitto_destroy(client_);
}

bool MqttSession::Start(QString* why) {
    client_ = mosquitto_new(clientId_.constData(), true, this);
    if (!client_) {
        *why = QStringLiteral("cannot create the MQTT client");
        return false;
    }
    mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION,
                         broker_.protocol == kMqttV311 ? MQTT_PROTOCOL_V311 : MQTT_PROTOCOL_V5);
    if (!broker_.user.isEmpty()) {
        QFile file(broker_.passwordFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("cannot read the password file %1: %2")
                       .arg(broker_.passwordFile, file.errorString());
            return false;
        }
        // The first line; the file's trailing newline is no part of the password.
        const QByteArray password = file.readLine(4096).trimmed();
        mosquitto_username_pw_set(client_, broker_.user.toUtf8().constData(), password.constData());
    }
    if (broker_.tls) {
        const QByteArray caFile = broker_.caFile.toUtf8();
        const int rc = mosquitto_tls_set(client_, caFile.isEmpty() ? nullptr : caFile.constData(),
                                         caFile.isEmpty() ? kSystemCaPath : nullptr, nullptr,
                                         nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            *why = QStringLiteral("cannot use the TLS settings (CA file %1): %2")
                       .arg(broker_.caFile.isEmpty() ? QString::fromUtf8(kSystemCaPath)
                                                     : broker_.caFile,
                            MosquittoError(rc));
            return false;
        }
    }
    if (!willTopic_.isEmpty())
        mosquitto_will_set(client_, willTopic_.constData(), willPayload_.size(),
                           willPayload_.constData(), kQos, true);
    mosquitto_reconnect_delay_set(client_, 1, 30, true);
    mosquitto_connect_callback_set(client_, &MqttSession::OnConnect);
    mosquitto_disconnect_callback_set(client_, &MqttSession::OnDisconnect);
    mosquitto_log_callback_set(client_, &MqttSession::OnLibraryLog);
    mosquitto_message_callback_set(client_, &MqttSession::OnMessage);

    running_ = true;
    Connect();
    return true;
}

// The library reconnects by itself only once a first connection attempt got under way, so
// until then the attempts are ours, with the same growing pauses.
void MqttSession::Connect() {
    if (!running_)
        return;
    const QByteArray host = broker_.host.toUtf8();
    const int rc =
        mosquitto_connect_async(client_, host.constData(), broker_.port, broker_.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        Log(kLogWarning, QStringLiteral("broker %1:%2 not reached (%3); trying again in %4 s")
                             .arg(broker_.host)
                             .arg(broker_.port)
                             .arg(rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(strerror(errno))
                                  : rc == MOSQ_ERR_TLS ? TlsError()
                                                       : MosquittoError(rc))
                             .arg(connectDelayMs_ / 1000));
        QTimer::singleShot(connectDelayMs_, this, &MqttSession::Connect);
        connectDelayMs_ = std::min(connectDelayMs_ * 2, kLongestConnectDelayMs);
        return;
    }
    const int loop = mosquitto_loop_start(client_);
    if (loop != MOSQ_ERR_SUCCESS) {
        Log(kLogError,
            QStringLiteral("cannot start the MQTT network thread: %1").arg(MosquittoError(loop)));
        return;
    }
    looping_ = true;
}

void MqttSession::Stop() {
    running_ = false;
    if (!looping_)
        return;
    looping_ = false;
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
}

void MqttSession::Subscribe(const QString& filter) {
    if (!running_)
        return;
    const int rc = mosquitto_subscribe(client_, nullptr, filter.toUtf8().constData(), kQos);
    if (rc != MOSQ_ERR_SUCCESS)
        Log(kLogWarning,
            QStringLiteral("cannot subscribe to %1: %2").arg(filter, MosquittoError(rc)));
}

void MqttSession::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    if (!running_)
        return;
    const int rc = mosquitto_publish(client_, nullptr, topic.toUtf8().constData(), payload.size(),
                                     payload.constData(), kQos, retain);
    // Without a connection the state is published again once it is back.
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN)
        Log(kLogWarning, QStringLiteral("cannot publish to %1: %2").arg(topic, MosquittoError(rc)));
}

void MqttSession::OnConnect(mosquitto*, void* self, int rc) {
    auto* session = static_cast<MqttSession*>(self);
    if (rc != 0) {
        // Refused by the broker (bad credentials, not authorised): the library tries again.
        Log(kLogError, QStringLiteral("broker %1:%2 refused the connection: %3")
                           .arg(session->broker_.host)
                           .arg(session->broker_.port)
                           .arg(QString::fromUtf8(mosquitto_connack_string(rc))));
        return;
    }
    {
        std::lock_guard lock(session->tlsMutex_);
        session->tlsError_.clear();
    }
    Log(kLogNotice, QStringLiteral("connected to broker %1:%2")
                        .arg(session->broker_.host)
                        .arg(session->broker_.port));
    emit session->connected();
}

void MqttSession::OnLibraryLog(mosquitto*, void* self, int, const char* text) {
    // OpenSSL's own reason ("certificate verify failed") says more than "A TLS error". A
    // handshake that fails on the library's thread is reported nowhere else, so it is logged
    // here, once until the reason changes.
    const QString line = QString::fromUtf8(text);
    if (!line.startsWith(QStringLiteral("OpenSSL Error")))
        return;
    auto* session = static_cast<MqttSession*>(self);
    const QString reason = session->TlsReason(line.section(u':', -1).trimmed());
    std::lock_guard lock(session->tlsMutex_);
    if (reason == session->tlsError_)
        return;
    session->tlsError_ = reason;
    Log(kLogWarning, QStringLiteral("broker %1:%2: %3")
                         .arg(session->broker_.host)
                         .arg(session->broker_.port)
                         .arg(reason));
}

QString MqttSession::TlsReason(const QString& openssl) const {
    QString reason = QStringLiteral("TLS: %1").arg(openssl);
    if (openssl.contains(QStringLiteral("certificate verify failed")))
        reason += QStringLiteral(
                      ": the broker's certificate is not signed by %1 or not made "
                      "out to %2")
                      .arg(broker_.caFile.isEmpty() ? QStringLiteral("a system authority")
                                                    : broker_.caFile,
                           broker_.host);
    return reason;
}

QString MqttSession::TlsError() {
    std::lock_guard lock(tlsMutex_);
    return tlsError_.isEmpty() ? MosquittoError(MOSQ_ERR_TLS) : tlsError_;
}

void MqttSession::OnDisconnect(mosquitto*, void* self, int rc) {
    auto* session = static_cast<MqttSession*>(self);
    if (rc == 0)
        return;  // our own Stop()
    const QString reason = MosquittoError(rc);
    Log(kLogWarning, QStringLiteral("lost the broker (%1); reconnecting").arg(reason));
    emit session->connectionLost(reason);
}

void MqttSession::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* session = static_cast<MqttSession*>(self);
    emit session->messageReceived(
        QString::fromUtf8(message->topic),
        QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
        message->retain);
}

}  // namespace ledsign::agent
