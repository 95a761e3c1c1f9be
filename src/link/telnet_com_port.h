#pragma once
// Telnet framing and the COM-Port Control option (RFC 854, RFC 2217) as pure functions on
// bytes: what the PC sends to have a device server set the line, how data bytes are escaped,
// and a decoder that splits what arrives into data and Telnet commands. Used by the network
// line (PC side) and by the card simulator (server side). Standard C++ only. Thread: any; a
// TelnetDecoder belongs to one thread.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ledsign::telnet {

inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kSe = 240;

inline constexpr uint8_t kOptionBinary = 0;
inline constexpr uint8_t kOptionSuppressGoAhead = 3;
inline constexpr uint8_t kOptionComPort = 44;

// COM-Port Control commands, PC to server; the server answers each with the code plus
// kServerReplyOffset and the value it actually set.
inline constexpr uint8_t kSetBaudRate = 1;  // value: 4 bytes, network byte order
inline constexpr uint8_t kSetDataSize = 2;  // value: 1 byte, 5..8
inline constexpr uint8_t kSetParity = 3;    // value: 1 byte, 1 = none
inline constexpr uint8_t kSetStopSize = 4;  // value: 1 byte, 1 = one stop bit
inline constexpr uint8_t kServerReplyOffset = 100;
inline constexpr uint8_t kParityNone = 1;
inline constexpr uint8_t kStopSizeOne = 1;

// Data bytes as they go on the wire: every 0xFF doubled.
std::vector<uint8_t> EscapeData(std::span<const uint8_t> data);

// IAC verb option.
std::vector<uint8_t> OptionCommand(uint8_t verb, uint8_t option);

// IAC SB COM-PORT-OPTION command value IAC SE, with 0xFF in the value doubled.
std::vector<uint8_t> ComPortCommand(uint8_t command, std::span<const uint8_t> value);

// What the PC sends first: binary transmission both ways (so that no byte of the card
// protocol is taken for a line ending) and its wish to control the COM port.
std::vector<uint8_t> ClientOpening();

// The four commands that set `baud`, 8 data bits, no parity, one stop bit.
std::vector<uint8_t> LineSettingsRequest(uint32_t baud);

struct TelnetCommand {
    enum class Kind { kOption, kSubnegotiation };
    Kind kind = Kind::kOption;
    uint8_t verb = 0;  // kWill, kWont, kDo, kDont (options only)
    uint8_t option = 0;
    std::vector<uint8_t> payload;  // subnegotiations: the bytes between the option and IAC SE
};

// A COM-Port setting as a command or a server's answer carries it.
struct ComPortSetting {
    uint8_t command = 0;  // as sent, e.g. kSetBaudRate or kSetBaudRate + kServerReplyOffset
    uint32_t value = 0;
};

// None unless `command` is a COM-Port subnegotiation with a value of the right size.
std::optional<ComPortSetting> ParseComPortSetting(const TelnetCommand& command);

// Splits the incoming stream. Commands and escapes may be cut anywhere between two Feed calls.
class TelnetDecoder {
  public:
    // Appends the data bytes of `raw` to `data` and the commands it completes to `commands`.
    // Other two-byte commands (NOP, GA, …) are dropped.
    void Feed(std::span<const uint8_t> raw, std::vector<uint8_t>& data,
              std::vector<TelnetCommand>& commands);

  private:
    enum class State { kData, kIac, kOption, kSbOption, kSbData, kSbIac };
    State state_ = State::kData;
    TelnetCommand pending_;
};

}  // namespace ledsign::telnet
