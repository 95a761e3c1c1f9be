// The main window's card commands against the card simulator on a pseudo-terminal.
#include <QGuiApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "link/pty_card.h"
#include "main_window_fixture.h"
#include "model/text_area.h"
#include "render/rtf_fixture.h"
#include "ui/common/command_ids.h"
#include "ui/dialogs/send_dialog.h"

namespace ledsign::test {
namespace {

// An upper bound on every wait for the simulated card; qWaitFor returns as soon as its condition
// holds.
constexpr int kEndWaitMs = 60000;

TEST_F(MainWindowTest, SendRunsTheSendDialogOverTheWindowsPorts) {
    PtyCard card;
    // Without an open pseudo-terminal nothing below can reach the card.
    ASSERT_TRUE(card.opened());
    // The window opens its ports through this opener, so the project's port 1 set below reaches
    // the simulated card instead of a real serial port.
    SerialPortOpener opener = OpenerFor({&card});
    CTavrelDlg& w = Start();
    w.SetPortOpener(&opener);
    project().screen.port = 1;
    project().ProgramAt(0)->TextArea()->SetRichTextBytes(
        RichEditDocument(RtfText(QStringLiteral("欢迎光临"))));

    // Runs 发送 to the end of the transfer; the close button's text.
    const auto send = [&] {
        QString finalStatus;
        // Scripts the next modal exec: it shows the send dialog, waits until the close button
        // appears at the end of the transfer, reads that button's text and returns Accepted as the
        // dialog's result.
        prompter_.QueueExec([&](QDialog& dialog) {
            auto& sendDialog = dynamic_cast<CDiaSend&>(dialog);
            sendDialog.show();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return sendDialog.closeButton()->isVisible(); }, kEndWaitMs));
            finalStatus = sendDialog.closeButton()->text();
            return int(QDialog::Accepted);
        });
        // RunCommand stays in the scripted exec until the lambda returns, so finalStatus is filled
        // in by the time it is returned.
        w.RunCommand(kCmdSend);
        return finalStatus;
    };
    const QString finalStatus = send();
    EXPECT_EQ(prompter_.asked().back().text, QStringLiteral("发送数据"));
    EXPECT_EQ(finalStatus, QStringLiteral("发送完成，关闭"));
    // WaitUntil polls the simulator until it has completed at least one transfer.
    EXPECT_TRUE(card.host().WaitUntil(
        [](const cardsim::CardSimulator& sim) { return sim.transfersCompleted() > 0; }));
    // No probe found the card: the send asked it its family first.
    const auto familyQueries = [&] {
        return card.host().Inspect([](const auto& sim) { return sim.familyQueries(); });
    };
    // The card model is not known yet, so this first send asked for the family exactly once.
    EXPECT_EQ(familyQueries(), 1);

    // Once the model is marked known, the second send asks no family, so the count stays at 1.
    w.SetCardModelKnown();
    send();
    EXPECT_EQ(familyQueries(), 1);
}

}  // namespace
}  // namespace ledsign::test

namespace ledsign::test {
namespace {

// One card command together with its success text, its no-card text, the suffix used for the
// test's name and its menu name.
struct CardCommandCase {
    int command;
    const char* succeeded;
    const char* noCard;
    const char* name;
    const char* menuName;  // the menu text without its mnemonic
};

class MainWindowCardCommandTest : public MainWindowTest,
                                  public ::testing::WithParamInterface<CardCommandCase> {};

TEST_P(MainWindowCardCommandTest, ReachesTheCardOffTheUiThreadAndSaysWhatHappened) {
    cardsim::CardOptions options;
    options.faults.replyDelayMs = 50;  // long enough to see the commands greyed
    PtyCard card(options);
    ASSERT_TRUE(card.opened());
    SerialPortOpener opener = OpenerFor({&card});
    CTavrelDlg& w = Start();
    w.SetPortOpener(&opener);
    project().screen.port = 1;

    // RunCommand returns before the card answers; the checks below see the window while the
    // command is still under way.
    w.RunCommand(GetParam().command);
    // The command runs on its own thread: the window goes on, the card commands are greyed,
    // and the status bar and the cursor show that the card is being asked.
    const QString name = QString::fromUtf8(GetParam().menuName);
    // Send and the running command are greyed, while Open stays available.
    EXPECT_FALSE(w.commandAction(kCmdSend)->isEnabled());
    EXPECT_FALSE(w.commandAction(GetParam().command)->isEnabled());
    EXPECT_TRUE(w.commandAction(kCmdOpen)->isEnabled());
    EXPECT_EQ(w.statusBar()->currentMessage(), name + QStringLiteral("：正在与控制卡通讯…"));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    // The outcome arrives as a prompter message; the wait lasts until one has been recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter_.asked().empty(); }, kEndWaitMs));
    EXPECT_EQ(prompter_.LastText(), QString::fromUtf8(GetParam().succeeded));
    EXPECT_TRUE(w.commandAction(kCmdSend)->isEnabled());
    // The outcome stays in the status bar with the time it came.
    const QString status = w.statusBar()->currentMessage();
    // The status keeps "menu name：outcome（" followed by the time the outcome came.
    EXPECT_TRUE(status.startsWith(name + QStringLiteral("：") + GetParam().succeeded +
                                  QStringLiteral("（")))
        << status.toStdString();
    // The busy cursor is gone once the outcome is shown.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_P(MainWindowCardCommandTest, WithoutAnAnsweringCardSaysTheConnectionFailed) {
    cardsim::CardOptions options;
    // The simulator gives no answer from step 1 on, so each command shows its own
    // connection-failure text, and those texts differ from one command to the next.
    options.faults.noAnswerAtStep = 1;
    PtyCard card(options);
    ASSERT_TRUE(card.opened());
    SerialPortOpener opener = OpenerFor({&card});
    CTavrelDlg& w = Start();
    w.SetPortOpener(&opener);
    project().screen.port = 1;

    w.RunCommand(GetParam().command);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter_.asked().empty(); }, kEndWaitMs));
    EXPECT_EQ(prompter_.LastText(), QString::fromUtf8(GetParam().noCard));
}

// Each case is named by its name field, so the tests show up as, for example, Commands/…/SyncTime.
INSTANTIATE_TEST_SUITE_P(
    Commands, MainWindowCardCommandTest,
    ::testing::Values(CardCommandCase{kCmdSyncTime, "校时成功！",
                                      "连接卡失败！请检查卡是否已经连接！", "SyncTime", "对时"},
                      CardCommandCase{kCmdReset, "复位成功", "连接卡失败", "Reset", "系统复位"},
                      CardCommandCase{kCmdForceOn, "强制开机命令成功",
                                      "连接控制卡失败，请检查控制卡是否正常。", "ForceOn",
                                      "强制开机"},
                      CardCommandCase{kCmdForceOff, "强制关机命令成功",
                                      "连接控制卡失败，请检查控制卡是否正常。", "ForceOff",
                                      "强制关机"}),
    [](const ::testing::TestParamInfo<CardCommandCase>& info) { return info.param.name; });

TEST_F(MainWindowTest, TimedPowerAndAboutRunTheirDialogs) {
    CTavrelDlg& w = Start();
    QStringList titles;
    // Queued execs are answered in order, each recording its dialog's title and rejecting it, so
    // the titles list the timed-power dialog first and the about dialog second.
    prompter_.QueueExec([&](QDialog& d) {
        titles << d.windowTitle();
        return int(QDialog::Rejected);
    });
    prompter_.QueueExec([&](QDialog& d) {
        titles << d.windowTitle();
        return int(QDialog::Rejected);
    });
    w.RunCommand(kCmdTimedPower);
    w.RunCommand(kCmdAbout);
    EXPECT_EQ(titles, (QStringList{"定时开关机", "关于LED控制软件"}));
}

}  // namespace
}  // namespace ledsign::test
