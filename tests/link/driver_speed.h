#pragma once
// The speed a terminal driver holds, read with the kernel's termios2 (which <termios.h>
// cannot express for rates like 28800). Kept in its own file: the two headers clash.

namespace ledsign::test {

// -1 when the settings cannot be read.
int DriverOutputSpeed(int fd);

}  // namespace ledsign::test
