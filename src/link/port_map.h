#pragma once
// COM port numbers are the model's port identity; this maps them to device paths and back.
// Overrides come from the settings file's "PORTS" section ("COM5=/dev/ttyUSB0"), handed in as
// plain data because this layer does not read settings. Without an override, fixed defaults
// apply: COM1-32 -> /dev/ttyS0-31, COM33-64 -> /dev/ttyUSB0-31, COM65-96 -> /dev/ttyACM0-31.
// Any thread may use a const PortMap.

#include <map>
#include <optional>
#include <set>
#include <string>

namespace ledsign {

inline constexpr int kFirstPortNumber = 1;
inline constexpr int kLastPortNumber = 1024;

class PortMap {
  public:
    PortMap() = default;
    // Entries with a number outside 1..1024 or an empty path are ignored.
    explicit PortMap(const std::map<int, std::string>& overrides);

    void SetOverride(int port, std::string device);
    // An override for a device or address the operator named directly, with a number made up
    // to reach it: failures name the device alone, never that number.
    void SetDirect(int port, std::string device);
    bool IsDirect(int port) const { return direct_.count(port) != 0; }
    const std::map<int, std::string>& Overrides() const { return overrides_; }

    // Device path of COM `port`: the override, else the default; empty when there is none
    // (out of range, or above COM96 without an override).
    std::string DevicePath(int port) const;
    // The COM number a device path is reached by: an override naming it wins over the
    // defaults; none when no number leads to it.
    std::optional<int> PortForDevice(const std::string& device) const;

    // The fixed default for COM `port`, empty above COM96 or out of range.
    static std::string DefaultDevicePath(int port);

  private:
    std::map<int, std::string> overrides_;
    std::set<int> direct_;
};

}  // namespace ledsign
