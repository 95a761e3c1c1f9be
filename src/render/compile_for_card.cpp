/*
 * Runs the checks in order and compiles only when all of them pass. Each step overwrites
 * image.check, and the first refusal returns with empty streams. A failed card-limit check after
 * compiling clears both streams, so a refused image never carries data.
 */
#include "render/compile_for_card.h"

#include "render/card_image.h"
#include "render/card_ranges.h"
#include "render/picture_total.h"
#include "render/project_values.h"

namespace ledsign {

CardImageForModel CompileForCard(ProjectModel& project, int cardType) {
    CardImageForModel image;
    const ScreenParams& screen = project.screen;
    if (const QString problems = ProjectValueProblems(project); !problems.isEmpty()) {
        image.check = {CardLimitStatus::kValueOutOfRange, ValueProblemsText() + problems};
        return image;
    }
    image.check = CheckScreenSize(cardType, screen.ScanMode, screen.Width, screen.Height);
    if (!image.check)
        return image;
    image.check = CheckProjectPictures(project);
    if (!image.check)
        return image;
    image.screens = CompileProject(project, image.param, image.dots);
    image.check = CheckCardLimits(cardType, image.screens, image.dots.size());
    if (!image.check) {
        image.param.clear();
        image.dots.clear();
    }
    return image;
}

}  // namespace ledsign
