#pragma once
// Sending a compiled project to the card: the check of what the compiler produced, padding to
// 512-byte blocks, then one exchange (open, handshake, clock frame, every ParamStream block
// announced by 'p', every DotStream block announced by 'd', each acknowledged with 06, closing
// 's'). Independent of any window: the send dialog and the command line follow it through a
// TransferObserver.
//
// Run() works synchronously on the calling thread (usually a std::thread the caller starts);
// the observer is called on that thread. Cancel() may be called from any thread and from a
// signal handler; the transfer stops before the next block and the card gets no closing 's'.
// Nothing sleeps: the only waits are the card's replies (about 250 ms for a missing one).

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/byte_stream.h"
#include "link/card_commands.h"
#include "link/card_protocol.h"
#include "link/link_text.h"

namespace ledsign {

// What the compiler handed over: the screen count and both streams, unpadded; or, when the
// project cannot be sent (nothing to show, over the card model's limits), the status text
// that says why.
struct PreparedImage {
    int screens = 0;
    std::vector<uint8_t> param;  // ParamStream: header and entries
    std::vector<uint8_t> dots;   // DotStream: the screens' bitmaps
    std::string refusal;         // non-empty: nothing is sent and this is the status line
    // Set when the line already failed to open while the image was prepared (the card was
    // asked for its model): the transfer reports that failure instead of opening again.
    std::optional<OpenFailure> lineFailure = std::nullopt;
};
using ImageSource = std::function<PreparedImage()>;

// TransferState as the send dialog keeps it.
enum TransferState : int {
    kTransferRunning = 0,    // constructed, worker running
    kTransferSucceeded = 1,  // every block acknowledged and 's' sent
    kTransferFailed = -1,    // any failure, refusal, unopened port or cancellation
};

enum class TransferOutcome {
    kSent,
    kRefused,          // nothing to send or over the limits; the port was never opened
    kOpenFailed,       // the port did not open
    kHandshakeFailed,  // nothing but the challenges was sent
    kNotAcknowledged,  // a block was not answered with 06; no 's' was sent
    kCancelled,        // stopped between blocks at the caller's request; no 's' was sent
};

// Why a block went unacknowledged.
enum class BlockFailure {
    kNone,
    kNoAnswer,    // nothing came back in time
    kRefused,     // the card answered with something other than 06
    kLineClosed,  // the line dropped (hang-up, connection closed)
};

struct TransferReport {
    TransferOutcome outcome = TransferOutcome::kSent;
    TransferState state = kTransferRunning;
    int screens = 0;
    int frames = 0;          // 512-byte blocks of both padded streams
    int framesSent = 0;      // blocks acknowledged by the card
    int failedFrame = 0;     // 1-based block that was not acknowledged, else 0
    uint8_t failedKind = 0;  // that block's stream: 'p' or 'd'
    int failedBlock = 0;     // its 1-based position in that stream
    BlockFailure blockFailure = BlockFailure::kNone;
    uint8_t refusalReply = 0;      // kRefused: the byte the card answered
    OpenFailure openFailure = {};  // kOpenFailed only: why the port did not open
};

// What a send dialog shows. Every method is called on the thread that runs the transfer; a
// window marshals the calls onto its own thread. Texts are UTF-8.
class TransferObserver {
  public:
    virtual ~TransferObserver() = default;
    // The status line: preparing, refusals, connection failures, "发送第%d帧成功.", which
    // block failed and why … The open-failure text carries the reason on a second line when
    // it is known.
    virtual void OnStatus(const std::string& text) = 0;
    // The summary line "共有%d屏，总%d帧需要发送。".
    virtual void OnSummary(const std::string& text) = 0;
    // The progress bar now runs from 0 to `frames` and stands at 0.
    virtual void OnProgressRange(int frames) = 0;
    // The progress bar stands at `position` (0 … frames). A failed transfer leaves it where
    // the transfer stopped.
    virtual void OnProgress(int position) = 0;
    // The close button appears with this text ("发送完成，关闭" or "发送失败，关闭"). Not called
    // when the port does not open.
    virtual void OnCloseButton(const std::string& text) = 0;
    // Last call; the transfer has ended and the port is closed.
    virtual void OnFinished(const TransferReport& report) = 0;
};

// The system's texts of the transfer, for callers and tests that need to recognise them (as
// written; the observer gets them through LinkText).
inline constexpr const char* kTransferPreparingText =
    LINK_TEXT_NOOP("ProjectTransfer", "提示：正在准备数据，请稍后！");
inline constexpr const char* kTransferEmptyText =
    LINK_TEXT_NOOP("ProjectTransfer", "提示：数据为空或者字体过大超出显示区域！");
inline constexpr const char* kTransferOpenFailedText =
    LINK_TEXT_NOOP("ProjectTransfer", "提示：串口打开失败，请重启操作系统后重试。");
// The open failure of a network line: the advice above is for a serial port.
inline constexpr const char* kTransferNetworkOpenFailedText =
    LINK_TEXT_NOOP("ProjectTransfer", "提示：无法连接串口服务器。");
inline constexpr const char* kTransferConnectFailedText =
    LINK_TEXT_NOOP("ProjectTransfer", "提示：连接失败，请检查串口！");
inline constexpr const char* kTransferClockSetText = LINK_TEXT_NOOP("ProjectTransfer", "对时成功");
inline constexpr const char* kTransferDoneButton =
    LINK_TEXT_NOOP("ProjectTransfer", "发送完成，关闭");
inline constexpr const char* kTransferFailedButton =
    LINK_TEXT_NOOP("ProjectTransfer", "发送失败，关闭");
// "共有%d屏，总%d帧需要发送。" and "发送第%d帧成功."
std::string TransferSummaryText(int screens, int frames);
std::string TransferFrameSentText(int frame);
// The status line of a block the card did not acknowledge: which frame, which block of which
// stream, and why (from the report's failed* and blockFailure fields).
std::string TransferBlockFailedText(const TransferReport& report);

// The status of a port that did not open: the headline for its kind of line, the reason on a
// second line when it is known.
std::string TransferOpenFailedText(const OpenFailure& failure);

// Pads with 0xFF to the next multiple of 512 bytes; a multiple (empty included) stays as is.
void PadToBlocks(std::vector<uint8_t>& stream);
// Frames on the line for unpadded streams: each padded to whole blocks, then over 512.
int TransferFrameCount(size_t paramBytes, size_t dotBytes);

class ProjectTransfer {
  public:
    // The opener, the image source and the observer must outlive Run().
    ProjectTransfer(PortOpener& opener, CardLine line, ImageSource image,
                    TransferObserver& observer, LocalClock now = CurrentLocalTime);

    TransferReport Run();
    // Asks the transfer to stop before its next block. Async-signal-safe.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    // 0 while running or before Run(), then 1 or -1. Any thread.
    TransferState state() const { return state_.load(); }

  private:
    TransferReport Finish(TransferReport report, TransferState state);
    bool SendStream(ByteStream& line, uint8_t kind, const std::vector<uint8_t>& stream,
                    TransferReport& report);

    PortOpener& opener_;
    CardLine line_;
    ImageSource image_;
    TransferObserver& observer_;
    LocalClock now_;
    std::atomic<bool> cancelled_{false};
    std::atomic<TransferState> state_{kTransferRunning};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace ledsign
