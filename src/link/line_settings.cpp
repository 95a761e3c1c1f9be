// Only the kernel's termios2 is used here (no <termios.h>): it sets any speed with BOTHER.
#include "link/line_settings.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <array>
#include <cstdlib>
#include <utility>

namespace ledsign {
namespace {

constexpr std::array<std::pair<int, unsigned>, 18> kClassicSpeeds{{
    {50, B50},
    {75, B75},
    {110, B110},
    {134, B134},
    {150, B150},
    {200, B200},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
}};

unsigned SpeedCode(int baud) {
    for (const auto& [rate, code] : kClassicSpeeds) {
        if (rate == baud)
            return code;
    }
    return BOTHER;
}

// Drivers round to what their clock divider reaches; more than 3 % off garbles every byte.
bool CloseEnough(unsigned actual, int wanted) {
    return std::abs(static_cast<long>(actual) - wanted) * 100 <= static_cast<long>(wanted) * 3;
}

}  // namespace

bool ApplyRawLine(int fd, int baud) {
    if (baud < kMinBaud || baud > kMaxBaud)
        return false;
    termios2 line{};
    if (ioctl(fd, TCGETS2, &line) != 0)
        return false;

    line.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                      IXANY | INPCK | IUCLC | IMAXBEL);
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
    line.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= CS8 | CREAD | CLOCAL;
    const unsigned code = SpeedCode(baud);
    line.c_cflag |= code;
    line.c_ispeed = static_cast<unsigned>(baud);
    line.c_ospeed = static_cast<unsigned>(baud);
    // Reads are paced by poll(); the driver must hand over whatever it has at once.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &line) != 0)
        return false;

    const std::optional<int> actual = LineSpeed(fd);
    return actual && CloseEnough(static_cast<unsigned>(*actual), baud);
}

std::optional<int> LineSpeed(int fd) {
    termios2 line{};
    if (ioctl(fd, TCGETS2, &line) != 0)
        return std::nullopt;
    const unsigned code = line.c_cflag & CBAUD;
    if (code == BOTHER)
        return static_cast<int>(line.c_ospeed);
    for (const auto& [rate, classic] : kClassicSpeeds) {
        if (classic == code)
            return rate;
    }
    // Classic codes above the table (460800 and up) also carry the rate in c_ospeed.
    return static_cast<int>(line.c_ospeed);
}

bool DiscardQueues(int fd, bool input, bool output) {
    if (!input && !output)
        return true;
    const int which = input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH);
    return ioctl(fd, TCFLSH, which) == 0;
}

size_t PendingOutput(int fd) {
    int count = 0;
    return ioctl(fd, TIOCOUTQ, &count) == 0 && count > 0 ? static_cast<size_t>(count) : 0;
}

size_t PendingInput(int fd) {
    int count = 0;
    return ioctl(fd, TIOCINQ, &count) == 0 && count > 0 ? static_cast<size_t>(count) : 0;
}

}  // namespace ledsign
