/*
 * Opens a numbered port: the PortMap's path picks a NetworkStream for a network address or else a
 * fresh CnComm, and OpenWithReason passes back why either failed, which Open discards.
 */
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
    std::unique_ptr<ByteStream> stream;
    if (const std::string path = ports_.DevicePath(port); LooksLikeNetworkAddress(path)) {
        stream = NetworkStream::Open(path, port, baud, why, networkLimits_);
    } else if (auto comm = std::make_unique<CnComm>(0, ports_); comm->Open(port, baud)) {
        stream = std::move(comm);
    } else {
        why = comm->LastOpenFailure();
    }
    // A line named by its device or address carries no COM number of the operator's.
    if (!stream && ports_.IsDirect(port)) {
        // For a port named directly by device or address, the reason carries that path and port 0,
        // since the number is not the operator's.
        why.port = 0;
        why.device = ports_.DevicePath(port);
    }
    return stream;
}

}  // namespace ledsign
