// Network lines failing the ways networks fail: each open or exchange ends within its bound
// and says why. Servers here are loopback sockets that misbehave on purpose.
#include "link/network_stream.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link/card_commands.h"
#include "link/project_transfer.h"
#include "pty_card.h"
#include "recording_observer.h"

namespace ledsign {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
using test::SimCard;
using test::SimLine;

// A loopback TCP socket bound to a free port; listening or not, as the test needs.
class LoopbackSocket {
  public:
    // The address is zeroed, so binding asks for port 0 and the kernel picks a free port, which
    // getsockname then reads back. A socket that is bound but not listening refuses connections.
    explicit LoopbackSocket(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        // With a listen backlog the kernel completes connections nobody accepts, which yields the
        // silent server.
        if (listening) {
            EXPECT_EQ(::listen(fd_, 4), 0);
        }
    }
    ~LoopbackSocket() { ::close(fd_); }

    int fd() const { return fd_; }
    std::string Address(const char* scheme) const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_);
    }

  private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Accepts one PC, sends it `greeting`, then reads until the PC goes away (or hangs up at once).
class ScriptedServer {
  public:
    // The thread accepts one connection, sends the greeting, then reads until the peer closes
    // unless hangUp is set, and closes the connection either way.
    explicit ScriptedServer(Bytes greeting, bool hangUp = false) : socket_(true) {
        thread_ = std::thread([this, greeting, hangUp] {
            const int pc = ::accept(socket_.fd(), nullptr, nullptr);
            if (pc < 0)
                return;
            [[maybe_unused]] const ssize_t sent = ::send(pc, greeting.data(), greeting.size(), 0);
            uint8_t buffer[256];
            while (!hangUp && ::recv(pc, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(pc);
        });
    }
    ~ScriptedServer() {
        ::shutdown(socket_.fd(), SHUT_RDWR);
        thread_.join();
    }
    std::string Address(const char* scheme) const { return socket_.Address(scheme); }

  private:
    LoopbackSocket socket_;
    std::thread thread_;
};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A 1 s resolve, a 1 s connect and a 500 ms negotiation bound, so every failing open below should
// end well inside the 5 s the tests allow.
NetworkLimits ShortLimits() {
    NetworkLimits limits;
    limits.connect.resolve = std::chrono::milliseconds(1000);
    limits.connect.connect = std::chrono::milliseconds(1000);
    limits.negotiation = std::chrono::milliseconds(500);
    return limits;
}

TEST(NetworkStreamTest, ServersThatCannotBeUsed_FailToOpenWithTheirReason) {
    const LoopbackSocket closedPort(false);  // bound, not listening: the connection is refused
    const LoopbackSocket silent(true);       // the kernel accepts; nobody ever answers
    const ScriptedServer noComPort(Bytes{0xFF, 0xFE, 0x2C});  // IAC DONT COM-PORT-OPTION
    const ScriptedServer otherBaud(Bytes{0xFF, 0xFD, 0x2C,    // DO COM-PORT-OPTION, then
                                         0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0x25, 0x80, 0xFF,
                                         0xF0});  // "baud set to 9600"
    const struct {
        std::string address;
        OpenFailureKind kind;
        int error;
    } cases[] = {
        {closedPort.Address("tcp"), OpenFailureKind::kConnectRefused, ECONNREFUSED},
        {closedPort.Address("rfc2217"), OpenFailureKind::kConnectRefused, ECONNREFUSED},
        {silent.Address("rfc2217"), OpenFailureKind::kNegotiationFailed, ETIMEDOUT},
        {noComPort.Address("rfc2217"), OpenFailureKind::kNegotiationFailed, 0},
        {otherBaud.Address("rfc2217"), OpenFailureKind::kLineSettings, 0},
        {"tcp://192.168.1.50", OpenFailureKind::kBadAddress, 0},
    };
    // For every case the open must fail within 5 s with the expected kind and errno, echo port 20
    // and the address text, and yield a non-empty message.
    for (const auto& c : cases) {
        OpenFailure why;
        const auto start = Clock::now();
        EXPECT_EQ(NetworkStream::Open(c.address, 20, 57600, why, ShortLimits()), nullptr)
            << c.address;
        EXPECT_LT(SecondsSince(start), 5.0) << c.address;
        EXPECT_EQ(why.kind, c.kind) << c.address;
        EXPECT_EQ(why.error, c.error) << c.address;
        EXPECT_EQ(why.port, 20);
        EXPECT_EQ(why.device, c.address);
        EXPECT_FALSE(OpenFailureText(why).empty());
    }
}

TEST(NetworkStreamTest, NameThatDoesNotResolve_FailsWithinTheResolveBound) {
    OpenFailure why;
    const auto start = Clock::now();
    EXPECT_EQ(NetworkStream::Open("tcp://no-such-sign.invalid:8899", 20, 57600, why, ShortLimits()),
              nullptr);
    EXPECT_LT(SecondsSince(start), 5.0);
    // Without a name service here the resolver may give up late rather than say "no".
    EXPECT_THAT(why.kind, ::testing::AnyOf(OpenFailureKind::kNameNotResolved,
                                           OpenFailureKind::kResolveTimeout));
    // The message starts with the port as COMn followed by the address text.
    EXPECT_THAT(OpenFailureText(why), ::testing::StartsWith("COM20 tcp://no-such-sign.invalid"));
}

TEST(NetworkStreamTest, SilentRawServer_OpensButTheHandshakeReadTimesOut) {
    const LoopbackSocket silent(true);
    PortMap map;
    map.SetOverride(20, silent.Address("tcp"));
    SerialPortOpener opener(map);
    const auto start = Clock::now();
    // A raw TCP open does not negotiate, so it succeeds against the silent server; ForceOnCommand
    // then finds no answer and must report kConnectFailed within 2 s.
    const CommandResult result = ForceOnCommand(opener, {20, 57600});
    EXPECT_EQ(result.outcome, CommandOutcome::kConnectFailed);
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST(NetworkStreamTest, ConnectionDroppedByTheServer_ReadsAsSilenceAndTakesNoWrites) {
    const ScriptedServer once(Bytes{0x06}, true);  // one byte, then the line is gone
    OpenFailure why;
    auto line = NetworkStream::Open(once.Address("tcp"), 20, 57600, why, ShortLimits());
    ASSERT_NE(line, nullptr) << OpenFailureText(why);
    // Only the one byte arrives although two were asked for; the next read is empty and marks the
    // stream disconnected, after which a write takes nothing.
    EXPECT_EQ(line->Read(2), Bytes{0x06});
    EXPECT_TRUE(line->Read(1).empty());
    EXPECT_FALSE(line->Connected());
    const uint8_t block[] = {0x73};
    EXPECT_EQ(line->Write(block), 0u);
}

TEST(NetworkStreamTest, Rfc2217Card_RecordsTheLineSettingsThePcAskedFor) {
    SimCard card({}, SimLine::kRfc2217);
    auto opener = test::OpenerFor({&card});
    ASSERT_TRUE(ForceOnCommand(opener, {1, 9600}).succeeded());
    // What the simulated card recorded from the PC's RFC 2217 negotiation after a successful
    // ForceOn at 9600 baud.
    const auto request = card.host().lineRequest();
    EXPECT_EQ(request.baud, 9600u);
    EXPECT_EQ(request.dataSize, 8u);
    EXPECT_EQ(request.parity, 1u);    // none
    EXPECT_EQ(request.stopSize, 1u);  // one stop bit
}

}  // namespace
}  // namespace ledsign
