#pragma once
// Who may use the console and the HTTP API. Without access settings the agent serves the
// loopback only, to anyone on this machine; any other address needs Basic credentials (the
// password kept as a salted hash) or bearer tokens (kept as SHA-256 hashes). Credentials
// travel in the Authorization header of each request: no cookie a foreign site could ride.
// Agent's thread.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QString>
#include <optional>

#include "agent/agent_config.h"

namespace ledsign::console {

struct ListenAddress {
    QHostAddress address;
    quint16 port = 0;
};

// "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:8080", "localhost:8080" (port 0: any free one);
// none with the reason for anything else.
std::optional<ListenAddress> ParseListenAddress(const QString& text, QString* why);

// Why the console may not start with these settings on that address; empty when it may.
QString AccessProblem(const agent::HttpConfig& http, const QHostAddress& address);

// "sha256:" and the lowercase hex of the token's SHA-256, as token_hashes holds it.
QString TokenHash(const QByteArray& token);

class HttpAccess {
  public:
    explicit HttpAccess(const agent::HttpConfig& http);

    // Whether any credentials are set; without them every request is let in (the address
    // was checked to be the loopback at start).
    bool required() const { return required_; }

    // Who sent a request with this Authorization header: "user NAME", "token N" or
    // "loopback"; none when it is refused. After a wrong password from an address, that
    // address's next password is not even checked for a second: each check costs the agent's
    // thread a tenth of a second on purpose, and guessing must not stall the signs.
    std::optional<QString> Who(const QByteArray& authorization, const QString& peer = {});

  private:
    bool required_ = false;
    QString user_;
    QString passwordHash_;
    QStringList tokenHashes_;
    // Digests of Basic credentials already checked: the slow hash is paid once a client.
    QSet<QByteArray> knownGood_;
    QHash<QString, qint64> waitUntilMs_;  // by address, monotonic clock
};

}  // namespace ledsign::console
