#pragma once
// The building blocks of every card exchange, each working on a line that is already open.
// Each reply is one read with the card link's timing (ByteStream::Read), so an unanswered
// reply costs about 250 ms. Write results are not examined: a short write shows up as a
// missing reply. Call from one thread at a time per stream.

#include "link/byte_stream.h"
#include "link/card_protocol.h"

namespace ledsign {

// Sends the three challenges, each followed by a one-byte reply read; stops at the first
// reply that is not the step's answer. kCardOk or kCardHandshakeFailed.
CardResult CardHandshake(ByteStream& line);

// Sends the 10-byte clock frame for `time` and reads up to `replyRead` bytes, which are not
// examined (1 for the clock command, 511 in the transfer).
void CardSendClock(ByteStream& line, const LocalDateTime& time, size_t replyRead);

// 'a' 01 or 'a' 02 and one reply byte; 06 is kCardOk, anything else kCardNotAcknowledged.
// No closing 's' follows.
CardResult CardForcePower(ByteStream& line, bool on);

// The 7-byte schedule frame and one reply byte; on 06 sends 's' and returns kCardOk,
// otherwise kCardNotAcknowledged and nothing more is sent.
CardResult CardSetPowerSchedule(ByteStream& line, bool enabled, PowerTime on, PowerTime off);

// The closing 's'; the card sends no reply.
void CardEndExchange(ByteStream& line);

// Sends bytes, ignoring how many the line accepted.
void SendBytes(ByteStream& line, std::span<const uint8_t> bytes);
// One reply byte, 0 when none arrived.
uint8_t ReadReplyByte(ByteStream& line);

}  // namespace ledsign
