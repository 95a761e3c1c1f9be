#pragma once
// ListSerialPorts: the serial devices present on this machine, each with the COM number the
// PortMap reaches it by. Listed: UARTs with a driver and real hardware behind them
// (/dev/ttyS*), USB serial adapters (/dev/ttyUSB*), USB modems and CDC-ACM devices
// (/dev/ttyACM*), every existing device (a /dev/serial/by-id link included, which then
// stands for its adapter in place of the kernel's node) the "PORTS" overrides name, and every
// network line they name (tcp://, rfc2217://). A device without a COM number is left out. Thread:
// any.

#include <filesystem>
#include <string>
#include <vector>

#include "link/port_map.h"

namespace ledsign {

struct SerialPortEntry {
    int port = 0;        // COM number
    std::string device;  // "/dev/ttyUSB0", or as the PORTS entry names it
    // The USB adapter's name from its /dev/serial/by-id link ("FTDI FT232R USB UART A1B2C3");
    // for a device named by that link, the kernel's node instead ("/dev/ttyUSB0"). Empty when
    // there is none.
    std::string detail;
    // False when the device exists but this user may not read and write it.
    bool permitted = true;
    std::string text;  // "COM33 (/dev/ttyUSB0, FTDI FT232R USB UART A1B2C3)"
};

// Where the device nodes and the kernel's device tree are; tests point these at a fake tree.
// Paths in the PortMap and in the results stay the real ones ("/dev/..."); only the look-ups
// are redirected.
struct DeviceRoots {
    std::filesystem::path dev = "/dev";
    std::filesystem::path sys = "/sys";
};

// In ascending COM order, one entry per device; empty when nothing is found.
std::vector<SerialPortEntry> ListSerialPorts(const PortMap& ports, const DeviceRoots& roots = {});

// "COM33 (/dev/ttyUSB0)", or with a detail "COM33 (/dev/ttyUSB0, FTDI FT232R A1B2C3)".
std::string SerialPortText(int port, const std::string& device, const std::string& detail = {});

// The adapter's name in a /dev/serial/by-id link name: "usb-FTDI_FT232R_A1B2C3-if00-port0"
// gives "FTDI FT232R A1B2C3".
std::string AdapterNameFromById(const std::string& linkName);

}  // namespace ledsign
