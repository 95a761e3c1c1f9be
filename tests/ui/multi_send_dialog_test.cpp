// Sending to several signs from the editor, against simulated cards on pseudo-terminals and a
// TCP line: the remembered signs are offered, the search checks every port where a card
// answers, and each sign's row follows its own transfer while the event loop runs.
#include "ui/dialogs/multi_send_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "link/pty_card.h"
#include "model/clock_style.h"
#include "model/project_model.h"
#include "ui/dialogs/send_dialog.h"
#include "ui/scripted_prompter.h"

namespace ledsign {
namespace {

using test::OpenerFor;
using test::ScriptedPrompter;
using test::SimCard;
using test::SimLine;

// Upper bound for each wait on a search or send end. qWaitFor keeps the event loop running and
// returns as soon as its predicate holds, so a passing test never waits the full minute.
constexpr int kEndWaitMs = 60000;

// Builds port entries numbered 1 to count, labelled "COMn (sim)". For example, Entries(4) gives
// COM1 to COM4, so entry n is port n and list row n-1.
std::vector<SerialPortEntry> Entries(int count) {
    std::vector<SerialPortEntry> entries;
    for (int port = 1; port <= count; ++port) {
        SerialPortEntry entry;
        entry.port = port;
        entry.text = "COM" + std::to_string(port) + " (sim)";
        entries.push_back(entry);
    }
    return entries;
}

// Returns the checked rows as 1-based numbers, which equal port numbers under Entries. With rows 0
// and 1 checked, the result is {1, 2}.
std::vector<int> CheckedInList(const QListWidget& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i) {
        if (list.item(i)->checkState() == Qt::Checked)
            rows.push_back(i + 1);
    }
    return rows;
}

// The fixture project is a 256 × 80 screen with three programs, each holding one single-line clock
// area, so every sign has content to transfer.
class MultiSendDialogTest : public ::testing::Test {
  protected:
    MultiSendDialogTest() {
        project_.screen.Width = 256;
        project_.screen.Height = 80;
        for (int i = 0; i < 3; ++i) {
            ProgramNode* program = project_.AddProgram();
            program->CreateArea(kAreaClock);
            program->SetClockStyle(kClockSingleLine);
        }
    }

    ProjectModel project_;
    ScriptedPrompter prompter_;
};

// The later checks show the OpenerFor order putting the terminal card on port 1, the TCP card on
// port 2 and the silent card on port 3. Port 4 has no card at all.
TEST_F(MultiSendDialogTest, RememberedSignsOffered_SearchChecksAnsweringCards_RowsFollowEachSign) {
    cardsim::CardOptions silent;
    silent.faults.noAnswerAtStep = 1;
    cardsim::CardOptions slow;
    slow.faults.replyDelayMs = 30;  // long enough for the rows to be seen moving
    SimCard onTerminal(slow);
    SimCard onTcp(slow, SimLine::kTcp);
    SimCard quiet(silent);
    SerialPortOpener opener = OpenerFor({&onTerminal, &onTcp, &quiet});
    // Only port 2 is remembered, so before the search only list row 1 starts checked.
    project_.sendPorts = {2};

    MultiSendDialog dialog(project_, opener, Entries(4), prompter_);
    dialog.show();
    EXPECT_EQ(CheckedInList(*dialog.portList()), std::vector<int>{2});

    QSignalSpy searched(&dialog, &MultiSendDialog::searchEnded);
    QTest::mouseClick(dialog.answeringButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.sendButton()->isEnabled()) << "no send while the search runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !searched.isEmpty(); }, kEndWaitMs));
    // The search reports two answering cards, ports 1 and 2. The silent card on port 3 and the
    // empty port 4 are not counted.
    EXPECT_EQ(searched.first().first().toInt(), 2);
    EXPECT_EQ(CheckedInList(*dialog.portList()), (std::vector<int>{1, 2}));
    dialog.portList()->item(2)->setCheckState(Qt::Checked);  // the silent one, by hand

    QSignalSpy ended(&dialog, &MultiSendDialog::sendEnded);
    QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);
    // Checked right after the click, before any transfer ends, so the chosen ports must be saved
    // when sending starts.
    EXPECT_EQ(project_.sendPorts, (std::vector<int>{1, 2, 3})) << "the signs are remembered";
    QTableWidget& table = *dialog.signTable();
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.item(0, 0)->text(), "COM1 (sim)");
    // Table columns are name, progress bar (a cell widget), message and status. Column 2 is also
    // printed on failure below.
    EXPECT_EQ(table.item(0, 3)->text(), "发送中");

    // Rejecting while transfers run does not close the dialog; it only prompts the wait text.
    dialog.reject();
    EXPECT_EQ(prompter_.LastText(), SendWaitText()) << "no closing while signs are sent";
    bool sawRowsMoving = false;
    // The predicate is polled while the loop runs. It records a moment before the end when both
    // bars are above zero, and the 30 ms reply delay makes that window wide enough to catch.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto* first = static_cast<QProgressBar*>(table.cellWidget(0, 1));
            const auto* second = static_cast<QProgressBar*>(table.cellWidget(1, 1));
            if (ended.isEmpty() && first->value() > 0 && second->value() > 0)
                sawRowsMoving = true;
            return !ended.isEmpty();
        },
        kEndWaitMs));
    EXPECT_TRUE(sawRowsMoving) << "both signs' rows move at the same time";
    // Here the sendEnded value is 1, the single failed sign. In the added-line test it is 0 when
    // no sign fails.
    EXPECT_EQ(ended.first().first().toInt(), 1);
    EXPECT_EQ(table.item(0, 3)->text(), "发送完成") << table.item(0, 2)->text().toStdString();
    EXPECT_EQ(table.item(1, 3)->text(), "发送完成") << table.item(1, 2)->text().toStdString();
    EXPECT_EQ(table.item(2, 3)->text(), "发送失败");
    EXPECT_EQ(table.item(2, 2)->text(), "提示：连接失败，请检查串口！");
    // A finished sign's bar ends at its maximum, not merely above zero.
    const auto* bar = static_cast<QProgressBar*>(table.cellWidget(0, 1));
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(dialog.summaryLabel()->text(), "2 个显示屏发送完成，1 个发送失败");
    EXPECT_TRUE(dialog.closeButton()->isEnabled());
    // The card side confirms that each answering card completed exactly one transfer.
    for (SimCard* card : {&onTerminal, &onTcp})
        EXPECT_TRUE(card->host().WaitUntil([](auto& c) { return c.transfersCompleted() == 1; }));
}

// With no remembered ports nothing is checked, so sending only prompts. The model never starts,
// and nothing is remembered.
TEST_F(MultiSendDialogTest, NothingChecked_SaysSoAndSendsNothing) {
    SerialPortOpener opener;
    MultiSendDialog dialog(project_, opener, Entries(2), prompter_);
    dialog.show();
    QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);
    EXPECT_EQ(prompter_.LastText(), MultiSendNoPortText());
    EXPECT_FALSE(dialog.model().started());
    EXPECT_TRUE(project_.sendPorts.empty());
}

TEST_F(MultiSendDialogTest, AddedLine_IsCheckedAndSentTo_ButNotRemembered) {
    SimCard listed;
    SimCard onTcp({}, SimLine::kTcp);
    SerialPortOpener opener = OpenerFor({&listed});
    PortMap map;
    map.SetOverride(1, listed.device());
    project_.sendPorts = {1};
    MultiSendDialog dialog(project_, opener, Entries(1), prompter_);
    dialog.AllowAddedLines(map);
    dialog.show();

    // Both malformed inputs are refused. The prompt checked is the one from the second call.
    EXPECT_FALSE(dialog.AddLine("tcp://no port"));
    EXPECT_FALSE(dialog.AddLine("/no/such/device"));
    EXPECT_EQ(prompter_.LastText(), "找不到串口或网络地址：/no/such/device");
    ASSERT_TRUE(dialog.AddLine(QString::fromStdString(onTcp.device())));
    // A repeated device is accepted again but not listed twice, so the list holds the listed port
    // plus one added line.
    ASSERT_TRUE(dialog.AddLine(QString::fromStdString(onTcp.device()))) << "once in the list";
    ASSERT_EQ(dialog.portList()->count(), 2);
    // The added line is shown as port 1024 with its device in parentheses, and it is checked as
    // soon as it is added.
    EXPECT_EQ(dialog.portList()->item(1)->text().toStdString(), "COM1024 (" + onTcp.device() + ")");
    EXPECT_EQ(CheckedInList(*dialog.portList()), (std::vector<int>{1, 2}));

    QSignalSpy ended(&dialog, &MultiSendDialog::sendEnded);
    QTest::mouseClick(dialog.sendButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, kEndWaitMs));
    // The added line's message is printed if any sign failed.
    EXPECT_EQ(ended.first().first().toInt(), 0)
        << dialog.signTable()->item(1, 2)->text().toStdString();
    EXPECT_TRUE(onTcp.host().WaitUntil([](auto& c) { return c.transfersCompleted() == 1; }));
    // Only port 1 is remembered; the added line's number is left out of sendPorts.
    EXPECT_EQ(project_.sendPorts, std::vector<int>{1}) << "a made-up number means nothing later";
}

// Choosing ports 1 and 3 of three gives two rows. The summary shows finished/total until every row
// ends, then counts of sent and failed signs. Calling SetFinished again on a finished row replaces
// its outcome, so 2 sent becomes 1 sent and 1 failed.
TEST(MultiSendModelTest, SummaryCountsSentAndFailedSignsOnceAllHaveEnded) {
    MultiSendModel model;
    model.SetPorts(Entries(3), {1, 3});
    model.StartRows();
    ASSERT_EQ(model.rows().size(), 2);
    EXPECT_EQ(model.SummaryText(), "发送中 (0/2)");
    model.SetFinished(0, kTransferSucceeded);
    EXPECT_FALSE(model.finished());
    EXPECT_EQ(model.SummaryText(), "发送中 (1/2)");
    model.SetFinished(1, kTransferSucceeded);
    EXPECT_EQ(model.SummaryText(), "2 个显示屏发送完成");
    model.SetFinished(1, kTransferFailed);
    EXPECT_EQ(model.SummaryText(), "1 个显示屏发送完成，1 个发送失败");
}

}  // namespace
}  // namespace ledsign
