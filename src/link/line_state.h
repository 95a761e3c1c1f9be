#pragma once
// What a serial device tells about its lines besides data: modem-line states and the driver's
// counters of breaks and line errors. Pseudo-terminals and some adapters report neither; then
// the states read as 0 and no errors or breaks are ever seen. Thread: any.

#include <cstdint>
#include <optional>

namespace ledsign {

struct ModemLines {
    bool cts = false;
    bool dsr = false;
    bool ring = false;
    bool carrier = false;
};

// None when the device has no modem lines to report.
std::optional<ModemLines> ReadModemLines(int fd);

// Running totals the driver keeps since the device was opened.
struct LineCounters {
    uint64_t breaks = 0;
    uint64_t frameErrors = 0;
    uint64_t overruns = 0;
    uint64_t parityErrors = 0;
    uint64_t bufferOverruns = 0;
};

// None when the driver keeps no counters.
std::optional<LineCounters> ReadLineCounters(int fd);

// LineErrorBit set for what grew between two readings (a break counts as LineErrorBreak).
uint32_t LineErrorsBetween(const LineCounters& before, const LineCounters& after);

// Turns readings taken pass after pass into line events (CommEventBit): modem lines that
// changed, breaks and line errors that occurred since the previous pass.
class LineWatch {
  public:
    // Takes the first readings; changes are counted from here.
    explicit LineWatch(int fd);
    uint32_t Poll();

  private:
    int fd_;
    std::optional<ModemLines> lines_;
    std::optional<LineCounters> counters_;
};

}  // namespace ledsign
