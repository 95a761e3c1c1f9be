/*
 * Maps COM numbers to device paths and back. SetOverride and SetDirect store an entry only for a
 * number in 1..1024 with a non-empty path, and an override always wins over the default. Otherwise
 * three fixed ranges of 32 give COM1-96 a path. PortForDevice reverses this: it checks overrides
 * first, then parses the index after a range prefix.
 */
#include "link/port_map.h"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>

namespace ledsign {
namespace {

struct DefaultRange {
    int firstPort;
    std::string_view prefix;
};

// Each range covers 32 port numbers, device indexes 0-31.
constexpr int kRangeLength = 32;
// The ranges follow each other: 1-32, 33-64 and 65-96. Numbers from 97 up have no default.
constexpr std::array<DefaultRange, 3> kDefaultRanges{{
    {1, "/dev/ttyS"},
    {33, "/dev/ttyUSB"},
    {65, "/dev/ttyACM"},
}};

bool InRange(int port) {
    return port >= kFirstPortNumber && port <= kLastPortNumber;
}

}  // namespace

PortMap::PortMap(const std::map<int, std::string>& overrides) {
    for (const auto& [port, device] : overrides)
        SetOverride(port, device);
}

void PortMap::SetOverride(int port, std::string device) {
    if (InRange(port) && !device.empty())
        overrides_[port] = std::move(device);
}

void PortMap::SetDirect(int port, std::string device) {
    // This is the same check as SetOverride, so an ignored entry is not marked direct either.
    if (InRange(port) && !device.empty()) {
        overrides_[port] = std::move(device);
        direct_.insert(port);
    }
}

std::string PortMap::DevicePath(int port) const {
    if (const auto it = overrides_.find(port); it != overrides_.end())
        return it->second;
    return DefaultDevicePath(port);
}

std::optional<int> PortMap::PortForDevice(const std::string& device) const {
    // The overrides are scanned in ascending port order. If two numbers name the same path, the
    // lowest number is returned.
    for (const auto& [port, path] : overrides_) {
        if (path == device)
            return port;
    }
    for (const DefaultRange& range : kDefaultRanges) {
        if (!std::string_view(device).starts_with(range.prefix))
            continue;
        const std::string_view digits = std::string_view(device).substr(range.prefix.size());
        // Only the kernel's own spelling: no sign, no leading zero, at most two digits.
        if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0'))
            continue;
        int index = -1;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), index);
        if (error != std::errc() || end != digits.data() + digits.size() || index < 0 ||
            index >= kRangeLength)
            continue;
        // Example: "/dev/ttyUSB3" gives 33 + 3 = 36.
        const int port = range.firstPort + index;
        // A default slot taken over by an override leads elsewhere now.
        if (overrides_.contains(port))
            continue;
        return port;
    }
    return std::nullopt;
}

std::string PortMap::DefaultDevicePath(int port) {
    for (const DefaultRange& range : kDefaultRanges) {
        // Example: port 70 is in the third range, which gives "/dev/ttyACM" plus "5".
        if (port >= range.firstPort && port < range.firstPort + kRangeLength)
            return std::string(range.prefix) + std::to_string(port - range.firstPort);
    }
    return {};
}

}  // namespace ledsign
