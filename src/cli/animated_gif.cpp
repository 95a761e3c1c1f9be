/*
 * Records an endlessly looping animated GIF into a QSaveFile through giflib. AddFrame converts
 * each image to 32-bit RGB, opens the GIF on the first frame using that frame's size, and holds
 * the frame in pending_ until a different one arrives, adding up the durations of equal frames.
 * WritePending turns the running total of milliseconds into centisecond delays, writes only the
 * rectangle that differs from written_, and splits delays too long for one frame into extra
 * one-pixel frames. Fail records the first error, after which AddFrame and Finish only return
 * false. Finish flushes the pending frame, closes the GIF and commits the file, and the destructor
 * discards the file if Finish never closed it.
 */
#include "animated_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <vector>

#include "model/atomic_file.h"

namespace ledsign::cli {

namespace {

// Three bits give eight colours. The same value sets the colour resolution and the size of the
// global colour map in Open.
constexpr int kPaletteBits = 3;
constexpr int kMaxDelayCs = 0xFFFF;  // the format's largest delay

// Index of the palette colour nearest to rgb: one bit per channel.
GifByteType PaletteIndex(QRgb rgb) {
    // Each channel keeps only its top bit: red is bit 0, green bit 1, blue bit 2, matching the
    // palette built in Open. For example, qRgb(200, 40, 255) gives 1 | 0 | 4 = 5, the red-and-blue
    // entry.
    return static_cast<GifByteType>((qRed(rgb) >> 7) | ((qGreen(rgb) >> 7) << 1) |
                                    ((qBlue(rgb) >> 7) << 2));
}

// giflib's output callback. UserData is the QSaveFile that Open passes to EGifOpen, and the return
// value is the byte count QSaveFile::write reports, -1 on failure.
int WriteToFile(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* file = static_cast<QSaveFile*>(gif->UserData);
    return static_cast<int>(file->write(reinterpret_cast<const char*>(bytes), length));
}

// GifErrorString can return null for a code it does not know, so the bare number is reported
// instead.
QString GifError(int code) {
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code);
}

// The smallest rectangle holding every pixel where a and b differ (empty when none).
QRect ChangedRect(const QImage& a, const QImage& b) {
    // Both images must have the same size and 32-bit pixels, which AddFrame ensures. left starts
    // at the width and right at -1 so the first differing row sets both through min and max; top
    // stays -1 until a differing row is found.
    int top = -1;
    int bottom = -1;
    int left = a.width();
    int right = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        int first = -1;
        int last = -1;
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] != rowB[x]) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    // With no differing pixel the result is a null QRect, which isEmpty() reports as empty.
    if (top < 0)
        return {};
    // QRect's two-point form is inclusive: differences at (3,1) and (5,4) give a rectangle at
    // (3,1), 3 wide and 4 high.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

// Only the target path is stored; nothing touches the disk until the first frame calls Open.
AnimatedGif::AnimatedGif(const QString& path) : file_(path) {}

// gif_ is still set only when Finish did not run or returned before closing. Closing frees
// giflib's state, and cancelWriting drops the partly written file, so an existing file of that
// name is left as it was.
AnimatedGif::~AnimatedGif() {
    if (gif_ != nullptr) {
        int error = 0;
        EGifCloseFile(gif_, &error);
        file_.cancelWriting();
    }
}

// Only the first reason is kept. It always returns false, so callers can write return Fail(...).
bool AnimatedGif::Fail(const QString& why) {
    if (error_.isEmpty())
        error_ = why;
    return false;
}

bool AnimatedGif::Open(const QSize& size) {
    // GIF screen dimensions are 16-bit fields. isEmpty also rejects a zero or negative side.
    if (size.width() > 0xFFFF || size.height() > 0xFFFF || size.isEmpty())
        return Fail(
            QStringLiteral("a GIF cannot be %1 × %2 pixels").arg(size.width()).arg(size.height()));
    if (!OpenAtomic(file_))
        return Fail(file_.errorString());
    int error = 0;
    gif_ = EGifOpen(&file_, WriteToFile, &error);
    if (gif_ == nullptr)
        return Fail(GifError(error));
    // Selects GIF89, the version that carries the graphics control and application extensions
    // written later.
    EGifSetGifVersion(gif_, true);

    // Entry i has red on when bit 0 is set, green for bit 1 and blue for bit 2. For example, entry
    // 3 is yellow and entry 0 is black.
    GifColorType colours[1 << kPaletteBits];
    for (int i = 0; i < (1 << kPaletteBits); ++i) {
        colours[i].Red = (i & 1) ? 255 : 0;
        colours[i].Green = (i & 2) ? 255 : 0;
        colours[i].Blue = (i & 4) ? 255 : 0;
    }
    // The map is freed right after the descriptor call, whether or not that call succeeded, and
    // only then is the result checked.
    ColorMapObject* map = GifMakeMapObject(1 << kPaletteBits, colours);
    // Background colour index 0 is black.
    const int described =
        EGifPutScreenDesc(gif_, size.width(), size.height(), kPaletteBits, 0, map);
    GifFreeMapObject(map);
    if (described == GIF_ERROR)
        return Fail(GifError(gif_->Error));

    // Loop for ever (the Netscape application extension).
    static const GifByteType kNetscape[] = "NETSCAPE2.0";
    // A sub-block whose first byte is 1, followed by a little-endian loop count of 0, which means
    // repeat for ever. Only the first 11 bytes of the 12-byte string literal are written, leaving
    // out its terminating NUL.
    static const GifByteType kLoopForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, kNetscape) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        return Fail(GifError(gif_->Error));
    }
    return true;
}

bool AnimatedGif::AddFrame(const QImage& image, int durationMs) {
    // After any failure the writer stays failed; later frames are ignored.
    if (!error_.isEmpty())
        return false;
    // ChangedRect and WriteImage read each scanline as QRgb values, which needs this 32-bit
    // format.
    const QImage frame = image.convertToFormat(QImage::Format_RGB32);
    if (gif_ == nullptr && !Open(frame.size()))
        return false;
    // Every frame is compared with pending_, which after the first frame always holds a frame of
    // the first frame's size.
    if (!pending_.isNull() && frame.size() != pending_.size())
        return Fail(QStringLiteral("frames differ in size"));
    // Repeats only lengthen the held frame. For example, three identical 40 ms frames become one
    // pending frame of 120 ms.
    if (!pending_.isNull() && frame == pending_) {
        pendingMs_ += durationMs;
        return true;
    }
    // A different frame first writes the held frame, now that its full duration is known.
    if (!pending_.isNull() && !WritePending())
        return false;
    pending_ = frame;
    pendingMs_ = durationMs;
    return true;
}

bool AnimatedGif::WritePending() {
    totalMs_ += pendingMs_;
    // Rounding the running total, rather than each frame on its own, keeps the time from drifting.
    // For example, three 15 ms frames reach totals of 2, 3 and 5 cs, giving delays of 2, 1 and 2.
    // A frame under 5 ms at the start gets a delay of 0.
    long long delayCs = (totalMs_ + 5) / 10 - totalCs_;
    totalCs_ += delayCs;
    // The first frame is written whole; later ones only where they differ from the last written
    // frame.
    const QRect changed = written_.isNull() ? pending_.rect() : ChangedRect(written_, pending_);
    // A first frame is always written; later unchanged ones cannot reach here.
    const QRect rect = changed.isEmpty() ? QRect(0, 0, 1, 1) : changed;
    // The first part of the delay is capped at kMaxDelayCs.
    if (!WriteImage(pending_, rect, static_cast<int>(std::min<long long>(delayCs, kMaxDelayCs))))
        return false;
    // Holds longer than one delay can say continue as one-pixel frames that change nothing.
    for (delayCs -= kMaxDelayCs; delayCs > 0; delayCs -= kMaxDelayCs) {
        // This redraws pixel (0,0) with its current colour. Because nothing is disposed, the
        // picture stays as it is while the delay runs on.
        if (!WriteImage(pending_, QRect(0, 0, 1, 1),
                        static_cast<int>(std::min<long long>(delayCs, kMaxDelayCs)))) {
            return false;
        }
    }
    // written_ is updated only after every part has been written.
    written_ = pending_;
    return true;
}

bool AnimatedGif::WriteImage(const QImage& image, const QRect& rect, int delayCs) {
    GraphicsControlBlock control{};
    // Each frame is drawn over the one before, so a partial rectangle leaves the rest of the
    // picture showing.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCs;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    // The graphics control extension's body is four bytes.
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    // The image is not interlaced and has no local colour map, so it uses the global eight-colour
    // palette.
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
            GIF_ERROR ||
        EGifPutImageDesc(gif_, rect.x(), rect.y(), rect.width(), rect.height(), false, nullptr) ==
            GIF_ERROR) {
        return Fail(GifError(gif_->Error));
    }
    // One row of palette indices, reused for every row of the rectangle.
    std::vector<GifByteType> line(static_cast<size_t>(rect.width()));
    // rect.bottom() is inclusive. Rows must go to giflib in order, one EGifPutLine call for each
    // row of rect.height().
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < rect.width(); ++x)
            line[static_cast<size_t>(x)] = PaletteIndex(row[rect.x() + x]);
        if (EGifPutLine(gif_, line.data(), rect.width()) == GIF_ERROR)
            return Fail(GifError(gif_->Error));
    }
    return true;
}

bool AnimatedGif::Finish() {
    if (!error_.isEmpty())
        return false;
    // gif_ is still null only when no frame ever opened the file.
    if (gif_ == nullptr)
        return Fail(QStringLiteral("no frames"));
    if (!pending_.isNull() && !WritePending())
        return false;
    int error = 0;
    const int closed = EGifCloseFile(gif_, &error);
    // gif_ is cleared whatever the result, so the destructor never closes it a second time.
    gif_ = nullptr;
    if (closed == GIF_ERROR) {
        // A failed close drops the unfinished file instead of committing it.
        file_.cancelWriting();
        return Fail(GifError(error));
    }
    // Only commit replaces the file at the target path.
    if (!file_.commit())
        return Fail(file_.errorString());
    return true;
}

}  // namespace ledsign::cli
