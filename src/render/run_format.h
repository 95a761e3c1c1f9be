#pragma once
// RunFormat: the formatting of one run of rich text.

#include <cstdint>
#include <string>
#include <vector>

namespace ledsign {

// Where a paragraph's lines sit across the area (\ql, \qc, \qr; \pard puts it back to left).
enum class ParagraphAlign : uint8_t { kLeft = 0, kCentre = 1, kRight = 2 };

struct RunFormat {
    uint8_t bold = 0;
    uint8_t underline = 0;
    uint8_t italic = 0;
    uint8_t strikeout = 0;
    int32_t points = 0;  // font size in whole points; 0 = not given
    // \super (1) and \sub (2): drawn smaller, raised to the top of the line or lowered to its
    // bottom (NextRun gives the smaller size in points); 0 = on the line.
    uint8_t script = 0;
    std::string face;  // face name in code page 936 (GBK); empty = not given, at most 511 bytes
    // The alignment of the paragraph the run's text belongs to (a paragraph property that
    // travels with the runs, as the other words do).
    ParagraphAlign align = ParagraphAlign::kLeft;
    // The paragraph's tab stops (\txN), twips from the line's start in the order given;
    // empty = the default stops (text_layout.h).
    std::vector<int32_t> tabStops;

    friend bool operator==(const RunFormat&, const RunFormat&) = default;
};

}  // namespace ledsign
