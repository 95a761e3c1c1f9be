#pragma once
// The timing of a serial line, so that a simulated card is no faster than a real one: at 8N1 a
// byte is 10 bits (start, 8 data, stop), and each direction carries one byte after another.
// Pure arithmetic on time points; the host sleeps until the times it returns.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace ledsign::cardsim {

inline constexpr int kLineBitsPerByte = 10;

// How long `bytes` take on the line at `baud`; zero for an unknown rate (0).
std::chrono::nanoseconds LineTime(size_t bytes, uint32_t baud);

class LinePacer {
  public:
    using Clock = std::chrono::steady_clock;

    // `count` bytes from the PC, taken in at `now`: when the last of them has reached the card.
    // They queue behind bytes still on their way.
    Clock::time_point Inbound(size_t count, uint32_t baud, Clock::time_point now);
    // A reply of `count` bytes sent at `now`: when its last byte has reached the PC.
    Clock::time_point Outbound(size_t count, uint32_t baud, Clock::time_point now);
    // A new line (another PC, a new terminal): nothing is on its way.
    void Reset() { *this = {}; }

  private:
    Clock::time_point inboundFree_{};
    Clock::time_point outboundFree_{};
};

}  // namespace ledsign::cardsim
