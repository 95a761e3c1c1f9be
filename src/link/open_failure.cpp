/*
 * Turns a failed open into data and into the operator's text. OpenFailureFromErrno sorts an errno
 * from opening or locking a device into a kind and keeps the errno. OpenFailureText picks a
 * translated template for each kind, filling %1 with the port name from PortName and %2 with a
 * detail: the baud, a resolver message, the port number or the system's error text.
 * WithOpenFailureReason adds that line under a caller's message. IsNetworkFailure and
 * FailureOutlastsARetry let callers choose the headline and decide whether to try again.
 */
#include "link/open_failure.h"

#include <netdb.h>
#include <cerrno>
#include <cstring>

#include "link/link_text.h"
#include "link/network_address.h"

namespace ledsign {

namespace {

// Example: port 5 with "/dev/ttyUSB0" gives "COM5 /dev/ttyUSB0", and port 5 with no device gives
// "COM5". Port 0 with a device gives the device alone; port 0 with no device gives "COM0".
std::string PortName(const OpenFailure& failure) {
    // A device opened by its path may have no COM number.
    if (failure.port < 1 && !failure.device.empty())
        return failure.device;
    std::string name = "COM" + std::to_string(failure.port);
    if (!failure.device.empty())
        name += " " + failure.device;
    return name;
}

// strerror is not thread-safe; the probe opens ports from several threads at once.
std::string SystemErrorText(int error) {
    // The buffer is zeroed so that it is terminated. The pointer strerror_r returns is what gets
    // used; the buffer's contents may be ignored.
    char text[256] = {};
    // The GNU strerror_r returns its text, which need not be in `text`.
    const char* result = strerror_r(error, text, sizeof text);
    // A null result becomes an empty detail, because building a std::string from a null pointer is
    // undefined.
    return result != nullptr ? result : "";
}

// The reason in the interface's language: %1 is the port, %2 the detail.
std::string Say(const OpenFailure& failure, const char* text, const std::string& detail = {}) {
    return WithArgs(LinkText("OpenFailure", text), {PortName(failure), detail});
}

}  // namespace

OpenFailure OpenFailureFromErrno(int port, const std::string& device, int error) {
    // The failure starts as kOther with the errno and baud 0. The switch only changes the kind, so
    // any errno not listed keeps kOther, and its text then shows the system's message.
    OpenFailure failure{OpenFailureKind::kOther, port, device, error, 0};
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            failure.kind = OpenFailureKind::kNoDevice;
            break;
        case EBUSY:
        // A lock that is already held reports EWOULDBLOCK. It counts as in use, like EBUSY from
        // the open itself.
        case EWOULDBLOCK:
            failure.kind = OpenFailureKind::kInUse;
            break;
        case EACCES:
        case EPERM:
            failure.kind = OpenFailureKind::kPermissionDenied;
            break;
        case ENOTTY:
            failure.kind = OpenFailureKind::kNotATerminal;
            break;
        default:
            break;
    }
    return failure;
}

bool FailureOutlastsARetry(const OpenFailure& failure) {
    // Only these two kinds are worth a quick retry. Every other kind returns true, including
    // kOther and all of the network kinds.
    return failure.kind != OpenFailureKind::kLineSettings &&
           failure.kind != OpenFailureKind::kUnknown;
}

std::string OpenFailureText(const OpenFailure& failure) {
    // Every enumerator has a case. The trailing return only covers a value outside the enum, and
    // it gives the same empty text as kUnknown.
    switch (failure.kind) {
        case OpenFailureKind::kUnknown:
            return {};
        case OpenFailureKind::kBadNumber:
            return Say(failure,
                       LINK_TEXT_NOOP("OpenFailure", "%1：串口号无效（应为 COM1 到 COM1024）"));
        case OpenFailureKind::kNoDeviceForNumber:
            return Say(failure,
                       LINK_TEXT_NOOP("OpenFailure",
                                      "%1：没有对应的设备，请在 LED.ini 的 [PORTS] 段中指定（如 "
                                      "COM%2=/dev/ttyUSB0）"),
                       std::to_string(failure.port));
        case OpenFailureKind::kNoDevice:
            return Say(failure, LINK_TEXT_NOOP("OpenFailure", "%1：设备不存在"));
        case OpenFailureKind::kInUse:
            return Say(failure, LINK_TEXT_NOOP("OpenFailure", "%1：串口正被其他程序占用"));
        case OpenFailureKind::kPermissionDenied:
            return Say(
                failure,
                LINK_TEXT_NOOP(
                    "OpenFailure",
                    "%1：没有访问权限，请把用户加入 dialout 组（sudo usermod -aG dialout $USER，"
                    "然后重新登录）"));
        case OpenFailureKind::kNotATerminal:
            return Say(failure, LINK_TEXT_NOOP("OpenFailure", "%1：不是串口设备"));
        case OpenFailureKind::kLineSettings:
            return Say(failure, LINK_TEXT_NOOP("OpenFailure", "%1：设备不接受波特率 %2 或线路设置"),
                       std::to_string(failure.baud));
        case OpenFailureKind::kBadAddress:
            return Say(
                failure,
                LINK_TEXT_NOOP("OpenFailure",
                               "%1：网络地址无效（应为 tcp://主机:端口 或 rfc2217://主机:端口）"));
        case OpenFailureKind::kNameNotResolved:
            // For this kind `error` holds an EAI_ code, not an errno, so gai_strerror supplies the
            // detail.
            return Say(failure, LINK_TEXT_NOOP("OpenFailure", "%1：找不到主机（%2），请检查主机名"),
                       gai_strerror(failure.error));
        case OpenFailureKind::kResolveTimeout:
            return Say(failure,
                       LINK_TEXT_NOOP("OpenFailure", "%1：解析主机名超时，请检查网络和 DNS 设置"));
        case OpenFailureKind::kConnectRefused:
            return Say(failure, LINK_TEXT_NOOP("OpenFailure",
                                               "%1：连接被拒绝，请检查串口服务器的地址和端口"));
        case OpenFailureKind::kConnectTimeout:
            return Say(failure, LINK_TEXT_NOOP("OpenFailure", "%1：连接超时，串口服务器没有响应"));
        case OpenFailureKind::kNegotiationFailed:
            // The errno selects the wording. ETIMEDOUT means the server never answered the
            // negotiation; any other value means it answered and refused.
            return failure.error == ETIMEDOUT
                       ? Say(failure,
                             LINK_TEXT_NOOP("OpenFailure", "%1：串口服务器没有回应 RFC 2217 协商"))
                       : Say(failure, LINK_TEXT_NOOP("OpenFailure",
                                                     "%1：串口服务器不接受 RFC 2217 串口设置"));
        case OpenFailureKind::kOther:
            // With no errno there is no detail to give, so the template without %2 is used.
            if (failure.error == 0)
                return Say(failure, LINK_TEXT_NOOP("OpenFailure", "%1：无法打开"));
            return Say(failure, LINK_TEXT_NOOP("OpenFailure", "%1：无法打开（%2）"),
                       SystemErrorText(failure.error));
    }
    return {};
}

bool IsNetworkFailure(const OpenFailure& failure) {
    switch (failure.kind) {
        case OpenFailureKind::kBadAddress:
        case OpenFailureKind::kNameNotResolved:
        case OpenFailureKind::kResolveTimeout:
        case OpenFailureKind::kConnectRefused:
        case OpenFailureKind::kConnectTimeout:
        case OpenFailureKind::kNegotiationFailed:
            return true;
        default:
            return LooksLikeNetworkAddress(failure.device);
    }
}

std::string WithOpenFailureReason(const std::string& message, const OpenFailure& failure) {
    const std::string reason = OpenFailureText(failure);
    // Only an empty reason leaves `message` as it is, with no trailing newline.
    return reason.empty() ? message : message + "\n" + reason;
}

}  // namespace ledsign
