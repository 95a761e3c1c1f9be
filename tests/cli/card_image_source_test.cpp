// The check between the compiler and the transfer: each card model's limits, at and past the
// boundary, and a refused image never reaching the port.
#include "cli/card_image_source.h"

#include <gtest/gtest.h>

#include "model/screen_params.h"

namespace ledsign::cli {
namespace {

// Counts opens and hands back no stream. A transfer that passes the check therefore ends as
// kOpenFailed with one open, and a refused one ends with none.
class CountingOpener : public PortOpener {
  public:
    std::unique_ptr<ByteStream> Open(int, int) override {
        ++opens;
        return nullptr;
    }
    int opens = 0;
};

// Keeps only the last status text and the close-button label, which is where a refusal shows up.
class SilentObserver : public TransferObserver {
  public:
    void OnStatus(const std::string& text) override { last = text; }
    void OnSummary(const std::string&) override {}
    void OnProgressRange(int) override {}
    void OnProgress(int) override {}
    void OnCloseButton(const std::string& text) override { button = text; }
    void OnFinished(const TransferReport&) override {}
    std::string last, button;
};

TEST(CardImageSourceTest, LimitsPerCardModelAtAndPastTheBoundary) {
    const std::string sMessage = "提示：S卡最大支持255屏，请减少数据或增大屏幕！";
    const std::string mMessage = "提示：M1卡或M2卡最大支持49屏，请减少数据或增大屏幕！";
    const std::string sizeMessage = "提示：添加数据太多，请减少数据量！";
    struct Case {
        int card;
        int screens;
        size_t dots;
        std::string refusal;  // empty: sent
    };
    // Limits traced by the cases: S models allow 255 screens and 450560 dot bytes, M1 allows 49
    // and 32256, and M2 allows 49 and 97792. Each limit is tried at the boundary and one past it.
    // Zero screens with zero dots is refused as empty.
    const Case cases[] = {
        {kCardKvS1, 255, 450560, ""},
        {kCardKvS2, 256, 512, sMessage},
        {kCardKvS3, 1, 450561, sizeMessage},
        {kCardKvM1, 49, 32256, ""},
        {kCardKvM1, 1, 32257, sizeMessage},
        {kCardKvM1, 50, 512, mMessage},
        {kCardKvM2, 49, 97792, ""},
        {kCardKvM2, 1, 97793, sizeMessage},
        {kCardKvM2, 50, 97793, mMessage},  // screens are checked first
        {kCardKvS1, 0, 0, "提示：数据为空或者字体过大超出显示区域！"},
        {99, 1000, 10000000, ""},  // an unknown model has no limits
    };
    for (const Case& c : cases) {
        CountingOpener opener;
        SilentObserver observer;
        ProjectTransfer transfer(
            opener, {},
            [&] {
                // Run calls this closure for its image. The image has a 26-byte zeroed parameter
                // block and c.dots zero bytes of dots.
                return CheckedImage(c.card, c.screens, ByteVector(26, 0), ByteVector(c.dots, 0));
            },
            observer);
        const TransferReport report = transfer.Run();
        if (c.refusal.empty()) {
            // An accepted image goes on to open the port, which fails here by design.
            EXPECT_EQ(report.outcome, TransferOutcome::kOpenFailed) << c.card << " " << c.dots;
            EXPECT_EQ(opener.opens, 1);
        } else {
            EXPECT_EQ(report.outcome, TransferOutcome::kRefused) << c.card << " " << c.dots;
            EXPECT_EQ(observer.last, c.refusal);
            EXPECT_EQ(observer.button, "发送失败，关闭");
            // The check runs before any port is opened.
            EXPECT_EQ(opener.opens, 0) << "the port is never opened";
        }
    }
}

}  // namespace
}  // namespace ledsign::cli
