#pragma once
// What the font dialog of the rich text entry holds: face, size, style, effects and colour,
// read from a character format and written back as one. Plain data, so tests drive it
// without a window. Sizes are in points. The face stays the stored name (宋体, 黑体, …): it is
// what the card's program and other editors know; only drawing maps it to an installed face.

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <optional>
#include <vector>

namespace ledsign {

// A size the dialog accepts when typed, in whole points (the platform dialog's range).
inline constexpr int kMinChoicePointSize = 1;
inline constexpr int kMaxChoicePointSize = 1638;

struct NamedColor {
    QString name;
    QColor color;
};

// The 16 standard colours in the platform dialog's order, 黑色 (0, 0, 0) first.
const std::vector<NamedColor>& StandardColors();
// Name of a colour that is not one of the 16.
inline QString CustomColorName() {
    return QCoreApplication::translate("FontChoice", "自定义");
}

// Style list positions: bold × 2 + italic.
enum class FontStyle { kRegular = 0, kItalic = 1, kBold = 2, kBoldItalic = 3 };
// "常规", "倾斜", "粗体", "粗偏斜体", in FontStyle order.
QStringList FontStyleNames();

struct FontChoice {
    QString face;
    double pointSize = 0;  // may carry a half point from stored text until a size is chosen
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color;

    FontStyle style() const;
    void setStyle(FontStyle style);
    bool operator==(const FontChoice&) const = default;
};

// The dialog's start: the format's face (宋体 when it names none), size (12 when none),
// bold (weight above medium), italic, underline, strikeout and colour; a format without a
// colour starts with the default red.
FontChoice ChoiceFromFormat(const QTextCharFormat& format);
// Exactly face, size, weight (700 or 400), italic, underline, strikeout and colour, so that
// merging it sets every one of them.
QTextCharFormat FormatFromChoice(const FontChoice& choice);

// The face list: faces, with face added at the end when it is missing, so a stored name the
// list does not know is never replaced by another.
QStringList FaceListFor(QStringList faces, const QString& face);
// The colour list: the 16 standard colours, then color as CustomColorName() when it is none
// of them.
std::vector<NamedColor> ColorListFor(const QColor& color);
// Common sizes of the size list, in points.
QStringList CommonPointSizes();
// A typed size: a whole number of points in the accepted range, or none.
std::optional<int> ParsePointSize(const QString& text);
// How a size is shown in the size field ("12", "10.5").
QString PointSizeText(double points);

// The font the sample is drawn with: the installed face that stands for the chosen one, so
// the sample looks as the text will be drawn (without anti-aliasing). Needs a QGuiApplication (font
// database).
QFont SampleFont(const FontChoice& choice);

}  // namespace ledsign
