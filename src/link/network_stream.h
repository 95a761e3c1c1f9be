#pragma once
// A card line behind a serial device server, as a ByteStream: raw TCP ("tcp://") or Telnet
// COM-Port Control ("rfc2217://", which also sets the server's line to the baud rate and 8N1).
// Reads keep the serial port's timing (count reached, 250 ms after the read began, or 100 ms
// after the last data byte); writes get 250 ms to be taken by the socket. A connection the
// server drops reads as silence from then on and takes no more writes.
//
// Like a serial port, one address is open at most once in this process at a time (a second
// Open fails as "in use"); the server itself keeps other PCs out. Opening resolves, connects
// and negotiates within bounds of a few seconds (NetworkLimits).
//
// POSIX sockets. Thread: one thread uses a stream; Open may be called from several threads at
// once (the start-up probe).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "link/byte_stream.h"
#include "link/network_address.h"
#include "link/network_connect.h"
#include "link/open_failure.h"
#include "link/telnet_com_port.h"

namespace ledsign {

struct NetworkLimits {
    ConnectLimits connect;
    // For the server's answers to the COM-Port negotiation (rfc2217:// only).
    std::chrono::milliseconds negotiation{1500};
};

class NetworkStream : public ByteStream {
  public:
    // Opens the line at `address` (text as in a PORTS entry) for COM `port` at `baud`; none
    // with `why` filled in when it cannot be reached.
    static std::unique_ptr<NetworkStream> Open(const std::string& address, int port, int baud,
                                               OpenFailure& why, const NetworkLimits& limits = {});
    ~NetworkStream() override;
    NetworkStream(const NetworkStream&) = delete;
    NetworkStream& operator=(const NetworkStream&) = delete;

    size_t Write(std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> Read(size_t count) override;
    bool LineDropped() const override { return !Connected(); }

    // False once the server has closed the connection or it broke.
    bool Connected() const { return fd_ >= 0; }

  private:
    NetworkStream(int fd, NetworkScheme scheme, std::string endpoint);

    bool Negotiate(int baud, const NetworkLimits& limits, OpenFailure& why);
    // Waits up to `ms` for bytes and takes them in (decoded, answering Telnet requests);
    // false when nothing arrived in time or the connection ended.
    bool Receive(int ms);
    void Answer(const telnet::TelnetCommand& command);
    bool SendRaw(std::span<const uint8_t> bytes);
    void Disconnect();

    int fd_ = -1;
    NetworkScheme scheme_;
    std::string endpoint_;  // the key that keeps a second opener out
    telnet::TelnetDecoder decoder_;
    std::deque<uint8_t> data_;  // data bytes received and not yet read
    std::vector<telnet::TelnetCommand> commands_;
};

}  // namespace ledsign
