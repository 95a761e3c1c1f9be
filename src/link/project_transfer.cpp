#include "link/project_transfer.h"

#include <cstdio>

#include "link/card_exchange.h"

namespace ledsign {

std::string TransferSummaryText(int screens, int frames) {
    char text[96];
    std::snprintf(text, sizeof text, "共有%d屏，总%d帧需要发送。", screens, frames);
    return text;
}

std::string TransferFrameSentText(int frame) {
    char text[48];
    std::snprintf(text, sizeof text, "发送第%d帧成功.", frame);
    return text;
}

std::string TransferBlockFailedText(const TransferReport& report) {
    const char* stream = report.failedKind == kParamBlockByte ? "参数" : "点阵";
    char reason[64];
    switch (report.blockFailure) {
        case BlockFailure::kRefused:
            std::snprintf(reason, sizeof reason, "控制卡拒收（应答0x%02X）", report.refusalReply);
            break;
        case BlockFailure::kLineClosed:
            std::snprintf(reason, sizeof reason, "串口连接已断开");
            break;
        case BlockFailure::kNone:
        case BlockFailure::kNoAnswer:
            std::snprintf(reason, sizeof reason, "控制卡没有应答");
            break;
    }
    char text[160];
    std::snprintf(text, sizeof text, "提示：第%d帧（%s第%d块）发送失败，%s！", report.failedFrame,
                  stream, report.failedBlock, reason);
    return text;
}

void PadToBlocks(std::vector<uint8_t>& stream) {
    const size_t remainder = stream.size() % kBlockSize;
    if (remainder != 0)
        stream.resize(stream.size() + (kBlockSize - remainder), 0xFF);
}

int TransferFrameCount(size_t paramBytes, size_t dotBytes) {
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
    observer_.OnStatus(kTransferPreparingText);
    PreparedImage image = image_();
    report.screens = image.screens;
    if (image.refusal.empty() && image.screens <= 0)
        image.refusal = kTransferEmptyText;
    if (!image.refusal.empty()) {
        observer_.OnStatus(image.refusal);
        observer_.OnCloseButton(kTransferFailedButton);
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
        observer_.OnCloseButton(kTransferFailedButton);
        report.outcome = outcome;
        return Finish(report, kTransferFailed);
    };
    auto cancelled = [&] {
        observer_.OnCloseButton(kTransferFailedButton);
        report.outcome = TransferOutcome::kCancelled;
        return Finish(report, kTransferFailed);
    };

    if (cancelled_.load(std::memory_order_relaxed))
        return cancelled();
    std::unique_ptr<ByteStream> stream;
    if (image.lineFailure)
        report.openFailure = *image.lineFailure;
    else
        stream = opener_.OpenWithReason(line_.port, line_.baud, report.openFailure);
    if (!stream) {
        observer_.OnStatus(WithOpenFailureReason(kTransferOpenFailedText, report.openFailure));
        report.outcome = TransferOutcome::kOpenFailed;
        return Finish(report, kTransferFailed);
    }
    if (CardHandshake(*stream) != kCardOk) {
        observer_.OnStatus(kTransferConnectFailedText);
        stream.reset();
        return fail(TransferOutcome::kHandshakeFailed);
    }
    CardSendClock(*stream, now_(), kClockReplyReadTransfer);
    observer_.OnStatus(kTransferClockSetText);

    if (!SendStream(*stream, kParamBlockByte, image.param, report) ||
        !SendStream(*stream, kDotBlockByte, image.dots, report)) {
        stream.reset();
        if (report.failedFrame == 0)
            return cancelled();
        observer_.OnStatus(TransferBlockFailedText(report));
        return fail(TransferOutcome::kNotAcknowledged);
    }
    CardEndExchange(*stream);
    stream.reset();
    observer_.OnProgress(report.frames);
    observer_.OnCloseButton(kTransferDoneButton);
    report.outcome = TransferOutcome::kSent;
    return Finish(report, kTransferSucceeded);
}

bool ProjectTransfer::SendStream(ByteStream& line, uint8_t kind, const std::vector<uint8_t>& stream,
                                 TransferReport& report) {
    const std::span<const uint8_t> bytes(stream);
    for (size_t i = 0; i * kBlockSize < bytes.size(); ++i) {
        if (cancelled_.load(std::memory_order_relaxed))
            return false;
        SendBytes(line, BuildBlockAnnouncement(kind, i));
        line.Read(kAnnouncementReplyRead);
        SendBytes(line, bytes.subspan(i * kBlockSize, kBlockSize));
        const std::vector<uint8_t> reply = line.Read(1);
        if (FirstReplyByte(reply) != kAck) {
            report.failedFrame = report.framesSent + 1;
            report.failedKind = kind;
            report.failedBlock = static_cast<int>(i) + 1;
            if (!reply.empty()) {
                report.blockFailure = BlockFailure::kRefused;
                report.refusalReply = reply[0];
            } else {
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
