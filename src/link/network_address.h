#pragma once
// A serial line reached over the network, as a PORTS entry or --port names it:
// "tcp://HOST:PORT" (raw bytes, a device server's TCP server mode) or "rfc2217://HOST:PORT"
// (Telnet COM-Port Control, which also carries the baud rate and 8N1 to the server). HOST is
// a name, an IPv4 address or a bracketed IPv6 address ("[fe80::1]"). Standard C++ only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ledsign {

enum class NetworkScheme { kRawTcp, kRfc2217 };

struct NetworkAddress {
    NetworkScheme scheme = NetworkScheme::kRawTcp;
    std::string host;  // without brackets
    uint16_t port = 0;
};

// True for a text that starts with one of the two schemes (case-insensitive), well formed or
// not: such a text never names a device path.
bool LooksLikeNetworkAddress(std::string_view text);

// None unless the text is a scheme, a non-empty host and a port 1..65535, nothing else.
std::optional<NetworkAddress> ParseNetworkAddress(std::string_view text);

// The canonical text: "tcp://192.168.1.50:8899", "rfc2217://[::1]:4001".
std::string NetworkAddressText(const NetworkAddress& address);

}  // namespace ledsign
