#pragma once
// What `send` hands the transfer: the project compiled into the card image and checked
// against the card model's screen size range and limits.

#include "link/project_transfer.h"
#include "model/project_model.h"

namespace ledsign::cli {

// The compiled streams as they are when they fit the card model, or the refusal text.
PreparedImage CheckedImage(int cardType, int screens, ByteVector param, ByteVector dots);

// Refuses a screen size the card model cannot drive, else compiles the project (this thread
// must be the only one using it) and checks the result.
PreparedImage PrepareCardImage(ProjectModel& project, int cardType);

}  // namespace ledsign::cli
