/*
 * Parses and prints network line addresses. ParseNetworkAddress strips a case-insensitive scheme
 * and one trailing slash, then splits host from port at a closing bracket or at the last colon,
 * checks the host's characters and requires a decimal port from 1 to 65535. NetworkAddressText
 * rebuilds the text with the lowercase scheme and brackets around any host holding a colon, so a
 * parsed address prints back in one canonical form.
 */
#include "link/network_address.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace ledsign {
namespace {

constexpr std::string_view kTcpScheme = "tcp://";
constexpr std::string_view kRfc2217Scheme = "rfc2217://";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

bool ValidHostName(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

}  // namespace

bool LooksLikeNetworkAddress(std::string_view text) {
    return StartsWithNoCase(text, kTcpScheme) || StartsWithNoCase(text, kRfc2217Scheme);
}

std::optional<NetworkAddress> ParseNetworkAddress(std::string_view text) {
    NetworkAddress address;
    if (StartsWithNoCase(text, kTcpScheme)) {
        text.remove_prefix(kTcpScheme.size());
    } else if (StartsWithNoCase(text, kRfc2217Scheme)) {
        address.scheme = NetworkScheme::kRfc2217;
        text.remove_prefix(kRfc2217Scheme.size());
    } else {
        return std::nullopt;
    }
    // A trailing slash is what people paste from a browser.
    if (text.ends_with('/'))
        text.remove_suffix(1);

    std::string_view host;
    std::string_view port;
    if (text.starts_with('[')) {
        // For "[fe80::1]:4001", close is 8, host becomes "fe80::1" and port "4001"; a bracket not
        // followed directly by ':' fails.
        const size_t close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return std::nullopt;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
        // Accepts letters, digits, ':', '.' and '%'.
        const bool ipv6 = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.' ||
                   c == '%' || std::isalnum(static_cast<unsigned char>(c));
        });
        if (!ipv6)
            return std::nullopt;
    } else {
        // The last colon splits host from port, so an unbracketed IPv6 host such as "::1:80"
        // leaves "::1" as host, which ValidHostName rejects.
        const size_t colon = text.rfind(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (!ValidHostName(host))
            return std::nullopt;
    }
    unsigned value = 0;
    // from_chars takes no sign or spaces; the end check rejects trailing text such as "80x", and a
    // value too large for unsigned comes back as an error.
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value == 0 ||
        value > 65535)
        return std::nullopt;
    address.host = std::string(host);
    address.port = static_cast<uint16_t>(value);
    return address;
}

std::string NetworkAddressText(const NetworkAddress& address) {
    std::string text = address.scheme == NetworkScheme::kRfc2217 ? std::string(kRfc2217Scheme)
                                                                 : std::string(kTcpScheme);
    // A colon marks an IPv6 host; the brackets let ParseNetworkAddress split it again.
    if (address.host.find(':') != std::string::npos)
        text += "[" + address.host + "]";
    else
        text += address.host;
    return text + ":" + std::to_string(address.port);
}

}  // namespace ledsign
