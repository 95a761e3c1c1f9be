#include "render/screen_view_frame.h"

#include <QCoreApplication>

namespace ledsign {

namespace {

constexpr int kMargin = 3;      // top and left bands, and the LED area's offset
constexpr int kRightBand = 20;  // holds the caption
constexpr int kBottomBand = 5;
constexpr int kCaptionCell = 16;  // caption font cell height

}  // namespace

QSize ScreenViewSize(int screenWidth, int screenHeight) {
    return {screenWidth + kMargin + kRightBand, screenHeight + kMargin + kBottomBand};
}

QRect ScreenViewLedRect(int screenWidth, int screenHeight) {
    return {kMargin, kMargin, screenWidth, screenHeight};
}

void ScreenViewFrame::Paint(Surface& view) {
    const int w = view.width();
    const int h = view.height();
    view.Fill(QRect(0, 0, w, kMargin), kScreenViewFrameColor);
    view.Fill(QRect(0, 0, kMargin, h), kScreenViewFrameColor);
    view.Fill(QRect(w - kRightBand, 0, kRightBand, h), kScreenViewFrameColor);
    view.Fill(QRect(0, h - kBottomBand, w, kBottomBand), kScreenViewFrameColor);

    if (!captionFont_) {
        FontRequest request;
        request.face = QStringLiteral("宋体");
        request.cellHeight = kCaptionCell;
        request.bold = true;
        captionFont_ = MakeFont(request);
    }
    const QFont previous = view.font();
    view.RestoreFont(*captionFont_);
    // Centred with word wrap in the band: each character of the caption gets its own line.
    const QRect band(w - kRightBand, kMargin, kRightBand, h - kMargin);
    view.SetClip(band);
    // In the interface's language: the view is the editor's, not the sign's.
    const QString caption = QCoreApplication::translate("ScreenView", "预览");
    int y = band.top();
    for (const QChar ch : caption) {
        const int charWidth = view.MeasureChar(ch.unicode()).width();
        view.DrawText(band.left() + (band.width() - charWidth) / 2, y, QString(ch));
        y += view.CellHeight();
    }
    view.ClearClip();
    view.RestoreFont(previous);
}

}  // namespace ledsign
