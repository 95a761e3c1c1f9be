#include "link/port_text.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "link/network_address.h"

namespace ledsign {

namespace {

bool StartsWithComIgnoringCase(std::string_view text) {
    return text.size() >= 3 && std::toupper(static_cast<unsigned char>(text[0])) == 'C' &&
           std::toupper(static_cast<unsigned char>(text[1])) == 'O' &&
           std::toupper(static_cast<unsigned char>(text[2])) == 'M';
}

std::string AbsoluteDevicePath(std::string_view text) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(text), error);
    // If the path cannot be made absolute, the text is normalised as given and the error is not
    // reported.
    if (error)
        path = std::filesystem::path(text);
    std::string normal = path.lexically_normal().string();
    // "/dev/pts/" and "/dev/pts" are one device; the map compares texts.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

}  // namespace

std::optional<int> ComNumberFromText(std::string_view text) {
    // Example: "com0012" yields 12. "12345" fails the four-digit limit, and "COM" alone leaves no
    // digits.
    std::string_view digits = StartsWithComIgnoringCase(text) ? text.substr(3) : text;
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    int number = 0;
    // The result is not checked, because the digits were already validated and four digits always
    // fit an int.
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (number < kFirstPortNumber || number > kLastPortNumber)
        return std::nullopt;
    return number;
}

bool IsDevicePathText(std::string_view text) {
    // A COM number is tested first, so "5" stays COM5 even if a file named 5 exists in the current
    // folder.
    if (text.empty() || LooksLikeNetworkAddress(text) || ComNumberFromText(text))
        return false;
    std::error_code error;
    // Any text with a slash counts, even if nothing exists there. A missing path therefore fails
    // later, when the line is opened, instead of as bad text.
    return text.find('/') != std::string_view::npos ||
           std::filesystem::exists(std::filesystem::path(text), error);
}

bool NamesLineDirectly(std::string_view text) {
    return LooksLikeNetworkAddress(text) || IsDevicePathText(text);
}

int HighestFreePortNumber(const PortMap& ports) {
    for (int n = kLastPortNumber; n >= kFirstPortNumber; --n) {
        // Searching down from 1024 hands out numbers far from the defaults: on an empty map the
        // first direct device gets COM1024.
        if (ports.DevicePath(n).empty())
            return n;
    }
    return kLastPortNumber;
}

std::optional<int> FirstFreeExtraPortNumber(const PortMap& ports) {
    // The search starts at 97, the first number after the default ranges end at 96.
    for (int n = 97; n <= kLastPortNumber; ++n) {
        if (ports.DevicePath(n).empty())
            return n;
    }
    return std::nullopt;
}

PortTextResult PortForText(std::string_view text, PortMap& ports) {
    PortTextResult result;
    if (const auto com = ComNumberFromText(text)) {
        result.port = *com;
    } else if (NamesLineDirectly(text)) {
        const bool network = LooksLikeNetworkAddress(text);
        if (network && !ParseNetworkAddress(text)) {
            result.error = PortTextError::kBadNetworkAddress;
            return result;
        }
        result.device = network ? std::string(text) : AbsoluteDevicePath(text);
        const auto known = ports.PortForDevice(result.device);
        // A device that already has a number reuses it, so naming the same path twice does not use
        // up a second number.
        result.port = known ? *known : HighestFreePortNumber(ports);
        if (!known)
            ports.SetDirect(result.port, result.device);
    } else {
        result.error = PortTextError::kBadText;
        return result;
    }
    // Only a COM number can get here without a path, for example COM200 with no override. A direct
    // entry was just given one.
    if (ports.DevicePath(result.port).empty()) {
        result.error = PortTextError::kNoDevice;
    }
    return result;
}

}  // namespace ledsign
