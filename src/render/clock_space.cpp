/*
 * Makes room for the clock in packed text pages. ClockGapFor turns a style and a screen size into
 * the block size, the spacing and the block count, and AppendWithClockGap splices the 0xFF blocks
 * in during a single copy.
 */
#include "render/clock_space.h"

#include <algorithm>

#include "model/clock_style.h"

namespace ledsign {

namespace {

constexpr int kBandRows = 16;
constexpr uint8_t kDarkByte = 0xFF;

}  // namespace

ClockGap ClockGapFor(int flag, int width, int height, int pages) {
    const int style = EffectiveClockStyle(flag);
    if (style == 0 || width <= 0 || height <= 0 || pages <= 0)
        return {};
    const auto w = static_cast<size_t>(width);
    const auto h = static_cast<size_t>(height);
    if (style == kClockSingleLine)
        return {w * kBandRows / 8, w * h / 8, static_cast<size_t>(pages)};
    const int columnBytes = ClockColumnWidth(style) / 8;
    // A column wider than the screen leaves no text; the rows are then only the column.
    const size_t textRowBytes = static_cast<size_t>(std::max(0, (width - 8 * columnBytes) / 8));
    return {static_cast<size_t>(columnBytes), textRowBytes + columnBytes,
            static_cast<size_t>(pages) * h};
}

void AppendWithClockGap(std::span<const uint8_t> textPages, const ClockGap& gap, ByteVector& out) {
    const size_t chunk = gap.stride > gap.blockBytes ? gap.stride - gap.blockBytes : 0;
    out.reserve(out.size() + textPages.size() + gap.blockBytes * gap.count);
    size_t read = 0;
    for (size_t k = 0; k < gap.count; ++k) {
        out.insert(out.end(), gap.blockBytes, kDarkByte);
        // Once the text runs out, the remaining blocks follow one another directly, and leftover
        // text goes after the last block.
        const size_t take = std::min(chunk, textPages.size() - read);
        out.insert(out.end(), textPages.begin() + static_cast<std::ptrdiff_t>(read),
                   textPages.begin() + static_cast<std::ptrdiff_t>(read + take));
        read += take;
    }
    out.insert(out.end(), textPages.begin() + static_cast<std::ptrdiff_t>(read), textPages.end());
}

}  // namespace ledsign
