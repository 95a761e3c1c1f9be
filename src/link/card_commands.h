#pragma once
// The control commands: synchronise the card's clock, reset it, force the screen on or off,
// send the daily power schedule. Each is one exchange of its own: open the port, handshake,
// the command, the closing 's' where the command has one, close. Each returns what happened
// and the system's message for it (UTF-8), which the editor shows in a message box and the
// command line prints. The line is closed before the command returns.
//
// They block the calling thread for the exchange: at most about one second, since every
// unanswered reply costs about 250 ms. Any thread may call; exchanges must not overlap on
// one port.

#include <functional>
#include <string>

#include "link/byte_stream.h"
#include "link/card_protocol.h"
#include "link/open_failure.h"

namespace ledsign {

enum class CommandOutcome {
    kSucceeded,
    kOpenFailed,       // the port did not open; nothing was sent
    kConnectFailed,    // the handshake failed; nothing more was sent
    kNotAcknowledged,  // the card did not answer the command with 06; no 's' was sent
};

struct CommandResult {
    CommandOutcome outcome = CommandOutcome::kSucceeded;
    // The system's message; for kOpenFailed followed by a second line with the reason when the
    // opener knew it (see openFailure).
    std::string message;
    OpenFailure openFailure = {};  // kOpenFailed only

    bool succeeded() const { return outcome == CommandOutcome::kSucceeded; }
};

// Where the card is: COM port number and baud rate.
struct CardLine {
    int port = 1;
    int baud = 57600;
};

using LocalClock = std::function<LocalDateTime()>;

// Handshake, the clock frame built from `now()` at the moment of sending, one reply byte (not
// examined), 's'.
CommandResult SyncTimeCommand(PortOpener& opener, CardLine line,
                              const LocalClock& now = CurrentLocalTime);
// Handshake and 's', nothing between: exactly four bytes on the line.
CommandResult ResetCommand(PortOpener& opener, CardLine line);
// Handshake and 'a' 01 / 'a' 02 acknowledged with 06; no closing 's'.
CommandResult ForceOnCommand(PortOpener& opener, CardLine line);
CommandResult ForceOffCommand(PortOpener& opener, CardLine line);
// Handshake and the schedule frame acknowledged with 06, then 's'.
CommandResult PowerScheduleCommand(PortOpener& opener, CardLine line, bool enabled, PowerTime on,
                                   PowerTime off);

}  // namespace ledsign
