#include "card_image_source.h"

#include "render/card_image.h"
#include "render/card_limits.h"

namespace ledsign::cli {

PreparedImage CheckedImage(int cardType, int screens, ByteVector param, ByteVector dots) {
    PreparedImage image;
    image.screens = screens;
    const CardLimitCheck check = CheckCardLimits(cardType, screens, dots.size());
    if (!check) {
        image.refusal = check.message.toStdString();
        return image;
    }
    image.param = std::move(param);
    image.dots = std::move(dots);
    return image;
}

PreparedImage PrepareCardImage(ProjectModel& project, int cardType) {
    ByteVector param;
    ByteVector dots;
    const int screens = CompileProject(project, param, dots);
    return CheckedImage(cardType, screens, std::move(param), std::move(dots));
}

}  // namespace ledsign::cli
