#pragma once
// Pictures for tests: small images made in memory, as PNG data and as rich text holding them.

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <string>

#include "render/picture_group.h"

namespace ledsign::test {

// width × height, black with a white rectangle (lit under the default threshold) at rect.
inline QImage BoxImage(int width, int height, QRect rect) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter(&image).fillRect(rect, Qt::white);
    return image;
}

inline std::string PngData(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

inline RtfPicture PngPicture(const QImage& image, int goalWidthDots = 0, int goalHeightDots = 0) {
    RtfPicture picture;
    picture.kind = RtfPicture::kPng;
    picture.data = PngData(image);
    picture.pixelWidth = image.width();
    picture.pixelHeight = image.height();
    picture.goalWidthTwips = goalWidthDots * kTwipsPerDot;
    picture.goalHeightTwips = goalHeightDots * kTwipsPerDot;
    return picture;
}

// A 4000 × 4000 picture (16 million pixels, the most one picture may have) shown dots × dots:
// black with a white square that seed moves, so each seed gives different data. Small as
// data; grey pictures cost more to decode than one-bit ones.
inline RtfPicture LargePicture(int seed, QImage::Format format = QImage::Format_Mono,
                               int dots = 32) {
    QImage image(4000, 4000, QImage::Format_Grayscale8);
    image.fill(0);
    QPainter(&image).fillRect(QRect((seed * 97) % 3000, (seed * 61) % 3000, 1000, 1000), Qt::white);
    if (format != image.format())
        image = image.convertToFormat(format);
    return PngPicture(image, dots, dots);
}

// A document with text before and after the picture group, in 宋体 12 pt.
inline std::string DocumentWithPicture(const std::string& before, const std::string& group,
                                       const std::string& after) {
    return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 "
           "\\'cb\\'ce\\'cc\\'e5;}}\\viewkind4\\uc1\\pard\\f0\\fs24 " +
           before + group + after + "\\par\n}\n";
}

}  // namespace ledsign::test
