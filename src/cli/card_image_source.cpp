/*
 * Produces the image that send hands to the transfer, in one of two ways. CheckedImage takes
 * streams that are already compiled and runs CheckCardLimits, keeping the streams only when they
 * fit. PrepareCardImage compiles the project with CompileForCard and carries over that
 * compilation's own check.
 */
#include "card_image_source.h"

#include "render/card_limits.h"
#include "render/compile_for_card.h"

namespace ledsign::cli {

PreparedImage CheckedImage(int cardType, int screens, ByteVector param, ByteVector dots) {
    PreparedImage image;
    image.screens = screens;
    const CardLimitCheck check = CheckCardLimits(cardType, screens, dots.size());
    // When refused, screens is still set, but param and dots stay empty and refusal holds the
    // message.
    if (!check) {
        image.refusal = check.message.toStdString();
        return image;
    }
    image.param = std::move(param);
    image.dots = std::move(dots);
    return image;
}

PreparedImage PrepareCardImage(ProjectModel& project, int cardType) {
    CardImageForModel compiled = CompileForCard(project, cardType);
    PreparedImage image;
    image.screens = compiled.screens;
    image.param = std::move(compiled.param);
    image.dots = std::move(compiled.dots);
    // Unlike CheckedImage, the compiled streams are kept here even when the check refuses them.
    if (!compiled.check)
        image.refusal = compiled.check.message.toStdString();
    return image;
}

}  // namespace ledsign::cli
