// The send dialog against the card simulator on a pseudo-terminal: what it shows at the end of
// a transfer, refusals, failures, and how it holds off closing while the worker runs.
#include "ui/dialogs/send_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "link/card_protocol.h"
#include "link/pty_card.h"
#include "model/clock_style.h"
#include "model/project_model.h"
#include "model/text_area.h"
#include "render/card_image.h"
#include "render/rtf_fixture.h"
#include "ui/scripted_prompter.h"

namespace ledsign {
namespace {

using test::OpenerFor;
using test::PtyCard;
using test::ScriptedPrompter;

// This limit bounds every wait for the end of a send: WaitForEnd, the first-progress waits and the
// modal safety net.
constexpr int kEndWaitMs = 60000;  // the machine may be slow; a send that never ends fails

// Clock-only programs: one blank 256 × 80 screen each, 2560 dot bytes (5 blocks).
void AddClockPrograms(ProjectModel& project, int count) {
    // Each program gets one clock area in single-line style. Per the comment above, one program
    // compiles to 1 parameter block and 5 dot blocks, which is 6 frames.
    for (int i = 0; i < count; ++i) {
        ProgramNode* program = project.AddProgram();
        program->CreateArea(kAreaClock);
        program->SetClockStyle(kClockSingleLine);
    }
}

// The text goes in as rich-text bytes built by the RTF fixture, inside a single-line area.
void AddTextProgram(ProjectModel& project, const QString& text) {
    ProgramNode* program = project.AddProgram();
    program->CreateArea(kAreaSingleLine);
    program->TextArea()->SetRichTextBytes(test::RichEditDocument(test::RtfText(text)));
}

// Takes its argument by value, pads it to whole blocks and returns it. That makes it comparable
// with what the card received, since the transfer sends whole blocks.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes) {
    PadToBlocks(bytes);
    return bytes;
}

// Records every port the dialog asks for and opens none.
class CountingOpener : public PortOpener {
  public:
    // Returning no stream makes every open fail. The count is atomic so the test can read it while
    // the dialog's worker may be incrementing it.
    std::unique_ptr<ByteStream> Open(int, int) override {
        ++opens;
        return nullptr;
    }
    std::atomic<int> opens{0};
};

class SendDialogTest : public ::testing::Test {
  protected:
    // Port 1 is the port that the override in PortDoesNotOpen replaces and that its status reports
    // as COM1.
    SendDialogTest() { project_.screen.port = 1; }

    // Shows a dialog over the project; the worker starts with the show.
    CDiaSend& Show(PortOpener& opener,
                   CDiaSend::CardModel cardModel = CDiaSend::CardModel::kFromProject) {
        // The old spy goes first, so no emission from the previous dialog is counted. The new spy
        // is connected before show() because the worker starts with the show, and a refusal can
        // end the transfer at once.
        ended_.reset();
        dialog_ = std::make_unique<CDiaSend>(project_, opener, prompter_, nullptr, cardModel);
        ended_ = std::make_unique<QSignalSpy>(dialog_.get(), &CDiaSend::transferEnded);
        dialog_->show();
        return *dialog_;
    }
    bool WaitForEnd() {
        return QTest::qWaitFor([&] { return !ended_->isEmpty(); }, kEndWaitMs);
    }
    // Reads the state carried as the first argument of the first transferEnded, or 0 if the signal
    // has not fired.
    int EndState() const { return ended_->isEmpty() ? 0 : ended_->first().first().toInt(); }

    QString Status() const { return dialog_->statusLabel()->text(); }
    QString Summary() const { return dialog_->summaryLabel()->text(); }
    QProgressBar& Bar() const { return *dialog_->progressBar(); }
    QPushButton& Button() const { return *dialog_->closeButton(); }

    ProjectModel project_;
    ScriptedPrompter prompter_;
    std::unique_ptr<CDiaSend> dialog_;
    std::unique_ptr<QSignalSpy> ended_;
};

TEST_F(SendDialogTest, Success_ShowsLastFrameFullBarAndDoneButton_CardHoldsTheProject) {
    AddTextProgram(project_, QStringLiteral("欢迎光临 Welcome"));
    AddClockPrograms(project_, 1);
    std::vector<uint8_t> param, dots;
    const int screens = CompileProject(project_, param, dots);
    ASSERT_GT(screens, 0);
    // Summary, status and bar are all derived from this frame count and the screen count returned
    // by CompileProject.
    const int frames = TransferFrameCount(param.size(), dots.size());

    PtyCard card;
    SerialPortOpener opener = OpenerFor({&card});
    CDiaSend& dialog = Show(opener);
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(EndState(), kTransferSucceeded);
    EXPECT_EQ(dialog.transferState(), kTransferSucceeded);
    EXPECT_EQ(Status(), QString::fromStdString(TransferFrameSentText(frames)));
    EXPECT_EQ(Summary(), QString::fromStdString(TransferSummaryText(screens, frames)));
    EXPECT_EQ(Bar().maximum(), frames);
    EXPECT_EQ(Bar().value(), frames);
    EXPECT_TRUE(Button().isVisible());
    EXPECT_EQ(Button().text(), QStringLiteral("发送完成，关闭"));
    EXPECT_EQ(Button().accessibleName(), Button().text());

    // The end byte follows the last acknowledgement, so the card may count the transfer a moment
    // after the dialog has ended.
    ASSERT_TRUE(card.host().WaitUntil([](const auto& c) { return c.transfersCompleted() >= 1; }));
    // Hands back an empty transfer unless exactly one completed. A second or missing transfer then
    // fails the comparisons instead of checking the wrong data.
    const auto received = card.host().Inspect([](const cardsim::CardSimulator& c) {
        return c.transfersCompleted() == 1 ? c.transfers().back() : cardsim::ReceivedTransfer{};
    });
    EXPECT_EQ(received.param, Padded(param));
    EXPECT_EQ(received.dots, Padded(dots));

    // After a success, the close button accepts the dialog, and no question was asked along the
    // way.
    QTest::mouseClick(&Button(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(prompter_.asked().empty());
}

TEST_F(SendDialogTest, RunModally_EndsWhenTheCloseButtonIsClickedAfterTheSend) {
    AddClockPrograms(project_, 1);
    PtyCard card;
    SerialPortOpener opener = OpenerFor({&card});
    CDiaSend dialog(project_, opener, prompter_);
    // The click is queued with a zero timer, so it runs from exec()'s own event loop after the
    // signal handler has returned.
    QObject::connect(&dialog, &CDiaSend::transferEnded, &dialog, [&] {
        QTimer::singleShot(0, &dialog, [&] { dialog.closeButton()->click(); });
    });
    // If the send never ends, done(-1) makes exec() return −1, so the expectation fails instead of
    // the test hanging. The call is qualified to reach QDialog's own done.
    QTimer::singleShot(kEndWaitMs, &dialog, [&] { dialog.QDialog::done(-1); });  // safety net
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

// Each of the card's faults at the third block: the bar stays at the two blocks the card took,
// and the status says which block failed and why.
TEST_F(SendDialogTest, ThirdBlockFails_BarStaysWhereItStoppedAndTheStatusSaysWhy) {
    // A fault at block 3 is frame 3, which is the second dot block after the 1 parameter block.
    // The bar shows 2, the frames the card acknowledged, out of 6.
    AddClockPrograms(project_, 1);  // 1 parameter block and 5 dot blocks
    cardsim::CardFaults noAck, wrongAck, hangUp;
    noAck.missingAckAtBlock = 3;
    wrongAck.wrongAckAtBlock = 3;
    hangUp.hangUpAtBlock = 3;
    struct Case {
        const char* name;
        cardsim::CardFaults faults;
        QString status;
    };
    const Case cases[] = {
        {"no answer", noAck, QStringLiteral("提示：第3帧（点阵第2块）发送失败，控制卡没有应答！")},
        {"refused", wrongAck,
         QStringLiteral("提示：第3帧（点阵第2块）发送失败，控制卡拒收（应答0xF9）！")},
        {"line closed", hangUp,
         QStringLiteral("提示：第3帧（点阵第2块）发送失败，串口连接已断开！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh simulated S-family card with only that case's fault.
        PtyCard card({kFamilyS, c.faults});
        SerialPortOpener opener = OpenerFor({&card});
        CDiaSend& dialog = Show(opener);
        ASSERT_TRUE(WaitForEnd());

        EXPECT_EQ(EndState(), kTransferFailed);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(dialog.statusLabel()->accessibleDescription(), c.status);
        EXPECT_EQ(Summary(), QStringLiteral("共有1屏，总6帧需要发送。"));
        EXPECT_EQ(Bar().maximum(), 6);
        EXPECT_EQ(Bar().value(), 2);
        EXPECT_TRUE(Button().isVisible());
        EXPECT_EQ(Button().text(), QStringLiteral("发送失败，关闭"));
        EXPECT_EQ(card.host().Inspect([](const auto& c) { return c.transfersCompleted(); }), 0);

        // Once the transfer has failed, Enter closes the dialog and the result is Rejected.
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST_F(SendDialogTest, CloseWhileSending_IsRefusedWithWaitMessageAndTheSendGoesOn) {
    // Four programs give 1 + 4 × 5 = 21 blocks. At two replies per block, each delayed 60 ms, that
    // is at least 21 × 2 × 60 = 2520 ms, enough time to try closing mid-send.
    AddClockPrograms(project_, 4);  // 21 blocks, each waiting for two slow replies
    cardsim::CardOptions options;
    options.faults.replyDelayMs = 60;
    PtyCard card(options);
    SerialPortOpener opener = OpenerFor({&card});
    CDiaSend& dialog = Show(opener);
    // Waiting for the first acknowledged frame makes sure the worker is mid-transfer when the
    // close attempts start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().value() >= 1; }, kEndWaitMs));
    ASSERT_TRUE(ended_->isEmpty()) << "the send ended before the test could try to close";

    // Enter, close() and accept() each bring up the wait message and leave the dialog open, so
    // close() returns false. Escape is ignored without any message.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.close());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.accept();

    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompter_.Texts(), QStringList(3, QStringLiteral("请等待发送完毕!")))
        << "Enter, the close box and accept ask to wait; Escape does nothing";
    EXPECT_FALSE(Button().isVisible());

    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(EndState(), kTransferSucceeded);
    EXPECT_TRUE(card.host().WaitUntil([](const auto& c) { return c.transfersCompleted() == 1; }));

    // After the end, close() succeeds without a new message, so the count stays at 3.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Escape does nothing after the send either";
    EXPECT_TRUE(dialog.close());
    EXPECT_EQ(prompter_.Texts().size(), 3);
}

TEST_F(SendDialogTest, DestroyedWhileSending_StopsBeforeTheNextBlockWithoutClosingS) {
    AddClockPrograms(project_, 4);
    cardsim::CardOptions options;
    options.faults.replyDelayMs = 60;
    PtyCard card(options);
    SerialPortOpener opener = OpenerFor({&card});
    Show(opener);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Bar().value() >= 1; }, kEndWaitMs));

    // Destroying the dialog mid-send must stop the worker. The card completing no transfer within
    // the next second shows that it stopped.
    dialog_.reset();

    EXPECT_FALSE(card.host().WaitUntil([](const auto& c) { return c.transfersCompleted() > 0; },
                                       std::chrono::seconds(1)));
}

TEST_F(SendDialogTest, ProjectTheCardCannotTake_IsRefusedWithoutOpeningThePort) {
    struct Case {
        const char* name;
        int clockPrograms;
        int cardType;
        QString status;
        // The default 256 × 80 screen applies unless a case sets its own size.
        int width = 256;
        int height = 80;
    };
    // Every case is refused before the port opens. Thirteen programs at 2560 dot bytes each make
    // 33280 bytes, and fifty programs make fifty screens against the 49 allowed.
    const Case cases[] = {
        {"empty project", 0, kCardKvS1, QStringLiteral("提示：数据为空或者字体过大超出显示区域！")},
        {"50 screens on KV-M1", 50, kCardKvM1,
         QStringLiteral("提示：M1卡或M2卡最大支持49屏，请减少数据或增大屏幕！")},
        {"33280 dot bytes on KV-M1", 13, kCardKvM1,
         QStringLiteral("提示：添加数据太多，请减少数据量！")},
        {"1024 × 128 on KV-S1", 1, kCardKvS1,
         QStringLiteral("提示：屏幕尺寸超出KV-S1卡控制范围：32*16--512*128"), 1024, 128},
        {"256 × 256 on KV-M1", 1, kCardKvM1,
         QStringLiteral("提示：屏幕尺寸超出KV-M1卡控制范围：32*16--1024*64"), 256, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The project and the recorded questions are cleared for each case. Show then replaces the
        // previous case's dialog and spy.
        project_.Clear();
        project_.screen.Width = c.width;
        project_.screen.Height = c.height;
        AddClockPrograms(project_, c.clockPrograms);
        project_.screen.cardType = c.cardType;
        prompter_.Clear();
        CountingOpener opener;
        CDiaSend& dialog = Show(opener);
        ASSERT_TRUE(WaitForEnd());

        EXPECT_EQ(EndState(), kTransferFailed);
        EXPECT_EQ(opener.opens, 0);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(Summary(), QString());
        EXPECT_TRUE(Button().isVisible());
        EXPECT_EQ(Button().text(), QStringLiteral("发送失败，关闭"));
        QTest::mouseClick(&Button(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(prompter_.asked().empty());
    }
}

// No card answered at start-up, so the model in the project is only the default KV-S1: the
// card on the port names its family, and its limits decide.
TEST_F(SendDialogTest, CardModelNotKnown_TheCardOnThePortNamesItBeforeTheSizeIsJudged) {
    struct Case {
        const char* name;
        uint8_t family;
        int width, height;
        QString refusal;  // empty: sent
    };
    const Case cases[] = {
        {"1024 × 64 to an S card", kFamilyS, 1024, 64, QString()},
        {"256 × 256 to an M card", kFamilyM, 256, 256,
         QStringLiteral("提示：屏幕尺寸超出KV-M1卡控制范围：32*16--1024*64")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project_.Clear();
        project_.screen.Width = c.width;
        project_.screen.Height = c.height;
        project_.screen.cardType = kCardKvS1;
        AddClockPrograms(project_, 1);
        cardsim::CardOptions options;
        options.familyReply = c.family;
        PtyCard card(options);
        SerialPortOpener opener = OpenerFor({&card});
        // With kAskTheCard the dialog queries the card's family exactly once. That answer, not the
        // project's KV-S1, decides the size limits: an S card takes 1024 × 64 and an M card
        // refuses 256 × 256.
        Show(opener, CDiaSend::CardModel::kAskTheCard);
        ASSERT_TRUE(WaitForEnd());

        EXPECT_EQ(card.host().Inspect([](const auto& sim) { return sim.familyQueries(); }), 1);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(EndState(), kTransferSucceeded) << Status().toStdString();
        } else {
            EXPECT_EQ(EndState(), kTransferFailed);
            EXPECT_EQ(Status(), c.refusal);
        }
        // The family the card reports is not written back into the project.
        EXPECT_EQ(project_.screen.cardType, kCardKvS1);
        // Closing the dialog before the next case replaces it.
        QTest::mouseClick(&Button(), Qt::LeftButton);
    }
}

TEST_F(SendDialogTest, CardModelKnown_TheCardIsNotAsked) {
    AddClockPrograms(project_, 1);
    PtyCard card;
    SerialPortOpener opener = OpenerFor({&card});
    Show(opener);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(EndState(), kTransferSucceeded);
    // The default kFromProject uses the project's card type and sends no family query.
    EXPECT_EQ(card.host().Inspect([](const auto& sim) { return sim.familyQueries(); }), 0);
}

TEST_F(SendDialogTest, PortDoesNotOpen_ReportsItKeepsButtonHiddenAndCloseBoxCloses) {
    AddClockPrograms(project_, 1);
    PortMap ports;
    // The override points port 1 at a path that does not exist. The status then names COM1, the
    // path and the open error.
    ports.SetOverride(1, "/nonexistent/ledsign-test-tty");
    SerialPortOpener opener(ports);
    CDiaSend& dialog = Show(opener);
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(EndState(), kTransferFailed);
    EXPECT_EQ(Status(), QStringLiteral("提示：串口打开失败，请重启操作系统后重试。\n"
                                       "COM1 /nonexistent/ledsign-test-tty：设备不存在"));
    // After a failed open the close button stays hidden, but the close box still closes the dialog
    // without any prompt.
    EXPECT_FALSE(Button().isVisible());
    EXPECT_TRUE(dialog.close());
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompter_.asked().empty());
}

TEST_F(SendDialogTest, Controls_CarryCaptionAndAccessibleNames) {
    // A project with no programs is refused at once without opening a port. That brings the dialog
    // to its end state quickly enough to check its labels.
    CountingOpener opener;
    CDiaSend& dialog = Show(opener);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("发送数据"));
    EXPECT_EQ(Bar().accessibleName(), QStringLiteral("发送进度"));
    EXPECT_FALSE(dialog.statusLabel()->accessibleName().isEmpty());
    EXPECT_FALSE(dialog.summaryLabel()->accessibleName().isEmpty());
    EXPECT_EQ(dialog.statusLabel()->accessibleDescription(), Status());
    EXPECT_EQ(Button().accessibleName(), Button().text());
}

}  // namespace
}  // namespace ledsign
