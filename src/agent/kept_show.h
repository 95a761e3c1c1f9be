#pragma once
// The last show each sign was ordered, kept whole in the state directory so that it survives
// the agent's restarts and the broker's re-deliveries: the project and the text put into it,
// who ordered each and when, and the retained messages (and configured project files) already
// applied, so that one delivered again is recognised and never replaces a newer show.
//
// Plain data and file functions; any thread, one sign's file from one thread at a time.

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <optional>
#include <string>

namespace ledsign::agent {

struct KeptOrder {
    QString origin;  // the topic, "config FILE" or the HTTP sender
    QDateTime time;
};

struct KeptShow {
    std::string projectXml;  // as taken (normalised); empty: the sign's default show
    KeptOrder project;       // origin empty when no project was ever ordered
    std::optional<QString> text;
    KeptOrder textOrder;
    std::optional<int> effect;  // the message's effect when one was chosen
    // Each retained source (topic, or "config FILE") → the digest of the message applied.
    QMap<QString, QByteArray> applied;

    bool empty() const { return project.origin.isEmpty() && !text && !effect; }
    // "text" when a text is put into the project, else "project".
    QString kind() const;
};

// The digest that recognises a message delivered again: SHA-256, hex.
QByteArray PayloadDigest(const QByteArray& payload);

QByteArray KeptShowJson(const KeptShow& show);
// None, with the reason, for a document that is not one KeptShowJson wrote.
std::optional<KeptShow> ParseKeptShow(const QByteArray& json, QString* why);

// Writes atomically: a crash or a full disk leaves the previous file whole.
bool SaveKeptShow(const QString& path, const KeptShow& show, QString* why);
// None without a file (why stays empty) or for one that cannot be read (why says so).
std::optional<KeptShow> LoadKeptShow(const QString& path, QString* why);

// The file of a sign in the state directory.
QString KeptShowPath(const QString& stateDir, const QString& signName);

}  // namespace ledsign::agent
