#pragma once
// Line settings of an open serial device (a UART, a USB adapter or a pseudo-terminal), kept
// apart because they need the kernel's termios2, whose header cannot meet <termios.h>.
// Thread: any, on a descriptor the caller owns.

#include <cstddef>
#include <optional>

namespace ledsign {

inline constexpr int kMinBaud = 50;
inline constexpr int kMaxBaud = 4'000'000;

// Raw 8 data bits, no parity, one stop bit at `baud`, reads never blocking in the driver.
// Hardware flow control and DTR on close (HUPCL) are left as the driver had them; software
// flow control and every byte translation are switched off, since the card's frames are
// binary; the carrier line is ignored (CLOCAL), as card adapters often leave it floating. A rate
// outside kMinBaud..kMaxBaud, or one the driver does not take within 3 %, fails. Speeds without a
// classic Bnnn constant (28800) use BOTHER.
bool ApplyRawLine(int fd, int baud);

// The output speed the driver reports, none when it cannot be read.
std::optional<int> LineSpeed(int fd);

// Discards what the driver holds: received bytes and/or bytes not yet sent.
bool DiscardQueues(int fd, bool input, bool output);

// Bytes the driver still holds for sending; 0 when it cannot tell.
size_t PendingOutput(int fd);
// Bytes received and waiting to be read; 0 when it cannot tell.
size_t PendingInput(int fd);

}  // namespace ledsign
