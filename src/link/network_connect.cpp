/*
 * Resolves a host name and opens a non-blocking TCP connection, each within its own time bound.
 * Resolve runs getaddrinfo on a detached thread that shares a Resolution with the caller through a
 * shared_ptr, so whichever side finishes last frees the address list. ConnectTcp waits for the
 * answer up to the resolve limit, then tries the resolved addresses in order against one overall
 * connect deadline, using ConnectOne for each non-blocking connect. A failure is reported through
 * the kind and error of the OpenFailure.
 */
#include "link/network_connect.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ledsign {
namespace {

using Clock = std::chrono::steady_clock;

// Every field is guarded by mutex; the worker sets status, result and finished together, and the
// destructor frees the address list once the last holder lets go.
struct Resolution {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    addrinfo* result = nullptr;

    ~Resolution() {
        if (result)
            freeaddrinfo(result);
    }
};

// getaddrinfo cannot be bounded, so it runs on a thread of its own; on a timeout that thread
// is left to finish and to free what it found (the state is shared).
std::shared_ptr<Resolution> Resolve(const std::string& host, uint16_t port,
                                    std::chrono::milliseconds limit, bool& timedOut) {
    auto resolution = std::make_shared<Resolution>();
    // Host and service are captured by value because the thread may outlive the caller's strings
    // after a timeout.
    auto work = [resolution, host, service = std::to_string(port)] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // AI_NUMERICSERV since the service is a decimal port; AI_ADDRCONFIG asks only for address
        // families configured on this machine.
        hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
        addrinfo* result = nullptr;
        const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
        std::lock_guard lock(resolution->mutex);
        resolution->status = status;
        resolution->result = result;
        resolution->finished = true;
        resolution->done.notify_all();
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        work();  // out of threads: unbounded, but still an answer
    }
    std::unique_lock lock(resolution->mutex);
    // With a predicate, wait_for returns false only if finished is still false when the limit runs
    // out.
    timedOut = !resolution->done.wait_for(lock, limit, [&] { return resolution->finished; });
    return resolution;
}

// Connects fd to `address` within `remaining`; 0 or an errno (ETIMEDOUT for the bound).
int ConnectOne(int fd, const addrinfo& address, std::chrono::milliseconds remaining) {
    // The socket is non-blocking, so a connect that does not finish at once normally fails with
    // EINPROGRESS.
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    pollfd wait = {fd, POLLOUT, 0};
    // A negative remaining time is clamped to 0, making poll return at once.
    const int ready = ::poll(&wait, 1, static_cast<int>(std::max<int64_t>(remaining.count(), 0)));
    if (ready == 0)
        return ETIMEDOUT;
    if (ready < 0)
        return errno;
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR holds the outcome of the pending connect: 0 once connected, otherwise its errno.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        return errno;
    return error;
}

}  // namespace

int ConnectTcp(const std::string& host, uint16_t port, const ConnectLimits& limits,
               OpenFailure& why) {
    bool timedOut = false;
    const auto resolution = Resolve(host, port, limits.resolve, timedOut);
    if (timedOut) {
        why.kind = OpenFailureKind::kResolveTimeout;
        return -1;
    }
    {
        std::lock_guard lock(resolution->mutex);
        if (resolution->status != 0) {
            why.kind = resolution->status == EAI_SYSTEM ? OpenFailureKind::kOther
                                                        : OpenFailureKind::kNameNotResolved;
            why.error = resolution->status == EAI_SYSTEM ? errno : resolution->status;
            return -1;
        }
    }

    // Every address the name has, in the resolver's order, within one overall bound.
    const Clock::time_point deadline = Clock::now() + limits.connect;
    // Stays ECONNREFUSED when the loop makes no attempt, so that case reports kConnectRefused.
    int lastError = ECONNREFUSED;
    for (const addrinfo* a = resolution->result; a; a = a->ai_next) {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // One deadline for all addresses: if the first is refused after 100 ms of a 3000 ms bound,
        // the next gets the remaining 2900 ms.
        if (remaining.count() <= 0) {
            lastError = ETIMEDOUT;
            break;
        }
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        lastError = ConnectOne(fd, *a, remaining);
        if (lastError == 0) {
            const int on = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return fd;
        }
        ::close(fd);
    }
    why.error = lastError;
    // Only the last attempt's error decides the kind.
    why.kind = lastError == ECONNREFUSED ? OpenFailureKind::kConnectRefused
               : lastError == ETIMEDOUT  ? OpenFailureKind::kConnectTimeout
                                         : OpenFailureKind::kOther;
    return -1;
}

}  // namespace ledsign
