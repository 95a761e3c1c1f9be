#pragma once
// AnimatedGif: writes an endlessly looping animated GIF frame by frame.
//
// Colours are reduced to the eight with each channel fully on or off (the preview uses only
// black, red and yellow). A frame equal to the one before it only lengthens that one, and a
// changed frame is stored as the rectangle that changed, so long holds and small movements stay
// small. Times are milliseconds, stored in the format's 10 ms steps without drifting. The file
// appears only when Finish succeeds; until then an existing file of that name stays untouched.
// One thread.

#include <QImage>
#include <QSaveFile>
#include <QString>
#include <memory>

struct GifFileType;

namespace ledsign::cli {

class AnimatedGif {
  public:
    explicit AnimatedGif(const QString& path);
    ~AnimatedGif();
    AnimatedGif(const AnimatedGif&) = delete;
    AnimatedGif& operator=(const AnimatedGif&) = delete;

    // Adds a frame shown for durationMs. Every frame has the first frame's size. False (see
    // errorString) when the file cannot be written or the frame does not fit.
    bool AddFrame(const QImage& image, int durationMs);
    // Writes what is pending and commits the file; false with errorString on failure.
    bool Finish();

    QString errorString() const { return error_; }

  private:
    bool Open(const QSize& size);
    bool WritePending();
    bool WriteImage(const QImage& image, const QRect& rect, int delayCs);
    bool Fail(const QString& why);

    QSaveFile file_;
    GifFileType* gif_ = nullptr;
    QImage pending_;  // the frame waiting for its full duration
    int pendingMs_ = 0;
    QImage written_;         // the last frame written, to find what changed
    long long totalMs_ = 0;  // of the frames written
    long long totalCs_ = 0;
    QString error_;
};

}  // namespace ledsign::cli
