/*
 * Turns an RtfPicture into an image character of a QTextDocument. The picture's dots are drawn on
 * black and added as a uniquely named image resource, and the character format carries that name,
 * the dots' size and the picture's written RTF group. Before inserting a picture read from a
 * document, InsertDocumentPicture checks its kind, its data size, the size in its header, its own
 * pixel count and the shared PictureBudget, and scales large pictures down first. PictureOfFormat
 * reads the stored group back, so RestorePictureImages can re-add missing resources and
 * SetPictureDots can rebuild a picture with new dot options.
 */
#include "rtf/rtf_picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <atomic>

#include "render/picture_dots.h"
#include "rtf/picture_file.h"

namespace ledsign {

namespace {

// The editor shows lit dots on the paper it shows text on.
QImage EditorImage(const QImage& dots) {
    QImage shown(dots.size(), QImage::Format_ARGB32_Premultiplied);
    // Painting onto an opaque black canvas makes transparent parts of the dots show as black.
    shown.fill(Qt::black);
    QPainter(&shown).drawImage(0, 0, dots);
    return shown;
}

QTextImageFormat ImageFormat(QTextDocument& document, const RtfPicture& picture,
                             const QTextCharFormat& base) {
    const std::shared_ptr<const QImage> dots =
        CachedPictureDots(picture, QSize(0, kEditorPictureHeight));
    // With no dots, an empty format comes back; its empty name is how InsertPicture and
    // SetPictureDots detect that decoding failed.
    if (!dots)
        return {};
    // The counter gives each added resource its own name, so a new image never replaces the
    // resource of a picture already in the document.
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("ledsign-picture:%1").arg(++serial);
    document.addResource(QTextDocument::ImageResource, QUrl(name), EditorImage(*dots));
    QTextImageFormat format;
    format.merge(base);
    format.setObjectType(QTextFormat::ImageObject);
    format.setName(name);
    format.setWidth(dots->width());
    format.setHeight(dots->height());
    // The stored group is what PictureOfFormat later parses to rebuild the picture from the format
    // alone.
    format.setProperty(kPictureGroupProperty,
                       QByteArray::fromStdString(WritePictureGroup(picture)));
    return format;
}

LeftOutPicture LeftOut(int number, PictureLeftOutReason reason, const QString& why) {
    return {
        number, reason,
        QCoreApplication::translate("RtfPicture", "第 %1 张图片未载入：%2").arg(number).arg(why)};
}

// The size the data's header gives, without decoding.
QSize HeaderSize(const QByteArray& bytes, const QByteArray& format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The reader uses the format word from PictureFileData instead of guessing from the bytes.
    // size() is invalid when that format cannot be read.
    reader.setDecideFormatFromContent(false);
    return reader.size();
}

}  // namespace

DocumentPicture InsertDocumentPicture(QTextCursor& cursor, const RtfPicture& picture,
                                      const QTextCharFormat& base, PictureBudget& budget) {
    DocumentPicture result;
    // Every picture takes a number, including those left out, so the numbers in the messages
    // follow reading order.
    const int number = ++budget.pictures;
    if (picture.kind == RtfPicture::kUnsupported) {
        result.leftOut = LeftOut(number, PictureLeftOutReason::kUnsupportedKind,
                                 QCoreApplication::translate(
                                     "RtfPicture", "图片格式无法显示（只支持 PNG、JPEG 和位图）"));
        return result;
    }
    if (picture.tooLarge) {
        result.leftOut = LeftOut(number, PictureLeftOutReason::kTooLarge,
                                 QCoreApplication::translate("RtfPicture", "图片数据超过 %1 MiB")
                                     .arg(kMaxDocumentPictureBytes >> 20));
        return result;
    }
    QByteArray format;
    const QByteArray bytes = PictureFileData(picture, &format);
    const QSize natural = HeaderSize(bytes, format);
    if (!natural.isValid() || natural.isEmpty()) {
        result.leftOut = LeftOut(number, PictureLeftOutReason::kUndecodable,
                                 QCoreApplication::translate("RtfPicture", "图片数据已损坏"));
        return result;
    }
    // The product is taken in 64 bits: for example 50000 × 50000 gives 2,500,000,000, which is
    // past the int range.
    const int64_t pixels = int64_t{natural.width()} * natural.height();
    if (pixels > kMaxPictureFilePixels) {
        result.leftOut = LeftOut(
            number, PictureLeftOutReason::kTooLarge,
            QCoreApplication::translate("RtfPicture", "图片有 %1 × %2 像素，超过 %3 百万像素")
                .arg(natural.width())
                .arg(natural.height())
                .arg(kMaxPictureFilePixels / 1000000));
        return result;
    }
    // This check comes after the per-picture bound, so a single oversized picture is reported as
    // too large and does not use up the budget.
    if (pixels > budget.pixels) {
        result.leftOut =
            LeftOut(number, PictureLeftOutReason::kOverTotal,
                    QCoreApplication::translate("RtfPicture", "文中的图片共超过 %1 百万像素")
                        .arg(kMaxProjectPicturePixels / 1000000));
        return result;
    }
    // The budget is charged before decoding, so a picture that later fails to decode still uses
    // its share.
    budget.pixels -= pixels;
    // Pictures within the text's own bounds are inserted with their data as read. Larger ones are
    // decoded and scaled to the size they are shown at, at most kEditorPictureHeight high, and
    // their dot options are kept.
    if (picture.data.size() <= kMaxPictureBytes && pixels <= kMaxPicturePixels) {
        result.inserted = InsertPicture(cursor, picture, base);
        if (!result.inserted)
            result.leftOut = LeftOut(number, PictureLeftOutReason::kUndecodable,
                                     QCoreApplication::translate("RtfPicture", "图片数据已损坏"));
        return result;
    }
    PictureRequest request;
    request.size = PictureDotSize(picture, natural, QSize(0, kEditorPictureHeight));
    request.dots = picture.dots;
    const PictureMade made = PictureFromData(
        bytes, format, QCoreApplication::translate("RtfPicture", "文中图片"), request);
    if (!made.picture) {
        result.leftOut = LeftOut(number, PictureLeftOutReason::kUndecodable, made.error);
        return result;
    }
    result.inserted = InsertPicture(cursor, *made.picture, base);
    // scaled is reported only when the scaled picture actually went in.
    result.scaled = result.inserted;
    if (!result.inserted)
        result.leftOut = LeftOut(number, PictureLeftOutReason::kUndecodable,
                                 QCoreApplication::translate("RtfPicture", "图片数据已损坏"));
    return result;
}

bool InsertPicture(QTextCursor& cursor, const RtfPicture& picture, const QTextCharFormat& base) {
    if (!cursor.document())
        return false;
    const QTextImageFormat format = ImageFormat(*cursor.document(), picture, base);
    // A failed ImageFormat returns a format with no name; in that case nothing is inserted.
    if (!format.isValid() || format.name().isEmpty())
        return false;
    cursor.insertImage(format);
    return true;
}

std::optional<RtfPicture> PictureOfFormat(const QTextFormat& format) {
    if (!format.isImageFormat() || !format.hasProperty(kPictureGroupProperty))
        return std::nullopt;
    const QByteArray group = format.property(kPictureGroupProperty).toByteArray();
    const std::string_view text(group.constData(), static_cast<size_t>(group.size()));
    if (!text.starts_with("{\\pict"))
        return std::nullopt;
    // Six is the length of "{\pict", so ReadPictureGroup starts right after the prefix it expects.
    size_t position = 6;
    RtfPicture picture = ReadPictureGroup(text, position);
    if (!picture.usable())
        return std::nullopt;
    return picture;
}

void RestorePictureImages(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QUrl name(format.toImageFormat().name());
            // Fragments that are not images, and images whose resource is still present, are left
            // alone; only missing resources are rebuilt.
            if (!format.isImageFormat() ||
                !document.resource(QTextDocument::ImageResource, name).isNull()) {
                continue;
            }
            if (const std::optional<RtfPicture> picture = PictureOfFormat(format)) {
                if (const auto dots = CachedPictureDots(*picture, QSize(0, kEditorPictureHeight)))
                    document.addResource(QTextDocument::ImageResource, name, EditorImage(*dots));
            }
        }
    }
}

bool SetPictureDots(QTextDocument& document, int position, const DotOptions& options) {
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    // The character after position is selected, so that charFormat reads it and setCharFormat
    // replaces it. At the end of the document there is no such character, and the call returns
    // false.
    if (!cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor))
        return false;
    std::optional<RtfPicture> picture = PictureOfFormat(cursor.charFormat());
    if (!picture)
        return false;
    picture->dots = options;
    // Passing the old format as base keeps its other properties, such as the font. The new name,
    // size and group then overwrite the old ones.
    const QTextImageFormat format = ImageFormat(document, *picture, cursor.charFormat());
    if (format.name().isEmpty())
        return false;
    cursor.setCharFormat(format);
    return true;
}

}  // namespace ledsign
