// What the PC sends, as the simulated card parses it: any byte sequence, cut into chunks
// anywhere, with any faults switched on. The card must never read out of bounds, never answer
// more than two bytes per byte received, and keep only whole blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cardsim/card_simulator.h"

using namespace ledsign;
using namespace ledsign::cardsim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    CardOptions options;
    options.familyReply = data[0];
    options.faults.wrongAnswerAtStep = data[1] & 3;
    options.faults.noAnswerAtStep = (data[1] >> 2) & 3;
    options.faults.commandReply = static_cast<CommandReply>((data[1] >> 4) % 3);
    options.faults.missingAckAtBlock = data[2] & 7;
    options.faults.wrongAckAtBlock = (data[2] >> 3) & 7;
    options.faults.hangUpAtBlock = data[3] & 7;
    // The low bits of the last option byte cut the rest into chunks.
    const size_t chunk = 1 + (data[3] >> 3);
    data += 4;
    size -= 4;

    CardSimulator card(options);
    for (size_t at = 0; at < size; at += chunk) {
        const size_t n = size - at < chunk ? size - at : chunk;
        const auto replies = card.Receive({data + at, n});
        if (replies.size() > 2 * n)
            std::abort();
        card.TakeEvents();
        if (card.hungUp())
            card.LineReset();
    }
    for (const ReceivedTransfer& t : card.transfers()) {
        if (t.param.size() % kBlockSize != 0 || t.dots.size() % kBlockSize != 0 ||
            t.blocks.size() != (t.param.size() + t.dots.size()) / kBlockSize)
            std::abort();
    }
    return 0;
}
