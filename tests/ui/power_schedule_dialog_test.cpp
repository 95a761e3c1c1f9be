// The timed power dialog against the card simulator: what "发 送" stores, what reaches the
// card, and that the dialog stays open (and cannot be closed mid-exchange) until the card
// has answered.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>

#include "link/pty_card.h"
#include "ui/dialogs/power_schedule_dialog.h"
#include "ui/scripted_prompter.h"

namespace ledsign {
namespace {

using test::PtyCard;
using Bytes = std::vector<uint8_t>;

// Short names for the three handshake bytes that open each frame expected below, so the byte
// vectors read field by field.
constexpr uint8_t C1 = kHandshakeChallenge1, C2 = kHandshakeChallenge2, C3 = kHandshakeChallenge3;

// Stored before the dialog opens: enabled, on at 07:05, off at 19:45, card on COM1.
ScreenParams StoredSchedule() {
    ScreenParams screen;
    screen.OpenColseFlag = true;
    screen.openTime = {7, 5};
    screen.closeTime = {19, 45};
    return screen;
}

bool WaitForOutcome(const CDiaSetOpenColseTimer& dialog) {
    // Polls until sending() turns false, for at most 5000 ms. A false result means the exchange
    // never finished, so every caller asserts on it before checking what was stored, sent or
    // shown.
    return QTest::qWaitFor([&] { return !dialog.sending(); }, 5000);
}

class PowerScheduleDialogTest : public ::testing::Test {
  protected:
    // card_ is declared before opener_, and members are built in that order, so the card exists
    // before OpenerFor takes its address.
    explicit PowerScheduleDialogTest(cardsim::CardOptions options = {})
        : card_(options), opener_(test::OpenerFor({&card_})) {}

    CDiaSetOpenColseTimer& Open() {
        // The dialog is built only here, so a test can change screen_ first. What the dialog
        // stores is read back from screen_.
        dialog_ = std::make_unique<CDiaSetOpenColseTimer>(screen_, opener_, prompter_);
        dialog_->show();
        return *dialog_;
    }

    ScreenParams screen_ = StoredSchedule();
    PtyCard card_;
    SerialPortOpener opener_;
    // The prompter records each message the dialog shows, so tests compare texts instead of facing
    // a modal box.
    test::ScriptedPrompter prompter_;
    std::unique_ptr<CDiaSetOpenColseTimer> dialog_;
};

TEST_F(PowerScheduleDialogTest, OpensWithTheStoredValuesAndThePickersFollowTheBox) {
    screen_.OpenColseFlag = false;
    CDiaSetOpenColseTimer& d = Open();

    EXPECT_EQ(d.windowTitle(), QStringLiteral("定时开关机"));
    EXPECT_FALSE(d.enabledBox()->isChecked());
    EXPECT_EQ(d.enabledBox()->text(), QStringLiteral("启用定时开关机"));
    EXPECT_EQ(d.enabledBox()->accessibleName(), QStringLiteral("启用定时开关机"));
    EXPECT_EQ(d.onTimeEdit()->displayFormat(), QStringLiteral("HH:mm"));
    EXPECT_EQ(d.onTimeEdit()->time(), QTime(7, 5)) << "shown even while disabled";
    EXPECT_EQ(d.offTimeEdit()->time(), QTime(19, 45));
    EXPECT_EQ(d.onTimeEdit()->accessibleName(), QStringLiteral("开机"));
    EXPECT_EQ(d.offTimeEdit()->accessibleName(), QStringLiteral("关机"));
    EXPECT_FALSE(d.onTimeEdit()->isEnabled());
    EXPECT_FALSE(d.offTimeEdit()->isEnabled());

    // Clicking twice shows that the pickers follow the box in both directions, not just once.
    d.enabledBox()->click();
    EXPECT_TRUE(d.onTimeEdit()->isEnabled());
    EXPECT_TRUE(d.offTimeEdit()->isEnabled());
    d.enabledBox()->click();
    EXPECT_FALSE(d.onTimeEdit()->isEnabled());
    EXPECT_FALSE(d.offTimeEdit()->isEnabled());
}

TEST_F(PowerScheduleDialogTest, UncheckedSendStoresFlagZeroAndSendsTheStoredTimes) {
    CDiaSetOpenColseTimer& d = Open();
    d.onTimeEdit()->setTime(QTime(9, 0));  // discarded: the box is unchecked below
    // The stored flag is enabled, so this click unchecks the box.
    d.enabledBox()->click();

    d.sendButton()->click();
    ASSERT_TRUE(WaitForOutcome(d));

    EXPECT_FALSE(screen_.OpenColseFlag);
    EXPECT_EQ(screen_.openTime, (TimeOfDay{7, 5}));
    EXPECT_EQ(screen_.closeTime, (TimeOfDay{19, 45}));
    // Traced: the three handshake bytes, 0x61, 0x00, a flag byte of 0x00 for unchecked, then 7, 5
    // and 19, 45. These are the stored times, not the 9:00 typed in the picker, followed by 0x73.
    EXPECT_EQ(card_.FromPc(11), (Bytes{C1, C2, C3, 0x61, 0x00, 0x00, 7, 5, 19, 45, 0x73}));
    EXPECT_EQ(prompter_.Texts(), QStringList{QStringLiteral("定时开关机设置成功")});
    // On success the dialog shows one prompt and then closes with Accepted.
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(PowerScheduleDialogTest, CheckedSendStoresThePickersAndSendsThemUncompared) {
    CDiaSetOpenColseTimer& d = Open();
    // Off earlier in the day than on: sent as it stands.
    d.onTimeEdit()->setTime(QTime(22, 15));
    d.offTimeEdit()->setTime(QTime(6, 30));

    d.sendButton()->click();
    ASSERT_TRUE(WaitForOutcome(d));

    EXPECT_TRUE(screen_.OpenColseFlag);
    EXPECT_EQ(screen_.openTime, (TimeOfDay{22, 15}));
    EXPECT_EQ(screen_.closeTime, (TimeOfDay{6, 30}));
    // Same layout with a flag byte of 0x01 and the picker times. The off time is earlier than the
    // on time but is not reordered.
    EXPECT_EQ(card_.FromPc(11), (Bytes{C1, C2, C3, 0x61, 0x00, 0x01, 22, 15, 6, 30, 0x73}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(PowerScheduleDialogTest, WhileSendingTheButtonsAreGreyAndClosingIsRefused) {
    cardsim::CardOptions slow;
    // The 150 ms reply delay keeps the exchange running long enough to probe the dialog while
    // sending() is still true.
    slow.faults.replyDelayMs = 150;
    PtyCard slowCard(slow);
    SerialPortOpener opener = test::OpenerFor({&slowCard});
    CDiaSetOpenColseTimer d(screen_, opener, prompter_);
    d.show();

    d.sendButton()->click();
    ASSERT_TRUE(d.sending());
    EXPECT_FALSE(d.sendButton()->isEnabled());
    EXPECT_FALSE(d.cancelButton()->isEnabled());
    EXPECT_FALSE(d.enabledBox()->isEnabled());
    // reject() and close() are both refused during the exchange, so the dialog must still be
    // visible.
    d.reject();
    d.close();
    EXPECT_TRUE(d.isVisible());
    d.Send();  // a second send while one runs is ignored

    ASSERT_TRUE(WaitForOutcome(d));
    EXPECT_EQ(prompter_.Texts(), QStringList{QStringLiteral("定时开关机设置成功")});
    // The card ends up holding a schedule, while the prompter holds only one success text, so the
    // ignored second Send added no prompt.
    EXPECT_EQ(slowCard.host().Inspect([](auto& c) { return c.schedule().has_value(); }), true);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(PowerScheduleDialogTest, EnterAndEscapeDoNothingAndCancelSendsNothing) {
    CDiaSetOpenColseTimer& d = Open();
    d.sendButton()->setFocus();
    // Return on the focused Send button, and Enter and Escape on the dialog, neither start a send
    // nor close it.
    QTest::keyClick(d.sendButton(), Qt::Key_Return);
    QTest::keyClick(&d, Qt::Key_Enter);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.sending());
    EXPECT_TRUE(d.isVisible());

    d.cancelButton()->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(prompter_.asked().empty());
    // Cancel alone closes, with Rejected. It prompts nothing and writes no byte to the card.
    EXPECT_TRUE(card_.FromPc().empty());
}

// A failed send leaves the project as it was (a saved project never carries a schedule the
// card did not take) while the dialog keeps the operator's values for another try.
TEST(PowerScheduleDialogFailureTest, EachFailureIsReportedAndOnlyTheDialogKeepsTheNewValues) {
    struct Case {
        const char* what;
        cardsim::CardFaults faults;
        bool deviceMissing;
        const char* message;
    };
    cardsim::CardFaults noAck;
    noAck.commandReply = cardsim::CommandReply::kNone;
    cardsim::CardFaults wrongAck;
    wrongAck.commandReply = cardsim::CommandReply::kWrong;
    cardsim::CardFaults noCard;
    noCard.noAnswerAtStep = 1;
    // Both acknowledgement faults share one message. A card that gives no answer at step 1 gets
    // the connection message instead, and a missing device gets the port message, which names COM1
    // and the path.
    const Case cases[] = {
        {"no acknowledgement", noAck, false, "定时开关机命令，发送失败。请重试！"},
        {"wrong acknowledgement", wrongAck, false, "定时开关机命令，发送失败。请重试！"},
        {"no card", noCard, false, "连接控制卡失败，请检查控制卡是否正常。"},
        {"port missing",
         {},
         true,
         "打开串口失败！请检查串口。\nCOM1 /nonexistent/ttyLED：设备不存在"},
    };
    // Each case builds its own card, port map, project and prompter, so one failure cannot carry
    // over into the next.
    for (const Case& c : cases) {
        PtyCard card({kFamilyS, c.faults});
        PortMap map;
        // Port 1 points either at the simulator's pty or at a path that does not exist.
        map.SetOverride(1, c.deviceMissing ? std::string("/nonexistent/ttyLED") : card.device());
        SerialPortOpener opener(map);
        ScreenParams screen = StoredSchedule();
        test::ScriptedPrompter prompter;
        CDiaSetOpenColseTimer d(screen, opener, prompter);
        d.show();
        // Only the off time changes, to 23:00, so a closeTime still at 19:45 in screen proves
        // nothing was stored.
        d.offTimeEdit()->setTime(QTime(23, 0));

        d.sendButton()->click();
        ASSERT_TRUE(WaitForOutcome(d)) << c.what;

        EXPECT_EQ(prompter.Texts(), QStringList{QString::fromUtf8(c.message)}) << c.what;
        EXPECT_TRUE(d.isVisible()) << c.what;
        EXPECT_NE(d.result(), QDialog::Accepted) << c.what;
        // After a failure the buttons are enabled again, so the operator can retry or cancel.
        EXPECT_TRUE(d.sendButton()->isEnabled()) << c.what;
        EXPECT_TRUE(d.cancelButton()->isEnabled()) << c.what;
        EXPECT_EQ(d.offTimeEdit()->time(), QTime(23, 0)) << c.what;
        EXPECT_EQ(screen.closeTime, (TimeOfDay{19, 45})) << c.what << ": not stored";
        EXPECT_TRUE(screen.OpenColseFlag) << c.what;

        d.cancelButton()->click();
        EXPECT_EQ(screen.closeTime, (TimeOfDay{19, 45})) << c.what << ": cancel keeps it";
    }
}

TEST_F(PowerScheduleDialogTest, FailedThenRetriedSendStoresWhatTheCardFinallyTook) {
    screen_.OpenColseFlag = false;
    CDiaSetOpenColseTimer& d = Open();
    d.enabledBox()->click();
    d.onTimeEdit()->setTime(QTime(6, 0));
    // The running simulator's reply mode is switched between sends, so one dialog sees a failure
    // and then a success.
    const auto cardAnswers = [&](cardsim::CommandReply reply) {
        card_.host().Inspect([reply](cardsim::CardSimulator& c) {
            c.options().faults.commandReply = reply;
            return 0;
        });
    };
    cardAnswers(cardsim::CommandReply::kNone);
    d.sendButton()->click();
    ASSERT_TRUE(WaitForOutcome(d));
    // The failed send left the stored disabled flag and 07:05 in place.
    EXPECT_FALSE(screen_.OpenColseFlag);
    EXPECT_EQ(screen_.openTime, (TimeOfDay{7, 5}));

    cardAnswers(cardsim::CommandReply::kAck);
    d.sendButton()->click();
    ASSERT_TRUE(WaitForOutcome(d));
    EXPECT_TRUE(screen_.OpenColseFlag);
    EXPECT_EQ(screen_.openTime, (TimeOfDay{6, 0}));
    // closeTime stays 19:45 because the off picker still showed the stored value when the send
    // went out.
    EXPECT_EQ(screen_.closeTime, (TimeOfDay{19, 45}));
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

// Click on the hour or the minute, type digits: the picker takes them, no arrow key needed.
TEST_F(PowerScheduleDialogTest, DigitsTypedAfterAClickSetTheHourOrTheMinute) {
    CDiaSetOpenColseTimer& d = Open();
    // Waiting for exposure gives the line edit its real geometry and font before positions are
    // measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTimeEdit* on = d.onTimeEdit();
    // The time edit's internal line edit takes the clicks, so positions are measured on its text.
    QLineEdit* text = on->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);

    // The middle of character k of "07:05": 0 lies in the hour, 4 in the minute.
    const auto middleOf = [&](int k) {
        const QFontMetrics metrics = text->fontMetrics();
        // x is the content rectangle's left edge plus the text margin and a small inset, plus the
        // advance of the first k characters, plus half of character k. Here k=0 lands on the first
        // hour digit and k=4 on the last minute digit.
        const int left = text->contentsRect().left() + text->textMargins().left() + 2;
        return QPoint(left + metrics.horizontalAdvance(text->text().left(k)) +
                          metrics.horizontalAdvance(text->text().at(k)) / 2,
                      text->height() / 2);
    };
    const QPoint hour = middleOf(0);
    const QPoint minute = middleOf(4);

    QTest::mouseClick(text, Qt::LeftButton, {}, hour);
    // Pending events are processed so that the click has moved the cursor into its section before
    // the digits arrive.
    QCoreApplication::processEvents();
    QTest::keyClicks(on, QStringLiteral("15"));
    // Typing 15 into the hour section of 07:05 gives 15:05. The text is printed on failure to show
    // what the picker took.
    EXPECT_EQ(on->time(), QTime(15, 5)) << on->text().toStdString();

    QTest::mouseClick(text, Qt::LeftButton, {}, minute);
    QCoreApplication::processEvents();
    QTest::keyClicks(on, QStringLiteral("42"));
    EXPECT_EQ(on->time(), QTime(15, 42)) << on->text().toStdString();

    d.sendButton()->click();
    ASSERT_TRUE(WaitForOutcome(d));
    // The typed time is what gets stored after a successful send.
    EXPECT_EQ(screen_.openTime, (TimeOfDay{15, 42}));
}

TEST(StorePowerScheduleTest, DisabledKeepsTheTimesEnabledTakesThem) {
    ScreenParams screen = StoredSchedule();
    // Disabled stores only the flag, and the given times are dropped. Enabled stores the flag and
    // both times.
    StorePowerSchedule(screen, false, {1, 2}, {3, 4});
    EXPECT_FALSE(screen.OpenColseFlag);
    EXPECT_EQ(screen.openTime, (TimeOfDay{7, 5}));
    EXPECT_EQ(screen.closeTime, (TimeOfDay{19, 45}));
    StorePowerSchedule(screen, true, {1, 2}, {3, 4});
    EXPECT_TRUE(screen.OpenColseFlag);
    EXPECT_EQ(screen.openTime, (TimeOfDay{1, 2}));
    EXPECT_EQ(screen.closeTime, (TimeOfDay{3, 4}));
}

}  // namespace
}  // namespace ledsign
