/*
 * Sends a prepared project to a card over a ByteStream and reports each stage to a
 * TransferObserver. Run builds the image, pads the parameter and dot streams to whole blocks,
 * opens the line, handshakes and sets the card's clock. SendStream then announces each block,
 * sends it and waits for a one-byte acknowledgement. Every exit from Run goes through Finish,
 * which records state_, calls OnFinished once and returns the report. Cancellation is a flag, read
 * before the line is opened and before each block.
 */
#include "link/project_transfer.h"

#include <cstdio>

#include "link/card_exchange.h"

namespace ledsign {

std::string TransferOpenFailedText(const OpenFailure& failure) {
    const char* headline =
        IsNetworkFailure(failure) ? kTransferNetworkOpenFailedText : kTransferOpenFailedText;
    return WithOpenFailureReason(LinkText("ProjectTransfer", headline), failure);
}

std::string TransferSummaryText(int screens, int frames) {
    return WithArgs(LinkText("ProjectTransfer", "共有%1屏，总%2帧需要发送。"),
                    {std::to_string(screens), std::to_string(frames)});
}

std::string TransferFrameSentText(int frame) {
    return WithArgs(LinkText("ProjectTransfer", "发送第%1帧成功."), {std::to_string(frame)});
}

std::string TransferBlockFailedText(const TransferReport& report) {
    const std::string stream = report.failedKind == kParamBlockByte
                                   ? LinkText("ProjectTransfer", "参数")
                                   : LinkText("ProjectTransfer", "点阵");
    std::string reason;
    switch (report.blockFailure) {
        case BlockFailure::kRefused: {
            // "0x" plus two hex digits of the reply byte, with the terminator, fits in eight
            // bytes.
            char reply[8];
            std::snprintf(reply, sizeof reply, "0x%02X", report.refusalReply);
            reason = WithArgs(LinkText("ProjectTransfer", "控制卡拒收（应答%1）"), {reply});
            break;
        }
        case BlockFailure::kLineClosed:
            reason = LinkText("ProjectTransfer", "串口连接已断开");
            break;
        // No answer, and no recorded failure at all, are reported with the same wording.
        case BlockFailure::kNone:
        case BlockFailure::kNoAnswer:
            reason = LinkText("ProjectTransfer", "控制卡没有应答");
            break;
    }
    return WithArgs(
        LinkText("ProjectTransfer", "提示：第%1帧（%2第%3块）发送失败，%4！"),
        {std::to_string(report.failedFrame), stream, std::to_string(report.failedBlock), reason});
}

void PadToBlocks(std::vector<uint8_t>& stream) {
    // A stream that is already a whole number of blocks, including an empty one, is left
    // unchanged. Otherwise it is filled with 0xFF up to the next block boundary.
    const size_t remainder = stream.size() % kBlockSize;
    if (remainder != 0)
        stream.resize(stream.size() + (kBlockSize - remainder), 0xFF);
}

int TransferFrameCount(size_t paramBytes, size_t dotBytes) {
    // Ceiling division, so a partial block still counts as a frame. On padded streams it equals
    // size divided by kBlockSize.
    const auto blocks = [](size_t bytes) { return (bytes + kBlockSize - 1) / kBlockSize; };
    return static_cast<int>(blocks(paramBytes) + blocks(dotBytes));
}

ProjectTransfer::ProjectTransfer(PortOpener& opener, CardLine line, ImageSource image,
                                 TransferObserver& observer, LocalClock now)
    : opener_(opener),
      line_(line),
      image_(std::move(image)),
      observer_(observer),
      now_(std::move(now)) {}

TransferReport ProjectTransfer::Finish(TransferReport report, TransferState state) {
    report.state = state;
    state_.store(state);
    observer_.OnFinished(report);
    return report;
}

TransferReport ProjectTransfer::Run() {
    TransferReport report;
    state_.store(kTransferRunning);
    observer_.OnStatus(LinkText("ProjectTransfer", kTransferPreparingText));
    PreparedImage image = image_();
    report.screens = image.screens;
    // An image with no screens and no refusal of its own is refused as empty before any line is
    // opened.
    if (image.refusal.empty() && image.screens <= 0)
        image.refusal = LinkText("ProjectTransfer", kTransferEmptyText);
    if (!image.refusal.empty()) {
        observer_.OnStatus(image.refusal);
        observer_.OnCloseButton(LinkText("ProjectTransfer", kTransferFailedButton));
        report.outcome = TransferOutcome::kRefused;
        return Finish(report, kTransferFailed);
    }

    PadToBlocks(image.param);
    PadToBlocks(image.dots);
    report.frames = TransferFrameCount(image.param.size(), image.dots.size());
    observer_.OnSummary(TransferSummaryText(image.screens, report.frames));
    observer_.OnProgressRange(report.frames);

    // The bar stays where the transfer stopped, so that it shows how far the card got.
    auto fail = [&](TransferOutcome outcome) {
        observer_.OnCloseButton(LinkText("ProjectTransfer", kTransferFailedButton));
        report.outcome = outcome;
        return Finish(report, kTransferFailed);
    };
    auto cancelled = [&] {
        observer_.OnCloseButton(LinkText("ProjectTransfer", kTransferFailedButton));
        report.outcome = TransferOutcome::kCancelled;
        return Finish(report, kTransferFailed);
    };

    // Checking before the open means a cancel made during preparation never touches the line.
    if (cancelled_.load(std::memory_order_relaxed))
        return cancelled();
    std::unique_ptr<ByteStream> stream;
    // A line failure found while preparing the image is reported like a failed open, and no open
    // is attempted.
    if (image.lineFailure)
        report.openFailure = *image.lineFailure;
    else
        stream = opener_.OpenWithReason(line_.port, line_.baud, report.openFailure);
    if (!stream) {
        observer_.OnStatus(TransferOpenFailedText(report.openFailure));
        report.outcome = TransferOutcome::kOpenFailed;
        return Finish(report, kTransferFailed);
    }
    if (CardHandshake(*stream) != kCardOk) {
        observer_.OnStatus(LinkText("ProjectTransfer", kTransferConnectFailedText));
        // The stream is released before fail() reaches OnFinished, so the line is already closed
        // when the observer hears of the failure.
        stream.reset();
        return fail(TransferOutcome::kHandshakeFailed);
    }
    CardSendClock(*stream, now_(), kClockReplyReadTransfer);
    observer_.OnStatus(LinkText("ProjectTransfer", kTransferClockSetText));

    if (!SendStream(*stream, kParamBlockByte, image.param, report) ||
        !SendStream(*stream, kDotBlockByte, image.dots, report)) {
        stream.reset();
        // failedFrame stays 0 only when SendStream stopped at its cancel check. A failed block
        // always sets it to framesSent + 1, which is at least 1.
        if (report.failedFrame == 0)
            return cancelled();
        observer_.OnStatus(TransferBlockFailedText(report));
        return fail(TransferOutcome::kNotAcknowledged);
    }
    CardEndExchange(*stream);
    stream.reset();
    observer_.OnProgress(report.frames);
    observer_.OnCloseButton(LinkText("ProjectTransfer", kTransferDoneButton));
    report.outcome = TransferOutcome::kSent;
    return Finish(report, kTransferSucceeded);
}

bool ProjectTransfer::SendStream(ByteStream& line, uint8_t kind, const std::vector<uint8_t>& stream,
                                 TransferReport& report) {
    const std::span<const uint8_t> bytes(stream);
    // The loop runs once per block. Because the stream is padded, every subspan below is a full
    // block; three blocks' worth of bytes gives i = 0, 1 and 2.
    for (size_t i = 0; i * kBlockSize < bytes.size(); ++i) {
        if (cancelled_.load(std::memory_order_relaxed))
            return false;
        SendBytes(line, BuildBlockAnnouncement(kind, i));
        // The reply to the announcement is read and discarded. Only the single byte after the data
        // decides whether the block was taken.
        line.Read(kAnnouncementReplyRead);
        SendBytes(line, bytes.subspan(i * kBlockSize, kBlockSize));
        const std::vector<uint8_t> reply = line.Read(1);
        if (FirstReplyByte(reply) != kAck) {
            // framesSent counts across both streams, but failedBlock restarts at 1 for each
            // stream. Example: with two parameter blocks sent, a failure on the third dot block
            // gives failedFrame 5 and failedBlock 3.
            report.failedFrame = report.framesSent + 1;
            report.failedKind = kind;
            report.failedBlock = static_cast<int>(i) + 1;
            if (!reply.empty()) {
                report.blockFailure = BlockFailure::kRefused;
                report.refusalReply = reply[0];
            } else {
                // An empty reply is told apart by the line's state: a dropped connection gives
                // kLineClosed, and otherwise the card simply did not answer.
                report.blockFailure =
                    line.LineDropped() ? BlockFailure::kLineClosed : BlockFailure::kNoAnswer;
            }
            return false;
        }
        ++report.framesSent;
        observer_.OnProgress(report.framesSent);
        observer_.OnStatus(TransferFrameSentText(report.framesSent));
    }
    return true;
}

}  // namespace ledsign
