#pragma once
// What the transfer benchmarks share: an observer that shows nothing and a compiled image of
// a given size, its dots in a pattern that differs from block to block.

#include <cstddef>
#include <cstdint>
#include <string>

#include "link/project_transfer.h"

namespace ledsign::bench {

class NoObserver : public TransferObserver {
  public:
    void OnStatus(const std::string&) override {}
    void OnSummary(const std::string&) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnCloseButton(const std::string&) override {}
    void OnFinished(const TransferReport&) override {}
};

// `screens` screens of width × height dots.
inline PreparedImage ImageOf(int screens, int width, int height) {
    PreparedImage image;
    image.screens = screens;
    image.param.assign(16 + 10 * static_cast<size_t>(screens), 0x01);
    image.dots.resize(static_cast<size_t>(screens) * width / 8 * height);
    for (size_t i = 0; i < image.dots.size(); ++i)
        image.dots[i] = static_cast<uint8_t>(i * 31);
    return image;
}

}  // namespace ledsign::bench
