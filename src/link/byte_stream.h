#pragma once
// The one seam between the card exchanges and whatever carries their bytes: the POSIX serial
// port (CnComm), an in-memory scripted port in unit tests, or a pseudo-terminal to the card
// simulator. Standard C++ only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "link/open_failure.h"

namespace ledsign {

class ByteStream {
  public:
    virtual ~ByteStream() = default;

    // Writes every byte; returns how many were written (fewer only on a line failure).
    virtual size_t Write(std::span<const uint8_t> bytes) = 0;
    // Reads up to count bytes with the card link's timing: returns when count bytes have
    // arrived, 250 ms after the read began, or 100 ms after the last byte, whichever comes
    // first. May return fewer bytes (none on silence).
    virtual std::vector<uint8_t> Read(size_t count) = 0;
    // True once the line is known to have dropped (the device hung up, the connection closed):
    // nothing more will arrive. A line that cannot tell always says false.
    virtual bool LineDropped() const { return false; }
};

// Opens port number `port` (COM n) at `baud`; none when it cannot be opened. Card exchanges
// take one so that tests can hand them a scripted stream instead of a real port.
// Implementations allow concurrent calls from several threads (the start-up probe).
class PortOpener {
  public:
    virtual ~PortOpener() = default;
    virtual std::unique_ptr<ByteStream> Open(int port, int baud) = 0;
    // The same, and on failure `why` says what stood in the way. An opener that cannot tell
    // leaves the kind kUnknown (the default).
    virtual std::unique_ptr<ByteStream> OpenWithReason(int port, int baud, OpenFailure& why) {
        std::unique_ptr<ByteStream> stream = Open(port, baud);
        if (!stream)
            why = OpenFailure{OpenFailureKind::kUnknown, port, {}, 0, baud};
        return stream;
    }
};

}  // namespace ledsign
