#pragma once
// The pictures of a project together: how many of their pixels compiling it would decode.
// Each picture is decoded at full size before it is made into dots, so this, not the dots the
// sign shows, is what a compile costs; a project over the bound is refused before anything is
// decoded. Only the pictures' headers are read. Pictures with the same data count once (they
// are decoded once). Any thread, one project at a time.

#include <cstdint>
#include <string>

#include "model/project_model.h"
#include "render/card_limits.h"

namespace ledsign {

// At most this many pixels of distinct pictures in one project (six pictures of 4000 × 4000).
inline constexpr int64_t kMaxProjectPicturePixels = 100'000'000;

struct PictureTotal {
    int pictures = 0;    // distinct pictures that can be decoded
    int64_t pixels = 0;  // their pixels together
};

PictureTotal ProjectPictureTotal(const ProjectModel& project);

// Refuses a project whose pictures together pass kMaxProjectPicturePixels, saying how many
// pixels it holds and how many are taken.
CardLimitCheck CheckProjectPictures(const ProjectModel& project);

}  // namespace ledsign
