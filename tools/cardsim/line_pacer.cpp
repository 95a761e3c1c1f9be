/*
 * Converts byte counts into serial-line durations and remembers, separately for each direction,
 * when that direction next falls idle. Inbound and Outbound both go through Carry, so each new
 * batch starts at the later of `now` and the end of the previous batch.
 */
#include "cardsim/line_pacer.h"

#include <algorithm>

namespace ledsign::cardsim {

std::chrono::nanoseconds LineTime(size_t bytes, uint32_t baud) {
    // A zero rate would divide by zero below, so it yields a zero duration instead.
    if (baud == 0)
        return {};
    // Rounded up: a paced line is never faster than the real one.
    const uint64_t bits = static_cast<uint64_t>(bytes) * kLineBitsPerByte;
    // Ceiling division: at 57600 baud, 6 bytes are 60 bits, and (60·10⁹ + 57599) / 57600 gives
    // 1,041,667 ns.
    return std::chrono::nanoseconds((bits * 1'000'000'000 + baud - 1) / baud);
}

namespace {

LinePacer::Clock::time_point Carry(LinePacer::Clock::time_point& freeAt, size_t count,
                                   uint32_t baud, LinePacer::Clock::time_point now) {
    // With no rate nothing is paced, `freeAt` is left as it was, and the bytes count as arrived at
    // `now`.
    if (baud == 0)
        return now;
    // A batch queues behind bytes still on the line. If `freeAt` is 5 ms ahead of `now`, the new
    // batch ends 5 ms plus its own line time from `now`.
    freeAt = std::max(freeAt, now) + LineTime(count, baud);
    return freeAt;
}

}  // namespace

LinePacer::Clock::time_point LinePacer::Inbound(size_t count, uint32_t baud,
                                                Clock::time_point now) {
    return Carry(inboundFree_, count, baud, now);
}

LinePacer::Clock::time_point LinePacer::Outbound(size_t count, uint32_t baud,
                                                 Clock::time_point now) {
    return Carry(outboundFree_, count, baud, now);
}

}  // namespace ledsign::cardsim
