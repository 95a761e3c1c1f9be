/*
 * Parses the two streams back into a header, entries and raw dot bytes. Each layer is checked in
 * order, and parsing stops at the first one that is short. The dots are copied in full first, so a
 * failed decode still keeps them. The accessors work from the decoded header: ScreenCount bounds
 * the screens by both the entries and the whole bitmaps, and the others give empty or false
 * outside that.
 */
#include "render/card_image_decode.h"

#include <algorithm>

#include "model/clock_style.h"
#include "render/card_image.h"
#include "render/screen_entry.h"

namespace ledsign {

size_t DecodedCardImage::ScreenBytes() const {
    return static_cast<size_t>(header.width()) * header.height / 8;
}

int DecodedCardImage::ScreenCount() const {
    const size_t perScreen = ScreenBytes();
    if (perScreen == 0)
        return 0;
    // Example: 3 entries but only 2.5 bitmaps of dot bytes give 2 screens.
    return static_cast<int>(std::min(entries.size(), dots.size() / perScreen));
}

std::span<const uint8_t> DecodedCardImage::ScreenDots(int index) const {
    if (index < 0 || index >= ScreenCount())
        return {};
    const size_t perScreen = ScreenBytes();
    return std::span<const uint8_t>(dots).subspan(static_cast<size_t>(index) * perScreen,
                                                  perScreen);
}

bool DecodedCardImage::DotLit(int index, int x, int y) const {
    if (x < 0 || y < 0 || x >= header.width() || y >= header.height)
        return false;
    const std::span<const uint8_t> screen = ScreenDots(index);
    // Bits run row by row, bit 7 first. On a 64-wide screen, dot (10, 2) is bit 138: byte 17,
    // shifted by 7 - 2 = 5.
    const size_t bit = static_cast<size_t>(y) * header.width() + x;
    if (bit / 8 >= screen.size())
        return false;
    const bool set = (screen[bit / 8] >> (7 - bit % 8)) & 1;
    // Before inversion a lit dot is 0.
    return header.dataReversed == 1 ? set : !set;
}

DecodedCardImage DecodeCardImage(std::span<const uint8_t> param, std::span<const uint8_t> dots) {
    DecodedCardImage image;
    image.dots.assign(dots.begin(), dots.end());
    if (param.size() < static_cast<size_t>(kImageHeaderSize)) {
        image.status = DecodeStatus::kShortHeader;
        image.detail = "ParamStream has " + std::to_string(param.size()) +
                       " bytes, the header needs " + std::to_string(kImageHeaderSize);
        return image;
    }
    image.header = {param[0], param[1], param[2], param[3], param[4], param[5]};

    // Only whole entries count; bytes after the last whole entry are ignored.
    const size_t available = (param.size() - kImageHeaderSize) / kScreenEntrySize;
    const size_t count = std::min<size_t>(image.header.screens, available);
    image.entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto e = param.subspan(kImageHeaderSize + i * kScreenEntrySize, kScreenEntrySize);
        // Only the first seven bytes of each entry are decoded.
        image.entries.push_back({e[0], e[1], e[2], e[3], e[4], e[5], e[6]});
    }
    if (count < image.header.screens) {
        image.status = DecodeStatus::kShortEntries;
        image.detail = "header counts " + std::to_string(image.header.screens) +
                       " screens, ParamStream holds " + std::to_string(count) + " entries";
        return image;
    }
    const size_t perScreen = image.ScreenBytes();
    const size_t needed = perScreen * count;
    // A zero-sized screen with entries listed is also short, because no bitmap can exist. The
    // status is set, but the decoded parts are still returned.
    if (dots.size() < needed || (perScreen == 0 && count > 0)) {
        image.status = DecodeStatus::kShortDots;
        image.detail = "DotStream has " + std::to_string(dots.size()) + " bytes, " +
                       std::to_string(count) + " screens need " + std::to_string(needed);
    }
    return image;
}

int ClockStyleFromCode(uint8_t code) {
    if (code == 0)
        return 0;
    // Searches the known styles for one whose code matches; the first match is returned.
    for (int style : kAllClockStyles) {
        if (ClockStyleCode(style) == code)
            return style;
    }
    return 0;
}

}  // namespace ledsign
