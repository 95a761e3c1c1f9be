/*
 * Parses the listen address, checks the access settings before the console starts, and decides for
 * each request who sent it. AccessProblem refuses any address beyond the loopback when no
 * credentials are set, so HttpAccess, built from the same settings, lets every request in only in
 * that case. Who reads the Authorization header: a bearer token is hashed and compared with each
 * stored hash in constant time; Basic credentials are checked against the slow password hash once,
 * remembered by digest afterwards, and a wrong password makes that peer wait before its next one
 * is checked.
 */
#include "http_access.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>

#include "model/access_password.h"

namespace ledsign::console {

namespace {

// Compares in a time that does not tell how much of a secret matched.
bool SameBytes(const QByteArray& a, const QByteArray& b) {
    // In Who both sides are 71-character "sha256:HEX" strings, so this early return reveals
    // nothing about their content.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

constexpr qint64 kWrongPasswordPauseMs = 1000;
constexpr qsizetype kMaxWaitingAddresses = 4096;

bool IsTokenHash(const QString& text) {
    // Lowercase only, as TokenHash writes it.
    static const QRegularExpression form(QStringLiteral("^sha256:[0-9a-f]{64}$"));
    return form.match(text).hasMatch();
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(const QString& text, QString* why) {
    // The last colon, so IPv6 colons stay in the host: "[::1]:8080" gives host "::1" once the
    // brackets are stripped, and port 8080.
    const qsizetype colon = text.lastIndexOf(u':');
    QString host = colon > 0 ? text.left(colon) : QString();
    bool ok = false;
    // "abc" fails toUInt; "70000" parses but is refused below as over 65535.
    const uint port = colon > 0 ? text.mid(colon + 1).toUInt(&ok) : 0;
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    ListenAddress listen;
    listen.port = static_cast<quint16>(port);
    // QHostAddress takes only numeric addresses, so "localhost" is mapped by hand; any other name
    // gives a null address and is refused.
    if (host == QStringLiteral("localhost"))
        listen.address = QHostAddress(QHostAddress::LocalHost);
    else
        listen.address = QHostAddress(host);
    if (!ok || port > 65535 || listen.address.isNull()) {
        if (why)
            *why = QStringLiteral("--http \"%1\": give ADDR:PORT, for example 127.0.0.1:8080")
                       .arg(text);
        return std::nullopt;
    }
    return listen;
}

QString AccessProblem(const agent::HttpConfig& http, const QHostAddress& address) {
    if (!http.passwordHash.isEmpty() && !IsReadableAccessPasswordHash(http.passwordHash))
        return QStringLiteral("[http] password_hash is not a pbkdf2-sha256$… hash");
    // Either both are set or neither.
    if (http.passwordHash.isEmpty() != http.user.isEmpty())
        return QStringLiteral("[http] user and password_hash come together");
    for (const QString& token : http.tokenHashes) {
        if (!IsTokenHash(token))
            return QStringLiteral("[http] token_hashes holds an entry that is not sha256:HEX");
    }
    const bool credentials = !http.user.isEmpty() || !http.tokenHashes.isEmpty();
    // Without credentials only a loopback address is allowed.
    if (!credentials && !address.isLoopback())
        return QStringLiteral(
                   "the console on %1 would be open to the network: set user and "
                   "password_hash or token_hashes in [http], or listen on "
                   "127.0.0.1")
            .arg(address.toString());
    if (http.certificate.isEmpty() != http.privateKey.isEmpty())
        return QStringLiteral("[http] certificate and private_key come together");
    return {};
}

QString TokenHash(const QByteArray& token) {
    return QStringLiteral("sha256:") +
           QString::fromLatin1(QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex());
}

HttpAccess::HttpAccess(const agent::HttpConfig& http)
    : user_(http.user), passwordHash_(http.passwordHash), tokenHashes_(http.tokenHashes) {
    // The same test AccessProblem uses for credentials.
    required_ = !user_.isEmpty() || !tokenHashes_.isEmpty();
}

std::optional<QString> HttpAccess::Who(const QByteArray& authorization, const QString& peer) {
    // Reached only on the loopback, as AccessProblem allows no other address without credentials.
    if (!required_)
        return QStringLiteral("loopback");
    const qsizetype space = authorization.indexOf(' ');
    // A header with no space or starting with one is refused.
    if (space <= 0)
        return std::nullopt;
    const QByteArray scheme = authorization.left(space).toLower();
    const QByteArray value = authorization.mid(space + 1).trimmed();
    if (scheme == "bearer") {
        // The first stored hash that matches is reported as "token 1".
        const QByteArray presented = TokenHash(value).toLatin1();
        for (qsizetype i = 0; i < tokenHashes_.size(); ++i) {
            if (SameBytes(presented, tokenHashes_[i].toLatin1()))
                return QStringLiteral("token %1").arg(i + 1);
        }
        return std::nullopt;
    }
    // Basic is refused when only tokens are configured.
    if (scheme != "basic" || user_.isEmpty())
        return std::nullopt;
    const QByteArray pair = QByteArray::fromBase64(value);
    const qsizetype colon = pair.indexOf(':');
    // Split at the first colon: "ann:pa:ss" is user "ann" with password "pa:ss".
    if (colon < 0 || QString::fromUtf8(pair.left(colon)) != user_)
        return std::nullopt;
    // The digest covers user and password, so a later request with the same pair skips both the
    // slow check and the pause.
    const QByteArray digest = QCryptographicHash::hash(pair, QCryptographicHash::Sha256);
    if (!knownGood_.contains(digest)) {
        // Static, so one monotonic clock is shared by every HttpAccess, started at the first
        // password check.
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        const qint64 now = clock.elapsed();
        // An unknown peer reads -1 and never waits; wrong at 5000 ms means refused unchecked until
        // 6000 ms.
        if (waitUntilMs_.value(peer, -1) > now)
            return std::nullopt;
        if (!MatchesAccessPasswordHash(passwordHash_, QString::fromUtf8(pair.mid(colon + 1)))) {
            // Past the limit the whole table is cleared, dropping every pause, to bound its size.
            if (waitUntilMs_.size() > kMaxWaitingAddresses)
                waitUntilMs_.clear();
            waitUntilMs_[peer] = now + kWrongPasswordPauseMs;
            return std::nullopt;
        }
        knownGood_.insert(digest);
    }
    return QStringLiteral("user %1").arg(user_);
}

}  // namespace ledsign::console
