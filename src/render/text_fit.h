#pragma once
// Whether a text's lines fit its area's height, and what would make them fit: the check the
// text panel and ledsign-cli set-text make the moment a text comes in, before the screen
// view goes blank and the card refuses it.
//
// Sizes are whole points; heights are dots at 96 dpi, measured as the layout measures them
// (a run's cell height). Pictures are made to fit by the layout and never count. Any thread;
// fonts are measured on a surface of the function's own.

#include <QString>
#include <optional>
#include <string>

namespace ledsign {

struct TooTallRun {
    QString text;           // the run's first characters (at most 12), for naming it
    int points = 0;         // its size
    int cellHeight = 0;     // its line height in dots
    int fittingPoints = 0;  // the largest size of its font whose line fits; 0 when none does
};

// The first run of richText whose line is taller than height dots; none when all fit (or
// the text is no rich text).
std::optional<TooTallRun> FirstTooTallRun(const std::string& richText, int height);

// The size every run of size `points` takes when a text is scaled down to fit: in proportion
// to the tallest run's (tallest → fitting), and never below one point.
int ScaledPoints(int points, int tallestPoints, int fittingPoints);

// The largest size among richText's runs (0 when none gives one).
int LargestPoints(const std::string& richText);

}  // namespace ledsign
