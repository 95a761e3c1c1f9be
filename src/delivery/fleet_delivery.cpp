/*
 * Sends one project to several signs in parallel. The constructor makes one ProjectTransfer for
 * each sign, and each transfer's preparation callback is PrepareFor with that sign's index. Run
 * checks the project's values once and keeps any refusal, then starts one thread for each transfer
 * and waits for them all. PrepareFor runs on its sign's thread: it may ask the card for its model,
 * judges the screen size for that model, and only then takes the streams from CompileOnce. The
 * first thread to get there compiles, while the others block until it is done.
 */
#include "delivery/fleet_delivery.h"

#include <thread>

#include "delivery/project_delivery.h"
#include "link/card_probe.h"
#include "model/project_model.h"
#include "render/card_image.h"
#include "render/card_ranges.h"
#include "render/picture_total.h"
#include "render/project_values.h"

namespace ledsign {

// Screen count and both compiled streams, built once and shared read-only by every sign.
struct FleetDelivery::Compiled {
    int screens = 0;
    ByteVector param;
    ByteVector dots;
};

FleetDelivery::FleetDelivery(ProjectModel& project, PortOpener& opener,
                             std::vector<FleetSign> signs, std::vector<TransferObserver*> observers,
                             LocalClock now)
    : project_(project), opener_(opener), signs_(std::move(signs)) {
    transfers_.reserve(signs_.size());
    for (size_t i = 0; i < signs_.size(); ++i) {
        // observers.at(i) throws when there are fewer observers than signs. The callback captures
        // the index, so each transfer prepares only its own sign.
        transfers_.push_back(std::make_unique<ProjectTransfer>(
            opener_, signs_[i].line, [this, i] { return PrepareFor(i); }, *observers.at(i), now));
    }
}

FleetDelivery::~FleetDelivery() = default;

std::vector<TransferReport> FleetDelivery::Run() {
    // Values no card takes are refused for every sign before any port opens or the card's
    // range is judged, as on the single road.
    if (const QString problems = ProjectValueProblems(project_); !problems.isEmpty())
        valueRefusal_ = (ValueProblemsText() + problems).toStdString();
    else if (const CardLimitCheck pictures = CheckProjectPictures(project_); !pictures)
        valueRefusal_ = pictures.message.toStdString();
    // Sized before the threads start, so each worker writes only its own slot and the slots need
    // no lock.
    std::vector<TransferReport> reports(transfers_.size());
    {
        // A jthread joins when it is destroyed at the end of this block, so Run returns only after
        // every transfer has ended.
        std::vector<std::jthread> workers;
        workers.reserve(transfers_.size());
        for (size_t i = 0; i < transfers_.size(); ++i)
            workers.emplace_back([this, &reports, i] { reports[i] = transfers_[i]->Run(); });
    }
    return reports;
}

void FleetDelivery::Cancel() {
    for (const auto& transfer : transfers_)
        transfer->Cancel();
}

const FleetDelivery::Compiled& FleetDelivery::CompileOnce() {
    // std::call_once lets the first caller compile while the rest wait. It also makes compiled_
    // visible to them once they return.
    std::call_once(compileOnce_, [this] {
        auto compiled = std::make_unique<Compiled>();
        compiled->screens = CompileProject(project_, compiled->param, compiled->dots);
        ++compilations_;
        compiled_ = std::move(compiled);
    });
    return *compiled_;
}

PreparedImage FleetDelivery::PrepareFor(size_t sign) {
    PreparedImage image;
    // A value refusal from Run ends preparation before any probe, size check or compile.
    if (!valueRefusal_.empty()) {
        image.refusal = valueRefusal_;
        return image;
    }
    const FleetSign& target = signs_[sign];
    int cardType = target.cardType;
    std::optional<OpenFailure> lineFailure;
    if (target.askCardModel) {
        const int ports[] = {target.line.port};
        const ProbeReport probe = ProbeCard(opener_, ports);
        cardType = probe.cardType.value_or(target.cardType);
        // A line that would not open just now is reported as it is, not waited for again.
        if (!probe.skipped.empty() && !probe.skipped.front().opened &&
            FailureOutlastsARetry(probe.skipped.front().failure))
            lineFailure = probe.skipped.front().failure;
    }
    // Each card's range is judged before the shared image is waited for, as a single send
    // judges it before compiling.
    const ScreenParams& screen = project_.screen;
    // Judged before CompileOnce, so a sign whose card cannot drive the screen never waits for the
    // compile or starts it.
    if (const CardLimitCheck size =
            CheckScreenSize(cardType, screen.ScanMode, screen.Width, screen.Height);
        !size) {
        image.refusal = size.message.toStdString();
        return image;
    }
    const Compiled& compiled = CompileOnce();
    // CheckedImage takes its streams by value, so each sign gets its own copy of the shared const
    // streams.
    image = CheckedImage(cardType, compiled.screens, compiled.param, compiled.dots);
    image.lineFailure = lineFailure;
    return image;
}

}  // namespace ledsign
