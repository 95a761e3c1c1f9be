#pragma once
// Card page bits: a page read back from its surface as one bit per dot. Pure functions.

#include <QImage>

#include "model/area.h"

namespace ledsign {

// A dot is dark only when its pixel is exactly black or exactly white (alpha ignored); every
// other colour, anti-aliased fringes included, is lit.
bool IsDarkPixel(QRgb pixel);

// Appends the dots of the width × height rectangle at image's top-left corner: rows from the
// top, left to right, packed 8 to a byte with the first dot in bit 7, lit = 0 and dark = 1.
// Dots run on across row ends; (width × height) / 8 bytes are appended, so a last partial
// byte is dropped. The image must be at least width × height.
void AppendPageBits(const QImage& image, int width, int height, ByteVector& out);

}  // namespace ledsign
