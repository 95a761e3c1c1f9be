// ledsign-cli render: pictures of what the sign shows — every screen of the card image, and
// every program's still screen view with its clock.
#include "cli_command.h"
#include "image_options.h"
#include "output_files.h"
#include "render/card_image.h"
#include "render/card_limits.h"
#include "render/card_screen_image.h"
#include "render/program_view.h"

namespace ledsign::cli {

namespace {

// Pictures beyond this many pixels a side are refused rather than allocated.
constexpr int kMaxPictureSide = 16384;

}  // namespace

int RunRender(const QStringList& args) {
    ImageOptions options;
    options.outDir.clear();
    if (!ParseImageOptions(
            "render", args,
            kOutDirOption | kCardOption | kDataReversedOption | kScaleOption | kTimeOption,
            options)) {
        return 2;
    }
    if (options.outDir.isEmpty())
        return Fail(QStringLiteral("render needs an output folder (-o DIR)"));
    ProjectModel project;
    if (!LoadProjectForImage(options, project))
        return 1;
    const int width = project.screen.Width;
    const int height = project.screen.Height;
    if (width * options.scale > kMaxPictureSide || height * options.scale > kMaxPictureSide)
        return Fail(QStringLiteral("a %1 × %2 screen at scale %3 makes too large a picture")
                        .arg(width)
                        .arg(height)
                        .arg(options.scale));
    const QDateTime time = options.time.value_or(QDateTime::currentDateTime());
    if (!EnsureFolder(options.outDir))
        return 1;

    ByteVector param, dots;
    const int screens = CompileProject(project, param, dots);
    const CardLimitCheck check = CheckCardLimits(options.cardType, screens, dots.size());
    if (!check)
        Err() << check.message << Qt::endl;  // still worth seeing what would be sent

    const DecodedCardImage image = DecodeCardImage(param, dots);
    for (int i = 0; i < image.ScreenCount(); ++i) {
        const QString name = QStringLiteral("screen-%1.png").arg(i + 1, 3, 10, QLatin1Char('0'));
        if (!WritePng(options.outDir, name, CardScreenImage(image, i, options.scale, time)))
            return 1;
    }
    int index = 0;
    for (const auto& program : project.programs()) {
        ++index;
        const QString name = QStringLiteral("program-%1.png").arg(index, 2, 10, QLatin1Char('0'));
        if (!WritePng(options.outDir, name,
                      EnlargeDots(ProgramScreenView(*program, time), options.scale))) {
            return 1;
        }
        Out() << name << "  " << program->NodeName << '\n';
    }
    Out() << image.ScreenCount() << " screen pictures (screen-NNN.png) and " << index
          << " program views in " << options.outDir << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
