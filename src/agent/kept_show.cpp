/*
 * Serialises a KeptShow to a versioned JSON document and back, and stores it as one file per sign.
 * KeptShowJson writes the format number, the kind, the project order with its XML, the text order
 * with its text (or null), the effect (or null) and the applied digests. ParseKeptShow accepts
 * only the same format number and reads absent parts as empty. LoadKeptShow checks the file's size
 * before it reads the file, and SaveKeptShow writes through QSaveFile.
 */
#include "kept_show.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace ledsign::agent {

namespace {

// ParseKeptShow refuses any file whose "format" differs from this, so a changed layout needs a new
// number.
constexpr int kFormat = 1;
// A kept show holds at most a project and a text; anything far larger is no file of ours.
constexpr qint64 kMaxKeptBytes = 8 * 1024 * 1024;

// An invalid time is written as null. A valid one is first turned into a fixed offset from UTC
// equal to its own offset, so the text carries that offset and parses back to the same instant.
QJsonValue TimeJson(const QDateTime& time) {
    return time.isValid()
               ? QJsonValue(time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs))
               : QJsonValue();
}

QJsonObject OrderJson(const KeptOrder& order) {
    return {{QStringLiteral("origin"), order.origin},
            {QStringLiteral("time"), TimeJson(order.time)}};
}

// A missing origin reads as empty. A missing or null time reads as an invalid QDateTime, which
// mirrors TimeJson.
KeptOrder OrderOf(const QJsonObject& object) {
    return {
        object.value(QStringLiteral("origin")).toString(),
        QDateTime::fromString(object.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs)};
}

}  // namespace

QString KeptShow::kind() const {
    return text ? QStringLiteral("text") : QStringLiteral("project");
}

QByteArray PayloadDigest(const QByteArray& payload) {
    return QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex();
}

// The applied values are hex digests, so the Latin-1 round trip through JSON loses nothing.
QByteArray KeptShowJson(const KeptShow& show) {
    QJsonObject applied;
    for (auto it = show.applied.begin(); it != show.applied.end(); ++it)
        applied[it.key()] = QString::fromLatin1(it.value());
    QJsonObject project = OrderJson(show.project);
    project[QStringLiteral("xml")] = QString::fromStdString(show.projectXml);
    QJsonObject root{{QStringLiteral("format"), kFormat},
                     {QStringLiteral("kind"), show.kind()},
                     {QStringLiteral("project"), project},
                     {QStringLiteral("applied"), applied}};
    root[QStringLiteral("effect")] = show.effect ? QJsonValue(*show.effect) : QJsonValue();
    if (show.text) {
        QJsonObject text = OrderJson(show.textOrder);
        text[QStringLiteral("text")] = *show.text;
        root[QStringLiteral("text")] = text;
    } else {
        root[QStringLiteral("text")] = QJsonValue();
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// why is written on every failure path, so the caller must pass a valid pointer. Only the format
// is strict. A missing "project" gives empty XML and an empty order, text is taken only from an
// object, and the effect only from a number.
std::optional<KeptShow> ParseKeptShow(const QByteArray& json, QString* why) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject()) {
        *why = QStringLiteral("not a JSON object (%1 at byte %2)")
                   .arg(error.errorString())
                   .arg(error.offset);
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    // A missing or non-numeric format reads as 0 here and is refused.
    if (root.value(QStringLiteral("format")).toInt() != kFormat) {
        *why = QStringLiteral("format %1 is not one this agent reads")
                   .arg(root.value(QStringLiteral("format")).toVariant().toString());
        return std::nullopt;
    }
    KeptShow show;
    const QJsonObject project = root.value(QStringLiteral("project")).toObject();
    show.project = OrderOf(project);
    show.projectXml = project.value(QStringLiteral("xml")).toString().toStdString();
    const QJsonValue text = root.value(QStringLiteral("text"));
    if (text.isObject()) {
        const QJsonObject object = text.toObject();
        show.text = object.value(QStringLiteral("text")).toString();
        show.textOrder = OrderOf(object);
    }
    const QJsonValue effect = root.value(QStringLiteral("effect"));
    if (effect.isDouble())
        show.effect = effect.toInt();
    const QJsonObject applied = root.value(QStringLiteral("applied")).toObject();
    for (auto it = applied.begin(); it != applied.end(); ++it)
        show.applied.insert(it.key(), it.value().toString().toLatin1());
    return show;
}

bool SaveKeptShow(const QString& path, const KeptShow& show, QString* why) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(KeptShowJson(show)) < 0 || !file.commit()) {
        *why = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

std::optional<KeptShow> LoadKeptShow(const QString& path, QString* why) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The size is checked after open but before readAll, so a file over 8 MiB is never read into
    // memory.
    if (file.size() > kMaxKeptBytes) {
        *why = QStringLiteral("%1 is %2 bytes, too large to be a kept show")
                   .arg(path)
                   .arg(file.size());
        return std::nullopt;
    }
    // The parse reason gets the path in front of it, so the caller's message names the file.
    QString reason;
    auto show = ParseKeptShow(file.readAll(), &reason);
    if (!show)
        *why = QStringLiteral("%1: %2").arg(path, reason);
    return show;
}

// The sign name goes into the file name as is: state dir "/var/lib/x" and sign "hall" give
// "/var/lib/x/hall.show.json".
QString KeptShowPath(const QString& stateDir, const QString& signName) {
    return QStringLiteral("%1/%2.show.json").arg(stateDir, signName);
}

}  // namespace ledsign::agent
