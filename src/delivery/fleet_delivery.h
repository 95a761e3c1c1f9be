#pragma once
// One project to several signs at once: compiled once, checked against each sign's card model
// (its range and limits), then sent to every sign on a thread of its own. Each sign reports
// through its own TransferObserver, exactly as a single send does; a failure on one sign never
// stops the others.
//
// Compiling reads the project and its text areas' working state: it happens once, on the
// thread of whichever sign needs the image first, while the others wait for it. Nothing else
// may use the project while Run() works (the dialog is modal; the command line has no other
// user).

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "link/byte_stream.h"
#include "link/card_commands.h"
#include "link/project_transfer.h"

namespace ledsign {

class ProjectModel;

// One sign: where it is and whose limits apply.
struct FleetSign {
    CardLine line;
    int cardType = 0;  // the card model (CardType code) whose limits apply
    // Ask the card on `line` for its model before checking (cardType stands when none
    // answers).
    bool askCardModel = false;
};

class FleetDelivery {
  public:
    // One observer a sign, in the order of `signs`; each is called on its sign's thread. The
    // project, opener and observers must outlive Run(). The signs' ports must differ.
    FleetDelivery(ProjectModel& project, PortOpener& opener, std::vector<FleetSign> signs,
                  std::vector<TransferObserver*> observers, LocalClock now = CurrentLocalTime);
    ~FleetDelivery();
    FleetDelivery(const FleetDelivery&) = delete;
    FleetDelivery& operator=(const FleetDelivery&) = delete;

    // Sends to every sign in parallel and returns when all have ended: one report a sign, in
    // the order of the signs.
    std::vector<TransferReport> Run();
    // Every sign stops before its next block. Any thread, async-signal-safe.
    void Cancel();
    // How often the project was compiled (0 or 1 after Run()). Any thread after Run().
    int compilations() const { return compilations_; }

  private:
    struct Compiled;
    PreparedImage PrepareFor(size_t sign);
    const Compiled& CompileOnce();

    ProjectModel& project_;
    PortOpener& opener_;
    std::vector<FleetSign> signs_;
    std::vector<std::unique_ptr<ProjectTransfer>> transfers_;
    std::string valueRefusal_;  // set before the signs' threads start
    std::once_flag compileOnce_;
    std::unique_ptr<Compiled> compiled_;
    int compilations_ = 0;
};

}  // namespace ledsign
