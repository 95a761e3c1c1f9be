#include "link/serial_port_list.h"

#include <unistd.h>

#include <cerrno>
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

// Where each by-id link leads (resolved under the device root), with the adapter's name.
std::map<fs::path, std::string> AdaptersById(const DeviceRoots& roots) {
    std::map<fs::path, std::string> adapters;
    std::error_code error;
    for (fs::directory_iterator it(roots.dev / "serial" / "by-id", error), end; !error && it != end;
         it.increment(error)) {
        std::error_code ignored;
        const fs::path target = fs::canonical(it->path(), ignored);
        if (!ignored)
            adapters.emplace(target, AdapterNameFromById(it->path().filename().string()));
    }
    return adapters;
}

fs::path Canonical(const fs::path& path) {
    std::error_code ignored;
    fs::path resolved = fs::canonical(path, ignored);
    return ignored ? path : resolved;
}

// The "/dev/..." spelling of a path resolved under the (possibly fake) device root.
std::string RealDevPath(const fs::path& resolved, const DeviceRoots& roots) {
    const fs::path relative = resolved.lexically_relative(Canonical(roots.dev));
    if (relative.empty() || relative.native().starts_with(".."))
        return resolved.string();
    return std::string(kDevPrefix) + relative.string();
}

bool Permitted(const fs::path& path) {
    return ::access(path.c_str(), R_OK | W_OK) == 0 || errno != EACCES;
}

}  // namespace

std::string AdapterNameFromById(const std::string& linkName) {
    std::string_view name = linkName;
    for (const std::string_view bus : {"usb-", "pci-", "platform-"}) {
        if (name.starts_with(bus)) {
            name.remove_prefix(bus.size());
            break;
        }
    }
    // The interface and port suffixes say nothing about the adapter.
    if (const size_t suffix = name.rfind("-if"); suffix != std::string_view::npos && suffix > 0)
        name = name.substr(0, suffix);
    std::string text(name);
    for (char& c : text) {
        if (c == '_')
            c = ' ';
    }
    return text;
}

std::string SerialPortText(int port, const std::string& device, const std::string& detail) {
    return "COM" + std::to_string(port) + " (" + device + (detail.empty() ? "" : ", " + detail) +
           ")";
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

    const std::map<fs::path, std::string> adapters = AdaptersById(roots);
    // A device the settings name by its by-id link is that adapter's entry; the kernel's node
    // for it is not listed a second time under its default number.
    std::map<fs::path, int> named;
    for (const auto& [port, device] : ports.Overrides()) {
        if (found.contains(port) && found[port] == device && !LooksLikeNetworkAddress(device))
            named.emplace(Canonical(Lookup(device, roots)), port);
    }

    std::vector<SerialPortEntry> entries;
    entries.reserve(found.size());
    for (const auto& [port, device] : found) {
        SerialPortEntry entry{port, device, {}, true, {}};
        if (!LooksLikeNetworkAddress(device)) {
            const fs::path node = Canonical(Lookup(device, roots));
            if (const auto owner = named.find(node); owner != named.end() && owner->second != port)
                continue;
            const bool byId = device.find("/serial/by-id/") != std::string::npos;
            // A by-id path already says which adapter it is; the node it leads to is news.
            if (byId) {
                if (RealDevPath(node, roots) != device)
                    entry.detail = RealDevPath(node, roots);
            } else if (const auto adapter = adapters.find(node); adapter != adapters.end())
                entry.detail = adapter->second;
            entry.permitted = Permitted(Lookup(device, roots));
        }
        entry.text = SerialPortText(port, device, entry.detail);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace ledsign
