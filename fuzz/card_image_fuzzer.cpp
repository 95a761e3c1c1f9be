// Feeds arbitrary bytes to the card image decoder as the simulator receives them: the first
// two bytes give the ParamStream length (little-endian), the rest is split there into the
// ParamStream and the DotStream. Decoding must never read outside the streams.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "render/card_image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const std::span<const uint8_t> input(data + 2, size - 2);
    const size_t split = std::min<size_t>(data[0] | (data[1] << 8), input.size());
    const ledsign::DecodedCardImage image =
        ledsign::DecodeCardImage(input.first(split), input.subspan(split));
    const int count = image.ScreenCount();
    if (count < 0 || static_cast<size_t>(count) > image.entries.size())
        std::abort();
    for (int i = -1; i <= count; ++i) {
        const auto screen = image.ScreenDots(i);
        if (!screen.empty() && screen.size() != image.ScreenBytes())
            std::abort();
        for (int y = -1; y <= image.header.height; ++y) {
            for (int x = -1; x <= image.header.width(); x += 7)
                image.DotLit(i, x, y);
        }
    }
    return 0;
}
