/*
 * Tests ListSerialPorts against a fake /dev and /sys built in a temporary directory. The tests
 * check which nodes become COM entries, with their numbers, order and text, and how adapter names
 * from by-id links, PortMap overrides and the permitted flag appear. AdapterNameFromById is also
 * tested on its own. Each test fills a FakeDeviceTree and passes its roots(). Texts flattens the
 * result so a whole listing compares in one expectation.
 */
#include "link/serial_port_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace ledsign {
namespace {

namespace fs = std::filesystem;

// A fake /dev and /sys, removed when the test ends.
class FakeDeviceTree {
  public:
    FakeDeviceTree() {
        // mkdtemp replaces the X's in the buffer itself, so afterwards pattern holds the path of
        // the directory it made.
        std::string pattern = (fs::temp_directory_path() / "ledsign-ports-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            root_ = pattern;
        // Both roots exist even in an empty tree. EmptyTree therefore tests present but empty
        // roots, and MissingRoots covers absent ones.
        fs::create_directories(roots().dev);
        fs::create_directories(roots().sys / "class" / "tty");
    }
    ~FakeDeviceTree() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    DeviceRoots roots() const { return {root_ / "dev", root_ / "sys"}; }

    // Here a device node is a one-byte regular file. The tests depend only on its name, its
    // existence and its permissions.
    void AddNode(const std::string& name) const { std::ofstream(roots().dev / name).put('\0'); }

    // A ttyS node; `driver` says whether a driver is bound, `type` is the port type the 8250
    // driver reports (0 = no UART found), empty for none.
    void AddUart(const std::string& name, bool driver, const std::string& type) const {
        AddNode(name);
        const fs::path tty = roots().sys / "class" / "tty" / name;
        // Making device/driver also makes the tty directory. With no driver, only the bare tty
        // directory exists, and that is how an unbound UART is modelled.
        fs::create_directories(driver ? tty / "device" / "driver" : tty);
        // An empty type writes no type file at all. This is the ttyS5 case, where a driver is
        // bound but no type is reported.
        if (!type.empty())
            std::ofstream(tty / "type") << type << '\n';
    }

  private:
    fs::path root_;
};

// Only the display text is kept, so a failing comparison prints every listed line.
std::vector<std::string> Texts(const std::vector<SerialPortEntry>& entries) {
    std::vector<std::string> texts;
    for (const SerialPortEntry& entry : entries)
        texts.push_back(entry.text);
    return texts;
}

TEST(SerialPortListTest, EmptyTree_ListsNothing) {
    const FakeDeviceTree tree;
    EXPECT_TRUE(ListSerialPorts(PortMap(), tree.roots()).empty());
}

TEST(SerialPortListTest, MissingRoots_ListNothing) {
    EXPECT_TRUE(ListSerialPorts(PortMap(), {"/nonexistent/dev", "/nonexistent/sys"}).empty());
}

// The nodes are added out of order on purpose. The default numbers traced here are ttySn to
// COM(n+1), ttyUSBn to COM(33+n) and ttyACMn to COM(65+n). So ttyS2 is COM3, ttyUSB0 is COM33,
// ttyUSB1 is COM34 and ttyACM0 is COM65, and the result comes back sorted by those numbers.
TEST(SerialPortListTest, PresentDevices_AreListedInComOrderWithTheirNumbers) {
    const FakeDeviceTree tree;
    tree.AddNode("ttyUSB1");
    tree.AddNode("ttyACM0");
    tree.AddNode("ttyUSB0");
    tree.AddUart("ttyS2", true, "4");

    const std::vector<SerialPortEntry> ports = ListSerialPorts(PortMap(), tree.roots());
    EXPECT_EQ(Texts(ports),
              (std::vector<std::string>{"COM3 (/dev/ttyS2)", "COM33 (/dev/ttyUSB0)",
                                        "COM34 (/dev/ttyUSB1)", "COM65 (/dev/ttyACM0)"}));
    ASSERT_EQ(ports.size(), 4u);
    // After sorting, index 1 is ttyUSB0. The entry carries both the COM number and the /dev path
    // used to open it.
    EXPECT_EQ(ports[1].port, 33);
    EXPECT_EQ(ports[1].device, "/dev/ttyUSB0");
}

// Only ttyS0 and ttyS5 survive. ttyS1 reports type 0, ttyS3 has no driver and ttyS4 has no sys
// entry. A missing type file (ttyS5) does not exclude a port; only type 0 does.
TEST(SerialPortListTest, UartNodesWithoutHardware_AreLeftOut) {
    const FakeDeviceTree tree;
    tree.AddUart("ttyS0", true, "4");   // a 16550A found by the driver
    tree.AddUart("ttyS1", true, "0");   // a placeholder the driver registered
    tree.AddUart("ttyS3", false, "4");  // no driver bound
    tree.AddNode("ttyS4");              // not in the kernel's tree at all
    tree.AddUart("ttyS5", true, "");    // driver without a type attribute

    EXPECT_EQ(Texts(ListSerialPorts(PortMap(), tree.roots())),
              (std::vector<std::string>{"COM1 (/dev/ttyS0)", "COM6 (/dev/ttyS5)"}));
}

TEST(SerialPortListTest, DevicesWithoutAComNumber_AndOtherNodes_AreLeftOut) {
    const FakeDeviceTree tree;
    // ttyUSB40 and ttyACM99 fall outside the default numbering. The other names match none of the
    // numbered patterns.
    for (const char* name : {"ttyUSB40", "ttyACM99", "tty0", "ttyUSBx", "console", "ttyAMA0"})
        tree.AddNode(name);
    EXPECT_TRUE(ListSerialPorts(PortMap(), tree.roots()).empty());
}

TEST(SerialPortListTest, Overrides_RenumberDevicesAndAddNamedOnesThatExist) {
    const FakeDeviceTree tree;
    tree.AddNode("ttyUSB0");
    tree.AddNode("ttyUSB40");
    tree.AddNode("ttyACM0");
    fs::create_directories(tree.roots().dev / "serial" / "by-id");
    tree.AddNode("serial/by-id/usb-card");

    // The override moves ttyUSB0 from COM33 to COM5, and COM33 is not listed as well. ttyUSB40,
    // unlisted by default, appears as COM40. The absent ttyUSB9 gives no COM7. The result is still
    // sorted: 5, 40, 65, 200.
    const PortMap map({
        {5, "/dev/ttyUSB0"},    // renumbered: listed as COM5, not COM33
        {40, "/dev/ttyUSB40"},  // beyond the defaults, reachable by the override
        {200, "/dev/serial/by-id/usb-card"},
        {7, "/dev/ttyUSB9"},  // named but absent
    });
    EXPECT_EQ(
        Texts(ListSerialPorts(map, tree.roots())),
        (std::vector<std::string>{"COM5 (/dev/ttyUSB0)", "COM40 (/dev/ttyUSB40)",
                                  "COM65 (/dev/ttyACM0)", "COM200 (/dev/serial/by-id/usb-card)"}));
}

TEST(SerialPortListTest, OverrideOutsideDev_IsCheckedWhereItIs) {
    const FakeDeviceTree tree;
    // This path sits beside dev rather than inside it. It shows that an override is checked where
    // it points, not under the dev root.
    const fs::path link = tree.roots().dev.parent_path() / "sim-link";
    std::ofstream(link).put('\0');
    const PortMap map({{12, link.string()}, {13, (link.string() + "-gone")}});

    const std::vector<SerialPortEntry> ports = ListSerialPorts(map, tree.roots());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].port, 12);
    EXPECT_EQ(ports[0].text, "COM12 (" + link.string() + ")");
}

TEST(SerialPortListTest, NetworkOverrides_AreListedAsConfiguredWithTheirAddress) {
    const FakeDeviceTree tree;
    // Network addresses are not looked for on disk. They are listed as configured even in an empty
    // tree.
    const PortMap map({{20, "tcp://192.168.1.50:8899"}, {21, "rfc2217://sign-2.shop.lan:4001"}});
    EXPECT_EQ(Texts(ListSerialPorts(map, tree.roots())),
              (std::vector<std::string>{"COM20 (tcp://192.168.1.50:8899)",
                                        "COM21 (rfc2217://sign-2.shop.lan:4001)"}));
}

TEST(SerialPortListTest, ByIdLinks_NameTheAdapterOfEachUsbDevice) {
    const FakeDeviceTree tree;
    tree.AddNode("ttyUSB0");
    tree.AddNode("ttyUSB1");
    tree.AddNode("ttyACM0");
    const fs::path byId = tree.roots().dev / "serial" / "by-id";
    fs::create_directories(byId);
    fs::create_symlink("../../ttyUSB0", byId / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    fs::create_symlink("../../ttyACM0", byId / "usb-Arduino_Uno_7543-if00");
    // The dangling link adds nothing. ttyUSB1 has no link, so its text has no adapter name.
    fs::create_symlink("../../ttyUSB7", byId / "usb-gone-if00-port0");  // dangling

    EXPECT_EQ(Texts(ListSerialPorts(PortMap(), tree.roots())),
              (std::vector<std::string>{"COM33 (/dev/ttyUSB0, FTDI FT232R USB UART A1B2C3)",
                                        "COM34 (/dev/ttyUSB1)",
                                        "COM65 (/dev/ttyACM0, Arduino Uno 7543)"}));
}

TEST(SerialPortListTest, PortsEntryNamingAByIdLink_KeepsItsNumberAndHidesTheKernelNode) {
    const FakeDeviceTree tree;
    tree.AddNode("ttyUSB0");
    tree.AddNode("ttyUSB1");
    const fs::path byId = tree.roots().dev / "serial" / "by-id";
    fs::create_directories(byId);
    // After a reboot the adapter came up as ttyUSB1; COM40 follows it.
    fs::create_symlink("../../ttyUSB1", byId / "usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");

    const std::string link = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0";
    const std::vector<SerialPortEntry> ports = ListSerialPorts(PortMap({{40, link}}), tree.roots());
    EXPECT_EQ(Texts(ports), (std::vector<std::string>{"COM33 (/dev/ttyUSB0)",
                                                      "COM40 (" + link + ", /dev/ttyUSB1)"}));
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports[1].device, link) << "the card is opened through the link";
}

TEST(SerialPortListTest, DeviceTheUserMayNotOpen_IsListedAsNotPermitted) {
    // Root opens a device whatever its mode bits, so an unpermitted entry cannot be produced and
    // the test is skipped.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may open any device";
    const FakeDeviceTree tree;
    tree.AddNode("ttyUSB0");
    tree.AddNode("ttyUSB1");
    // With all permission bits removed, the node is still listed but marked not permitted rather
    // than dropped.
    fs::permissions(tree.roots().dev / "ttyUSB1", fs::perms::none);
    const std::vector<SerialPortEntry> ports = ListSerialPorts(PortMap(), tree.roots());
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_TRUE(ports[0].permitted);
    EXPECT_FALSE(ports[1].permitted);
}

// The cases show that the usb- or pci- prefix and the -ifNN and -portN suffix are removed.
// Underscores become spaces and hyphens inside the name stay, so a trailing underscore leaves a
// trailing space, as in "1a86 USB2.0-Ser ".
TEST(SerialPortListTest, AdapterNameFromById_DropsBusAndInterfaceAndSpacesTheWords) {
    const struct {
        const char* link;
        const char* name;
    } cases[] = {
        {"usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "FTDI FT232R USB UART A1B2C3"},
        {"usb-Prolific_Technology_Inc._USB-Serial_Controller-if00-port0",
         "Prolific Technology Inc. USB-Serial Controller"},
        {"usb-1a86_USB2.0-Ser_-if00-port0", "1a86 USB2.0-Ser "},
        {"pci-0000:00:16.3", "0000:00:16.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdapterNameFromById(c.link), c.name) << c.link;
}

}  // namespace
}  // namespace ledsign
