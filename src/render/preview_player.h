#pragma once
// PreviewPlayer: the screen view's state and paint, without a window.
//
// The player renders what the screen view shows into images: while editing, the current
// program drawn still; during the animated preview, one 60 ms tick of the programs in turn,
// each area advancing its effect and the next program following when every area of the shown
// one has finished its cycle. A window only has to show the phases of each paint; the CLI
// writes them to an animation.
//
// Images are (W + 23) × (H + 8) pixels for a W × H screen (ScreenViewSize), one pixel per dot,
// with the LED area at (3, 3) and the yellow frame painted over the content.
// The player works on the project it is given (which must outlive it) and is used from the UI
// thread only. The preview must not run while the project is compiled: both use the text
// areas' working state.

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <functional>
#include <vector>

#include "model/project_model.h"
#include "render/screen_view_frame.h"

namespace ledsign {

// The preview's tick period.
inline constexpr int kPreviewTickMs = 60;

struct PreviewPhase {
    QImage image;    // the whole screen view
    int durationMs;  // how long it stands
};

struct PreviewPaint {
    // In order. One phase of a whole tick, or two when an area flashed: the flash first, then
    // what stays for the rest of the tick. Durations add up to kPreviewTickMs.
    std::vector<PreviewPhase> phases;
    int program = -1;  // index of the program shown, -1 when the paint showed no content
    // What the view shows at the end of the paint.
    const QImage& image() const { return phases.back().image; }
};

class PreviewPlayer {
  public:
    // The local time clocks show at each paint; the editor passes none (the current time),
    // tests and exports a fixed or simulated one.
    using Clock = std::function<QDateTime()>;

    explicit PreviewPlayer(ProjectModel& project, Clock clock = {});

    bool previewMode() const { return previewMode_; }
    // Every effect back to its start, the first program, animated paints from now on.
    void StartPreview();
    // Still paints of the current program from now on; every effect back to its start.
    void StopPreview();

    // One paint of the screen view: in preview mode one tick of the program at the project's
    // previewIndex (none past the end: the index wraps to 0 and the tick shows no content).
    PreviewPaint Paint();

    QSize viewSize() const;

  private:
    ProjectModel& project_;
    Clock clock_;
    bool previewMode_ = false;
    ScreenViewFrame frame_;
};

}  // namespace ledsign
