/*
 * Turns rich-text pictures into images of lit and dark dots. PictureSource wraps a picture's bytes
 * in a QImageReader, so the pixel size is read from the header and the limits are applied before
 * any decoding. PictureDotSize picks the dot size, and MakeDots scales the picture to that size,
 * makes it grey, then thresholds or dithers it. CachedPictureDots passes through DotsCache, a
 * most-recent-first list under a mutex that decodes outside the lock and drops entries from the
 * back when over its byte or count budget. DecodePicture and PictureSourceSize use PictureSource
 * directly, without the cache.
 */
#include "render/picture_dots.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <mutex>
#include <string_view>
#include <vector>

namespace ledsign {

namespace {

// Opaque red stays the same when premultiplied; the dark dot is fully transparent, so only lit
// dots cover the page.
constexpr QRgb kLitDot = 0xFFFF0000u;
constexpr QRgb kDarkDot = 0x00000000u;
// No picture is drawn wider than this (a strip of single-line text is as long as it likes,
// but nothing needs a picture wider than several screens).
constexpr int kMaxDotsWidth = 8192;

// Reads the byte at at+3 first and shifts it upward, so the byte at at ends lowest: 28 00 00 00
// gives 40. The caller keeps at+4 within the data.
uint32_t ReadLe32(const std::string& data, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(data[at + static_cast<size_t>(i)]);
    return value;
}

// Two bytes, low byte first: 0C 00 gives 12.
uint16_t ReadLe16(const std::string& data, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(data[at]) |
                                 static_cast<unsigned char>(data[at + 1]) << 8);
}

// Writes the low byte first, the order ReadLe32 reads back.
void AppendLe32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

// A \dibitmap is a BMP file without its 14-byte file header: the header is made up so that
// the BMP reader takes it.
std::string BmpFileOfDib(const std::string& dib) {
    // The 40-byte check keeps every read below, the last of which ends at offset 36, inside the
    // data, whatever size the header claims.
    constexpr size_t kInfoHeader = 40;
    if (dib.size() < kInfoHeader)
        return {};
    const uint32_t headerSize = ReadLe32(dib, 0);
    // The header begins with its own length; below 12 no header can be read, and above the data
    // size it cannot be whole.
    if (headerSize < 12 || headerSize > dib.size())
        return {};
    uint32_t colours = 0;
    uint32_t masks = 0;
    if (headerSize >= kInfoHeader) {
        const uint16_t bitCount = ReadLe16(dib, 14);
        const uint32_t compression = ReadLe32(dib, 16);
        colours = ReadLe32(dib, 32);
        // A colour count of 0 with 8 or fewer bits a pixel means a full palette: 8 bits gives 256
        // entries.
        if (colours == 0 && bitCount <= 8)
            colours = 1u << bitCount;
        // Only a header of exactly 40 bytes is followed by separate masks: three 4-byte masks are
        // 12 bytes, and four with alpha are 16.
        if (headerSize == kInfoHeader && (compression == 3 || compression == 6))
            masks = compression == 3 ? 12 : 16;  // BI_BITFIELDS, BI_ALPHABITFIELDS
    }
    // The pixels start after the 14-byte file header, the info header, the masks and 4 bytes for
    // each palette entry; for a 40-byte header at 8 bits that is 14 + 40 + 1024 = 1078. The sum is
    // 64-bit, so a huge colour count cannot wrap.
    const uint64_t offset = 14 + uint64_t{headerSize} + masks + uint64_t{colours} * 4;
    // A palette reaching past the data end is refused instead of given an offset outside the file.
    if (offset > 14 + dib.size())
        return {};
    std::string file = "BM";
    // The file size field covers the made-up header plus the DIB; the next word is the reserved
    // zeros.
    AppendLe32(file, static_cast<uint32_t>(14 + dib.size()));
    AppendLe32(file, 0);
    AppendLe32(file, static_cast<uint32_t>(offset));
    file += dib;
    return file;
}

// Grey uses the 299/587/114 luma weights, and the added 500 rounds the division. Multiplying by
// alpha makes transparent pixels 0, and so dark, with or without invert: white at alpha 128 gives
// 255 × 128 / 255 = 128.
uint8_t Brightness(QRgb pixel, bool invert) {
    const int grey = (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114 + 500) / 1000;
    const int value = invert ? 255 - grey : grey;
    return static_cast<uint8_t>(value * qAlpha(pixel) / 255);
}

// The 8 × 8 Bayer matrix: thresholds spread evenly over 0–63.
constexpr int kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

// A dot is lit when its grey is at or above level; level 255 lights only pure white.
void Threshold(const std::vector<uint8_t>& grey, int width, int height, int level, QImage& dots) {
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(dots.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = grey[static_cast<size_t>(y) * width + x] >= level ? kLitDot : kDarkDot;
    }
}

void Ordered(const std::vector<uint8_t>& grey, int width, int height, QImage& dots) {
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(dots.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Lit where the level passes the cell's threshold, (k + 0.5) / 64 of full scale.
            const int value = grey[static_cast<size_t>(y) * width + x];
            // Cell 0 lights any grey of 2 or more (2 × 64 > 127), while cell 63 needs 254 or more
            // (64 × 254 > 63 × 255 + 127), so black is always dark and white always lit.
            row[x] = value * 64 > kBayer[y % 8][x % 8] * 255 + 127 ? kLitDot : kDarkDot;
        }
    }
}

// Floyd–Steinberg diffusion kept in integers: errors are stored sixteen times over and divided by
// 16 when used, with weights 7, 3, 5 and 1. Column x lives at index x + 1, so the right neighbour
// is x + 2 and the lower-left one is x. Errors that reach the spare cells past either edge are
// never read.
void Diffusion(const std::vector<uint8_t>& grey, int width, int height, QImage& dots) {
    // Errors of this row and the next, one spare cell either side.
    std::vector<int> current(static_cast<size_t>(width) + 2, 0);
    std::vector<int> next(static_cast<size_t>(width) + 2, 0);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(dots.scanLine(y));
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < width; ++x) {
            // Example: a first cell of grey 100 is dark, so its error of 100 adds 700 to the cell
            // on its right, which reads it as +43.
            const int value =
                grey[static_cast<size_t>(y) * width + x] + current[static_cast<size_t>(x) + 1] / 16;
            const bool lit = value >= 128;
            row[x] = lit ? kLitDot : kDarkDot;
            const int error = value - (lit ? 255 : 0);
            current[static_cast<size_t>(x) + 2] += error * 7;
            next[static_cast<size_t>(x)] += error * 3;
            next[static_cast<size_t>(x) + 1] += error * 5;
            next[static_cast<size_t>(x) + 2] += error * 1;
        }
        // The row just filled becomes current, and the old current is cleared at the start of the
        // next row before reuse.
        std::swap(current, next);
    }
}

// A picture's data behind an image reader: its size is known from the header alone, before
// anything is decoded.
class PictureSource {
  public:
    // Checks run in order: the data byte limit, whether a reader format exists, the header size,
    // then the pixel count. status_ stays kDecoded only if all four pass.
    explicit PictureSource(const RtfPicture& picture) {
        if (picture.tooLarge || picture.data.size() > kMaxPictureBytes) {
            status_ = PictureStatus::kTooLarge;
            return;
        }
        QByteArray format;
        bytes_ = PictureFileData(picture, &format);
        if (format.isEmpty()) {
            status_ = PictureStatus::kUnsupported;
            return;
        }
        jpeg_ = picture.kind == RtfPicture::kJpeg;
        // The buffer reads bytes_ and the reader reads the buffer; members are destroyed in
        // reverse order, so the reader goes first and the bytes last.
        buffer_.setBuffer(&bytes_);
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setFormat(format);
        // The format follows the picture's kind rather than a guess from its content.
        reader_.setDecideFormatFromContent(false);
        size_ = reader_.size();
        // The pixel product is taken in 64 bits so that two large sides cannot overflow.
        if (!size_.isValid() || size_.isEmpty())
            status_ = PictureStatus::kUndecodable;
        else if (int64_t{size_.width()} * size_.height() > kMaxPicturePixels)
            status_ = PictureStatus::kTooLarge;
    }

    PictureStatus status() const { return status_; }
    QSize size() const { return size_; }

    // An invalid or empty scaledTo leaves the reader decoding at full size.
    QImage Read(QSize scaledTo) {
        if (scaledTo.isValid() && !scaledTo.isEmpty())
            reader_.setScaledSize(scaledTo);
        return reader_.read();
    }

    // Decoded for dots of size: a JPEG shrinks while it decodes (to no less than twice the
    // dots, so that the final smoothing still averages); other kinds decode whole.
    QImage ReadFor(QSize dots) {
        // Example: a 1000 × 800 JPEG for 200 × 150 dots passes both tests (1000 ≥ 800, 800 ≥ 600)
        // and decodes at 400 × 300.
        if (jpeg_ && size_.width() >= 4 * dots.width() && size_.height() >= 4 * dots.height())
            return Read(dots * 2);
        return Read({});
    }

  private:
    PictureStatus status_ = PictureStatus::kDecoded;
    QByteArray bytes_;
    QBuffer buffer_;
    QImageReader reader_;
    QSize size_;
    bool jpeg_ = false;
};

// Every field but dots forms the key. The hash lets most mismatches fail cheaply before the full
// data comparison, and Bytes counts the entry, its copy of the data and its image.
struct CacheEntry {
    size_t hash = 0;
    std::string data;
    RtfPicture::Kind kind = RtfPicture::kUnsupported;
    QSize goal;  // the size words that decide the dot size
    QSize pixels;
    QSize scale;
    QSize limit;
    DotOptions options;
    std::shared_ptr<const QImage> dots;

    size_t Bytes() const {
        return sizeof(CacheEntry) + data.size() +
               (dots ? static_cast<size_t>(dots->sizeInBytes()) : 0);
    }
};

// Recent results, most recent first; a screen view redrawn at every keystroke and a compile
// of many pages ask for the same few pictures again and again. Bounded by the memory its
// entries hold, not by their number, so that a show of a few hundred small pictures decodes
// each once.
class DotsCache {
  public:
    static DotsCache& Instance() {
        static DotsCache cache;
        return cache;
    }

    // A hit moves the entry to the front. A miss decodes outside the lock and then inserts the
    // result even when the decode failed, so a broken picture is stored with null dots.
    std::shared_ptr<const QImage> Get(const RtfPicture& picture, QSize limit) {
        const size_t hash = std::hash<std::string_view>()(picture.data);
        const QSize goal(picture.goalWidthTwips, picture.goalHeightTwips);
        const QSize pixels(picture.pixelWidth, picture.pixelHeight);
        const QSize scale(picture.scaleX, picture.scaleY);
        {
            const std::lock_guard lock(mutex_);
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->hash == hash && it->kind == picture.kind && it->goal == goal &&
                    it->pixels == pixels && it->scale == scale && it->limit == limit &&
                    it->options == picture.dots && it->data == picture.data) {
                    entries_.splice(entries_.begin(), entries_, it);
                    return entries_.front().dots;
                }
            }
        }
        std::shared_ptr<const QImage> dots;
        {
            PictureSource source(picture);
            if (source.status() == PictureStatus::kDecoded) {
                const QSize size = PictureDotSize(picture, source.size(), limit);
                const QImage decoded = source.ReadFor(size);
                if (!decoded.isNull())
                    dots = std::make_shared<const QImage>(MakeDots(decoded, size, picture.dots));
            }
        }
        CacheEntry entry{hash,  picture.data, picture.kind, goal, pixels,
                         scale, limit,        picture.dots, dots};
        const std::lock_guard lock(mutex_);
        bytes_ += entry.Bytes();
        entries_.push_front(std::move(entry));
        // The newest entry is always kept, even when it alone is over the byte budget.
        while (entries_.size() > 1 && (bytes_ > kMaxBytes || entries_.size() > kMaxEntries)) {
            bytes_ -= entries_.back().Bytes();
            entries_.pop_back();
        }
        return dots;
    }

    void Clear() {
        const std::lock_guard lock(mutex_);
        entries_.clear();
        bytes_ = 0;
    }

    size_t Count() {
        const std::lock_guard lock(mutex_);
        return entries_.size();
    }

  private:
    static constexpr size_t kMaxBytes = 16 * 1024 * 1024;
    static constexpr size_t kMaxEntries = 4096;  // keeps the linear search short
    std::mutex mutex_;
    std::list<CacheEntry> entries_;
    size_t bytes_ = 0;
};

}  // namespace

// status may be null; the result then goes to a local. A reader that returns no image turns
// kDecoded into kUndecodable.
QImage DecodePicture(const RtfPicture& picture, PictureStatus* status, QSize scaledTo) {
    PictureStatus ignored;
    PictureStatus& result = status ? *status : ignored;
    PictureSource source(picture);
    result = source.status();
    if (result != PictureStatus::kDecoded)
        return {};
    QImage image = source.Read(scaledTo);
    result = image.isNull() ? PictureStatus::kUndecodable : PictureStatus::kDecoded;
    return image;
}

// PNG and JPEG data are passed on as they are. A DIB still gets the format "bmp" when BmpFileOfDib
// refuses it, and its empty data then fails the size check in PictureSource as kUndecodable.
QByteArray PictureFileData(const RtfPicture& picture, QByteArray* format) {
    switch (picture.kind) {
        case RtfPicture::kPng:
            *format = "png";
            return QByteArray::fromStdString(picture.data);
        case RtfPicture::kJpeg:
            *format = "jpeg";
            return QByteArray::fromStdString(picture.data);
        case RtfPicture::kDib:
            *format = "bmp";
            return QByteArray::fromStdString(BmpFileOfDib(picture.data));
        case RtfPicture::kUnsupported:
            break;
    }
    format->clear();
    return {};
}

// The size is valid only for kDecoded; the status is reported even when it is not.
QSize PictureSourceSize(const RtfPicture& picture, PictureStatus* status) {
    const PictureSource source(picture);
    if (status)
        *status = source.status();
    return source.status() == PictureStatus::kDecoded ? source.size() : QSize();
}

// Example: a goal of 1500 × 750 twips is 100 × 50 dots, and a 200 % x scale makes it 200 × 50. A
// limit height of 32 gives a factor of 0.64, so the result is 128 × 32. factor starts at 1, so a
// picture is shrunk but never enlarged to fit.
QSize PictureDotSize(const RtfPicture& picture, QSize natural, QSize limit) {
    double width = natural.width();
    double height = natural.height();
    if (picture.goalWidthTwips > 0 && picture.goalHeightTwips > 0) {
        width = static_cast<double>(picture.goalWidthTwips) / kTwipsPerDot;
        height = static_cast<double>(picture.goalHeightTwips) / kTwipsPerDot;
    } else if (picture.pixelWidth > 0 && picture.pixelHeight > 0) {
        width = picture.pixelWidth;
        height = picture.pixelHeight;
    }
    width *= picture.scaleX / 100.0;
    height *= picture.scaleY / 100.0;
    // Sides of at least 1 keep the divisions below finite when a tiny picture is scaled down.
    width = std::max(width, 1.0);
    height = std::max(height, 1.0);
    double factor = 1.0;
    if (limit.height() > 0)
        factor = std::min(factor, limit.height() / height);
    // A limit width of 0 or less still leaves the kMaxDotsWidth cap.
    const int maxWidth = limit.width() > 0 ? std::min(limit.width(), kMaxDotsWidth) : kMaxDotsWidth;
    factor = std::min({factor, maxWidth / width, kMaxDotsWidth / height});
    return {std::clamp(static_cast<int>(std::lround(width * factor)), 1, maxWidth),
            std::max(1, static_cast<int>(std::lround(height * factor)))};
}

QImage MakeDots(const QImage& source, QSize size, const DotOptions& options) {
    if (source.isNull() || size.isEmpty())
        return {};
    // ARGB32 gives straight alpha for Brightness. The aspect ratio is ignored here because size
    // already keeps it.
    const QImage scaled = source.convertToFormat(QImage::Format_ARGB32)
                              .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int width = scaled.width();
    const int height = scaled.height();
    std::vector<uint8_t> grey(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        for (int x = 0; x < width; ++x)
            grey[static_cast<size_t>(y) * width + x] = Brightness(row[x], options.invert);
    }
    QImage dots(width, height, QImage::Format_ARGB32_Premultiplied);
    switch (options.method) {
        case DotOptions::kThreshold:
            // A level of 1 lights every grey above 0.
            Threshold(grey, width, height, std::clamp(options.level, 1, 255), dots);
            break;
        case DotOptions::kOrdered:
            Ordered(grey, width, height, dots);
            break;
        case DotOptions::kDiffusion:
            Diffusion(grey, width, height, dots);
            break;
    }
    return dots;
}

// When picture.usable() is false, null is returned and the cache is not touched.
std::shared_ptr<const QImage> CachedPictureDots(const RtfPicture& picture, QSize limit) {
    if (!picture.usable())
        return nullptr;
    return DotsCache::Instance().Get(picture, limit);
}

void ClearPictureDotsCache() {
    DotsCache::Instance().Clear();
}

size_t CachedPictureDotsCount() {
    return DotsCache::Instance().Count();
}

}  // namespace ledsign
