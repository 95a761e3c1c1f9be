/*
 * Walks every program's areas and reads each text area's rich text run by run, returning a message
 * for the first run whose point size is above kLargestFontPoints. Areas that are not text, and
 * text that is not rich text, are passed over.
 */
#include "render/font_size_limit.h"

#include "model/text_area.h"
#include "render/card_ranges.h"
#include "render/rich_text_reader.h"
#include "render/surface.h"

namespace ledsign {

// Points times dots per inch over 72 points an inch gives dots, so the font limit and the tallest
// screen stay tied: changing either constant alone stops the build.
static_assert(kLargestFontPoints * kLogPixelsY / 72 == kTallestScreen);

QString FontSizeProblem(const ProjectModel& project) {
    for (int i = 0; i < project.programCount(); ++i) {
        const ProgramNode& program = *project.ProgramAt(i);
        for (const auto& area : program.areas()) {
            const auto* text = dynamic_cast<const CText*>(area.get());
            if (!text)
                continue;
            RichTextReader reader(text->RichTextBytes());
            if (!reader.IsRichText())
                continue;
            reader.PrepareScan();
            RunFormat format;
            std::string run;
            // Anything other than kRun ends the scan, so a reader error counts the same as the end
            // of the text.
            while (reader.NextRun(format, run) == RichTextReader::kRun) {
                if (format.points <= kLargestFontPoints)
                    continue;
                return QStringLiteral(
                           "program \"%1\", area \"%2\": font size %3 points is "
                           "taller than any screen a card drives (at most %4 points)")
                    .arg(program.NodeName, area->NodeName)
                    .arg(format.points)
                    .arg(kLargestFontPoints);
            }
        }
    }
    // An empty string means the project passed.
    return {};
}

}  // namespace ledsign
