// The Telnet COM-Port Control bytes checked against RFC 2217 (option 44; SET-BAUDRATE 1 with a
// 4-byte network-order value, SET-DATASIZE 2, SET-PARITY 3 with 1 = none, SET-STOPSIZE 4 with
// 1 = one stop bit; server answers at code + 100) and RFC 854 framing (IAC doubling).
#include "link/telnet_com_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ledsign::telnet {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

TEST(TelnetComPortTest, ClientOpening_AsksForBinaryBothWaysAndOffersComPortControl) {
    EXPECT_THAT(ClientOpening(), ElementsAre(0xFF, 0xFB, 0x00,    // IAC WILL BINARY
                                             0xFF, 0xFD, 0x00,    // IAC DO BINARY
                                             0xFF, 0xFB, 0x2C));  // IAC WILL COM-PORT-OPTION
}

TEST(TelnetComPortTest, LineSettingsRequest_SetsBaudAnd8N1InRfcOrder) {
    EXPECT_EQ(LineSettingsRequest(57600),
              (Bytes{0xFF, 0xFA, 0x2C, 0x01, 0x00, 0x00, 0xE1, 0x00, 0xFF, 0xF0,  // 57600
                     0xFF, 0xFA, 0x2C, 0x02, 0x08, 0xFF, 0xF0,                    // 8 data bits
                     0xFF, 0xFA, 0x2C, 0x03, 0x01, 0xFF, 0xF0,                    // no parity
                     0xFF, 0xFA, 0x2C, 0x04, 0x01, 0xFF, 0xF0}));                 // 1 stop bit
    Bytes baud115200 = LineSettingsRequest(115200);
    baud115200.resize(10);
    EXPECT_THAT(baud115200,
                ElementsAre(0xFF, 0xFA, 0x2C, 0x01, 0x00, 0x01, 0xC2, 0x00, 0xFF, 0xF0));
}

TEST(TelnetComPortTest, IacInsideDataOrAValue_IsDoubled) {
    EXPECT_EQ(EscapeData(Bytes{0x01, 0xFF, 0xFF, 0x02}),
              (Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}));
    const uint8_t value[] = {0x00, 0x00, 0xFF, 0xFF};
    EXPECT_EQ(ComPortCommand(kSetBaudRate, value),
              (Bytes{0xFF, 0xFA, 0x2C, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}));
}

// A server's greeting and confirmation, with data around and an escaped 0xFF in a value.
const Bytes kServerStream = {0x41, 0xFF, 0xFD, 0x2C,                          // A, DO COM-PORT
                             0xFF, 0xFF,                                      // data 0xFF
                             0xFF, 0xFA, 0x2C, 0x65, 0x00, 0x00, 0xFF, 0xFF,  // 101: 0x0000FF..
                             0xFF, 0xFF, 0xFF, 0xF0,                          // ..FF, IAC SE
                             0xFF, 0xF1,                                      // NOP, dropped
                             0x42};

TEST(TelnetComPortTest, Decoder_SplitsDataFromCommandsHoweverTheStreamIsCut) {
    for (size_t cut = 0; cut <= kServerStream.size(); ++cut) {
        TelnetDecoder decoder;
        Bytes data;
        std::vector<TelnetCommand> commands;
        decoder.Feed(std::span(kServerStream).first(cut), data, commands);
        decoder.Feed(std::span(kServerStream).subspan(cut), data, commands);
        EXPECT_EQ(data, (Bytes{0x41, 0xFF, 0x42})) << "cut at " << cut;
        ASSERT_EQ(commands.size(), 2u) << "cut at " << cut;
        EXPECT_EQ(commands[0].kind, TelnetCommand::Kind::kOption);
        EXPECT_EQ(commands[0].verb, kDo);
        EXPECT_EQ(commands[0].option, kOptionComPort);
        const auto setting = ParseComPortSetting(commands[1]);
        ASSERT_TRUE(setting) << "cut at " << cut;
        EXPECT_EQ(setting->command, kSetBaudRate + kServerReplyOffset);
        EXPECT_EQ(setting->value, 0x0000FFFFu);
    }
}

TEST(TelnetComPortTest, ComPortSettingOfTheWrongSize_IsNotTakenForOne) {
    const TelnetCommand shortBaud{
        TelnetCommand::Kind::kSubnegotiation, 0, kOptionComPort, {kSetBaudRate, 0x00, 0xE1}};
    const TelnetCommand otherOption{TelnetCommand::Kind::kSubnegotiation, 0, 24, {kSetParity, 1}};
    const TelnetCommand unknown{TelnetCommand::Kind::kSubnegotiation, 0, kOptionComPort, {12, 1}};
    for (const TelnetCommand& command : {shortBaud, otherOption, unknown})
        EXPECT_FALSE(ParseComPortSetting(command));
}

}  // namespace
}  // namespace ledsign::telnet
