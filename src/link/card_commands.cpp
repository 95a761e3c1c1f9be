/*
 * Carries out each control command as one complete exchange on a freshly opened line. Exchange
 * opens the port through the PortOpener, runs the shared handshake and then the command's own step
 * from card_exchange. Result then turns the outcome into a CommandResult whose message is the text
 * that the command's CommandTexts table gives for that outcome. The command functions differ only
 * in their text table and in the lambda they pass as the step.
 */
#include "link/card_commands.h"

#include "link/card_exchange.h"
#include "link/link_text.h"

namespace ledsign {

namespace {

// The texts of one command, as the operator knows them; each command words them its own way.
struct CommandTexts {
    // Each pointer is handed to LinkText with the "CardCommands" context when a result is built; a
    // table holds one text per failure kind and one for success.
    const char* openFailed;
    const char* connectFailed;
    const char* notAcknowledged;
    const char* succeeded;
};

constexpr CommandTexts kSyncTimeTexts = {
    LINK_TEXT_NOOP("CardCommands", "打开串口失败！请检查串口"),
    LINK_TEXT_NOOP("CardCommands", "连接卡失败！请检查卡是否已经连接！"), "",
    LINK_TEXT_NOOP("CardCommands", "校时成功！")};
constexpr CommandTexts kResetTexts = {LINK_TEXT_NOOP("CardCommands", "串口打开失败，请检查串口！"),
                                      LINK_TEXT_NOOP("CardCommands", "连接卡失败"), "",
                                      LINK_TEXT_NOOP("CardCommands", "复位成功")};
constexpr CommandTexts kForceOnTexts = {
    LINK_TEXT_NOOP("CardCommands", "打开串口失败！请检查串口。"),
    LINK_TEXT_NOOP("CardCommands", "连接控制卡失败，请检查控制卡是否正常。"),
    LINK_TEXT_NOOP("CardCommands", "强制开机命令执行失败。请重试！"),
    LINK_TEXT_NOOP("CardCommands", "强制开机命令成功")};
constexpr CommandTexts kForceOffTexts = {
    LINK_TEXT_NOOP("CardCommands", "打开串口失败！请检查串口。"),
    LINK_TEXT_NOOP("CardCommands", "连接控制卡失败，请检查控制卡是否正常。"),
    LINK_TEXT_NOOP("CardCommands", "强制关机命令执行失败。请重试！"),
    LINK_TEXT_NOOP("CardCommands", "强制关机命令成功")};
constexpr CommandTexts kScheduleTexts = {
    LINK_TEXT_NOOP("CardCommands", "打开串口失败！请检查串口。"),
    LINK_TEXT_NOOP("CardCommands", "连接控制卡失败，请检查控制卡是否正常。"),
    LINK_TEXT_NOOP("CardCommands", "定时开关机命令，发送失败。请重试！"),
    LINK_TEXT_NOOP("CardCommands", "定时开关机设置成功")};

// Picks the text for the outcome; a value outside the four enumerators falls through to an empty
// message.
CommandResult Result(CommandOutcome outcome, const CommandTexts& texts) {
    switch (outcome) {
        case CommandOutcome::kSucceeded:
            return {outcome, LinkText("CardCommands", texts.succeeded)};
        case CommandOutcome::kOpenFailed:
            return {outcome, LinkText("CardCommands", texts.openFailed)};
        case CommandOutcome::kConnectFailed:
            return {outcome, LinkText("CardCommands", texts.connectFailed)};
        case CommandOutcome::kNotAcknowledged:
            return {outcome, LinkText("CardCommands", texts.notAcknowledged)};
    }
    return {outcome, {}};
}

// Opens the line, handshakes and runs `command` (which returns a CardResult); the stream is
// closed when it goes out of scope, before the result is handed back.
template <typename Command>
CommandResult Exchange(PortOpener& opener, CardLine line, const CommandTexts& texts,
                       Command command) {
    // OpenWithReason fills why only on failure; it then both extends the message and is kept whole
    // in openFailure.
    OpenFailure why;
    std::unique_ptr<ByteStream> stream = opener.OpenWithReason(line.port, line.baud, why);
    if (!stream) {
        CommandResult result = Result(CommandOutcome::kOpenFailed, texts);
        result.message = WithOpenFailureReason(result.message, why);
        result.openFailure = why;
        return result;
    }
    // A failed handshake returns before the command's step, so the card sees only the handshake
    // bytes.
    if (CardHandshake(*stream) != kCardOk)
        return Result(CommandOutcome::kConnectFailed, texts);
    // Any step result other than kCardOk, such as kCardNotAcknowledged, is reported as
    // kNotAcknowledged.
    const CardResult result = command(*stream);
    return Result(result == kCardOk ? CommandOutcome::kSucceeded : CommandOutcome::kNotAcknowledged,
                  texts);
}

}  // namespace

CommandResult SyncTimeCommand(PortOpener& opener, CardLine line, const LocalClock& now) {
    return Exchange(opener, line, kSyncTimeTexts, [&](ByteStream& stream) {
        // now() is called here, after the handshake, so the frame carries the time of sending; the
        // one reply byte is read and discarded, and the step always reports kCardOk.
        CardSendClock(stream, now(), kClockReplyReadSyncTime);
        CardEndExchange(stream);
        return kCardOk;
    });
}

CommandResult ResetCommand(PortOpener& opener, CardLine line) {
    return Exchange(opener, line, kResetTexts, [](ByteStream& stream) {
        // With no command between, the line carries only the three challenges and this 's'.
        CardEndExchange(stream);
        return kCardOk;
    });
}

CommandResult ForceOnCommand(PortOpener& opener, CardLine line) {
    // No 's' follows; any reply other than 06, including silence, becomes kNotAcknowledged.
    return Exchange(opener, line, kForceOnTexts,
                    [](ByteStream& stream) { return CardForcePower(stream, true); });
}

CommandResult ForceOffCommand(PortOpener& opener, CardLine line) {
    return Exchange(opener, line, kForceOffTexts,
                    [](ByteStream& stream) { return CardForcePower(stream, false); });
}

CommandResult PowerScheduleCommand(PortOpener& opener, CardLine line, bool enabled, PowerTime on,
                                   PowerTime off) {
    return Exchange(opener, line, kScheduleTexts, [&](ByteStream& stream) {
        // CardSetPowerSchedule sends the closing 's' itself, and only after an 06.
        return CardSetPowerSchedule(stream, enabled, on, off);
    });
}

}  // namespace ledsign
