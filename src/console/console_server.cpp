/*
 * Serves a web console and JSON API, over HTTP or HTTPS, for signs run by the local agent and for
 * remote signs seen through a fleet view. handleRequest checks credentials and, for writes, the
 * Origin header; Route then serves files, the sign list and the event stream, while SignRoute
 * checks method, body size and type and hands orders to OrderReply. State and picture changes are
 * pushed as server-sent events to every open /api/events socket. Previews are made on an animator
 * thread on the agent's render lane and cached per sign in animations_ on this object's thread.
 */
#include "console_server.h"

#include <malloc.h>

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include "agent/agent_log.h"
#include "i18n/interface_language.h"
#include "render/enter_mode.h"
#include "schedule_json.h"

namespace ledsign::console {

using agent::Verb;

namespace {

using Method = QHttpServerRequest::Method;

// Names are compared case-insensitively; the first match wins, and an absent header gives an empty
// array.
QByteArray Header(const QHttpServerRequest& request, const QByteArray& name) {
    for (const auto& [key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray JsonBody(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Forms of a foreign page can post these without asking the browser first; an API that takes
// them could be driven by any site its user visits.
bool IsFormType(const QByteArray& contentType) {
    // Only the media type before any ";" counts, lowercased, so "Text/Plain; charset=utf-8" is a
    // form type, and so is a missing Content-Type, since an empty type counts as form.
    const QByteArray type = contentType.split(';').front().trimmed().toLower();
    return type.isEmpty() || type == "application/x-www-form-urlencoded" ||
           type == "multipart/form-data" || type == "text/plain";
}

bool IsJsonType(const QByteArray& contentType) {
    return contentType.split(';').front().trimmed().toLower() == "application/json";
}

QString MethodName(Method method) {
    switch (method) {
        case Method::Get:
            return QStringLiteral("GET");
        case Method::Put:
            return QStringLiteral("PUT");
        case Method::Post:
            return QStringLiteral("POST");
        case Method::Delete:
            return QStringLiteral("DELETE");
        default:
            return QStringLiteral("other");
    }
}

// Interval of the keep-alive comment sent to every event stream: 20 seconds.
constexpr int kKeepAliveMs = 20000;

QStringList SignNamesOf(const agent::AgentConfig& config) {
    QStringList names;
    for (const agent::SignConfig& sign : config.signs)
        names << sign.name;
    return names;
}

}  // namespace

// Connects the agent and fleet signals to events, closes WebSocket upgrades, and starts the
// animator thread and the keep-alive timer; the page language is "en" only when the system's is
// English, otherwise "zh".
ConsoleServer::ConsoleServer(agent::Agent& agent, const agent::AgentConfig& config)
    : agent_(agent),
      fleet_(config, SignNamesOf(config)),
      http_(config.http),
      language_(SystemInterfaceLanguage() == InterfaceLanguage::kEnglish ? QStringLiteral("en")
                                                                         : QStringLiteral("zh")),
      access_(config.http) {
    connect(&agent_, &agent::Agent::stateChanged, this, &ConsoleServer::OnStateChanged);
    connect(&fleet_, &FleetView::stateChanged, this, &ConsoleServer::OnStateChanged);
    // A zero serial means there is no picture, so the event then carries only the sign's name.
    connect(&fleet_, &FleetView::pictureChanged, this, [this](const QString& sign, quint64 serial) {
        QJsonObject event{{QStringLiteral("name"), sign}};
        if (serial)
            event[QStringLiteral("picture")] = static_cast<qint64>(serial);
        SendEvent("picture", JsonBody(event));
    });
    // Upgrades are answered by the library on any path; the console has no WebSocket, so
    // they are closed rather than left to pile up.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections())
            nextPendingWebSocketConnection()->close();
    });
    // The context object lives on the animator thread so that lambdas posted to it run there; it
    // is deleted when that thread finishes.
    animatorContext_ = new QObject;
    animatorContext_->moveToThread(&animator_);
    connect(&animator_, &QThread::finished, animatorContext_, &QObject::deleteLater);
    animator_.setObjectName(QStringLiteral("console animator"));
    animator_.start(QThread::LowPriority);
    auto* keepAlive = new QTimer(this);
    // An empty event makes SendEvent write the ": alive" comment to every open stream.
    connect(keepAlive, &QTimer::timeout, this, [this] { SendEvent({}, {}); });
    keepAlive->start(kKeepAliveMs);
}

ConsoleServer::~ConsoleServer() {
    // Stops the animator thread and waits for it, so no preview job still runs against this object
    // after it is destroyed.
    animator_.quit();
    animator_.wait();
}

// The steps run in order (address, access rule, certificate, fleet, then listening), and any
// failure sets *why and returns false.
bool ConsoleServer::Start(QString* why) {
    const auto listen = ParseListenAddress(http_.listen, why);
    if (!listen)
        return false;
    if (const QString problem = AccessProblem(http_, listen->address); !problem.isEmpty()) {
        *why = problem;
        return false;
    }
    if (!http_.certificate.isEmpty()) {
        QFile certificateFile(http_.certificate), keyFile(http_.privateKey);
        if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("cannot read the console's certificate %1 or key %2")
                       .arg(http_.certificate, http_.privateKey);
            return false;
        }
        const QSslCertificate certificate(&certificateFile, QSsl::Pem);
        // The key is read as RSA first and, if that gives a null key, as EC.
        QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
        if (key.isNull()) {
            // The RSA attempt has already read the file, so it is rewound before the EC attempt.
            keyFile.seek(0);
            key = QSslKey(&keyFile, QSsl::Ec, QSsl::Pem);
        }
        if (certificate.isNull() || key.isNull()) {
            *why = QStringLiteral(
                       "the console's certificate %1 or key %2 is not a PEM file "
                       "(an encrypted key is not taken)")
                       .arg(http_.certificate, http_.privateKey);
            return false;
        }
        // From here on the server uses TLS, and Url() reports https.
        sslSetup(certificate, key);
        tls_ = true;
    }
    if (!fleet_.Start(why))
        return false;
    // listen returns the bound port, or 0 when listening failed.
    port_ = QAbstractHttpServer::listen(listen->address, listen->port);
    if (port_ == 0) {
        *why = QStringLiteral("cannot listen on %1 for the console").arg(http_.listen);
        return false;
    }
    // An IPv6 address is bracketed so that Url() can append ":port" and still form a valid
    // authority.
    host_ = listen->address.protocol() == QAbstractSocket::IPv6Protocol
                ? QStringLiteral("[%1]").arg(listen->address.toString())
                : listen->address.toString();
    return true;
}

QString ConsoleServer::Url() const {
    return QStringLiteral("%1://%2:%3/")
        .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"), host_)
        .arg(port_);
}

bool ConsoleServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    Reply reply;
    bool streaming = false;
    // Every method except GET and HEAD counts as a write and faces the origin check.
    const bool writes = request.method() != Method::Get && request.method() != Method::Head;
    const QByteArray origin = Header(request, "origin");
    const auto who =
        access_.Who(Header(request, "authorization"), request.remoteAddress().toString());
    // Credentials are checked before anything else, so even the static files need them; the 401
    // carries a Basic challenge so a browser asks for them.
    if (!who) {
        reply.status = 401;
        reply.body = JsonBody({{QStringLiteral("error"), QStringLiteral("credentials needed")}});
        reply.headers.emplaceBack("WWW-Authenticate", R"(Basic realm="ledsign", charset="UTF-8")");
    } else if (writes && !origin.isEmpty() && origin != "null" &&
               QUrl(QString::fromUtf8(origin)).authority() !=
                   QString::fromUtf8(Header(request, "host"))) {
        // A page of another site is never let in to change a sign, whatever it carries.
        reply.status = 403;
        reply.body =
            JsonBody({{QStringLiteral("error"), QStringLiteral("orders from another site")}});
    } else {
        // The sender string names the user and the peer address and goes with every order this
        // request makes.
        const QString sender =
            QStringLiteral("http %1 (%2)").arg(*who, request.remoteAddress().toString());
        reply = Route(request, sender, socket, &streaming);
    }
    // The event stream has already written its own status line and headers and stays open, so
    // nothing more is written here.
    if (streaming)
        return true;
    QHttpServerResponder responder = makeResponder(request, socket);
    // Replies that set no type are JSON, error bodies included.
    if (reply.type.isEmpty())
        reply.type = "application/json";
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.type);
    // The body is complete, so its length is known; only the event stream goes without a
    // Content-Length.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeHeader("Cache-Control", "no-store");
    responder.writeHeader("X-Content-Type-Options", "nosniff");
    responder.writeHeader("X-Frame-Options", "DENY");
    responder.writeHeader("Referrer-Policy", "no-referrer");
    // The content security policy is sent only with HTML pages: they may load only the console's
    // own files, plus images given as data: URLs.
    if (reply.type.startsWith("text/html"))
        responder.writeHeader("Content-Security-Policy",
                              "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'");
    for (const auto& [key, value] : reply.headers)
        responder.writeHeader(key, value);
    responder.writeBody(reply.body);
    return true;
}

void ConsoleServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(
        QJsonDocument(QJsonObject{{QStringLiteral("error"), QStringLiteral("not found")}}),
        QHttpServerResponder::StatusCode::NotFound);
}

ConsoleServer::Reply ConsoleServer::Route(const QHttpServerRequest& request, const QString& who,
                                          QTcpSocket* socket, bool* streaming) {
    const QString path = request.url().path();
    // Empty segments are skipped, so "/api//signs/a/" splits into api, signs, a.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    const auto error = [](int status, const QString& reason) {
        return Reply{status, {}, JsonBody({{QStringLiteral("error"), reason}}), {}};
    };
    // Everything under /api/signs/<name> goes to SignRoute whatever its method; every other path
    // takes only GET, so HEAD is refused here too.
    if (parts.size() >= 2 && parts[0] == QStringLiteral("api") &&
        parts[1] == QStringLiteral("signs") && parts.size() > 2)
        return SignRoute(request, parts.mid(2), who);
    if (request.method() != Method::Get) {
        Reply reply =
            error(405, QStringLiteral("%1 is not taken here").arg(MethodName(request.method())));
        reply.headers.emplaceBack("Allow", "GET");
        return reply;
    }
    // Files built into the program as Qt resources; "/" and "/index.html" serve the same page.
    static const QHash<QString, std::pair<QString, QByteArray>> kFiles = {
        {QStringLiteral("/"), {QStringLiteral(":/console/index.html"), "text/html; charset=utf-8"}},
        {QStringLiteral("/index.html"),
         {QStringLiteral(":/console/index.html"), "text/html; charset=utf-8"}},
        {QStringLiteral("/console.css"),
         {QStringLiteral(":/console/console.css"), "text/css; charset=utf-8"}},
        {QStringLiteral("/console.js"),
         {QStringLiteral(":/console/console.js"), "text/javascript; charset=utf-8"}},
        {QStringLiteral("/api/openapi.json"),
         {QStringLiteral(":/console/openapi.json"), "application/json"}},
    };
    if (const auto file = kFiles.constFind(path); file != kFiles.constEnd()) {
        QFile resource(file->first);
        if (!resource.open(QIODevice::ReadOnly))
            return error(500, QStringLiteral("the console's files are missing from the program"));
        return {200, file->second, resource.readAll(), {}};
    }
    if (path == QStringLiteral("/api/console")) {
        QJsonArray effects;
        // Each entry effect is listed as its code and its name.
        for (const EnterModeItem& item : EnterModeList())
            effects.append(QJsonObject{{QStringLiteral("code"), item.value},
                                       {QStringLiteral("name"), QString::fromUtf8(item.text)}});
        return {200,
                {},
                JsonBody({{QStringLiteral("language"), language_},
                          {QStringLiteral("effects"), effects}}),
                {}};
    }
    if (path == QStringLiteral("/api/signs")) {
        QJsonArray signs;
        // Local signs come first, then the fleet's remote signs.
        for (const QString& name : agent_.SignNames() + fleet_.Names())
            signs.append(SignJson(name));
        return {200, {}, JsonBody({{QStringLiteral("signs"), signs}}), {}};
    }
    if (path == QStringLiteral("/api/events")) {
        *streaming = true;
        // Registered so that SendEvent writes later events to this socket.
        OpenEvents(socket);
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.writeStatusLine();
        responder.writeHeader("Content-Type", "text/event-stream");
        responder.writeHeader("Cache-Control", "no-store");
        responder.writeHeader("X-Accel-Buffering", "no");
        // The stream opens with a comment line and one "state" event per sign, so a new page gets
        // every state without a separate request.
        QByteArray first = ": ledsign\n\n";
        for (const QString& name : agent_.SignNames() + fleet_.Names())
            first += "event: state\ndata: " + JsonBody(SignJson(name)) + "\n\n";
        responder.writeBody(first);
        return {};
    }
    return error(404, QStringLiteral("nothing at %1").arg(path));
}

QJsonObject ConsoleServer::SignJson(const QString& name) const {
    // A name the agent knows is local; any other is read from the fleet and marked remote, with
    // its picture serial when that is non-zero.
    const bool own = agent_.SignNames().contains(name);
    const QByteArray state = own ? agent_.StateOf(name) : fleet_.StateOf(name);
    // A state that is not a JSON object comes out as an empty object rather than failing.
    QJsonObject sign{{QStringLiteral("name"), name},
                     {QStringLiteral("state"), QJsonDocument::fromJson(state).object()}};
    if (!own) {
        sign[QStringLiteral("remote")] = true;
        if (const quint64 serial = fleet_.PictureSerial(name))
            sign[QStringLiteral("picture")] = static_cast<qint64>(serial);
    }
    return sign;
}

ConsoleServer::Reply ConsoleServer::SignRoute(const QHttpServerRequest& request,
                                              const QStringList& path, const QString& who) {
    const auto error = [](int status, const QString& reason) {
        return Reply{status, {}, JsonBody({{QStringLiteral("error"), reason}}), {}};
    };
    // path holds the segments after "/api/signs", so path[0] is the sign and path[1], when
    // present, is what is asked of it; Route calls here only with at least one segment.
    const QString& sign = path[0];
    const bool remote = !agent_.SignNames().contains(sign);
    if (remote && !fleet_.Has(sign))
        return error(404, QStringLiteral("no sign \"%1\"").arg(sign));
    // value(1) gives an empty string when there is no second segment.
    const QString what = path.value(1);
    const Method method = request.method();
    const auto wrongMethod = [&](const QByteArray& allowed) {
        Reply reply = error(
            405,
            QStringLiteral("%1 is not taken by %2").arg(MethodName(method), request.url().path()));
        reply.headers.emplaceBack("Allow", allowed);
        return reply;
    };
    if (path.size() == 1)
        return method == Method::Get ? Reply{200, {}, JsonBody(SignJson(sign)), {}}
                                     : wrongMethod("GET");
    if (path.size() == 2 && what == QStringLiteral("screen.png")) {
        if (method != Method::Get)
            return wrongMethod("GET");
        // A remote sign's picture is the one its agent published through the fleet; the 404 names
        // that agent, taken from the sign's state.
        if (remote) {
            const QByteArray png = fleet_.PictureOf(sign);
            if (png.isEmpty())
                return error(404, QStringLiteral("the agent of \"%1\" (%2) has published no "
                                                 "picture of it")
                                      .arg(sign, QJsonDocument::fromJson(fleet_.StateOf(sign))
                                                     .object()
                                                     .value(QStringLiteral("agent"))
                                                     .toString()));
            return {200, "image/png", png, {}};
        }
        return Picture(sign);
    }
    if (path.size() == 2 &&
        (what == QStringLiteral("preview.json") || what == QStringLiteral("preview.png"))) {
        if (method != Method::Get)
            return wrongMethod("GET");
        // Previews are played only for local signs.
        if (remote)
            return error(
                404, QStringLiteral("the preview of \"%1\" is served by its own agent").arg(sign));
        return Animation(sign, what == QStringLiteral("preview.png"));
    }

    // The size limit holds for every order below, whether or not that order reads the body.
    const QByteArray body = request.body();
    if (body.size() > kMaxBodyBytes)
        return error(413, QStringLiteral("the request is %1 bytes, more than the %2 taken")
                              .arg(body.size())
                              .arg(kMaxBodyBytes));
    const QByteArray type = Header(request, "content-type");
    // The JSON body of an order, or why there is none.
    QJsonObject json;
    // Refuses a body whose type is not application/json or that is not a JSON object; on success
    // it fills json and returns nothing.
    const auto readJson = [&]() -> std::optional<Reply> {
        if (!IsJsonType(type))
            return error(415, QStringLiteral("send the order as application/json"));
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
        // A body that parses but is not an object, such as an array, is reported as "not an
        // object"; a parse failure gives the parser's reason.
        if (!document.isObject())
            return error(400, QStringLiteral("the body is not a JSON object (%1)")
                                  .arg(parseError.error == QJsonParseError::NoError
                                           ? QStringLiteral("not an object")
                                           : parseError.errorString()));
        json = document.object();
        return std::nullopt;
    };

    if (path.size() == 2 && what == QStringLiteral("text")) {
        if (method != Method::Post)
            return wrongMethod("POST");
        if (auto refused = readJson())
            return *refused;
        if (!json.value(QStringLiteral("text")).isString())
            return error(422, QStringLiteral("a text order needs {\"text\": \"…\"}"));
        // The whole JSON body goes on as the payload; only its "text" member is checked here.
        return OrderReply(sign, Verb::kText, body, who);
    }
    if (path.size() == 2 && what == QStringLiteral("notice")) {
        if (method != Method::Post)
            return wrongMethod("POST");
        if (auto refused = readJson())
            return *refused;
        return OrderReply(sign, Verb::kNotify, body, who);
    }
    if (path.size() == 2 && what == QStringLiteral("project")) {
        if (method != Method::Put && method != Method::Post)
            return wrongMethod("PUT, POST");
        // A project is raw bytes, so any type is taken except those a foreign form could post.
        if (IsFormType(type))
            return error(415, QStringLiteral("send the project as application/octet-stream"));
        if (body.isEmpty())
            return error(422, QStringLiteral("the project is empty"));
        return OrderReply(sign, Verb::kProject, body, who);
    }
    if (path.size() == 2 && what == QStringLiteral("power")) {
        if (method != Method::Post)
            return wrongMethod("POST");
        if (auto refused = readJson())
            return *refused;
        const QJsonValue power = json.value(QStringLiteral("power"));
        // The value is checked with the agent's power parser, so a bad one is refused with 422
        // before it becomes an order.
        if (!power.isString() || !agent::ParsePowerPayload(power.toString().toUtf8()))
            return error(422, QStringLiteral("a power order needs {\"power\": \"ON\" or \"OFF\"}"));
        return OrderReply(sign, Verb::kPower, power.toString().toUtf8(), who);
    }
    if (path.size() == 2 && what == QStringLiteral("clock")) {
        if (method != Method::Post)
            return wrongMethod("POST");
        // The clock order carries no payload; an empty body passes whatever its type, but a
        // non-empty one must not be a form type.
        if (IsFormType(type) && !body.isEmpty())
            return error(415, QStringLiteral("send the order as application/json"));
        return OrderReply(sign, Verb::kTime, {}, who);
    }
    if (path.size() == 2 && what == QStringLiteral("schedule")) {
        // A schedule can be read only for local signs; DELETE sends the schedule order with an
        // empty payload, and PUT sends it with the JSON body.
        if (method == Method::Get && remote)
            return error(
                404, QStringLiteral("the schedule of \"%1\" is kept by its own agent").arg(sign));
        if (method == Method::Get)
            return {200, {}, JsonBody(ScheduleJson(agent_.ScheduleOf(sign))), {}};
        if (method == Method::Delete)
            return OrderReply(sign, Verb::kSchedule, {}, who);
        if (method != Method::Put)
            return wrongMethod("GET, PUT, DELETE");
        if (auto refused = readJson())
            return *refused;
        return OrderReply(sign, Verb::kSchedule, body, who);
    }
    if (path.size() == 3 && what == QStringLiteral("fields")) {
        if (method != Method::Put)
            return wrongMethod("PUT");
        if (auto refused = readJson())
            return *refused;
        const QJsonValue value = json.value(QStringLiteral("value"));
        if (!value.isString())
            return error(422, QStringLiteral("a field order needs {\"value\": \"…\"}"));
        // The field name is the third segment, so PUT /api/signs/a/fields/title sets field "title"
        // of sign "a".
        return OrderReply(sign, Verb::kField, value.toString().toUtf8(), who, path[2]);
    }
    return error(404, QStringLiteral("nothing at %1").arg(request.url().path()));
}

ConsoleServer::Reply ConsoleServer::OrderReply(const QString& sign, Verb verb,
                                               const QByteArray& payload, const QString& who,
                                               const QString& field) {
    QString refusal;
    // Local signs take the order from the agent along with the sender; the fleet is not given the
    // sender, so an order it accepts is logged here.
    if (agent_.SignNames().contains(sign)) {
        refusal = agent_.Order(sign, verb, payload, who, field);
    } else {
        refusal = fleet_.Order(sign, verb, payload, field);
        if (refusal.isEmpty())
            agent::Log(agent::kLogInfo,
                       QStringLiteral("sign %1: %2 from %3, through the broker (%4 bytes)")
                           .arg(sign, agent::VerbName(verb), who)
                           .arg(payload.size()));
    }
    // A non-empty refusal means the order was not taken; it becomes a 422 carrying that text.
    if (!refusal.isEmpty())
        return {422, {}, JsonBody({{QStringLiteral("error"), refusal}}), {}};
    // A 202 with the sign's current state and "queued": true means the order was taken, not that
    // it has been carried out.
    QJsonObject reply = SignJson(sign);
    reply[QStringLiteral("queued")] = true;
    return {202, {}, JsonBody(reply), {}};
}

ConsoleServer::Reply ConsoleServer::Picture(const QString& sign) {
    // Drawn by the sign's worker after each show its card took, for the card's own model: the
    // agent's thread never waits here for a drawing.
    quint64 serial = 0;
    // A serial of 0 means no picture has been drawn for this sign yet.
    const QByteArray png = agent_.PictureOf(sign, &serial);
    if (serial == 0 && !agent_.ShownXml(sign).empty()) {
        // The card has just taken its first show; the worker is drawing it.
        Reply reply{
            503,
            {},
            JsonBody({{QStringLiteral("error"), QStringLiteral("the picture is being made")}}),
            {}};
        reply.headers.emplaceBack("Retry-After", "1");
        return reply;
    }
    // With no picture and nothing shown the answer is 404; with a drawn serial but no PNG, drawing
    // failed and the answer is 500.
    if (serial == 0)
        return {404,
                {},
                JsonBody({{QStringLiteral("error"),
                           QStringLiteral("nothing was sent to this sign yet")}}),
                {}};
    if (png.isEmpty())
        return {500,
                {},
                JsonBody({{QStringLiteral("error"), QStringLiteral("the show cannot be drawn")}}),
                {}};
    return {200, "image/png", png, {}};
}

ConsoleServer::Reply ConsoleServer::Animation(const QString& sign, bool strip) {
    const std::string xml = agent_.ShownXml(sign);
    if (xml.empty())
        return {404,
                {},
                JsonBody({{QStringLiteral("error"),
                           QStringLiteral("nothing was sent to this sign yet")}}),
                {}};
    // The cached preview is used only if it was made from the show the sign has now; otherwise a
    // new one is started and the client is told to retry in a second.
    const Played& played = animations_[sign];
    if (!played.played || played.xml != xml) {
        Prepare(sign);
        Reply reply{
            503,
            {},
            JsonBody({{QStringLiteral("error"), QStringLiteral("the preview is being made")}}),
            {}};
        reply.headers.emplaceBack("Retry-After", "1");
        return reply;
    }
    const ShowAnimation& animation = played.animation;
    // An empty result means AnimateShow could not play the show.
    if (animation.empty())
        return {500,
                {},
                JsonBody({{QStringLiteral("error"), QStringLiteral("the show cannot be played")}}),
                {}};
    // preview.png gets the frame strip; preview.json gets the frame size and each frame's duration
    // in ms, for example {"width":64,"height":16,"durations":[500,500]}.
    if (strip)
        return {200, "image/png", animation.strip, {}};
    QJsonArray durations;
    for (int ms : animation.durationsMs)
        durations.append(ms);
    return {200,
            {},
            JsonBody({{QStringLiteral("width"), animation.width},
                      {QStringLiteral("height"), animation.height},
                      {QStringLiteral("durations"), durations}}),
            {}};
}

void ConsoleServer::Prepare(const QString& sign) {
    std::string xml = agent_.ShownXml(sign);
    Played& played = animations_[sign];
    // Nothing starts when there is no show, when the cache already holds this show, or when this
    // show is already being played, so repeated requests start at most one job per show.
    if (xml.empty() || (played.played && played.xml == xml) || played.makingXml == xml)
        return;
    // Recorded before posting, so a newer show overwrites it and the stale result is dropped when
    // it comes back.
    played.makingXml = xml;
    QMetaObject::invokeMethod(animatorContext_, [this, sign, xml = std::move(xml)] {
        // Played on the agent's render lane: its fonts are loaded there already.
        ShowAnimation animation;
        // Runs on the animator thread; animation is read right after this call, so the code relies
        // on RunOnRenderLane having run the lambda by then.
        agent_.RunOnRenderLane([&] {
            animation = AnimateShow(xml);
            // The frames are gone; hand their heap back rather than keep it for the next show.
            malloc_trim(0);
        });
        // The result is queued back to this object's thread, so animations_ is only ever touched
        // there.
        QMetaObject::invokeMethod(
            this,
            [this, sign, xml, animation = std::move(animation)] {
                Played& played = animations_[sign];
                if (played.makingXml != xml)
                    return;  // a newer show is on its way
                // Stored as the preview for this show, and every open page is told that a preview
                // is ready.
                played.makingXml.clear();
                played.xml = xml;
                played.animation = animation;
                played.played = true;
                SendEvent("preview", JsonBody({{QStringLiteral("name"), sign}}));
            },
            Qt::QueuedConnection);
    });
}

bool ConsoleServer::HasWatchers() {
    // Drops sockets that were deleted or are no longer connected, so only live streams remain.
    std::erase_if(events_, [](const QPointer<QTcpSocket>& socket) {
        return !socket || socket->state() != QAbstractSocket::ConnectedState;
    });
    return !events_.empty();
}

void ConsoleServer::OpenEvents(QTcpSocket* socket) {
    events_.push_back(socket);
}

// An empty event is a comment line that keeps proxies and the browser from giving up.
void ConsoleServer::SendEvent(const QByteArray& event, const QByteArray& data) {
    const QByteArray message = event.isEmpty() ? QByteArray(": alive\n\n")
                                               : "event: " + event + "\ndata: " + data + "\n\n";
    // Pruned first, so the loop never writes to a deleted or closed socket.
    HasWatchers();
    for (const QPointer<QTcpSocket>& socket : events_)
        socket->write(message);
}

void ConsoleServer::OnStateChanged(const QString& sign, const QByteArray& state) {
    // An empty state means the sign is gone.
    if (state.isEmpty()) {
        SendEvent("gone", JsonBody({{QStringLiteral("name"), sign}}));
        return;
    }
    // Played ahead only while a page is open: with nobody watching, fifty signs would each
    // be played for half a minute of show at every change, for nothing.
    if (agent_.SignNames().contains(sign) && HasWatchers())
        Prepare(sign);
    QJsonObject event{{QStringLiteral("name"), sign},
                      {QStringLiteral("state"), QJsonDocument::fromJson(state).object()}};
    // Signs the local agent does not run carry "remote": true, as in SignJson.
    if (!agent_.SignNames().contains(sign))
        event[QStringLiteral("remote")] = true;
    SendEvent("state", JsonBody(event));
}

}  // namespace ledsign::console
