/*
 * Runs the agent's MQTT session on libmosquitto. Start() configures the client once, and Connect()
 * begins an asynchronous connect and starts the library's network thread. The static On* callbacks
 * run on that thread: they log, and they keep in-flight and denied topics under tlsMutex_. They
 * hand Reconnect() and the connected_ state back to the session's own thread through queued
 * invocations. Reconnect() ends the network thread and schedules Connect() again after a pause
 * that doubles up to 30 s. Publish() and Subscribe() record each message id in pending_, which
 * Stop() waits to see drained before it disconnects.
 */
#include "mqtt_session.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "agent_log.h"
#include "schedule.h"

namespace ledsign::agent {

namespace {

// Every publish, subscription and the will use QoS 1, so each publish and subscription gets an
// acknowledgement, and OnPublish and OnSubscribe use it to clear pending_.
constexpr int kQos = 1;
// Ceiling of the doubling pause: 1000, 2000, 4000, 8000, 16000, then 30000 rather than 32000 ms.
constexpr int kLongestConnectDelayMs = 30000;
// How long a stop waits for the broker to acknowledge what was last published.
constexpr auto kLastPublishesWait = std::chrono::seconds(2);
// A connection that held longer than this before dropping resets the pause to 1 s in Reconnect().
constexpr qint64 kSteadySessionMs = 60000;
// MQTT 5 disconnect reason sent when another client connects with the same client id.
constexpr int kSessionTakenOver = 0x8E;
// Where Debian keeps the system's certificate authorities, for TLS without a CA file.
const char* const kSystemCaPath = "/etc/ssl/certs";

// A library error code in words, for the logs and downReason_.
QString MosquittoError(int rc) {
    return QString::fromUtf8(mosquitto_strerror(rc));
}

// MQTT 5 reason codes (MQTT 3.1.1 return codes are mapped onto them).
constexpr int kUnsupportedProtocol = 0x84;
constexpr int kBadClientId = 0x85;
constexpr int kBadCredentials = 0x86;
constexpr int kNotAuthorised = 0x87;
constexpr int kServerUnavailable = 0x88;
constexpr int kServerBusy = 0x89;
constexpr int kBanned = 0x8A;

}  // namespace

// Sent to an MQTT 5 broker as the maximum packet size in Connect(), cast to 32 bits there.
qsizetype MaxInboundPacketBytes() {
    return kMaxScheduleBytes + 64 * 1024;
}

// For MQTT 3.1.1 the code is first mapped onto its MQTT 5 equivalent so that both protocols share
// one switch; for example, a 3.1.1 code 4 becomes 0x86 and reads as a bad user name or password.
QString ConnectRefusalText(int protocol, int code) {
    if (protocol != kMqttV5) {
        // 1 to 5 of MQTT 3.1.1, in MQTT 5's terms.
        static const int v5[] = {0,
                                 kUnsupportedProtocol,
                                 kBadClientId,
                                 kServerUnavailable,
                                 kBadCredentials,
                                 kNotAuthorised};
        // Codes outside 1 to 5 have no entry in the table, so they are reported as raw numbers
        // instead of being looked up.
        if (code >= 1 && code <= 5)
            code = v5[code];
        else
            return QStringLiteral("refused with code %1").arg(code);
    }
    switch (code) {
        case kBadCredentials:
            return QStringLiteral(
                "bad user name or password: check the user and the password "
                "file");
        case kNotAuthorised:
            return QStringLiteral(
                "not authorised: check the user, the password file and the "
                "broker's access rules");
        case kServerUnavailable:
            return QStringLiteral("server unavailable");
        case kServerBusy:
            return QStringLiteral("server busy");
        case kBanned:
            return QStringLiteral("banned by the broker");
        case kBadClientId:
            return QStringLiteral("client id refused: check the agent id");
        case kUnsupportedProtocol:
            return QStringLiteral("protocol version not supported: try mqtt = \"3.1.1\"");
        // Any other code gets the library's own reason string with the code as two hex digits, for
        // example "(reason code 0x97)".
        default:
            return QStringLiteral("%1 (reason code 0x%2)")
                .arg(QString::fromUtf8(mosquitto_reason_string(code)))
                .arg(code, 2, 16, QLatin1Char('0'));
    }
}

// The strings are converted to UTF-8 once here, because the library takes C strings.
MqttSession::MqttSession(BrokerConfig broker, QString clientId, QString willTopic,
                         QByteArray willPayload)
    : broker_(std::move(broker)),
      clientId_(clientId.toUtf8()),
      willTopic_(willTopic.toUtf8()),
      willPayload_(std::move(willPayload)) {}

// Stop() runs first so the network thread has ended before the client it uses is destroyed.
// client_ is null when Start() never ran or could not create the client.
MqttSession::~MqttSession() {
    Stop();
    if (client_)
        mosquitto_destroy(client_);
}

// Each failure returns false with *why set before running_ is set, so no connect is tried. A
// client created before a later failure stays in client_ and is destroyed by the destructor.
bool MqttSession::Start(QString* why) {
    // A clean session, with this as the user data that every static callback casts back to
    // MqttSession.
    client_ = mosquitto_new(clientId_.constData(), true, this);
    if (!client_) {
        *why = QStringLiteral("cannot create the MQTT client");
        return false;
    }
    // Any protocol setting other than 3.1.1 selects MQTT 5.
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
        // With no CA file, the system certificate directory is given as the CA path instead. The
        // last three nulls mean no client certificate, no key and no key password callback.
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
    // The will is retained at QoS 1, so after an unclean end the broker keeps the offline status
    // for later subscribers.
    if (!willTopic_.isEmpty())
        mosquitto_will_set(client_, willTopic_.constData(), willPayload_.size(),
                           willPayload_.constData(), kQos, true);
    // The session reconnects itself (Reconnect()); the library's own attempts would block
    // its thread, which Reconnect() waits for, in a connect that may take minutes.
    mosquitto_reconnect_delay_set(client_, 3600, 3600, false);
    // The callbacks are set before the first connect so that none of the library's events is
    // missed.
    mosquitto_connect_v5_callback_set(client_, &MqttSession::OnConnect);
    mosquitto_disconnect_v5_callback_set(client_, &MqttSession::OnDisconnect);
    mosquitto_publish_v5_callback_set(client_, &MqttSession::OnPublish);
    mosquitto_subscribe_v5_callback_set(client_, &MqttSession::OnSubscribe);
    mosquitto_log_callback_set(client_, &MqttSession::OnLibraryLog);
    mosquitto_message_callback_set(client_, &MqttSession::OnMessage);

    // Set before Connect(), which returns at once while running_ is false.
    running_ = true;
    Connect();
    return true;
}

// The library reconnects by itself only once a first connection attempt got under way, so
// until then the attempts are ours, with the same growing pauses.
void MqttSession::Connect() {
    if (!running_)
        return;
    // Clearing reconnecting_ here lets the next loss or refusal schedule another Reconnect().
    reconnecting_ = false;
    const QByteArray host = broker_.host.toUtf8();
    if (broker_.protocol == kMqttV5) {
        // The library keeps a client's CONNECT properties for every later connection; giving
        // them with no host stores them without the blocking connect.
        mosquitto_property* properties = nullptr;
        mosquitto_property_add_int32(&properties, MQTT_PROP_MAXIMUM_PACKET_SIZE,
                                     static_cast<uint32_t>(MaxInboundPacketBytes()));
        mosquitto_connect_bind_v5(client_, nullptr, broker_.port, broker_.keepAliveSeconds, nullptr,
                                  properties);
        mosquitto_property_free_all(&properties);
    }
    const int rc =
        mosquitto_connect_async(client_, host.constData(), broker_.port, broker_.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
        // An errno failure uses the system's message, a TLS failure uses the OpenSSL reason last
        // caught by OnLibraryLog, and anything else uses the library's text.
        downReason_ = rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(strerror(errno))
                      : rc == MOSQ_ERR_TLS ? TlsError()
                                           : MosquittoError(rc);
        Log(kLogWarning, QStringLiteral("broker %1:%2 not reached (%3); trying again in %4 s")
                             .arg(broker_.host)
                             .arg(broker_.port)
                             .arg(downReason_)
                             .arg(connectDelayMs_ / 1000));
        // This retry does not go through Reconnect(). The pause is used before it doubles, so the
        // pauses run 1, 2, 4, 8, 16, 30, 30 s.
        QTimer::singleShot(connectDelayMs_, this, &MqttSession::Connect);
        connectDelayMs_ = std::min(connectDelayMs_ * 2, kLongestConnectDelayMs);
        return;
    }
    // The network thread finishes the connect and then runs every callback.
    const int loop = mosquitto_loop_start(client_);
    if (loop != MOSQ_ERR_SUCCESS) {
        Log(kLogError,
            QStringLiteral("cannot start the MQTT network thread: %1").arg(MosquittoError(loop)));
        return;
    }
    looping_ = true;
}

// Runs on the session's thread, queued from the callbacks. reconnecting_ stays set until the
// scheduled Connect() runs, so a refusal and the disconnect that follows it collapse into one
// pending attempt. Each call still updates downReason_.
void MqttSession::Reconnect(const QString& reason) {
    connected_ = false;
    downReason_ = reason;
    if (!running_ || reconnecting_)
        return;
    reconnecting_ = true;
    // A session that held a while starts the pauses afresh; one dropped at once (two agents
    // with one id taking turns) keeps them growing.
    if (connectedSince_.isValid() && connectedSince_.elapsed() > kSteadySessionMs)
        connectDelayMs_ = 1000;
    // Invalidated so that a further Reconnect() before the next success cannot reset the pause
    // again.
    connectedSince_.invalidate();
    if (looping_) {
        looping_ = false;
        // The disconnect goes out first so that the loop stop is not forced. OnDisconnect sees it
        // with rc 0 and ignores it.
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, false);
    }
    Log(kLogNotice, QStringLiteral("connecting to broker %1:%2 again in %3 s")
                        .arg(broker_.host)
                        .arg(broker_.port)
                        .arg(connectDelayMs_ / 1000));
    QTimer::singleShot(connectDelayMs_, this, &MqttSession::Connect);
    connectDelayMs_ = std::min(connectDelayMs_ * 2, kLongestConnectDelayMs);
}

// A second call, such as the destructor's after an explicit Stop(), returns early because looping_
// is already false.
void MqttSession::Stop() {
    // Read before connected_ is cleared, because only a connected session can expect
    // acknowledgements to arrive.
    const bool wasConnected = connected_;
    running_ = false;
    connected_ = false;
    if (!looping_)
        return;
    looping_ = false;
    // The last states and the offline status were just published; a disconnect sent before
    // the broker took them (a full in-flight window on a loaded line) would lose them.
    if (wasConnected)
        WaitForAcknowledgements();
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
}

// Polls pending_ every 5 ms while the network thread keeps running and its acknowledgement
// callbacks take entries out. It returns once pending_ is empty or after two seconds, and blocks
// the calling thread until then.
void MqttSession::WaitForAcknowledgements() {
    const auto until = std::chrono::steady_clock::now() + kLastPublishesWait;
    while (std::chrono::steady_clock::now() < until) {
        {
            // The lock is released before the sleep so that OnPublish and OnSubscribe can take the
            // mutex.
            std::lock_guard lock(tlsMutex_);
            if (pending_.isEmpty())
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The filter is recorded under its message id only when the library accepted the request, so that
// OnSubscribe can name it if the broker refuses it.
void MqttSession::Subscribe(const QString& filter) {
    if (!running_)
        return;
    int mid = 0;
    const int rc = mosquitto_subscribe(client_, &mid, filter.toUtf8().constData(), kQos);
    if (rc == MOSQ_ERR_SUCCESS) {
        std::lock_guard lock(tlsMutex_);
        pending_.insert(mid, filter);
    } else
        Log(kLogWarning,
            QStringLiteral("cannot subscribe to %1: %2").arg(filter, MosquittoError(rc)));
}

// The topic is recorded under the message id for OnPublish. A call the library rejected records
// nothing, so WaitForAcknowledgements() never waits for it.
void MqttSession::Publish(const QString& topic, const QByteArray& payload, bool retain) {
    if (!running_)
        return;
    int mid = 0;
    const int rc = mosquitto_publish(client_, &mid, topic.toUtf8().constData(), payload.size(),
                                     payload.constData(), kQos, retain);
    if (rc == MOSQ_ERR_SUCCESS) {
        std::lock_guard lock(tlsMutex_);
        pending_.insert(mid, topic);
    }
    // Without a connection the state is published again once it is back.
    if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN)
        Log(kLogWarning, QStringLiteral("cannot publish to %1: %2").arg(topic, MosquittoError(rc)));
}

// Runs on the network thread. A refusal sets refused_ and queues Reconnect() with the refusal
// text. A success clears the TLS reason and pending_, so WaitForAcknowledgements() does not wait
// on ids from before this connection.
void MqttSession::OnConnect(mosquitto*, void* self, int rc, int, const mosquitto_property*) {
    auto* session = static_cast<MqttSession*>(self);
    if (rc != 0) {
        const QString reason = ConnectRefusalText(session->broker_.protocol, rc);
        Log(kLogError, QStringLiteral("broker %1:%2 refused the connection: %3")
                           .arg(session->broker_.host)
                           .arg(session->broker_.port)
                           .arg(reason));
        session->refused_ = true;  // the disconnect that follows is this refusal
        QMetaObject::invokeMethod(
            session, [session, reason] { session->Reconnect(reason); }, Qt::QueuedConnection);
        return;
    }
    {
        std::lock_guard lock(session->tlsMutex_);
        session->tlsError_.clear();
        session->pending_.clear();
    }
    Log(kLogNotice, QStringLiteral("connected to broker %1:%2")
                        .arg(session->broker_.host)
                        .arg(session->broker_.port));
    // connected_, connectedSince_ and downReason_ are written only on the session's thread, so the
    // change is queued there while connected() is emitted from this thread.
    QMetaObject::invokeMethod(
        session,
        [session] {
            session->connected_ = true;
            session->connectedSince_.start();
            session->downReason_.clear();
        },
        Qt::QueuedConnection);
    emit session->connected();
}

// Reason codes of 0x80 and above are refusals. An empty topic means the id was never recorded or
// was already taken. Nothing removes a topic from deniedTopics_, so each refused topic is logged
// only once in the session's life.
void MqttSession::OnPublish(mosquitto*, void* self, int mid, int reason,
                            const mosquitto_property*) {
    auto* session = static_cast<MqttSession*>(self);
    std::lock_guard lock(session->tlsMutex_);
    // take() removes the entry on every acknowledgement, refused or not, which is what lets
    // WaitForAcknowledgements() see pending_ drain.
    const QString topic = session->pending_.take(mid);
    // MQTT 5 says why a publish was not taken; an ACL's refusal is worth one line per topic.
    if (reason < 0x80 || topic.isEmpty() || session->deniedTopics_.contains(topic))
        return;
    session->deniedTopics_ << topic;
    Log(kLogWarning,
        QStringLiteral("broker refused the publish to %1: %2%3")
            .arg(topic, QString::fromUtf8(mosquitto_reason_string(reason)),
                 reason == kNotAuthorised
                     ? QStringLiteral(" (the broker's ACL does not let this user write there)")
                     : QString()));
}

// Only the first granted value is checked, because Subscribe() sends one filter per request; a
// value of 0x80 or more is the broker's refusal.
void MqttSession::OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted,
                              const mosquitto_property*) {
    auto* session = static_cast<MqttSession*>(self);
    std::lock_guard lock(session->tlsMutex_);
    const QString filter = session->pending_.take(mid);
    if (count < 1 || granted[0] < 0x80 || filter.isEmpty() ||
        session->deniedTopics_.contains(filter))
        return;
    session->deniedTopics_ << filter;
    Log(kLogWarning, QStringLiteral("broker refused the subscription to %1 (the broker's ACL "
                                    "does not let this user read there): orders there are "
                                    "not seen")
                         .arg(filter));
}

// Called for each library log line on whichever thread logs it. The reason is the text after the
// last colon, so a line ending in ":certificate verify failed" becomes "TLS: certificate verify
// failed" plus the hint from TlsReason().
void MqttSession::OnLibraryLog(mosquitto*, void* self, int, const char* text) {
    // OpenSSL's own reason ("certificate verify failed") says more than "A TLS error". A
    // handshake that fails on the library's thread is reported nowhere else, so it is logged
    // here, once until the reason changes.
    const QString line = QString::fromUtf8(text);
    if (!line.startsWith(QStringLiteral("OpenSSL Error")))
        return;
    auto* session = static_cast<MqttSession*>(self);
    // TlsReason() reads only broker_, so it runs before the lock is taken.
    const QString reason = session->TlsReason(line.section(u':', -1).trimmed());
    std::lock_guard lock(session->tlsMutex_);
    // A reason repeated on each failed attempt is logged once. OnConnect clears tlsError_, so the
    // same reason is logged again after a later success.
    if (reason == session->tlsError_)
        return;
    session->tlsError_ = reason;
    Log(kLogWarning, QStringLiteral("broker %1:%2: %3")
                         .arg(session->broker_.host)
                         .arg(session->broker_.port)
                         .arg(reason));
}

// Only a verification failure gets the hint, which names the CA file, or a system authority when
// there is none, and the configured host.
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

// Falls back to the library's generic TLS text when OnLibraryLog caught no OpenSSL reason.
QString MqttSession::TlsError() {
    std::lock_guard lock(tlsMutex_);
    return tlsError_.isEmpty() ? MosquittoError(MOSQ_ERR_TLS) : tlsError_;
}

// Runs on the network thread. exchange() both reads refused_ and clears it, so the refusal's own
// disconnect is skipped and the next real loss is reported.
void MqttSession::OnDisconnect(mosquitto*, void* self, int rc, const mosquitto_property*) {
    auto* session = static_cast<MqttSession*>(self);
    if (rc == 0 || session->refused_.exchange(false))
        return;  // our own Stop() or Reconnect(), or a refusal already reported
    QString reason;
    // With MQTT 3.1.1, rc is always read as a library error code, because codes of 0x80 and above
    // are treated as reason codes only under MQTT 5.
    if (rc == kSessionTakenOver && session->broker_.protocol == kMqttV5)
        reason = QStringLiteral(
            "another client connected with the same client id: give each "
            "agent its own agent id");
    else if (rc >= 0x80 && session->broker_.protocol == kMqttV5)
        reason = QString::fromUtf8(mosquitto_reason_string(rc));
    else
        reason = rc == MOSQ_ERR_TLS ? session->TlsError() : MosquittoError(rc);
    Log(kLogWarning, QStringLiteral("lost the broker %1:%2 (%3)")
                         .arg(session->broker_.host)
                         .arg(session->broker_.port)
                         .arg(reason));
    // Reconnect() is queued to the session's thread, while connectionLost() is emitted from this
    // one.
    QMetaObject::invokeMethod(
        session, [session, reason] { session->Reconnect(reason); }, Qt::QueuedConnection);
    emit session->connectionLost(reason);
}

// The topic and payload are copied into Qt types before the signal leaves the callback, and the
// retain flag is passed on with them.
void MqttSession::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    auto* session = static_cast<MqttSession*>(self);
    emit session->messageReceived(
        QString::fromUtf8(message->topic),
        QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
        message->retain);
}

}  // namespace ledsign::agent
