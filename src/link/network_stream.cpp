/*
 * A TCP byte stream to a device server offering Open, Read and Write in the manner of a serial
 * port. Open parses the address, reserves its endpoint key in a process-wide set so that two
 * streams never share one server port, connects, and for rfc2217 runs Negotiate before handing the
 * stream over. Receive is where all bytes come in: raw TCP bytes go straight to data_, while
 * Telnet bytes pass through decoder_, which splits them into data in data_ and commands in
 * commands_, each new command answered at once. Read drains data_ under a total and an inter-byte
 * deadline; Write sends through SendRaw. The destructor closes the socket and releases the
 * endpoint key.
 */
#include "link/network_stream.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>

namespace ledsign {
namespace {

using Clock = std::chrono::steady_clock;

// Read waits at most 250 ms overall and 100 ms after the last byte taken; SendRaw gives up 250 ms
// after it starts.
constexpr int kReadTotalMs = 250;
constexpr int kReadIntervalMs = 100;
constexpr int kWriteTotalMs = 250;

// Function-local statics, constructed on first call.
std::mutex& EndpointsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::set<std::string>& OpenEndpoints() {
    static std::set<std::string> endpoints;
    return endpoints;
}

// tcp:// and rfc2217:// to one server port are one line; host names compare as typed, which
// keeps the common case (one spelling in LED.ini) exclusive.
std::string EndpointKey(const NetworkAddress& address) {
    std::string host = address.host;
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host + "/" + std::to_string(address.port);
}

int MillisecondsUntil(Clock::time_point deadline) {
    // Rounding up keeps 0.4 ms left as a 1 ms wait instead of 0; time already past gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<int64_t>(left.count(), 0));
}

}  // namespace

std::unique_ptr<NetworkStream> NetworkStream::Open(const std::string& text, int port, int baud,
                                                   OpenFailure& why, const NetworkLimits& limits) {
    // Port, text and baud are filled in first so every failure path carries them; success clears
    // the whole record.
    why = OpenFailure{OpenFailureKind::kUnknown, port, text, 0, baud};
    const auto address = ParseNetworkAddress(text);
    if (!address) {
        why.kind = OpenFailureKind::kBadAddress;
        return nullptr;
    }
    const std::string key = EndpointKey(*address);
    {
        std::lock_guard lock(EndpointsMutex());
        // insert reports false when the key is already held by another open stream.
        if (!OpenEndpoints().insert(key).second) {
            why.kind = OpenFailureKind::kInUse;
            return nullptr;
        }
    }
    const int fd = ConnectTcp(address->host, address->port, limits.connect, why);
    // A failed connect gives the endpoint back so a later Open can try again.
    if (fd < 0) {
        std::lock_guard lock(EndpointsMutex());
        OpenEndpoints().erase(key);
        return nullptr;
    }
    // From here the stream owns both the socket and the endpoint.
    std::unique_ptr<NetworkStream> stream(new NetworkStream(fd, address->scheme, key));
    // Returning here destroys the stream, whose destructor closes the socket and releases the
    // endpoint.
    if (address->scheme == NetworkScheme::kRfc2217 && !stream->Negotiate(baud, limits, why))
        return nullptr;
    // Like the serial port's purge on open: nothing from before belongs to this exchange.
    stream->data_.clear();
    why = {};
    return stream;
}

NetworkStream::NetworkStream(int fd, NetworkScheme scheme, std::string endpoint)
    : fd_(fd), scheme_(scheme), endpoint_(std::move(endpoint)) {}

NetworkStream::~NetworkStream() {
    Disconnect();
    std::lock_guard lock(EndpointsMutex());
    OpenEndpoints().erase(endpoint_);
}

void NetworkStream::Disconnect() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool NetworkStream::Negotiate(int baud, const NetworkLimits& limits, OpenFailure& why) {
    why.kind = OpenFailureKind::kNegotiationFailed;
    if (!SendRaw(telnet::ClientOpening()))
        return false;
    const Clock::time_point deadline = Clock::now() + limits.negotiation;
    // The server must agree to the COM-Port option before it takes settings, then confirm
    // each of the four.
    bool agreed = false;
    bool baudConfirmed = false;
    int confirmed = 0;
    // Each DO for the COM-Port option sends the settings request once; DONT or WONT fails; four
    // server replies (codes above kServerReplyOffset) end the loop, and the baud reply must equal
    // the requested baud exactly.
    while (confirmed < 4) {
        for (const telnet::TelnetCommand& command : commands_) {
            if (command.kind == telnet::TelnetCommand::Kind::kOption &&
                command.option == telnet::kOptionComPort) {
                if (command.verb == telnet::kDont || command.verb == telnet::kWont)
                    return false;
                if (command.verb == telnet::kDo && !agreed) {
                    agreed = true;
                    if (!SendRaw(telnet::LineSettingsRequest(static_cast<uint32_t>(baud))))
                        return false;
                }
                continue;
            }
            const auto setting = telnet::ParseComPortSetting(command);
            // Codes at or below the offset are client-direction and do not count as confirmations.
            if (!setting || setting->command <= telnet::kServerReplyOffset)
                continue;
            ++confirmed;
            if (setting->command == telnet::kSetBaudRate + telnet::kServerReplyOffset) {
                baudConfirmed = setting->value == static_cast<uint32_t>(baud);
                if (!baudConfirmed) {
                    why.kind = OpenFailureKind::kLineSettings;
                    return false;
                }
            }
        }
        commands_.clear();
        if (confirmed >= 4)
            break;
        // A Receive that failed with the socket still open and time left just loops; ETIMEDOUT is
        // recorded only when the socket is open and the deadline has passed.
        if (!Receive(MillisecondsUntil(deadline))) {
            if (fd_ >= 0 && Clock::now() >= deadline)
                why.error = ETIMEDOUT;
            if (Clock::now() >= deadline || fd_ < 0)
                return false;
        }
    }
    commands_.clear();
    // False when four replies came without a baud-rate reply among them.
    return baudConfirmed;
}

void NetworkStream::Answer(const telnet::TelnetCommand& command) {
    using namespace telnet;
    if (command.kind != TelnetCommand::Kind::kOption)
        return;
    // What the PC asked for itself needs no answer; anything else the server proposes is
    // declined, once per proposal, which cannot loop since a refusal is never answered.
    const bool ours = command.option == kOptionBinary || command.option == kOptionComPort;
    // The server asking DO for any option the PC did not ask for gets WONT; the server offering
    // WILL for anything but binary gets DONT.
    if (command.verb == kDo && !ours)
        SendRaw(OptionCommand(kWont, command.option));
    else if (command.verb == kWill && command.option != kOptionBinary)
        SendRaw(OptionCommand(kDont, command.option));
}

bool NetworkStream::Receive(int ms) {
    if (fd_ < 0)
        return false;
    pollfd wait = {fd_, POLLIN, 0};
    const int ready = ::poll(&wait, 1, ms);
    // A timeout or poll error returns false and leaves the socket open.
    if (ready <= 0)
        return false;
    uint8_t buffer[4096];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // Nothing was read, but the connection still stands, so callers keep looping.
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    // n == 0 means the server closed the connection.
    if (n <= 0) {
        Disconnect();
        return false;
    }
    const std::span<const uint8_t> raw(buffer, static_cast<size_t>(n));
    if (scheme_ == NetworkScheme::kRawTcp) {
        data_.insert(data_.end(), raw.begin(), raw.end());
        return true;
    }
    std::vector<uint8_t> data;
    // Only commands added by this Feed are answered; earlier ones were answered when they arrived.
    const size_t before = commands_.size();
    decoder_.Feed(raw, data, commands_);
    for (size_t i = before; i < commands_.size(); ++i)
        Answer(commands_[i]);
    data_.insert(data_.end(), data.begin(), data.end());
    return true;
}

// Returns up to count bytes: with count 10, if four bytes are taken at 30 ms and nothing follows,
// the read ends at 130 ms with those four.
std::vector<uint8_t> NetworkStream::Read(size_t count) {
    std::vector<uint8_t> out;
    const Clock::time_point start = Clock::now();
    const Clock::time_point totalDeadline = start + std::chrono::milliseconds(kReadTotalMs);
    Clock::time_point lastByte{};
    while (out.size() < count) {
        if (!data_.empty()) {
            const size_t take = std::min(count - out.size(), data_.size());
            out.insert(out.end(), data_.begin(), data_.begin() + static_cast<ptrdiff_t>(take));
            data_.erase(data_.begin(), data_.begin() + static_cast<ptrdiff_t>(take));
            lastByte = Clock::now();
            continue;
        }
        Clock::time_point deadline = totalDeadline;
        if (!out.empty())
            deadline = std::min(deadline, lastByte + std::chrono::milliseconds(kReadIntervalMs));
        const int wait = MillisecondsUntil(deadline);
        if (wait == 0 || fd_ < 0)
            break;
        // A plain timeout loops again; the recomputed wait is then 0 and ends the read.
        if (!Receive(wait) && fd_ < 0)
            break;
    }
    // Telnet commands are answered as they arrive; a stray one is not kept beyond the read.
    commands_.clear();
    return out;
}

bool NetworkStream::SendRaw(std::span<const uint8_t> bytes) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWriteTotalMs);
    while (!bytes.empty() && fd_ >= 0) {
        // MSG_NOSIGNAL makes a closed peer show up as an error instead of SIGPIPE.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes = bytes.subspan(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The socket is non-blocking; a full send buffer is waited out with POLLOUT until the 250
        // ms deadline.
        if (n < 0 && errno == EAGAIN) {
            pollfd wait = {fd_, POLLOUT, 0};
            const int ms = MillisecondsUntil(deadline);
            if (ms == 0 || ::poll(&wait, 1, ms) <= 0)
                return false;
            continue;
        }
        // Any other send error, or zero bytes sent, closes the socket.
        Disconnect();
        return false;
    }
    return bytes.empty();
}

size_t NetworkStream::Write(std::span<const uint8_t> bytes) {
    // Returns all of the caller's bytes or 0, never a partial count; for Telnet it counts the
    // caller's bytes, not the escaped ones sent.
    if (scheme_ == NetworkScheme::kRawTcp)
        return SendRaw(bytes) ? bytes.size() : 0;
    return SendRaw(telnet::EscapeData(bytes)) ? bytes.size() : 0;
}

}  // namespace ledsign
