#include "rtf/rtf_picture.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <atomic>

#include "render/picture_dots.h"

namespace ledsign {

namespace {

// The editor shows lit dots on the paper it shows text on.
QImage EditorImage(const QImage& dots) {
    QImage shown(dots.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::black);
    QPainter(&shown).drawImage(0, 0, dots);
    return shown;
}

QTextImageFormat ImageFormat(QTextDocument& document, const RtfPicture& picture,
                             const QTextCharFormat& base) {
    const std::shared_ptr<const QImage> dots =
        CachedPictureDots(picture, QSize(0, kEditorPictureHeight));
    if (!dots)
        return {};
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("ledsign-picture:%1").arg(++serial);
    document.addResource(QTextDocument::ImageResource, QUrl(name), EditorImage(*dots));
    QTextImageFormat format;
    format.merge(base);
    format.setObjectType(QTextFormat::ImageObject);
    format.setName(name);
    format.setWidth(dots->width());
    format.setHeight(dots->height());
    format.setProperty(kPictureGroupProperty,
                       QByteArray::fromStdString(WritePictureGroup(picture)));
    return format;
}

}  // namespace

bool InsertPicture(QTextCursor& cursor, const RtfPicture& picture, const QTextCharFormat& base) {
    if (!cursor.document())
        return false;
    const QTextImageFormat format = ImageFormat(*cursor.document(), picture, base);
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
    if (!cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor))
        return false;
    std::optional<RtfPicture> picture = PictureOfFormat(cursor.charFormat());
    if (!picture)
        return false;
    picture->dots = options;
    const QTextImageFormat format = ImageFormat(document, *picture, cursor.charFormat());
    if (format.name().isEmpty())
        return false;
    cursor.setCharFormat(format);
    return true;
}

}  // namespace ledsign
