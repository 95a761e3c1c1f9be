#pragma once
// Pictures of the rich text as the sign shows them: decoded by Qt's image readers, sized in
// dots, and turned into lit and dark dots by threshold or dithering.
//
// Sizes are dots (one dot = one pixel of every surface; 15 twips per dot). A dots image is
// ARGB32 premultiplied: lit dots opaque LED red (255, 0, 0), dark dots fully transparent, so
// it is drawn over a page like text. Any thread may call these; the cache is locked.

#include <QImage>
#include <QSize>
#include <memory>

#include "render/picture_group.h"

namespace ledsign {

enum class PictureStatus {
    kDecoded,
    kUnsupported,  // a data kind no reader here knows (metafiles, device-dependent bitmaps)
    kTooLarge,     // more than kMaxPictureBytes of data or kMaxPicturePixels of pixels
    kUndecodable,  // the data is damaged or not what its kind says
};

// Decodes the picture's data, refusing more than kMaxPicturePixels before decoding. When
// scaledTo is valid, the reader scales while it decodes (fast for JPEG). Null image unless
// kDecoded.
QImage DecodePicture(const RtfPicture& picture, PictureStatus* status = nullptr,
                     QSize scaledTo = {});

// The picture's data as a file Qt's image readers take (a device-independent bitmap gets
// its file header) and the reader's format name; empty format for kinds no reader knows.
QByteArray PictureFileData(const RtfPicture& picture, QByteArray* format);

// The picture's own size in pixels, read from its header without decoding; invalid unless
// it could be decoded (status says why not).
QSize PictureSourceSize(const RtfPicture& picture, PictureStatus* status = nullptr);

// The size the picture is shown at: its goal size (else its pixels, else natural, the decoded
// size), times its scale, then made to fit limit (a side of 0 or less does not limit), the
// aspect ratio kept. Never less than 1 × 1.
QSize PictureDotSize(const RtfPicture& picture, QSize natural, QSize limit);

// source scaled to size and turned into dots by options. Brightness counts as light: a
// bright pixel is lit unless options.invert; transparent parts are dark either way.
QImage MakeDots(const QImage& source, QSize size, const DotOptions& options);

// The dots of picture fitted to limit, from a cache of recent results keyed by data, size
// words, limit and options; null when the picture cannot be decoded. The picture is decoded
// once for each key, a JPEG at a fraction of its size; the cache holds at most 16 MiB.
std::shared_ptr<const QImage> CachedPictureDots(const RtfPicture& picture, QSize limit);

// Forgets every cached result (tests compare a decode with the cached one).
void ClearPictureDotsCache();
// How many results the cache holds (tests see whether anything was decoded).
size_t CachedPictureDotsCount();

}  // namespace ledsign
