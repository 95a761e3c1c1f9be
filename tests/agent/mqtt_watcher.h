#pragma once
// The test's own MQTT client: publishes orders and keeps the last message of every topic
// under the filter, reconnecting after a broker restart (what it kept is then forgotten, as
// the broker's retained messages may be).

#include <mosquitto.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace ledsign::test {

class MqttWatcher {
  public:
    MqttWatcher(int port, QString filter, const QString& user = {}, const QString& password = {})
        : filter_(filter.toUtf8()) {
        static const int init = mosquitto_lib_init();
        (void)init;
        client_ = mosquitto_new(nullptr, true, this);
        if (!user.isEmpty())
            mosquitto_username_pw_set(client_, user.toUtf8().constData(),
                                      password.toUtf8().constData());
        mosquitto_reconnect_delay_set(client_, 1, 1, false);
        mosquitto_connect_callback_set(client_, [](mosquitto* m, void* self, int rc) {
            if (rc != 0)
                return;
            auto* watcher = static_cast<MqttWatcher*>(self);
            {
                std::lock_guard lock(watcher->mutex_);
                watcher->last_.clear();
            }
            mosquitto_subscribe(m, nullptr, watcher->filter_, 1);
        });
        // Forgotten at the loss too: until it is back, what was seen before the restart must
        // not pass for news (an "online" seen then says nothing of the agent's new session).
        mosquitto_disconnect_callback_set(client_, [](mosquitto*, void* self, int) {
            auto* watcher = static_cast<MqttWatcher*>(self);
            std::lock_guard lock(watcher->mutex_);
            watcher->last_.clear();
        });
        mosquitto_message_callback_set(
            client_, [](mosquitto*, void* self, const mosquitto_message* message) {
                auto* watcher = static_cast<MqttWatcher*>(self);
                std::lock_guard lock(watcher->mutex_);
                watcher->last_[QString::fromUtf8(message->topic)] =
                    QByteArray(static_cast<const char*>(message->payload), message->payloadlen);
                watcher->changed_.notify_all();
            });
        mosquitto_connect(client_, "127.0.0.1", port, 30);
        mosquitto_loop_start(client_);
    }
    ~MqttWatcher() {
        mosquitto_disconnect(client_);
        mosquitto_loop_stop(client_, false);
        mosquitto_destroy(client_);
    }

    void Publish(const QString& topic, const QByteArray& payload, bool retain = false) {
        // QoS 1 so that it reaches the broker even while the client is reconnecting.
        mosquitto_publish(client_, nullptr, topic.toUtf8().constData(), payload.size(),
                          payload.constData(), 1, retain);
    }

    // Waits (generously) until the last message on topic satisfies done.
    bool WaitFor(const QString& topic, const std::function<bool(const QByteArray&)>& done,
                 std::chrono::seconds timeout = std::chrono::seconds(60)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            const auto it = last_.find(topic);
            return it != last_.end() && done(it->second);
        });
    }
    bool WaitForJson(const QString& topic, const std::function<bool(const QJsonObject&)>& done,
                     std::chrono::seconds timeout = std::chrono::seconds(60)) {
        return WaitFor(
            topic,
            [&](const QByteArray& bytes) { return done(QJsonDocument::fromJson(bytes).object()); },
            timeout);
    }
    QByteArray Last(const QString& topic) {
        std::lock_guard lock(mutex_);
        return last_[topic];
    }
    // Every topic's last message (an empty one for a retained message taken off).
    std::map<QString, QByteArray> All() {
        std::lock_guard lock(mutex_);
        return last_;
    }
    QJsonObject LastJson(const QString& topic) {
        return QJsonDocument::fromJson(Last(topic)).object();
    }

  private:
    QByteArray filter_;
    mosquitto* client_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<QString, QByteArray> last_;
};

}  // namespace ledsign::test
