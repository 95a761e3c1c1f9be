#pragma once
// Reaching a device server: the name resolved and the TCP connection made, each within its
// own bound, so that a dead server or a broken name service costs seconds, never a hang.
// POSIX sockets. Thread: any; calls are independent.

#include <chrono>
#include <cstdint>
#include <string>

#include "link/open_failure.h"

namespace ledsign {

struct ConnectLimits {
    std::chrono::milliseconds resolve{2000};
    std::chrono::milliseconds connect{3000};
};

// A connected, non-blocking TCP socket with TCP_NODELAY (the card protocol is one small
// write and one reply at a time), or -1 with `why` filled in (kind, errno or EAI_ code;
// port and device are left to the caller). The caller owns the descriptor.
int ConnectTcp(const std::string& host, uint16_t port, const ConnectLimits& limits,
               OpenFailure& why);

}  // namespace ledsign
