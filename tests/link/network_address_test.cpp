/*
 * Checks ParseNetworkAddress, LooksLikeNetworkAddress and NetworkAddressText against tables of
 * text. Well-formed addresses must parse into scheme, host and port and print back canonically: a
 * lower-case scheme, no trailing slash, and an IPv6 host in brackets. Malformed text that starts
 * with a known scheme fails to parse but is still recognised as a network address, so it is never
 * taken for a device path. Other text is neither.
 */
#include "link/network_address.h"

#include <gtest/gtest.h>

namespace ledsign {
namespace {

TEST(NetworkAddressTest, WellFormedAddresses_ParseAndPrintCanonically) {
    const struct {
        const char* text;
        NetworkScheme scheme;
        const char* host;
        uint16_t port;
        const char* canonical;
    } cases[] = {
        {"tcp://192.168.1.50:8899", NetworkScheme::kRawTcp, "192.168.1.50", 8899,
         "tcp://192.168.1.50:8899"},
        {"rfc2217://sign-2.shop.lan:4001", NetworkScheme::kRfc2217, "sign-2.shop.lan", 4001,
         "rfc2217://sign-2.shop.lan:4001"},
        {"TCP://localhost:1/", NetworkScheme::kRawTcp, "localhost", 1, "tcp://localhost:1"},
        {"rfc2217://[::1]:65535", NetworkScheme::kRfc2217, "::1", 65535, "rfc2217://[::1]:65535"},
    };
    for (const auto& c : cases) {
        const auto address = ParseNetworkAddress(c.text);
        ASSERT_TRUE(address) << c.text;
        EXPECT_TRUE(LooksLikeNetworkAddress(c.text));
        EXPECT_EQ(address->scheme, c.scheme) << c.text;
        EXPECT_EQ(address->host, c.host) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
        EXPECT_EQ(NetworkAddressText(*address), c.canonical);
    }
}

TEST(NetworkAddressTest, MalformedAddresses_AreRejectedButStillNoDevicePath) {
    // Covers missing, zero, out-of-range and non-numeric ports, unclosed or empty brackets,
    // spaces, shell characters and user info.
    for (const char* text :
         {"tcp://", "tcp://host", "tcp://host:", "tcp://:8899", "tcp://host:0", "tcp://host:65536",
          "tcp://host:88a", "tcp://host:-1", "rfc2217://[::1:4001", "rfc2217://[]:4001",
          "tcp://ho st:1", "tcp://host;rm -rf:1", "tcp://user@host:1"}) {
        EXPECT_FALSE(ParseNetworkAddress(text)) << text;
        EXPECT_TRUE(LooksLikeNetworkAddress(text)) << text;
    }
    // Device names, other schemes, a single slash and the empty string are not network addresses
    // at all.
    for (const char* text : {"/dev/ttyUSB0", "COM5", "udp://host:1", "tcp:/host:1", ""}) {
        EXPECT_FALSE(LooksLikeNetworkAddress(text)) << text;
        EXPECT_FALSE(ParseNetworkAddress(text)) << text;
    }
}

}  // namespace
}  // namespace ledsign
