/*
 * Builds and parses Telnet bytes for a serial line reached through a device server. Outgoing bytes
 * come from EscapeData, OptionCommand and ComPortCommand, which ClientOpening and
 * LineSettingsRequest chain into whole requests. Incoming bytes go through TelnetDecoder, whose
 * state survives between Feed calls. ParseComPortSetting reads the COM-Port subnegotiations the
 * decoder yields.
 */
#include "link/telnet_com_port.h"

namespace ledsign::telnet {

std::vector<uint8_t> EscapeData(std::span<const uint8_t> data) {
    std::vector<uint8_t> out;
    // The extra room covers a few doubled 0xFF bytes without regrowing; more are still handled by
    // push_back.
    out.reserve(data.size() + 8);
    for (const uint8_t b : data) {
        out.push_back(b);
        if (b == kIac)
            out.push_back(kIac);
    }
    return out;
}

std::vector<uint8_t> OptionCommand(uint8_t verb, uint8_t option) {
    return {kIac, verb, option};
}

std::vector<uint8_t> ComPortCommand(uint8_t command, std::span<const uint8_t> value) {
    std::vector<uint8_t> out = {kIac, kSb, kOptionComPort, command};
    const std::vector<uint8_t> escaped = EscapeData(value);
    out.insert(out.end(), escaped.begin(), escaped.end());
    out.push_back(kIac);
    out.push_back(kSe);
    return out;
}

std::vector<uint8_t> ClientOpening() {
    std::vector<uint8_t> out;
    for (const auto& command :
         {OptionCommand(kWill, kOptionBinary), OptionCommand(kDo, kOptionBinary),
          OptionCommand(kWill, kOptionComPort)})
        out.insert(out.end(), command.begin(), command.end());
    return out;
}

std::vector<uint8_t> LineSettingsRequest(uint32_t baud) {
    // The rate goes most significant byte first: 9600 is 0x00002580, sent as 00 00 25 80.
    const uint8_t rate[] = {static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                            static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)};
    const uint8_t dataSize[] = {8};
    const uint8_t parity[] = {kParityNone};
    const uint8_t stopSize[] = {kStopSizeOne};
    std::vector<uint8_t> out;
    for (const auto& command :
         {ComPortCommand(kSetBaudRate, rate), ComPortCommand(kSetDataSize, dataSize),
          ComPortCommand(kSetParity, parity), ComPortCommand(kSetStopSize, stopSize)})
        out.insert(out.end(), command.begin(), command.end());
    return out;
}

std::optional<ComPortSetting> ParseComPortSetting(const TelnetCommand& command) {
    if (command.kind != TelnetCommand::Kind::kSubnegotiation || command.option != kOptionComPort ||
        command.payload.empty())
        return std::nullopt;
    ComPortSetting setting{command.payload[0], 0};
    const std::span<const uint8_t> value = std::span(command.payload).subspan(1);
    // A server's answer carries the code plus 100, so 101 reads as kSetBaudRate; codes up to 100
    // are taken as sent, and 100 then fails the range check.
    const uint8_t code = setting.command > kServerReplyOffset
                             ? static_cast<uint8_t>(setting.command - kServerReplyOffset)
                             : setting.command;
    // Only the baud rate has a four-byte value; data size, parity and stop size have one byte
    // each.
    const size_t expected = code == kSetBaudRate ? 4 : 1;
    if (code < kSetBaudRate || code > kSetStopSize || value.size() != expected)
        return std::nullopt;
    // The bytes join big-endian: payload 101 00 00 25 80 gives command 101 and value 9600.
    for (const uint8_t b : value)
        setting.value = (setting.value << 8) | b;
    return setting;
}

void TelnetDecoder::Feed(std::span<const uint8_t> raw, std::vector<uint8_t>& data,
                         std::vector<TelnetCommand>& commands) {
    for (const uint8_t b : raw) {
        // A byte's meaning depends on the state left by the previous one, including the previous
        // Feed call, so an IAC at the end of one chunk is completed by the next.
        switch (state_) {
            case State::kData:
                if (b == kIac)
                    state_ = State::kIac;
                else
                    data.push_back(b);
                break;
            case State::kIac:
                if (b == kIac) {
                    data.push_back(kIac);
                    state_ = State::kData;
                } else if (b >= kWill) {
                    pending_ = {TelnetCommand::Kind::kOption, b, 0, {}};
                    state_ = State::kOption;
                } else if (b == kSb) {
                    pending_ = {TelnetCommand::Kind::kSubnegotiation, 0, 0, {}};
                    state_ = State::kSbOption;
                } else {
                    state_ = State::kData;
                }
                break;
            case State::kOption:
                pending_.option = b;
                // pending_ is moved out here but is reassigned whole at the next IAC command
                // before it is read again.
                commands.push_back(std::move(pending_));
                state_ = State::kData;
                break;
            case State::kSbOption:
                pending_.option = b;
                state_ = State::kSbData;
                break;
            case State::kSbData:
                if (b == kIac)
                    state_ = State::kSbIac;
                else
                    pending_.payload.push_back(b);
                break;
            case State::kSbIac:
                if (b == kSe) {
                    commands.push_back(std::move(pending_));
                    state_ = State::kData;
                } else {
                    // IAC IAC is an escaped 0xFF; anything else is a broken frame, kept as sent.
                    pending_.payload.push_back(b);
                    state_ = State::kSbData;
                }
                break;
        }
    }
}

}  // namespace ledsign::telnet
