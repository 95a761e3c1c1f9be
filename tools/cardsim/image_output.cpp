/*
 * Writes one completed transfer into a directory as the raw streams, a decoded summary in JSON and
 * in text, and one PNG per screen. The streams are saved before decoding, and a short header,
 * entries or dots is recorded as a status rather than treated as a failure. Each file goes through
 * WriteFileAtomically; the first failed write returns a message and files already written stay in
 * place.
 */
#include "cardsim/image_output.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "model/atomic_file.h"
#include "render/card_image_decode.h"
#include "render/card_screen_image.h"

namespace ledsign::cardsim {

namespace {

const char* StatusName(DecodeStatus status) {
    switch (status) {
        case DecodeStatus::kOk:
            return "ok";
        case DecodeStatus::kShortHeader:
            return "short-header";
        case DecodeStatus::kShortEntries:
            return "short-entries";
        case DecodeStatus::kShortDots:
            return "short-dots";
    }
    return "?";
}

bool Save(const QString& path, const QByteArray& bytes) {
    return WriteFileAtomically(path, bytes);
}

// The byte count is passed explicitly, so zero bytes inside a stream are kept.
QByteArray Bytes(const std::vector<uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

QJsonObject EntryJson(const ScreenEntry& e) {
    return {{"enter", e.enter},         {"exit", e.exit},           {"enterSpeed", e.enterSpeed},
            {"exitSpeed", e.exitSpeed}, {"stillTime", e.stillTime}, {"continuous", e.continuous},
            {"clockCode", e.clockCode}};
}

// No clock frame gives an empty string in image.json, while image.txt prints "-"; fields are
// zero-padded, so month 3 becomes "03".
QString ClockText(const std::optional<LocalDateTime>& t) {
    if (!t)
        return {};
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(t->year, 4, 10, QLatin1Char('0'))
        .arg(t->month, 2, 10, QLatin1Char('0'))
        .arg(t->day, 2, 10, QLatin1Char('0'))
        .arg(t->hour, 2, 10, QLatin1Char('0'))
        .arg(t->minute, 2, 10, QLatin1Char('0'))
        .arg(t->second, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString WriteReceivedImage(const ReceivedTransfer& transfer, const QDateTime& clockNow,
                           const QString& dir, const ImageOutputOptions& options) {
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot create %1").arg(dir);
    const QDir out(dir);
    if (!Save(out.filePath("param.bin"), Bytes(transfer.param)) ||
        !Save(out.filePath("dots.bin"), Bytes(transfer.dots)))
        return QStringLiteral("cannot write the streams into %1").arg(dir);

    // Decoding runs whatever the stream lengths, and both outputs record the status beside the
    // header and entries the decoder returned.
    const DecodedCardImage image = DecodeCardImage(transfer.param, transfer.dots);
    const ImageHeader& h = image.header;
    QJsonArray entries;
    for (const ScreenEntry& e : image.entries)
        entries.append(EntryJson(e));
    const QJsonObject json{
        {"status", StatusName(image.status)},
        {"detail", QString::fromStdString(image.detail)},
        {"header", QJsonObject{{"screens", h.screens},
                               {"width", h.width()},
                               {"height", h.height},
                               {"scanMode", h.scanMode},
                               {"oe", h.oe},
                               {"dataReversed", h.dataReversed}}},
        {"entries", entries},
        {"paramBlocks", static_cast<int>(transfer.param.size() / kBlockSize)},
        {"dotBlocks", static_cast<int>(transfer.dots.size() / kBlockSize)},
        {"clockFrame", ClockText(transfer.clock)},
        {"clockDrawn", clockNow.toString(Qt::ISODate)},
    };
    if (!Save(out.filePath("image.json"), QJsonDocument(json).toJson(QJsonDocument::Indented)))
        return QStringLiteral("cannot write image.json into %1").arg(dir);

    QString text;
    QTextStream stream(&text);
    stream << "status " << StatusName(image.status);
    if (!image.detail.empty())
        stream << " (" << QString::fromStdString(image.detail) << ')';
    stream << "\nscreens " << h.screens << ", " << h.width() << " x " << h.height << " dots, scan "
           << h.scanMode << ", OE " << h.oe << ", data reversed " << h.dataReversed << '\n';
    stream << "clock frame " << (transfer.clock ? ClockText(transfer.clock) : QStringLiteral("-"))
           << '\n';
    stream << "screen  enter exit speed/exit still continuous clock\n";
    for (size_t i = 0; i < image.entries.size(); ++i) {
        const ScreenEntry& e = image.entries[i];
        // The widths align columns under the header; exitSpeed has width -4, so it is left-aligned
        // right after the slash: enterSpeed 3 and exitSpeed 1 print as "    3/1   ".
        stream << QStringLiteral("%1  %2 %3 %4/%5 %6 %7 %8\n")
                      .arg(i + 1, 6)
                      .arg(e.enter, 5)
                      .arg(e.exit, 4)
                      .arg(e.enterSpeed, 5)
                      .arg(e.exitSpeed, -4)
                      .arg(e.stillTime, 5)
                      .arg(e.continuous, 10)
                      .arg(e.clockCode, 5);
    }
    // Pushes the buffered text into text before it is saved.
    stream.flush();
    if (!Save(out.filePath("image.txt"), text.toUtf8()))
        return QStringLiteral("cannot write image.txt into %1").arg(dir);

    // Screens are numbered from 1 with three digits, so screen 0 is saved as screen-001.png; a
    // null picture counts as a write failure and stops the loop.
    for (int i = 0; i < image.ScreenCount(); ++i) {
        const QImage picture = CardScreenImage(image, i, options.scale, clockNow);
        const QString name = QStringLiteral("screen-%1.png").arg(i + 1, 3, 10, QLatin1Char('0'));
        if (picture.isNull() || !picture.save(out.filePath(name)))
            return QStringLiteral("cannot write %1 into %2").arg(name, dir);
    }
    return {};
}

}  // namespace ledsign::cardsim
