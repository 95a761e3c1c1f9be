#pragma once
// Surface: the small canvas that text areas, clocks, preview effects and card pages draw on.
//
// Coordinates are dots (one dot = one pixel), origin at the image's top-left corner. Text is
// always drawn in pure red (255, 0, 0) with a transparent background and without
// anti-aliasing, so a dot is crisply lit or dark. Fonts are sized at 96 dots per inch.
// A Surface draws into a QImage it does not own; it is used by one thread at a time.

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <memory>
#include <optional>

#include "render/font_cell.h"
#include "render/run_format.h"

namespace ledsign {

inline constexpr int kLogPixelsY = 96;
inline const QColor kLedRed(255, 0, 0);

// a × b / c rounded to the nearest integer, as the point-to-dot conversion expects.
int MulDiv(int a, int b, int c);
// Character height in dots of a font of `points` points at 96 dpi (12 → 16, 24 → 32, 48 → 64).
int PointsToDots(int points);

// A font asked for by cell or character height, the way the clock and the runs ask for one.
struct FontRequest {
    QString face;          // stored face name (Windows names are mapped); empty = default
    int charHeight = 0;    // character (em) height in dots; used when > 0
    int cellHeight = 0;    // full cell height (ascent + descent) in dots; used when > 0
    int averageWidth = 0;  // width of a digit in dots; used when both heights are 0
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

// The font a run's format asks for: character height from its points, weight, style, face.
FontRequest RunFont(const RunFormat& format);
// Builds the QFont for a request: non-anti-aliased, the stored face name as its family (empty
// → 宋体), the character height as its pixel size. A cell height asks for the largest
// character height whose cell fits (the same for a substituted CJK face, see font_cell.h).
QFont MakeFont(const FontRequest& request);

class Surface {
  public:
    // Draws into target, which must outlive the surface and be at least as large as the area
    // drawn. Any format works; card pages use RGB32.
    explicit Surface(QImage& target);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    QImage& image() { return *image_; }
    const QImage& image() const { return *image_; }
    int width() const { return image_->width(); }
    int height() const { return image_->height(); }

    void Fill(const QRect& rect, const QColor& color);
    void FillBlack(const QRect& rect) { Fill(rect, Qt::black); }
    void FillBlack() { Fill(image_->rect(), Qt::black); }
    // Drawing outside clip is discarded (the preview keeps every area inside its rectangle).
    void SetClip(const QRect& clip);
    void ClearClip();

    // Selects a font; SelectRunFont for a rich-text run (points → dots at 96 dpi).
    void SelectFont(const FontRequest& request);
    void SelectRunFont(const RunFormat& format) { SelectFont(RunFont(format)); }
    // Selects a font taken earlier from font() or made by MakeFont, e.g. the one a layout
    // found and puts back.
    void RestoreFont(const QFont& font);
    const QFont& font() const { return font_; }
    // The selected font's full cell height in dots: the line height (font_cell.h gives the
    // rule; for 宋体, 黑体 and 楷体 it is the character height).
    int CellHeight() const;
    // Width (advance) and height (cell height) of one character in the selected font.
    QSize MeasureChar(char32_t ch) const;
    // Draws text with its cell's top-left corner at (x, y); returns the advance in dots.
    int DrawText(int x, int y, const QString& text);

    // Draws a picture's dots (picture_dots.h) with their top-left corner at (x, y): lit dots
    // as text is drawn, dark dots leave what is beneath.
    void DrawDots(int x, int y, const QImage& dots);

    // Copies a rectangle of another image (plain source copy, no blending) to dest.
    void CopyFrom(const QImage& source, const QRect& sourceRect, const QPoint& dest);
    // Copies within this surface (the source is read before anything is written).
    void CopyWithin(const QRect& sourceRect, const QPoint& dest);
    // Draws a one-dot rectangle outline (preview frame).
    void DrawFrame(const QRect& rect, const QColor& color);

    // Ends pending painting so pixels can be read from image().
    void Flush();
    QRgb Pixel(int x, int y);

    // The local time clocks draw; none means "now". Set by the preview player and tests.
    void SetClockTime(std::optional<QDateTime> time) { clockTime_ = std::move(time); }
    QDateTime ClockTime() const;

  private:
    QPainter& Painter();

    QImage* image_;
    std::unique_ptr<QPainter> painter_;
    QFont font_;
    FontCell cell_;
    std::optional<QFontMetrics> advances_;
    std::optional<QFontMetrics> drawnAdvances_;
    std::optional<QRect> clip_;
    std::optional<QDateTime> clockTime_;
};

}  // namespace ledsign
