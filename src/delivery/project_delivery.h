#pragma once
// Delivering a project to a card: compile it for the card model whose limits apply, refuse
// what that model cannot take (screen size, screen count, data size) before any port opens,
// then send it in blocks and report through a TransferObserver. The command line, the
// editor's send dialog and any other front end take this one road; they differ only in how
// they show the observer's calls.
//
// Compiling reads the project and uses its text areas' working state: while a delivery runs
// nothing else may use the project (the send dialog is modal, the command line has no other
// user), and never while the preview plays.

#include <functional>

#include "link/byte_stream.h"
#include "link/card_commands.h"
#include "link/project_transfer.h"
#include "model/area.h"

namespace ledsign {

class ProjectModel;

// Compiled streams checked against the limits of card model `cardType` (CardType code): the
// streams as they are when they fit, else the refusal that is the status line.
PreparedImage CheckedImage(int cardType, int screens, ByteVector param, ByteVector dots);

// The project compiled for card model `cardType` and checked: a screen size the model cannot
// drive is refused before anything is compiled.
PreparedImage PrepareCardImage(ProjectModel& project, int cardType);

// Where the project goes and whose limits apply.
struct DeliveryTarget {
    CardLine line;
    int cardType = 0;  // the card model (CardType code) whose limits apply
    // Ask the card on `line` for its model before compiling (when no card named it earlier);
    // `cardType` stands when none answers.
    bool askCardModel = false;
    // The line already failed to open when the caller asked the card: reported as the
    // transfer's open failure, without waiting for the line a second time.
    std::optional<OpenFailure> lineFailure = std::nullopt;
};

// Runs the compile and returns when it is done. A caller driving many lines at once can run
// every compile on one thread of its own, so that the fonts are loaded once, not per line.
using CompileRunner = std::function<void(const std::function<void()>& compile)>;

class ProjectDelivery {
  public:
    // The project, opener and observer must outlive Run(). `now` gives the clock frame's time.
    // Without `compileOn` the project is compiled on the thread that calls Run(); the card
    // model question and the line work stay on that thread either way.
    ProjectDelivery(ProjectModel& project, PortOpener& opener, DeliveryTarget target,
                    TransferObserver& observer, LocalClock now = CurrentLocalTime,
                    CompileRunner compileOn = {});

    // Compiles, checks and sends on the calling thread; the observer is called on it. Ends
    // with OnFinished and returns the same report.
    TransferReport Run();
    // Stops before the next block; the card gets no closing 's'. Any thread, async-signal-safe.
    void Cancel() { transfer_.Cancel(); }
    // 0 while running or before Run(), then 1 or -1. Any thread.
    TransferState state() const { return transfer_.state(); }

  private:
    PreparedImage Prepare();

    ProjectModel& project_;
    PortOpener& opener_;
    DeliveryTarget target_;
    CompileRunner compileOn_;
    ProjectTransfer transfer_;
};

}  // namespace ledsign
