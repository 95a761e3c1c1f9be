#include "render/font_cell.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "render/font_faces.h"

namespace ledsign {

namespace {

QString BuildSample() {
    QString sample = QStringLiteral(
        "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工"
        "也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小"
        "物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形"
        "相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建"
        "月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长"
        "求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战"
        "先回则任取据处府研星六秒欢迎光临预览营业优惠请谢"
        "，。！？：；、“”‘’（）《》【】…—");
    for (char16_t c = 0x21; c < 0x7F; ++c)
        sample += QChar(c);
    return sample;
}

// Rows of ink relative to the baseline: row 0 is the first below it, −1 the last above.
struct InkRows {
    int top = 0;
    int bottom = -1;
    bool Any() const { return bottom >= top; }
    int Span() const { return bottom - top + 1; }
};

bool RowHasInk(const QImage& image, int y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    return std::any_of(line, line + image.width(), [](QRgb p) { return qRgb(0, 0, 0) != p; });
}

void AddBandInk(const QImage& band, int baseline, InkRows& ink) {
    int y = 0;
    while (y < band.height() && !RowHasInk(band, y))
        ++y;
    if (y == band.height())
        return;
    int last = band.height() - 1;
    while (!RowHasInk(band, last))
        --last;
    const InkRows found{y - baseline, last - baseline};
    ink = ink.Any() ? InkRows{std::min(ink.top, found.top), std::max(ink.bottom, found.bottom)}
                    : found;
}

// Draws the sample along one baseline, band by band, and keeps the extreme ink rows. Glyphs
// may overlap: only rows matter.
InkRows SampleInk(const QFont& font) {
    const int size = std::max(1, font.pixelSize());
    const QFontMetrics metrics(font);
    const int baseline = 2 * size;
    QImage band(std::max(2048, 8 * size), 4 * size, QImage::Format_RGB32);
    InkRows ink;
    int x = band.width();
    std::unique_ptr<QPainter> painter;
    auto scan = [&] {
        if (!painter)
            return;
        painter.reset();
        AddBandInk(band, baseline, ink);
    };
    for (const QChar ch : kCellInkSample) {
        if (x + 3 * size > band.width()) {
            scan();
            band.fill(Qt::black);
            painter = std::make_unique<QPainter>(&band);
            painter->setRenderHint(QPainter::TextAntialiasing, false);
            painter->setFont(font);
            painter->setPen(Qt::red);
            x = size;
        }
        painter->drawText(QPoint(x, baseline), QString(ch));
        x += std::max(1, metrics.horizontalAdvance(ch));
    }
    scan();
    return ink;
}

QFont AtSize(QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    return font;
}

QString StyleKey(const QFont& installed) {
    return QStringLiteral("%1|%2|%3")
        .arg(installed.family())
        .arg(installed.weight())
        .arg(installed.italic() ? 1 : 0);
}

struct Fit {
    int drawSize = 0;
    int ascent = 0;
};

// Measurements shared by every thread, guarded by cacheMutex: the first use of a face, size
// and style measures.
std::mutex cacheMutex;
QHash<QString, InkRows> referenceInks;  // at kExactInkSize, per face and style
QHash<QString, Fit> fits;               // per face, style and cell height

// The ink of the sample at any size: drawn up to kExactInkSize, scaled from there beyond.
class InkAtSize {
  public:
    InkAtSize(const QFont& installed, int cell) : font_(installed), scaled_(cell > kExactInkSize) {
        if (!scaled_)
            return;
        const QString key = StyleKey(installed);
        const auto it = referenceInks.constFind(key);
        reference_ = it != referenceInks.cend()
                         ? *it
                         : *referenceInks.insert(key, SampleInk(AtSize(font_, kExactInkSize)));
    }
    InkRows operator()(int size) const {
        if (!scaled_)
            return SampleInk(AtSize(font_, size));
        if (!reference_.Any())
            return reference_;
        const double k = static_cast<double>(size) / kExactInkSize;
        return {static_cast<int>(std::floor(reference_.top * k)) - 1,
                static_cast<int>(std::ceil(reference_.bottom * k)) + 1};
    }

  private:
    QFont font_;
    bool scaled_;
    InkRows reference_;
};

bool Fits(const InkRows& ink, int cell) {
    return !ink.Any() || ink.Span() <= cell;
}

Fit FitIntoCell(const QFont& installed, int cell) {
    const InkAtSize inkAt(installed, cell);
    // Ink grows about in proportion to the size: guess the size that fits, then step up
    // while the next size still fits. Half the cell is the floor whatever the face does.
    const int smallest = std::max(1, cell / 2);
    int size = cell;
    int tooLarge = cell + 1;
    InkRows ink = inkAt(size);
    while (!Fits(ink, cell) && size > smallest) {
        tooLarge = size;
        size = std::clamp(size * cell / ink.Span(), smallest, size - 1);
        ink = inkAt(size);
    }
    while (size + 1 < tooLarge) {
        const InkRows larger = inkAt(size + 1);
        if (!Fits(larger, cell))
            break;
        ++size;
        ink = larger;
    }
    const int natural = QFontMetrics(AtSize(installed, size)).ascent();
    if (!ink.Any())
        return {size, std::clamp(natural, 0, cell)};
    const int lowest = -ink.top;                // ink rows above the baseline
    const int highest = cell - 1 - ink.bottom;  // room left for the rows below it
    return {size, highest < lowest ? lowest : std::clamp(natural, lowest, highest)};
}

Fit CachedFit(const QFont& installed, int cell) {
    const QString key = StyleKey(installed) + QLatin1Char('|') + QString::number(cell);
    const std::lock_guard lock(cacheMutex);
    const auto it = fits.constFind(key);
    if (it != fits.cend())
        return *it;
    // Underline and strike-out lines are not glyph ink.
    QFont plain = installed;
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    return *fits.insert(key, FitIntoCell(plain, cell));
}

}  // namespace

const QString kCellInkSample = BuildSample();

QFont InstalledFont(const QFont& font) {
    QFont installed = font;
    installed.setFamily(ResolveFace(font.family()));
    return installed;
}

FontCell CellOf(const QFont& font) {
    FontCell cell;
    cell.advanceFont = InstalledFont(font);
    if (!IsSubstitutedCjkFace(font.family())) {
        const QFontMetrics metrics(cell.advanceFont);
        cell.drawFont = cell.advanceFont;
        cell.height = metrics.height();
        cell.ascent = metrics.ascent();
        return cell;
    }
    const int height = std::max(1, font.pixelSize());
    const Fit fit = CachedFit(cell.advanceFont, height);
    cell.drawFont = AtSize(cell.advanceFont, fit.drawSize);
    cell.height = height;
    cell.ascent = fit.ascent;
    return cell;
}

}  // namespace ledsign
