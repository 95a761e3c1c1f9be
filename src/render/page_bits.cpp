/*
 * Turns a drawn page into packed bits, one per dot, by classifying each pixel as dark or lit.
 */
#include "render/page_bits.h"

namespace ledsign {

bool IsDarkPixel(QRgb pixel) {
    const QRgb rgb = pixel & 0x00FFFFFFu;
    return rgb == 0x000000u || rgb == 0xFFFFFFu;
}

void AppendPageBits(const QImage& image, int width, int height, ByteVector& out) {
    // Other formats are converted so that each scan line can be read as QRgb words; ARGB32 already
    // has that layout.
    const QImage page =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_RGB32);
    uint8_t byte = 0;
    int bits = 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // Each dot shifts in at bit 0, so after eight dots the first one sits in bit 7: dark,
            // lit, lit, … gives 1xxxxxxx.
            byte = static_cast<uint8_t>((byte << 1) | (IsDarkPixel(row[x]) ? 1 : 0));
            // Fewer than 8 leftover bits are never pushed.
            if (++bits == 8) {
                out.push_back(byte);
                byte = 0;
                bits = 0;
            }
        }
    }
}

}  // namespace ledsign
