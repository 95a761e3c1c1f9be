/*
 * Reads the output speed the terminal driver holds for fd via TCGETS2; -1 on failure.
 */
#include "driver_speed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace ledsign::test {

int DriverOutputSpeed(int fd) {
    termios2 line{};
    if (ioctl(fd, TCGETS2, &line) != 0)
        return -1;
    return static_cast<int>(line.c_ospeed);
}

}  // namespace ledsign::test
