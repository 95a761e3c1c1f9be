// ledsign-cli render: pictures of what the sign shows — every screen of the card image, and
// every program's still screen view with its clock.
#include "cli_command.h"
#include "glyph_warnings.h"
#include "image_options.h"
#include "output_files.h"
#include "render/card_image_decode.h"
#include "render/card_screen_image.h"
#include "render/compile_for_card.h"
#include "render/program_view.h"

namespace ledsign::cli {

namespace {

// Pictures beyond this many pixels a side are refused rather than allocated.
constexpr int kMaxPictureSide = 16384;

}  // namespace

int RunRender(const QStringList& args) {
    ImageOptions options;
    // Cleared so that only an explicit -o fills it, and a missing folder is caught just below.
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
    WarnUndrawableCharacters(project);
    // Refused like send refuses it: a picture of what no card would show helps nobody.
    const CardImageForModel compiled = CompileForCard(project, options.cardType);
    if (!compiled.check)
        return Fail(compiled.check.message);
    const int width = project.screen.Width;
    const int height = project.screen.Height;
    // Multiplied as long long so a large scale cannot overflow int. For example, a width of 4000
    // at scale 5 gives 20000, which is over 16384 and is refused before any picture is made.
    if (static_cast<long long>(width) * options.scale > kMaxPictureSide ||
        static_cast<long long>(height) * options.scale > kMaxPictureSide) {
        return Fail(QStringLiteral("a %1 × %2 screen at scale %3 makes too large a picture")
                        .arg(width)
                        .arg(height)
                        .arg(options.scale));
    }
    // One instant serves every picture, so all clocks in one run show the same time.
    const QDateTime time = options.time.value_or(QDateTime::currentDateTime());
    // Only files matching these two numbered patterns are removed, so other files in the folder
    // stay.
    if (!EnsureFolder(options.outDir) ||
        !RemoveEarlierOutputs(options.outDir,
                              {QRegularExpression(QStringLiteral("^screen-[0-9]+\\.png$")),
                               QRegularExpression(QStringLiteral("^program-[0-9]+\\.png$"))})) {
        return 1;
    }

    const DecodedCardImage image = DecodeCardImage(compiled.param, compiled.dots);
    for (int i = 0; i < image.ScreenCount(); ++i) {
        // Screens are padded to three digits (screen 1 becomes screen-001.png) and programs to two
        // (program-01.png).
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
