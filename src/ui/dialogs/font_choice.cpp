/*
 * Converts between a text char format and the FontChoice the font dialog edits, and builds the
 * dialog's lists of colours, styles, point sizes, faces and colours widened to hold the current
 * choice. ChoiceFromFormat fills a format's gaps with defaults, FormatFromChoice writes every
 * property back, and SampleFont gives the preview font.
 */
#include "ui/dialogs/font_choice.h"

#include <QBrush>
#include <QCoreApplication>
#include <algorithm>

#include "render/font_cell.h"
#include "ui/common/char_formats.h"

namespace ledsign {

const std::vector<NamedColor>& StandardColors() {
    // Built once on first call, so the colour names stay in the language in force at that moment.
    static const std::vector<NamedColor> colors = {
        {QCoreApplication::translate("FontChoice", "黑色"), QColor(0, 0, 0)},
        {QCoreApplication::translate("FontChoice", "褐红色"), QColor(128, 0, 0)},
        {QCoreApplication::translate("FontChoice", "绿色"), QColor(0, 128, 0)},
        {QCoreApplication::translate("FontChoice", "橄榄色"), QColor(128, 128, 0)},
        {QCoreApplication::translate("FontChoice", "藏青色"), QColor(0, 0, 128)},
        {QCoreApplication::translate("FontChoice", "紫色"), QColor(128, 0, 128)},
        {QCoreApplication::translate("FontChoice", "水鸭色"), QColor(0, 128, 128)},
        {QCoreApplication::translate("FontChoice", "灰色"), QColor(128, 128, 128)},
        {QCoreApplication::translate("FontChoice", "银色"), QColor(192, 192, 192)},
        {QCoreApplication::translate("FontChoice", "红色"), QColor(255, 0, 0)},
        {QCoreApplication::translate("FontChoice", "酸橙色"), QColor(0, 255, 0)},
        {QCoreApplication::translate("FontChoice", "黄色"), QColor(255, 255, 0)},
        {QCoreApplication::translate("FontChoice", "蓝色"), QColor(0, 0, 255)},
        {QCoreApplication::translate("FontChoice", "紫红色"), QColor(255, 0, 255)},
        {QCoreApplication::translate("FontChoice", "浅绿色"), QColor(0, 255, 255)},
        {QCoreApplication::translate("FontChoice", "白色"), QColor(255, 255, 255)},
    };
    return colors;
}

QStringList FontStyleNames() {
    return {QCoreApplication::translate("FontChoice", "常规"),
            QCoreApplication::translate("FontChoice", "倾斜"),
            QCoreApplication::translate("FontChoice", "粗体"),
            QCoreApplication::translate("FontChoice", "粗偏斜体")};
}

FontStyle FontChoice::style() const {
    // Bold counts 2 and italic 1, giving the index into FontStyleNames: bold and italic gives 3,
    // the fourth name.
    return static_cast<FontStyle>((bold ? 2 : 0) + (italic ? 1 : 0));
}

void FontChoice::setStyle(FontStyle style) {
    const int value = static_cast<int>(style);
    // The inverse of style(): value 2 sets bold only, 3 sets both.
    bold = (value & 2) != 0;
    italic = (value & 1) != 0;
}

FontChoice ChoiceFromFormat(const QTextCharFormat& format) {
    FontChoice choice;
    choice.face = FormatFace(format, kDefaultFace);
    // A format without a point size reports 0 and gets kDefaultPointSize.
    choice.pointSize = format.fontPointSize() > 0 ? format.fontPointSize() : kDefaultPointSize;
    // Weights above Medium count as bold, so DemiBold and heavier read as bold; Medium itself does
    // not.
    choice.bold = format.fontWeight() > QFont::Medium;
    choice.italic = format.fontItalic();
    choice.underline = format.fontUnderline();
    choice.strikeOut = format.fontStrikeOut();
    // A format with no foreground, or one set to no brush, takes the default format's colour.
    const bool hasColor = format.hasProperty(QTextFormat::ForegroundBrush) &&
                          format.foreground().style() != Qt::NoBrush;
    const QColor color =
        hasColor ? format.foreground().color() : DefaultCharFormat().foreground().color();
    // Plain opaque RGB, as the stored text's colour table holds it.
    choice.color = QColor(color.rgb());
    return choice;
}

QTextCharFormat FormatFromChoice(const FontChoice& choice) {
    QTextCharFormat format;
    // Every property is set explicitly, so the format carries the whole choice, not only what
    // changed.
    format.setFontFamilies(QStringList{choice.face});
    format.setFontPointSize(choice.pointSize);
    format.setFontWeight(choice.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(choice.italic);
    format.setFontUnderline(choice.underline);
    format.setFontStrikeOut(choice.strikeOut);
    format.setForeground(choice.color);
    return format;
}

QStringList FaceListFor(QStringList faces, const QString& face) {
    // An empty face is not added, nor one already listed, so a face missing from the installed
    // list still appears once.
    if (!face.isEmpty() && !faces.contains(face))
        faces << face;
    return faces;
}

std::vector<NamedColor> ColorListFor(const QColor& color) {
    std::vector<NamedColor> colors = StandardColors();
    // Colours compare by rgb(), which ignores alpha; a colour equal to a standard one adds no
    // entry, and an invalid colour adds none either.
    const bool standard = std::any_of(colors.cbegin(), colors.cend(), [&](const NamedColor& c) {
        return c.color.rgb() == color.rgb();
    });
    if (!standard && color.isValid())
        colors.push_back({CustomColorName(), color});
    return colors;
}

QStringList CommonPointSizes() {
    QStringList sizes;
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        sizes << QString::number(size);
    return sizes;
}

std::optional<int> ParsePointSize(const QString& text) {
    bool ok = false;
    // Only whole numbers from kMinChoicePointSize to kMaxChoicePointSize pass; surrounding spaces
    // are trimmed, and "10.5" or "abc" give none.
    const int size = text.trimmed().toInt(&ok);
    if (!ok || size < kMinChoicePointSize || size > kMaxChoicePointSize)
        return std::nullopt;
    return size;
}

QString PointSizeText(double points) {
    // Six significant digits without trailing zeros: 12.0 gives "12", 10.5 gives "10.5".
    return QString::number(points, 'g', 6);
}

QFont SampleFont(const FontChoice& choice) {
    QFont font(choice.face);
    // A size of zero or less previews at kDefaultPointSize.
    font.setPointSizeF(choice.pointSize > 0 ? choice.pointSize : kDefaultPointSize);
    font.setWeight(choice.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(choice.italic);
    font.setUnderline(choice.underline);
    font.setStrikeOut(choice.strikeOut);
    // Crisp like the lit dots of the sign.
    font.setStyleStrategy(QFont::NoAntialias);
    return InstalledFont(font);
}

}  // namespace ledsign
