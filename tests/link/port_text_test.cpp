/*
 * Checks how PortForText turns the text a user types into a COM number and device, registering
 * paths and network addresses that have no number as direct lines on the given PortMap, and how
 * the free-number helpers pick numbers for such lines.
 */
#include "link/port_text.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ledsign {
namespace {

// A COM name or bare digits give their number; a device with a default keeps it (ttyUSB3 is 33 + 3
// = 36); other paths and tcp or rfc2217 addresses get 1024, the highest free number. Paths are
// normalized first, so /dev/../dev/ttyS0 is COM1.
TEST(PortTextTest, EachKindOfTextGivesItsNumberOrItsError) {
    const struct {
        const char* text;
        int port;
        PortTextError error;
        const char* device;
    } cases[] = {
        {"COM5", 5, PortTextError::kNone, ""},
        {"com12", 12, PortTextError::kNone, ""},
        {"7", 7, PortTextError::kNone, ""},
        {"COM1024", 0, PortTextError::kNoDevice, ""},  // above COM96 and not mapped
        {"COM0", 0, PortTextError::kBadText, ""},
        {"COM1025", 0, PortTextError::kBadText, ""},
        {"COMX", 0, PortTextError::kBadText, ""},
        {"", 0, PortTextError::kBadText, ""},
        {"/dev/ttyUSB3", 36, PortTextError::kNone, "/dev/ttyUSB3"},  // its default number
        {"/dev/pts/7/", 1024, PortTextError::kNone, "/dev/pts/7"},   // a number made up
        {"/dev/../dev/ttyS0", 1, PortTextError::kNone, "/dev/ttyS0"},
        {"tcp://127.0.0.1:5000", 1024, PortTextError::kNone, "tcp://127.0.0.1:5000"},
        {"rfc2217://[::1]:4001", 1024, PortTextError::kNone, "rfc2217://[::1]:4001"},
        {"tcp://127.0.0.1", 0, PortTextError::kBadNetworkAddress, ""},
        {"TCP://host:0", 0, PortTextError::kBadNetworkAddress, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PortMap ports;
        const PortTextResult result = PortForText(c.text, ports);
        EXPECT_EQ(result.error, c.error);
        if (c.error == PortTextError::kNone) {
            EXPECT_EQ(result.port, c.port);
            EXPECT_EQ(result.device, c.device);
            // Only the made-up number becomes a direct line; a real COM number never does.
            EXPECT_EQ(ports.IsDirect(result.port), c.port == 1024);
        }
    }
}

// Text already named in the map reuses its number and leaves the two overrides as they were.
TEST(PortTextTest, DeviceOrLineAlreadyMapped_KeepsItsNumberAndAddsNothing) {
    PortMap ports({{200, "tcp://127.0.0.1:5000"}, {5, "/dev/ttyUSB0"}});
    EXPECT_EQ(PortForText("tcp://127.0.0.1:5000", ports).port, 200);
    EXPECT_EQ(PortForText("/dev/ttyUSB0", ports).port, 5);
    EXPECT_EQ(PortForText("COM200", ports).port, 200);
    EXPECT_FALSE(ports.IsDirect(200));
    EXPECT_EQ(ports.Overrides().size(), 2u);
}

TEST(PortTextTest, RelativeDevicePathIsTakenFromTheCurrentFolder) {
    const auto here = std::filesystem::current_path();
    PortMap ports;
    const PortTextResult result = PortForText("./sim/ledcard", ports);
    EXPECT_EQ(result.error, PortTextError::kNone);
    EXPECT_EQ(result.device, (here / "sim/ledcard").lexically_normal().string());
}

// With 1024 taken, the highest free number is 1023; extra numbers start at 97, just above the
// defaults, so with 97 and 98 taken the first free one is 99. Once 97 up to kLastPortNumber are
// all used, there is none.
TEST(PortTextTest, FreeNumbers_HighestForDirectLines_FirstAboveTheDefaultsForNewPorts) {
    PortMap ports({{1024, "tcp://a:1"}, {97, "tcp://b:1"}, {98, "tcp://c:1"}});
    EXPECT_EQ(HighestFreePortNumber(ports), 1023);
    EXPECT_EQ(FirstFreeExtraPortNumber(ports), 99);
    PortMap full;
    for (int n = 97; n <= kLastPortNumber; ++n)
        full.SetOverride(n, "tcp://h:1");
    EXPECT_EQ(FirstFreeExtraPortNumber(full), std::nullopt);
}

}  // namespace
}  // namespace ledsign
