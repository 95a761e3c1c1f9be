// ledsign-cli compile: the card image of a project, as the send command would transfer it.
#include "cli_command.h"
#include "image_options.h"
#include "link/project_transfer.h"
#include "output_files.h"
#include "render/card_image.h"
#include "render/card_limits.h"

namespace ledsign::cli {

int RunCompile(const QStringList& args) {
    ImageOptions options;
    if (!ParseImageOptions("compile", args, kOutDirOption | kCardOption | kDataReversedOption,
                           options)) {
        return 2;
    }
    ProjectModel project;
    if (!LoadProjectForImage(options, project))
        return 1;

    ByteVector param, dots;
    const int screens = CompileProject(project, param, dots);
    const CardLimitCheck check = CheckCardLimits(options.cardType, screens, dots.size());
    if (!check)
        return Fail(check.message);

    if (!EnsureFolder(options.outDir) ||
        !WriteBytes(options.outDir, QStringLiteral("param.bin"), param) ||
        !WriteBytes(options.outDir, QStringLiteral("dots.bin"), dots)) {
        return 1;
    }
    Out() << QString::fromStdString(
                 TransferSummaryText(screens, TransferFrameCount(param.size(), dots.size())))
          << '\n'
          << "param.bin " << param.size() << " bytes, dots.bin " << dots.size() << " bytes in "
          << options.outDir << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
