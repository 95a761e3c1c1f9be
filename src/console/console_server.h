#pragma once
// The agent's web console and HTTP API. A transport only: every order goes through
// Agent::Order, the queue and checks the MQTT topics use, and what it shows is the signs'
// state documents and pictures of the show on each card.
//
//   GET  /                              the console page (built into the program)
//   GET  /api/openapi.json              the API's description
//   GET  /api/signs                     every sign with its state
//   GET  /api/signs/{name}              one sign
//   GET  /api/signs/{name}/screen.png   the page the card shows now, drawn by the sign's
//                                       worker after each show (503 while the first is)
//   GET  /api/signs/{name}/preview.json the show played as the preview plays it: frame size
//                                       and durations; preview.png holds the frames (503
//                                       while it is being made: ask again after a second)
//   POST /api/signs/{name}/text         {"text", "effect"}
//   POST /api/signs/{name}/notice       {"text", "effect", "seconds"}
//   PUT  /api/signs/{name}/project      a .pro document
//   POST /api/signs/{name}/power        {"power": "ON" | "OFF"}
//   POST /api/signs/{name}/clock        sets the card's clock
//   GET|PUT|DELETE /api/signs/{name}/schedule
//   PUT  /api/signs/{name}/fields/{field}   {"value"}
//   GET  /api/events                    server-sent events: "state" with {"name", "state"}
//
// With a broker, the signs other agents under the prefix report are listed too (marked
// "remote") and their orders go through the broker to their agent.
//
// Lives on the agent's thread.

#include <QAbstractHttpServer>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <string>

#include "agent/agent.h"
#include "fleet_view.h"
#include "http_access.h"
#include "show_animation.h"

namespace ledsign::console {

// Largest request body taken: a project with its pictures, or a schedule holding projects.
inline constexpr qsizetype kMaxBodyBytes = 4 * 1024 * 1024;

class ConsoleServer : public QAbstractHttpServer {
    Q_OBJECT

  public:
    ConsoleServer(agent::Agent& agent, const agent::AgentConfig& config);
    ~ConsoleServer() override;

    // Listens as the configuration says; false with the reason when it may not or cannot.
    bool Start(QString* why);
    // The port listened on (the one chosen when 0 was asked); 0 before Start.
    quint16 port() const { return port_; }
    // "http://127.0.0.1:8080" or https://…, for the log.
    QString Url() const;

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    struct Reply {
        int status = 200;
        QByteArray type;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
    };

    Reply Route(const QHttpServerRequest& request, const QString& who, QTcpSocket* socket,
                bool* streaming);
    Reply SignRoute(const QHttpServerRequest& request, const QStringList& path, const QString& who);
    // field: the field's name for agent::Verb::kField.
    Reply OrderReply(const QString& sign, agent::Verb verb, const QByteArray& payload,
                     const QString& who, const QString& field = {});
    Reply Picture(const QString& sign);
    QJsonObject SignJson(const QString& name) const;
    void OpenEvents(QTcpSocket* socket);
    // A page is following the events; forgets the streams that ended.
    bool HasWatchers();
    void SendEvent(const QByteArray& event, const QByteArray& data);
    void OnStateChanged(const QString& sign, const QByteArray& state);

    agent::Agent& agent_;
    FleetView fleet_;  // other agents' signs, with a broker
    agent::HttpConfig http_;
    QString language_;  // "zh" or "en", the agent's own
    HttpAccess access_;
    quint16 port_ = 0;
    bool tls_ = false;
    QString host_;
    std::vector<QPointer<QTcpSocket>> events_;
    struct Played {
        std::string xml;
        ShowAnimation animation;
        bool played = false;    // animation is of xml (possibly empty: cannot be played)
        std::string makingXml;  // the show being played on the animator, empty for none
    };
    Reply Animation(const QString& sign, bool strip);
    // Plays the sign's show on the animator unless it is played or being played already.
    void Prepare(const QString& sign);
    // Playing a show takes a good part of a second: never on the agent's thread.
    QThread animator_;
    QObject* animatorContext_ = nullptr;  // lives on animator_
    QHash<QString, Played> animations_;   // the last show played of each sign
};

}  // namespace ledsign::console
