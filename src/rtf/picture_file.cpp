/*
 * Turns an image file, raw image bytes or a QImage into one PNG picture stored at the size the
 * sign shows it, in dots. Each entry point first checks the file size and pixel bounds, then gets
 * the target size from RequestedPictureSize. SVG is drawn by QSvgRenderer into a transparent
 * image; other formats are decoded by QImageReader, shrunk while decoding where possible, then
 * scaled to exactly that size. Stored then encodes the PNG and fills in the picture. Every failure
 * returns no picture and a translated message naming the file.
 */
#include "rtf/picture_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace ledsign {

namespace {

// No side of a stored picture exceeds this many pixels, whatever the request or the image's own
// size.
constexpr int kMaxStoredSide = 8192;
// Enough for the largest picture taken decoded whole at four bytes a pixel (a PNG or BMP is
// not shrunk while it decodes); Qt's own bound of 128 MiB would refuse a third of them.
constexpr int kPictureDecodeMiB =
    static_cast<int>((kMaxPictureFilePixels * 4 + 1024 * 1024 - 1) / (1024 * 1024)) + 1;
// Pictures up to this many pixels decode within Qt's own bound.
constexpr qint64 kQtDefaultDecodePixels = 128 * 1024 * 1024 / 4;

QString FileName(const QString& path) {
    return QFileInfo(path).fileName();
}

// The suffix decides first; otherwise "<svg" anywhere in the bytes given marks SVG, so an SVG with
// another suffix still goes to QSvgRenderer. Callers pass at most the first 4096 bytes.
bool IsSvg(const QString& path, const QByteArray& head) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz"))
        return true;
    return head.contains("<svg");
}

// Compression level 9 gives the smallest PNG, which matters because Stored checks the result
// against kMaxPictureBytes.
QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 9);
    return bytes;
}

// A null image here means the rendered or scaled image could not be allocated; the message uses
// the request's size.
PictureMade Stored(const QImage& scaled, const PictureRequest& request) {
    if (scaled.isNull())
        return {std::nullopt,
                QCoreApplication::translate("PictureFile", "图片无法缩放到 %1 × %2 点")
                    .arg(request.size.width())
                    .arg(request.size.height())};
    // Colour kept for other programs that show the text; grey when that does not fit.
    QByteArray data = Png(scaled);
    // Greyscale keeps one byte per pixel, which usually shrinks the PNG enough; if it is still too
    // large, the picture is refused.
    if (static_cast<size_t>(data.size()) > kMaxPictureBytes)
        data = Png(scaled.convertToFormat(QImage::Format_Grayscale8));
    if (static_cast<size_t>(data.size()) > kMaxPictureBytes) {
        return {std::nullopt, QCoreApplication::translate(
                                  "PictureFile", "图片缩放后的数据超过 %1 KiB，请选择较小的尺寸")
                                  .arg(kMaxPictureBytes / 1024)};
    }
    RtfPicture picture;
    picture.kind = RtfPicture::kPng;
    picture.data = data.toStdString();
    picture.pixelWidth = scaled.width();
    picture.pixelHeight = scaled.height();
    // Goal sizes are the pixel sizes times kTwipsPerDot, so one stored pixel shows as one dot.
    picture.goalWidthTwips = scaled.width() * kTwipsPerDot;
    picture.goalHeightTwips = scaled.height() * kTwipsPerDot;
    picture.dots = request.dots;
    return {std::move(picture), {}};
}

QString TooManyPixels(QSize size) {
    return QCoreApplication::translate("PictureFile",
                                       "图片有 %1 × %2 像素，超过 %3 百万像素，无法插入")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaxPictureFilePixels / 1000000);
}

PictureMade FromSvg(const QString& path, const QByteArray& bytes, const PictureRequest& request) {
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return {std::nullopt,
                QCoreApplication::translate("PictureFile", "无法读取图片 %1：SVG 文件已损坏")
                    .arg(FileName(path))};
    // An SVG without a default size is treated as 100 × 100, which only sets the aspect ratio when
    // fitting to areaHeight.
    QSize natural = renderer.defaultSize();
    if (natural.isEmpty())
        natural = QSize(100, 100);
    const QSize size = RequestedPictureSize(natural, request);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A size too large to allocate gives a null image; Stored turns that into the scaling message.
    if (image.isNull())
        return Stored(image, request);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting must end before Stored reads the image.
    painter.end();
    return Stored(image, request);
}

}  // namespace

// An explicit valid size wins, each side clamped to 1…8192. Otherwise the height is areaHeight (or
// the natural height) and the width keeps the aspect ratio. For example, natural 400 × 300 with
// areaHeight 32 gives 400 × 32 / 300 = 42.67, rounded to 43 × 32.
QSize RequestedPictureSize(QSize natural, const PictureRequest& request) {
    if (request.size.isValid() && !request.size.isEmpty()) {
        return {std::clamp(request.size.width(), 1, kMaxStoredSide),
                std::clamp(request.size.height(), 1, kMaxStoredSide)};
    }
    // An empty natural size returns 1 × 1 before the division by natural.height() could divide by
    // zero.
    if (natural.isEmpty())
        return {1, 1};
    const int height = std::clamp(request.areaHeight > 0 ? request.areaHeight : natural.height(), 1,
                                  kMaxStoredSide);
    const double width = static_cast<double>(natural.width()) * height / natural.height();
    return {std::clamp(static_cast<int>(std::lround(width)), 1, kMaxStoredSide), height};
}

QSize PictureFileSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // peek leaves the file position at the start, so QImageReader still reads the header; the SVG
    // case reopens the file by path.
    const QByteArray head = file.peek(4096);
    if (IsSvg(path, head)) {
        file.close();
        QSvgRenderer renderer(path);
        return renderer.isValid() ? renderer.defaultSize() : QSize();
    }
    QImageReader reader(&file);
    return reader.size();
}

PictureMade PictureFromFile(const QString& path, const PictureRequest& request) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {std::nullopt,
                QCoreApplication::translate("PictureFile", "无法打开图片 %1").arg(FileName(path))};
    // Checked before readAll, so a file over the limit is never loaded into memory.
    if (file.size() > kMaxPictureFileBytes) {
        return {std::nullopt,
                QCoreApplication::translate("PictureFile", "图片 %1 大于 %2 MiB，无法插入")
                    .arg(FileName(path))
                    .arg(kMaxPictureFileBytes / (1024 * 1024))};
    }
    const QByteArray bytes = file.readAll();
    if (IsSvg(path, bytes.left(4096)))
        return FromSvg(path, bytes, request);
    // An empty format lets QImageReader tell the kind from the content.
    return PictureFromData(bytes, {}, FileName(path), request);
}

PictureMade PictureFromData(const QByteArray& bytes, const QByteArray& format, const QString& name,
                            const PictureRequest& request) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // With a format given, the reader trusts it instead of probing the bytes.
    if (!format.isEmpty())
        reader.setDecideFormatFromContent(false);
    const QSize natural = reader.size();
    if (!natural.isValid() || natural.isEmpty()) {
        return {std::nullopt,
                QCoreApplication::translate("PictureFile",
                                            "无法读取图片 %1：不是 PNG、BMP、GIF、JPEG 或 SVG "
                                            "图片，或文件已损坏")
                    .arg(name)};
    }
    // The product is computed in qint64 so a huge header cannot overflow int; for example, 20000 ×
    // 20000 = 400 million is refused.
    if (qint64{natural.width()} * natural.height() > kMaxPictureFilePixels)
        return {std::nullopt, TooManyPixels(natural)};
    const QSize size = RequestedPictureSize(natural, request);
    // Shrinking while decoding: JPEG decodes straight at a fraction of its size; other kinds
    // decode whole first, which the allocation bound must allow for the largest picture taken.
    if (size.width() < natural.width() && size.height() < natural.height())
        reader.setScaledSize(size);
    reader.setAllocationLimit(kPictureDecodeMiB);
    QImage image = reader.read();
    if (image.isNull()) {
        // The bound above covers every picture within the limits; a picture that still does not
        // decode is damaged, unless memory ran out for a large one.
        if (qint64{natural.width()} * natural.height() > kQtDefaultDecodePixels)
            return {std::nullopt, QCoreApplication::translate(
                                      "PictureFile", "图片 %1 有 %2 × %3 像素，内存不足，无法读取")
                                      .arg(name)
                                      .arg(natural.width())
                                      .arg(natural.height())};
        return {
            std::nullopt,
            QCoreApplication::translate("PictureFile", "无法读取图片 %1：文件已损坏").arg(name)};
    }
    // The decoded image can differ from the target, for example when only one side shrinks and no
    // scaled decode was asked for. The target already carries the aspect ratio, so scaling ignores
    // it.
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return Stored(image, request);
}

// The null-image message speaks of the clipboard, where such images come from; the same pixel
// bound applies as for files.
PictureMade PictureFromImage(const QImage& image, const PictureRequest& request) {
    if (image.isNull())
        return {std::nullopt, QCoreApplication::translate("PictureFile", "剪贴板上没有可用的图片")};
    if (qint64{image.width()} * image.height() > kMaxPictureFilePixels)
        return {std::nullopt, TooManyPixels(image.size())};
    const QSize size = RequestedPictureSize(image.size(), request);
    return Stored(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), request);
}

}  // namespace ledsign
