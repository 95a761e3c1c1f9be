#pragma once
// A show played as the editor's preview plays it, once round (every program to the end of
// its cycle), as frames for the console: one picture holding the frames one under another,
// and how long each stands. Only the LED area, one pixel a dot; frames equal to the one
// before only lengthen it. Any thread, one show at a time a thread (the preview's working
// state lives in the project it loads).

#include <QByteArray>
#include <string>
#include <vector>

namespace ledsign::console {

// Longest recording, and the most distinct frames kept (beyond them the last one stands).
inline constexpr int kAnimationSeconds = 30;
inline constexpr int kMaxAnimationFrames = 400;
inline constexpr int kMaxAnimationDots = 2'000'000;  // all frames together

struct ShowAnimation {
    int width = 0, height = 0;     // of one frame, in dots
    std::vector<int> durationsMs;  // one a frame
    QByteArray strip;              // PNG, width × (height × frames)
    bool empty() const { return durationsMs.empty(); }
};

// Empty when the show cannot be loaded or played.
ShowAnimation AnimateShow(const std::string& projectXml);

}  // namespace ledsign::console
