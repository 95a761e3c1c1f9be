/*
 * Implements the exchange steps as plain writes of protocol frames, each followed by a read whose
 * reply is either compared with the expected byte or discarded.
 */
#include "link/card_exchange.h"

namespace ledsign {

void SendBytes(ByteStream& line, std::span<const uint8_t> bytes) {
    line.Write(bytes);
}

uint8_t ReadReplyByte(ByteStream& line) {
    return FirstReplyByte(line.Read(1));
}

CardResult CardHandshake(ByteStream& line) {
    // Steps run in order and the first wrong or missing reply ends the loop: if the second reply
    // is wrong, the third challenge is never sent.
    for (const HandshakeStep& step : kHandshakeSteps) {
        const uint8_t challenge[] = {step.challenge};
        SendBytes(line, challenge);
        if (ReadReplyByte(line) != step.answer)
            return kCardHandshakeFailed;
    }
    return kCardOk;
}

void CardSendClock(ByteStream& line, const LocalDateTime& time, size_t replyRead) {
    SendBytes(line, BuildTimeFrame(time));
    // The bytes read are discarded, whatever arrives.
    line.Read(replyRead);
}

CardResult CardForcePower(ByteStream& line, bool on) {
    SendBytes(line, BuildForcePowerFrame(on));
    return ReadReplyByte(line) == kAck ? kCardOk : kCardNotAcknowledged;
}

CardResult CardSetPowerSchedule(ByteStream& line, bool enabled, PowerTime on, PowerTime off) {
    SendBytes(line, BuildScheduleFrame(enabled, on, off));
    if (ReadReplyByte(line) != kAck)
        return kCardNotAcknowledged;
    CardEndExchange(line);
    return kCardOk;
}

void CardEndExchange(ByteStream& line) {
    const uint8_t end[] = {kEndOfExchangeByte};
    SendBytes(line, end);
}

}  // namespace ledsign
