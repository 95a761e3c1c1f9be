#pragma once
// The COM number for a port as an operator names it: "COM5", "com5" or "5", a device path
// (absolute, relative to the current folder, or the name of a file here), or a network line
// ("tcp://HOST:PORT", "rfc2217://HOST:PORT"). A device or line that no number leads to gets
// one made up for it in the PortMap (SetDirect), so that failures name the device alone.
// One rule for the command line, the agent and the editor. Standard C++ only. Thread: any.

#include <optional>
#include <string>
#include <string_view>

#include "link/port_map.h"

namespace ledsign {

// The number of "COM5", "com5" or "5" within 1..1024; none otherwise.
std::optional<int> ComNumberFromText(std::string_view text);
// True when text names a device rather than a COM number: a path or an existing file's name.
bool IsDevicePathText(std::string_view text);
// True when text names the line itself: a device path or a network address.
bool NamesLineDirectly(std::string_view text);
// The highest COM number that leads nowhere yet (kLastPortNumber when all are taken).
int HighestFreePortNumber(const PortMap& ports);
// The lowest COM number above the fixed defaults (COM97 on) that leads nowhere yet: the
// number offered for a new network port. None when all are taken.
std::optional<int> FirstFreeExtraPortNumber(const PortMap& ports);

enum class PortTextError {
    kNone,
    kBadText,            // neither a COM number, nor a device path, nor a network address
    kBadNetworkAddress,  // a tcp:// or rfc2217:// text that is not HOST:PORT
    kNoDevice,           // a COM number with no device behind it (above COM96, not mapped)
};

struct PortTextResult {
    int port = 0;  // set unless the text was bad
    PortTextError error = PortTextError::kNone;
    // The device or address the text named (absolute, normalised); empty for a COM number.
    std::string device;
};

// Resolves text against ports, adding a direct entry for a device or line without a number.
PortTextResult PortForText(std::string_view text, PortMap& ports);

}  // namespace ledsign
