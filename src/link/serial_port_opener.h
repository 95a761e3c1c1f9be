#pragma once
// The PortOpener the card exchanges use on a real line: a fresh CnComm, mode word 0, for each
// exchange. Thread: any; each Open returns an independent port.

#include <memory>
#include <utility>

#include "link/byte_stream.h"
#include "link/port_map.h"

namespace ledsign {

class SerialPortOpener : public PortOpener {
  public:
    explicit SerialPortOpener(PortMap ports = {}) : ports_(std::move(ports)) {}

    // None when COM `port` cannot be opened at `baud` (no such device, in use, bad rate).
    std::unique_ptr<ByteStream> Open(int port, int baud) override;
    std::unique_ptr<ByteStream> OpenWithReason(int port, int baud, OpenFailure& why) override;

    const PortMap& Ports() const { return ports_; }

  private:
    PortMap ports_;
};

}  // namespace ledsign
