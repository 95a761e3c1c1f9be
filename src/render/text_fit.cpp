#include "render/text_fit.h"

#include <QImage>
#include <algorithm>

#include "render/rich_text_reader.h"
#include "render/run_text.h"
#include "render/surface.h"

namespace ledsign {

namespace {

constexpr int kNamedCharacters = 12;
// The size a run without one is drawn at (the font system's default, 16 dots).
constexpr int kDefaultPoints = 12;

int CellHeightAt(Surface& surface, RunFormat format, int points) {
    format.points = points;
    surface.SelectRunFont(format);
    return surface.CellHeight();
}

// The largest size whose cell fits height; cell heights grow with the size.
int FittingPoints(Surface& surface, const RunFormat& format, int height) {
    int low = 0;  // fits (0 = nothing does)
    int high = std::max(format.points, 1);
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (CellHeightAt(surface, format, middle) <= height)
            low = middle;
        else
            high = middle;
    }
    return low;
}

}  // namespace

std::optional<TooTallRun> FirstTooTallRun(const std::string& richText, int height) {
    RichTextReader reader(richText);
    if (!reader.IsRichText())
        return std::nullopt;
    QImage scratch(1, 1, QImage::Format_RGB32);
    Surface surface(scratch);
    std::optional<TooTallRun> found;
    reader.PrepareScan();
    TextRun run;
    while (!found && reader.NextRun(run) == RichTextReader::kRun) {
        if (run.picture)
            continue;
        // A run of paragraph marks alone counts too: its size sets its lines' height.
        const QString text = DecodeRunText(run.text).trimmed();
        surface.SelectRunFont(run.format);
        const int cell = surface.CellHeight();
        if (cell <= height)
            continue;
        RunFormat sized = run.format;
        if (sized.points <= 0)
            sized.points = kDefaultPoints;
        found = TooTallRun{text.left(kNamedCharacters), sized.points, cell,
                           FittingPoints(surface, sized, height)};
    }
    reader.RewindScan();
    return found;
}

int ScaledPoints(int points, int tallestPoints, int fittingPoints) {
    if (tallestPoints <= 0 || points <= 0)
        return points;
    return std::max(1, points * fittingPoints / tallestPoints);
}

int LargestPoints(const std::string& richText) {
    RichTextReader reader(richText);
    if (!reader.IsRichText())
        return 0;
    int largest = 0;
    reader.PrepareScan();
    TextRun run;
    while (reader.NextRun(run) == RichTextReader::kRun) {
        if (!run.picture)
            largest = std::max(largest, run.format.points);
    }
    reader.RewindScan();
    return largest;
}

}  // namespace ledsign
