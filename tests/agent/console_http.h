#pragma once
// A plain HTTP client for the console tests: one request at a time, answered or timed out.

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace ledsign::test {

struct HttpReply {
    int status = 0;  // 0: no answer
    QByteArray body;
    QByteArray contentType;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QString error() const { return json().value(QStringLiteral("error")).toString(); }
};

class HttpClient {
  public:
    explicit HttpClient(int port = 0) : port_(port) {}
    void setPort(int port) { port_ = port; }

    HttpReply Send(const QByteArray& method, const QString& path, const QByteArray& body = {},
                   const QByteArray& contentType = "application/json",
                   const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)));
        if (!contentType.isEmpty())
            request.setRawHeader("Content-Type", contentType);
        for (const auto& [key, value] : headers)
            request.setRawHeader(key, value);
        QNetworkReply* reply = network_.sendCustomRequest(request, method, body);
        QEventLoop loop;
        // The timer and the finished signal both end the local loop, whichever comes first. On a
        // timeout there is no status attribute, so status stays 0.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        HttpReply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // Aborting after the read stops a request still running after a timeout.
        reply->abort();
        reply->deleteLater();
        return out;
    }
    // An empty content type skips the header, so GET carries no Content-Type.
    HttpReply Get(const QString& path) { return Send("GET", path, {}, {}); }
    HttpReply Post(const QString& path, const QByteArray& json) { return Send("POST", path, json); }
    HttpReply Put(const QString& path, const QByteArray& json) { return Send("PUT", path, json); }

  private:
    int port_;
    QNetworkAccessManager network_;
};

}  // namespace ledsign::test
