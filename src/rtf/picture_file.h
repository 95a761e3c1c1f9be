#pragma once
// A picture for the rich text made from an image file (PNG, BMP, GIF, JPEG, SVG) or an image
// from the clipboard: decoded by Qt's image readers and QtSvg, scaled once to the size the
// sign shows it at, and kept as PNG data of that size, so a 12-megapixel photo costs the
// project a few kilobytes. Sizes are dots. Failures carry the message for the operator.
// Any thread (no widgets); SVG needs the QtSvg library.

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

#include "render/picture_group.h"

namespace ledsign {

// The largest image file read for a picture, and the most pixels it may have. A picture
// stored in the text is far smaller: it is kept at the size the sign shows.
inline constexpr qint64 kMaxPictureFileBytes = 64 * 1024 * 1024;
inline constexpr qint64 kMaxPictureFilePixels = 100 * 1000 * 1000;

struct PictureRequest {
    int areaHeight = 0;  // dots; the picture is made this high unless size is given
    QSize size;          // dots; invalid = fit to areaHeight, aspect kept
    DotOptions dots;
};

struct PictureMade {
    std::optional<RtfPicture> picture;
    QString error;  // why there is none, in the editor's words
};

// The image's size in pixels without decoding it (SVG: its default size); invalid when the
// file is no image these readers know.
QSize PictureFileSize(const QString& path);
// The size a picture of natural size is stored at for request.
QSize RequestedPictureSize(QSize natural, const PictureRequest& request);

PictureMade PictureFromFile(const QString& path, const PictureRequest& request);
// An image file's bytes (PNG, BMP, GIF, JPEG; format empty = told by the content), name for
// the messages. The same bounds and scaling as a file.
PictureMade PictureFromData(const QByteArray& bytes, const QByteArray& format, const QString& name,
                            const PictureRequest& request);
PictureMade PictureFromImage(const QImage& image, const PictureRequest& request);

}  // namespace ledsign
