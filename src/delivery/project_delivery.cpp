/*
 * Prepares a project for one card and sends it. ProjectDelivery wraps a ProjectTransfer whose
 * preparation callback is Prepare, and Run hands control to that transfer. Prepare may ask the
 * card for its model, then compiles through PrepareCardImage, either directly or through the
 * caller's CompileRunner. CheckedImage serves callers that have already compiled and only need the
 * card's limits applied.
 */
#include "delivery/project_delivery.h"

#include "link/card_probe.h"
#include "model/project_model.h"
#include "render/card_limits.h"
#include "render/compile_for_card.h"

namespace ledsign {

PreparedImage CheckedImage(int cardType, int screens, ByteVector param, ByteVector dots) {
    PreparedImage image;
    image.screens = screens;
    // On refusal, screens is still set but param and dots are left empty.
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
    CardImageForModel compiled = CompileForCard(project, cardType);
    PreparedImage image;
    image.screens = compiled.screens;
    image.param = std::move(compiled.param);
    image.dots = std::move(compiled.dots);
    // Unlike CheckedImage, this keeps the compiled streams even when the check refuses them; the
    // refusal is only recorded beside them.
    if (!compiled.check)
        image.refusal = compiled.check.message.toStdString();
    return image;
}

ProjectDelivery::ProjectDelivery(ProjectModel& project, PortOpener& opener, DeliveryTarget target,
                                 TransferObserver& observer, LocalClock now,
                                 CompileRunner compileOn)
    : project_(project),
      opener_(opener),
      target_(target),
      compileOn_(std::move(compileOn)),
      transfer_(
          opener, target.line, [this] { return Prepare(); }, observer, std::move(now)) {}

TransferReport ProjectDelivery::Run() {
    return transfer_.Run();
}

PreparedImage ProjectDelivery::Prepare() {
    int cardType = target_.cardType;
    // Starts as the caller's earlier failure and is replaced only when the probe finds a failure
    // of its own that outlasts a retry.
    std::optional<OpenFailure> lineFailure = target_.lineFailure;
    if (target_.askCardModel) {
        // The probe's question on this one port, before the size is judged.
        const int ports[] = {target_.line.port};
        const ProbeReport probe = ProbeCard(opener_, ports);
        cardType = probe.cardType.value_or(target_.cardType);
        // A line that would not open then will not open a moment later either; a second
        // try would only double the wait (a silent network server costs its whole bound).
        if (!probe.skipped.empty() && !probe.skipped.front().opened &&
            FailureOutlastsARetry(probe.skipped.front().failure))
            lineFailure = probe.skipped.front().failure;
    }
    PreparedImage image;
    // Captures image by reference, so the runner has to call compile before it returns.
    const auto compile = [&] { image = PrepareCardImage(project_, cardType); };
    if (compileOn_)
        compileOn_(compile);
    else
        compile();
    // Set after compiling because PrepareCardImage returns a fresh image without it.
    image.lineFailure = lineFailure;
    return image;
}

}  // namespace ledsign
