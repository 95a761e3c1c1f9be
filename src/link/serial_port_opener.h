#pragma once
// The PortOpener the card exchanges use on a real line: a fresh CnComm, mode word 0, for each
// exchange, or a NetworkStream where the PortMap names a tcp:// or rfc2217:// address.
// Thread: any; each Open returns an independent port.

#include <memory>
#include <utility>

#include "link/byte_stream.h"
#include "link/network_stream.h"
#include "link/port_map.h"

namespace ledsign {

class SerialPortOpener : public PortOpener {
  public:
    explicit SerialPortOpener(PortMap ports = {}) : ports_(std::move(ports)) {}

    // None when COM `port` cannot be opened at `baud` (no such device, in use, bad rate).
    std::unique_ptr<ByteStream> Open(int port, int baud) override;
    std::unique_ptr<ByteStream> OpenWithReason(int port, int baud, OpenFailure& why) override;

    const PortMap& Ports() const { return ports_; }
    // Bounds for reaching network lines; tests shorten them.
    void SetNetworkLimits(const NetworkLimits& limits) { networkLimits_ = limits; }

  private:
    PortMap ports_;
    NetworkLimits networkLimits_;
};

}  // namespace ledsign
