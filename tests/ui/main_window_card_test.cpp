// The main window's card commands against the card simulator on a pseudo-terminal.
#include <QPushButton>
#include <QTest>

#include "link/pty_card.h"
#include "main_window_fixture.h"
#include "model/text_area.h"
#include "render/rtf_fixture.h"
#include "ui/command_ids.h"
#include "ui/send_dialog.h"

namespace ledsign::test {
namespace {

constexpr int kEndWaitMs = 60000;

TEST_F(MainWindowTest, SendRunsTheSendDialogOverTheWindowsPorts) {
    PtyCard card;
    ASSERT_TRUE(card.opened());
    SerialPortOpener opener = OpenerFor({&card});
    CTavrelDlg& w = Start();
    w.SetPortOpener(&opener);
    project().screen.port = 1;
    project().ProgramAt(0)->TextArea()->SetRichTextBytes(
        RichEditDocument(RtfText(QStringLiteral("欢迎光临"))));

    QString finalStatus;
    prompter_.QueueExec([&](QDialog& dialog) {
        auto& send = dynamic_cast<CDiaSend&>(dialog);
        send.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return send.closeButton()->isVisible(); }, kEndWaitMs));
        finalStatus = send.closeButton()->text();
        return int(QDialog::Accepted);
    });
    w.RunCommand(kCmdSend);
    EXPECT_EQ(prompter_.asked().back().text, QStringLiteral("发送数据"));
    EXPECT_EQ(finalStatus, QStringLiteral("发送完成，关闭"));
    EXPECT_TRUE(card.host().WaitUntil(
        [](const cardsim::CardSimulator& sim) { return sim.transfersCompleted() > 0; }));
}

}  // namespace
}  // namespace ledsign::test
