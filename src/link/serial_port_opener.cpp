#include "link/serial_port_opener.h"

#include "link/cn_comm.h"
#include "link/network_address.h"
#include "link/network_stream.h"

namespace ledsign {

std::unique_ptr<ByteStream> SerialPortOpener::Open(int port, int baud) {
    OpenFailure ignored;
    return OpenWithReason(port, baud, ignored);
}

std::unique_ptr<ByteStream> SerialPortOpener::OpenWithReason(int port, int baud, OpenFailure& why) {
    if (const std::string path = ports_.DevicePath(port); LooksLikeNetworkAddress(path))
        return NetworkStream::Open(path, port, baud, why, networkLimits_);
    auto comm = std::make_unique<CnComm>(0, ports_);
    if (!comm->Open(port, baud)) {
        why = comm->LastOpenFailure();
        return nullptr;
    }
    return comm;
}

}  // namespace ledsign
