/*
 * Reads a serial device's modem-line bits and its driver's error counters through ioctl, and turns
 * the differences between successive readings into line-event bits. ReadModemLines and
 * ReadLineCounters each take one reading or give none when the ioctl fails. LineErrorsBetween maps
 * the counters that changed to LineErrorBit values. LineWatch keeps the previous pair of readings;
 * each Poll compares a fresh pair with it and stores the fresh pair. A stored reading is replaced
 * only when both old and new exist, so a part whose first reading failed in the constructor never
 * yields events.
 */
#include "link/line_state.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

#include "link/comm_events.h"

namespace ledsign {

std::optional<ModemLines> ReadModemLines(int fd) {
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) != 0)
        return std::nullopt;
    return ModemLines{
        .cts = (bits & TIOCM_CTS) != 0,
        .dsr = (bits & TIOCM_DSR) != 0,
        .ring = (bits & TIOCM_RNG) != 0,
        .carrier = (bits & TIOCM_CAR) != 0,
    };
}

std::optional<LineCounters> ReadLineCounters(int fd) {
    serial_icounter_struct counts{};
    if (ioctl(fd, TIOCGICOUNT, &counts) != 0)
        return std::nullopt;
    // The driver's counters are int; going through unsigned keeps a count that passed INT_MAX as
    // its unsigned value instead of sign-extending it, so -1 reads as 4294967295 rather than near
    // 2^64.
    auto total = [](int value) { return static_cast<uint64_t>(static_cast<unsigned>(value)); };
    return LineCounters{
        .breaks = total(counts.brk),
        .frameErrors = total(counts.frame),
        .overruns = total(counts.overrun),
        .parityErrors = total(counts.parity),
        .bufferOverruns = total(counts.buf_overrun),
    };
}

uint32_t LineErrorsBetween(const LineCounters& before, const LineCounters& after) {
    uint32_t bits = 0;
    // Inequality rather than greater-than, so a counter that wrapped between readings still counts
    // as having grown.
    if (after.bufferOverruns != before.bufferOverruns)
        bits |= LineErrorReceiveOverflow;
    if (after.overruns != before.overruns)
        bits |= LineErrorOverrun;
    if (after.parityErrors != before.parityErrors)
        bits |= LineErrorParity;
    if (after.frameErrors != before.frameErrors)
        bits |= LineErrorFrame;
    if (after.breaks != before.breaks)
        bits |= LineErrorBreak;
    return bits;
}

LineWatch::LineWatch(int fd)
    : fd_(fd), lines_(ReadModemLines(fd)), counters_(ReadLineCounters(fd)) {}

uint32_t LineWatch::Poll() {
    uint32_t events = 0;
    if (const std::optional<ModemLines> now = ReadModemLines(fd_); now && lines_) {
        if (now->cts != lines_->cts)
            events |= EventCts;
        if (now->dsr != lines_->dsr)
            events |= EventDsr;
        if (now->carrier != lines_->carrier)
            events |= EventCarrier;
        // The ring event marks a ring arriving, not the line falling again.
        if (now->ring && !lines_->ring)
            events |= EventRing;
        // Stored so the next pass reports only changes made after this one.
        lines_ = now;
    }
    if (const std::optional<LineCounters> now = ReadLineCounters(fd_); now && counters_) {
        const uint32_t errors = LineErrorsBetween(*counters_, *now);
        if (errors & LineErrorBreak)
            events |= EventBreak;
        // Any error bit other than a break raises EventLineError; for example errors 0x18 (frame
        // and break) give both EventBreak and EventLineError.
        if (errors & ~static_cast<uint32_t>(LineErrorBreak))
            events |= EventLineError;
        counters_ = now;
    }
    return events;
}

}  // namespace ledsign
