#pragma once
// A pseudo-terminal standing in for a serial line: the slave side is the "port" a CnComm
// opens, the master side plays the far end.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ledsign::test {

class PtyPair {
  public:
    PtyPair() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            return;
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        device_ = name;
    }
    ~PtyPair() {
        if (master_ >= 0)
            ::close(master_);
        if (slave_ >= 0)
            ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& device() const { return device_; }
    int master() const { return master_; }
    // A descriptor of the port side held by the test: it reads the line settings the port
    // under test applied (both see the same terminal), and keeps the terminal alive.
    int slave() const { return slave_; }

    // The far end sends.
    void Send(std::span<const uint8_t> bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else {
                pollfd wait{master_, POLLOUT, 0};
                ::poll(&wait, 1, 100);
            }
        }
    }
    void Send(std::initializer_list<uint8_t> bytes) const {
        Send(std::span<const uint8_t>(bytes.begin(), bytes.size()));
    }

    // The far end goes away (an unplugged adapter): the port side sees a hang-up.
    void HangUp() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

    // The far end reads until `count` bytes arrived or `timeout` passed.
    std::vector<uint8_t> Receive(
        size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(2)) const {
        std::vector<uint8_t> bytes;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (bytes.size() < count && std::chrono::steady_clock::now() < end) {
            uint8_t chunk[4096];
            const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - bytes.size()));
            if (n > 0) {
                bytes.insert(bytes.end(), chunk, chunk + n);
                continue;
            }
            pollfd wait{master_, POLLIN, 0};
            ::poll(&wait, 1, 10);
        }
        return bytes;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string device_;
};

}  // namespace ledsign::test
