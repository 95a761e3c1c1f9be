#include "render/program_view.h"

#include "render/area_render.h"
#include "render/surface.h"

namespace ledsign {

QImage ProgramScreenView(ProgramNode& program, const QDateTime& localTime) {
    const int width = std::max(0, program.screenWidth);
    const int height = std::max(0, program.screenHeight);
    // Areas are placed in view coordinates: the screen starts kAreaMargin dots in.
    QImage view(width + 2 * kAreaMargin, height + 2 * kAreaMargin, QImage::Format_RGB32);
    view.fill(Qt::black);
    {
        Surface surface(view);
        surface.SetClockTime(localTime);
        for (const auto& area : program.areas())
            DrawArea(*area, surface);
        surface.Flush();
    }
    return view.copy(kAreaMargin, kAreaMargin, width, height);
}

}  // namespace ledsign
