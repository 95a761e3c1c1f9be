#include "render/surface.h"

#include <algorithm>

#include "model/ansi_codec.h"
#include "render/font_cell.h"
#include "render/font_faces.h"

namespace ledsign {

int MulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    long long product = static_cast<long long>(a) * b;
    long long divisor = c;
    if (divisor < 0) {
        divisor = -divisor;
        product = -product;
    }
    // Halves round away from zero.
    const long long q =
        product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor);
    return static_cast<int>(q);
}

int PointsToDots(int points) {
    return MulDiv(points, kLogPixelsY, 72);
}

FontRequest RunFont(const RunFormat& format) {
    FontRequest r;
    r.face = FromAnsi(format.face);
    r.charHeight = format.points > 0 ? PointsToDots(format.points) : 0;
    r.bold = format.bold != 0;
    r.italic = format.italic != 0;
    r.underline = format.underline != 0;
    r.strikeout = format.strikeout != 0;
    return r;
}

namespace {

// Dots per em of the font system's default choice when a run gives no size.
constexpr int kDefaultCharHeight = 16;
// Fonts larger than any screen are pointless and slow; clamp to keep hostile sizes cheap.
constexpr int kMaxPixelSize = 1024;

// The font as asked: the stored face name (its stand-in is chosen when it is measured or
// drawn, see font_cell.h) at a character height in pixels.
QFont BaseFont(const FontRequest& request, int pixelSize) {
    QFont font(request.face.isEmpty() ? kDefaultFaceName : request.face);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferMatch));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setPixelSize(std::clamp(pixelSize, 1, kMaxPixelSize));
    font.setBold(request.bold);
    font.setItalic(request.italic);
    font.setUnderline(request.underline);
    font.setStrikeOut(request.strikeout);
    font.setKerning(false);
    return font;
}

// The largest pixel size whose cell stays within limit (the cell grows with the size).
int LargestSizeWithinCell(const FontRequest& request, int limit) {
    int size = std::max(1, limit);
    while (size > 1 && CellOf(BaseFont(request, size)).height > limit)
        --size;
    return size;
}

}  // namespace

QFont MakeFont(const FontRequest& request) {
    InstallFontSubstitutions();
    if (request.charHeight > 0)
        return BaseFont(request, request.charHeight);
    if (request.cellHeight > 0) {
        return BaseFont(
            request, LargestSizeWithinCell(request, std::min(request.cellHeight, kMaxPixelSize)));
    }
    if (request.averageWidth > 0) {
        // Digits of a CJK face are half-width: start from twice the width and shrink. The
        // width is that of the regular weight; emboldening does not change the cell.
        FontRequest regular = request;
        regular.bold = false;
        int size = std::min(request.averageWidth * 2, kMaxPixelSize);
        while (size > 1 &&
               QFontMetrics(InstalledFont(BaseFont(regular, size))).horizontalAdvance(u'0') >
                   request.averageWidth) {
            --size;
        }
        return BaseFont(request, size);
    }
    return BaseFont(request, kDefaultCharHeight);
}

Surface::Surface(QImage& target) : image_(&target) {
    InstallFontSubstitutions();
    SelectFont(FontRequest{});
}

Surface::~Surface() = default;

QPainter& Surface::Painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(image_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (clip_)
            painter_->setClipRect(*clip_);
    }
    return *painter_;
}

void Surface::Flush() {
    painter_.reset();
}

void Surface::Fill(const QRect& rect, const QColor& color) {
    Painter().fillRect(rect, color);
}

void Surface::SetClip(const QRect& clip) {
    clip_ = clip;
    if (painter_)
        painter_->setClipRect(clip);
}

void Surface::ClearClip() {
    clip_.reset();
    if (painter_)
        painter_->setClipping(false);
}

void Surface::SelectFont(const FontRequest& request) {
    RestoreFont(MakeFont(request));
}

void Surface::RestoreFont(const QFont& font) {
    font_ = font;
    cell_ = CellOf(font);
    advances_.emplace(cell_.advanceFont);
    drawnAdvances_.emplace(cell_.drawFont);
}

int Surface::CellHeight() const {
    return cell_.height;
}

QSize Surface::MeasureChar(char32_t ch) const {
    const QString s = QString::fromUcs4(&ch, 1);
    return {advances_->horizontalAdvance(s), cell_.height};
}

int Surface::DrawText(int x, int y, const QString& text) {
    QPainter& p = Painter();
    p.setFont(cell_.drawFont);
    p.setPen(kLedRed);
    const int baseline = y + cell_.ascent;
    if (!cell_.DrawsSmaller()) {
        p.drawText(QPoint(x, baseline), text);
        return advances_->horizontalAdvance(text);
    }
    // Glyphs drawn smaller than the cell: each keeps its full-size advance, centred in it.
    int pen = x;
    for (const char32_t ch : text.toUcs4()) {
        const QString s = QString::fromUcs4(&ch, 1);
        const int advance = advances_->horizontalAdvance(s);
        p.drawText(QPoint(pen + (advance - drawnAdvances_->horizontalAdvance(s)) / 2, baseline), s);
        pen += advance;
    }
    return pen - x;
}

void Surface::DrawDots(int x, int y, const QImage& dots) {
    Painter().drawImage(QPoint(x, y), dots);
}

void Surface::CopyFrom(const QImage& source, const QRect& sourceRect, const QPoint& dest) {
    QPainter& p = Painter();
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(dest, source, sourceRect);
    p.restore();
}

void Surface::CopyWithin(const QRect& sourceRect, const QPoint& dest) {
    Flush();
    const QImage copy = image_->copy(sourceRect);
    CopyFrom(copy, copy.rect(), dest);
}

void Surface::DrawFrame(const QRect& rect, const QColor& color) {
    QPainter& p = Painter();
    p.save();
    p.setPen(color);
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    p.restore();
}

QRgb Surface::Pixel(int x, int y) {
    Flush();
    return image_->pixel(x, y);
}

QDateTime Surface::ClockTime() const {
    return clockTime_.value_or(QDateTime::currentDateTime());
}

}  // namespace ledsign
