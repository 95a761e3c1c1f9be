/*
 * Checks PortMap's two-way translation between COM numbers and device paths: the default
 * numbering, overrides that replace it, which overrides are dropped, and which device names get no
 * number.
 */
#include "link/port_map.h"

#include <gtest/gtest.h>

namespace ledsign {
namespace {

// COMn falls in block (n-1)/32, at device (n-1)%32: COM33 gives block 1 and device 0, hence
// /dev/ttyUSB0. Numbers 97 to 1024 are valid but have no default, so like 0, -1 and 1025 they map
// to an empty path.
TEST(PortMapTest, DefaultRanges_MapEachBlockOf32ToItsDeviceFamily) {
    const struct {
        int port;
        const char* device;
    } cases[] = {
        {1, "/dev/ttyS0"},
        {32, "/dev/ttyS31"},
        {33, "/dev/ttyUSB0"},
        {64, "/dev/ttyUSB31"},
        {65, "/dev/ttyACM0"},
        {96, "/dev/ttyACM31"},
        {97, ""},
        {1024, ""},
        {0, ""},
        {-1, ""},
        {1025, ""},
    };
    const PortMap map;
    for (const auto& c : cases) {
        EXPECT_EQ(map.DevicePath(c.port), c.device) << "COM" << c.port;
        if (*c.device != '\0') {
            EXPECT_EQ(map.PortForDevice(c.device), c.port) << c.device;
        }
    }
}

TEST(PortMapTest, Override_ReplacesTheDefaultBothWays) {
    const PortMap map({{5, "/dev/ttyUSB0"}, {200, "/dev/serial/by-id/usb-card"}});

    EXPECT_EQ(map.DevicePath(5), "/dev/ttyUSB0");
    EXPECT_EQ(map.DevicePath(200), "/dev/serial/by-id/usb-card");
    EXPECT_EQ(map.PortForDevice("/dev/ttyUSB0"), 5);
    EXPECT_EQ(map.PortForDevice("/dev/serial/by-id/usb-card"), 200);
    // COM5's default device is no longer reached by any number.
    EXPECT_EQ(map.PortForDevice("/dev/ttyS4"), std::nullopt);
    // Untouched slots keep their defaults.
    EXPECT_EQ(map.DevicePath(34), "/dev/ttyUSB1");
}

// Numbers outside 1 to 1024 and empty devices are dropped without a trace, so COM7 keeps its
// default /dev/ttyS6.
TEST(PortMapTest, InvalidOverrides_AreIgnored) {
    PortMap map({{0, "/dev/ttyUSB0"}, {1025, "/dev/ttyUSB1"}, {7, ""}});
    map.SetOverride(-3, "/dev/ttyACM0");

    EXPECT_TRUE(map.Overrides().empty());
    EXPECT_EQ(map.DevicePath(7), "/dev/ttyS6");
}

// Only exact default names get a number: no leading zeros, no trailing characters, and indices 0
// to 31 only.
TEST(PortMapTest, DevicesOutsideTheDefaults_HaveNoNumber) {
    const PortMap map;
    for (const char* device : {"/dev/ttyS32", "/dev/ttyUSB01", "/dev/ttyUSB", "/dev/ttyUSB-1",
                               "/dev/ttyACM100", "/dev/ttyS1x", "/dev/pts/3", ""}) {
        EXPECT_EQ(map.PortForDevice(device), std::nullopt) << device;
    }
}

}  // namespace
}  // namespace ledsign
