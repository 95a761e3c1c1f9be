#include "link/serial_port_list.h"

#include <charconv>
#include <fstream>
#include <map>
#include <string_view>
#include <system_error>

#include "link/network_address.h"

namespace ledsign {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDevPrefix = "/dev/";

bool HasDigitsAfter(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || name.size() == prefix.size())
        return false;
    for (const char c : name.substr(prefix.size())) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// A /dev/... path looked up under the (possibly fake) device root.
fs::path Lookup(const std::string& device, const DeviceRoots& roots) {
    if (std::string_view(device).starts_with(kDevPrefix))
        return roots.dev / device.substr(kDevPrefix.size());
    return device;
}

// The 8250 driver registers a node for every possible legacy port; only those it found a
// UART for have a port type other than 0 ("unknown").
bool UartPresent(const std::string& name, const DeviceRoots& roots) {
    const fs::path tty = roots.sys / "class" / "tty" / name;
    if (!Exists(tty / "device" / "driver"))
        return false;
    std::ifstream typeFile(tty / "type");
    std::string type;
    if (!(typeFile >> type))
        return true;  // no type attribute: the driver alone vouches for it
    int value = 0;
    const auto [end, error] = std::from_chars(type.data(), type.data() + type.size(), value);
    return error != std::errc() || value != 0;
}

}  // namespace

std::string SerialPortText(int port, const std::string& device) {
    return "COM" + std::to_string(port) + " (" + device + ")";
}

std::vector<SerialPortEntry> ListSerialPorts(const PortMap& ports, const DeviceRoots& roots) {
    std::map<int, std::string> found;

    std::error_code error;
    for (fs::directory_iterator it(roots.dev, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        const bool uart = HasDigitsAfter(name, "ttyS");
        if (!uart && !HasDigitsAfter(name, "ttyUSB") && !HasDigitsAfter(name, "ttyACM"))
            continue;
        const std::string device = std::string(kDevPrefix) + name;
        const std::optional<int> port = ports.PortForDevice(device);
        if (!port || (uart && !UartPresent(name, roots)))
            continue;
        found.emplace(*port, device);
    }
    // A device named in the settings is wanted even where the scan would not look. A network
    // line is listed as configured: whether its server answers shows only when it is opened.
    for (const auto& [port, device] : ports.Overrides()) {
        if (LooksLikeNetworkAddress(device) || Exists(Lookup(device, roots)))
            found[port] = device;
    }

    std::vector<SerialPortEntry> entries;
    entries.reserve(found.size());
    for (const auto& [port, device] : found)
        entries.push_back({port, device, SerialPortText(port, device)});
    return entries;
}

}  // namespace ledsign
