// ledsign-cli compile: the card image of a project, as the send command would transfer it.
#include "cli_command.h"
#include "glyph_warnings.h"
#include "image_options.h"
#include "link/project_transfer.h"
#include "output_files.h"
#include "render/compile_for_card.h"

namespace ledsign::cli {

int RunCompile(const QStringList& args) {
    ImageOptions options;
    // The flags choose which options this command accepts. A failed parse exits with 2, the
    // usage-error status.
    if (!ParseImageOptions("compile", args, kOutDirOption | kCardOption | kDataReversedOption,
                           options)) {
        return 2;
    }
    ProjectModel project;
    if (!LoadProjectForImage(options, project))
        return 1;
    WarnUndrawableCharacters(project);

    // The image is compiled for options.cardType, and check says whether it fits that card model.
    const CardImageForModel image = CompileForCard(project, options.cardType);
    // A refused image writes no files.
    if (!image.check)
        return Fail(image.check.message);

    // The folder is made first, then both files are written as a pair.
    if (!EnsureFolder(options.outDir) ||
        !WriteBytePair(options.outDir, {QStringLiteral("param.bin"), image.param},
                       {QStringLiteral("dots.bin"), image.dots})) {
        return 1;
    }
    // The frame count is worked out from the sizes of both streams.
    Out() << QString::fromStdString(TransferSummaryText(
                 image.screens, TransferFrameCount(image.param.size(), image.dots.size())))
          << '\n'
          << "param.bin " << image.param.size() << " bytes, dots.bin " << image.dots.size()
          << " bytes in " << options.outDir << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
