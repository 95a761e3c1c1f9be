#pragma once
// Why a port did not open, as the system saw it, and the operator's text for it. The core
// carries the reason as data; the commands, the transfer, the editor and the command line add
// OpenFailureText to their own open-failure message so that the operator can act on it.
// Standard C++ only. Thread: any.

#include <string>

namespace ledsign {

enum class OpenFailureKind {
    kUnknown,            // the opener gave no reason (an in-memory stand-in, for one)
    kBadNumber,          // the COM number is outside 1..1024
    kNoDeviceForNumber,  // no device path for the COM number (nothing mapped above COM96)
    kNoDevice,           // ENOENT, ENODEV, ENXIO: nothing at the path
    kInUse,              // another program (or another port object here) holds the device
    kPermissionDenied,   // EACCES, EPERM: the user may not open it
    kNotATerminal,       // the path is no serial device
    kLineSettings,       // the device refused the baud rate or the line settings
    kBadAddress,         // a tcp:// or rfc2217:// text that is not HOST:PORT
    kNameNotResolved,    // the host name does not resolve; `error` holds the EAI_ code
    kResolveTimeout,     // the name service gave no answer in time
    kConnectRefused,     // nothing listens at the address (ECONNREFUSED)
    kConnectTimeout,     // the server did not take the connection in time
    kNegotiationFailed,  // an rfc2217:// server refused the COM-Port option or did not answer
    kOther,              // any other error; `error` holds errno
};

struct OpenFailure {
    OpenFailureKind kind = OpenFailureKind::kUnknown;
    int port = 0;        // COM number asked for
    std::string device;  // device path or network address tried; empty when there was none
    int error = 0;       // errno, when the system gave one
    int baud = 0;        // for kLineSettings
};

// The failure for an errno from opening or locking `device`.
OpenFailure OpenFailureFromErrno(int port, const std::string& device, int error);

// One line in the system's language naming the port and the reason, with what to do where
// there is something to do ("COM33 /dev/ttyUSB0：没有访问权限，请把用户加入 dialout 组…"). Empty
// for kUnknown, so that callers append nothing when there is nothing to say.
std::string OpenFailureText(const OpenFailure& failure);

// Whether opening the same line again a moment later would meet the same failure: true but
// for a refused line setting (asked at another rate, it may be taken) and for no reason given.
bool FailureOutlastsARetry(const OpenFailure& failure);

// Whether the failure is of a network line (tcp://, rfc2217://): restarting the computer or
// checking a serial cable does nothing for it.
bool IsNetworkFailure(const OpenFailure& failure);

// `message` with the reason on a second line; `message` unchanged when the reason is unknown.
std::string WithOpenFailureReason(const std::string& message, const OpenFailure& failure);

}  // namespace ledsign
