// The port manager: its rows from LED.ini and a scratch device tree, adding, changing and
// removing network ports (written the way the command line reads them), and "测试" against the
// card simulator on a pseudo-terminal and against nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>

#include "link/port_text.h"
#include "link/pty_card.h"
#include "model/settings.h"
#include "ui/common/probe_task.h"
#include "ui/common/settings_ports.h"
#include "ui/dialogs/port_manager_dialog.h"
#include "ui/dialogs/port_manager_model.h"

namespace ledsign {
namespace {

using test::PtyCard;

class PortManagerTest : public ::testing::Test {
  protected:
    // Makes the project folder plus scratch `dev` and `sys` trees, with `dev/serial/by-id`, and
    // points the device roots at them so the model scans only what each test puts there.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (const char* folder : {"LEDProject", "sys", "dev/serial/by-id"})
            ASSERT_TRUE(QDir().mkpath(dir_.filePath(folder)));
        roots_.dev = dir_.filePath("dev").toStdString();
        roots_.sys = dir_.filePath("sys").toStdString();
    }

    QString Folder() const { return dir_.filePath("LEDProject"); }
    // The INI path is taken from `Settings`, so the tests write and read the same file the model
    // uses.
    QString IniPath() const { return Settings(Folder()).FilePath(); }

    // Overwrites the whole file with the given bytes, CRLF line ends included.
    void WriteIni(const QByteArray& text) {
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }
    // An unreadable or missing file reads as empty, so comparing snapshots still works.
    QByteArray ReadIni() const {
        QFile ini(IniPath());
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }
    // A device node of the scratch tree (a plain file stands in for it).
    void AddDevice(const QString& name) {
        // Opening for writing creates an empty file.
        QFile node(dir_.filePath("dev/" + name));
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir_;
    DeviceRoots roots_;
};

TEST_F(PortManagerTest, RowsShowDevicesByIdNamesNetworkLinesAndEntriesWhoseDeviceIsGone) {
    AddDevice("ttyUSB0");
    AddDevice("ttyACM0");
    // The relative target resolves from `dev/serial/by-id` to `dev/ttyUSB0`, which gives that
    // device its by-id name.
    ASSERT_TRUE(QFile::link(QStringLiteral("../../ttyUSB0"),
                            dir_.filePath("dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0")));
    // COM5 maps to a device that exists, COM200 to a network address, and COM300 to a device that
    // does not exist. ttyACM0 is present but not listed.
    WriteIni(
        "[SCREEN]\r\nwidth=256\r\n[PORTS]\r\nCOM5=/dev/ttyUSB0\r\n"
        "COM200=tcp://127.0.0.1:5000\r\nCOM300=/dev/ttyUSB7\r\n");

    const PortManagerModel model(Folder(), roots_);

    struct Row {
        int port;
        QString device, name, access;
        bool network, inSettings, present;
    };
    // Rows are expected in port order. The by-id link name loses its prefix and interface suffix
    // and has underscores turned into spaces. The unlisted ttyACM0 gets a number not taken from
    // LED.ini and is flagged as not in the settings.
    const Row expected[] = {
        {5, "/dev/ttyUSB0", "FTDI FT232R A1B2C3", "可读写", false, true, true},
        {65, "/dev/ttyACM0", "", "可读写", false, false, true},
        {200, "tcp://127.0.0.1:5000", "", "网络", true, true, true},
        {300, "/dev/ttyUSB7", "", "设备不存在", false, true, false},
    };
    ASSERT_EQ(model.rows().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const PortRow& row = model.rows()[static_cast<qsizetype>(i)];
        const Row& want = expected[i];
        SCOPED_TRACE(want.port);
        EXPECT_EQ(row.port, want.port);
        EXPECT_EQ(row.device, want.device);
        EXPECT_EQ(row.name, want.name);
        EXPECT_EQ(row.access, want.access);
        EXPECT_EQ(row.network, want.network);
        EXPECT_EQ(row.inSettings, want.inSettings);
        EXPECT_EQ(row.present, want.present);
        // No row carries a test result until "测试" has been run.
        EXPECT_TRUE(row.state.isEmpty());
    }
    // The number offered for the next network port, 97 here.
    EXPECT_EQ(model.SuggestedNumber(), 97);
}

TEST_F(PortManagerTest, DeviceThisUserMayNotOpen_SaysTheDialoutFix) {
    // Root can open any file, so the permission check below could not fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may open any device";
    AddDevice("ttyUSB1");
    // Owner read only means the device cannot be opened read-write. The row is marked not
    // permitted, and its text gives the group and the command to join it.
    ASSERT_TRUE(QFile::setPermissions(dir_.filePath("dev/ttyUSB1"), QFile::ReadOwner));
    const PortManagerModel model(Folder(), roots_);
    ASSERT_EQ(model.rows().size(), 1);
    EXPECT_FALSE(model.rows()[0].permitted);
    EXPECT_TRUE(model.rows()[0].access.contains(QStringLiteral("dialout")));
    EXPECT_TRUE(model.rows()[0].access.contains(QStringLiteral("sudo usermod -aG dialout $USER")));
}

TEST_F(PortManagerTest, BadInputIsRefusedWithItsReasonAndNothingIsWritten) {
    WriteIni("[PORTS]\r\nCOM5=tcp://10.0.0.5:4001\r\n");
    // A byte snapshot, compared at the end to prove that no refused input wrote anything.
    const QByteArray before = ReadIni();
    PortManagerModel model(Folder(), roots_);
    // Host text, port text, requested COM number (0 lets the model choose) and a substring of the
    // expected reason.
    const struct {
        const char* host;
        const char* port;
        int number;
        const char* reason;
    } cases[] = {
        {"", "5000", 0, "请输入主机名或 IP 地址"},
        {"   ", "5000", 0, "请输入主机名或 IP 地址"},
        {"bad host", "5000", 0, "不是有效的主机名或 IP 地址"},
        {"-sign.lan", "5000", 0, "不是有效的主机名或 IP 地址"},
        {"sign..lan", "5000", 0, "不是有效的主机名或 IP 地址"},
        {"192.168.1.300", "5000", 0, "不是有效的 IPv4 地址"},
        {"fe80::zz", "5000", 0, "不是有效的 IPv6 地址"},
        {"[::1", "5000", 0, "不是有效的 IPv6 地址"},
        {"host;rm -rf", "5000", 0, "不是有效的主机名或 IP 地址"},
        {"127.0.0.1", "", 0, "请输入端口号"},
        {"127.0.0.1", "0", 0, "无效，应为 1–65535"},
        {"127.0.0.1", "65536", 0, "无效，应为 1–65535"},
        {"127.0.0.1", "50a", 0, "无效，应为 1–65535"},
        {"127.0.0.1", "5000", 5, "COM5 已用于 tcp://10.0.0.5:4001"},
        {"10.0.0.5", "4001", 0, "tcp://10.0.0.5:4001 已是 COM5"},
        {"127.0.0.1", "5000", 1025, "COM 编号应为 1–1024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host + std::string(" ") + c.port);
        NetworkPortInput input;
        input.host = QString::fromUtf8(c.host);
        input.port = QString::fromUtf8(c.port);
        input.number = c.number;
        // `Add` returns an empty string on success and the reason otherwise. Each case is expected
        // to fail.
        const QString problem = model.Add(input);
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << problem.toStdString();
    }
    EXPECT_EQ(ReadIni(), before);
    // Only network ports listed in LED.ini can be edited, and 77 is not listed.
    EXPECT_EQ(model.Edit(77, NetworkPortInput{}), QStringLiteral("只能修改 LED.ini 中的网络端口"));
    // 33 is not in LED.ini, so there is nothing there to remove, and a reason is returned.
    EXPECT_FALSE(model.Remove(33).isEmpty()) << "a default number is not LED.ini's to remove";
}

TEST_F(PortManagerTest, AddEditRemove_WriteThePortsSectionAsTheCommandLineReadsIt) {
    // A comment line, another section and a blank line, all expected to survive the rewrite
    // unchanged.
    WriteIni("; kept\r\n[SCREEN]\r\nwidth=256\r\n\r\n[PORTS]\r\nCOM200=/tmp/ledcard\r\n");
    PortManagerModel model(Folder(), roots_);

    NetworkPortInput sim;
    sim.host = QStringLiteral("127.0.0.1");
    sim.port = QStringLiteral("5000");
    // An empty string means success. With no number given, the port takes the suggested one, 97,
    // as read back below.
    ASSERT_EQ(model.Add(sim), QString());
    NetworkPortInput named;
    named.scheme = NetworkScheme::kRfc2217;
    named.host = QStringLiteral("sign-2.shop.lan");
    // Spaces around the port number are accepted and dropped, as the written "4001" shows.
    named.port = QStringLiteral(" 4001 ");
    named.number = 20;
    ASSERT_EQ(model.Add(named), QString());

    // What every reader of LED.ini (command line, start-up, screen settings) makes of it.
    PortMap read = SettingsPortMap(Settings(Folder()));
    // Reading back through `SettingsPortMap` checks the file as other readers see it, not the
    // model's in-memory rows.
    EXPECT_EQ(read.DevicePath(97), "tcp://127.0.0.1:5000");
    EXPECT_EQ(read.DevicePath(20), "rfc2217://sign-2.shop.lan:4001");
    // The reverse lookup from address text to port number agrees.
    EXPECT_EQ(PortForText("tcp://127.0.0.1:5000", read).port, 97);
    EXPECT_EQ(model.RowOf(97) >= 0 && model.rows()[model.RowOf(97)].network, true);

    NetworkPortInput moved;
    moved.scheme = NetworkScheme::kRfc2217;
    moved.host = QStringLiteral("[::1]");
    moved.port = QStringLiteral("4002");
    moved.number = 150;
    // The edit moves COM97 to COM150 and changes its address. The old number disappears from both
    // the file and the model.
    ASSERT_EQ(model.Edit(97, moved), QString());
    read = SettingsPortMap(Settings(Folder()));
    EXPECT_EQ(read.DevicePath(150), "rfc2217://[::1]:4002");
    EXPECT_EQ(read.DevicePath(97), "");
    EXPECT_EQ(model.RowOf(97), -1);

    ASSERT_EQ(model.Remove(20), QString());
    // The exact bytes after the edit and the removal: the untouched lines keep their order and
    // CRLFs, COM200 stays first, the edited entry is written as COM150, and COM20 is gone.
    EXPECT_EQ(ReadIni(), QByteArray("; kept\r\n[SCREEN]\r\nwidth=256\r\n\r\n[PORTS]\r\n"
                                    "COM200=/tmp/ledcard\r\nCOM150=rfc2217://[::1]:4002\r\n"));
}

// Two port managers open at once, each with the list it was opened with: the second one's
// change is checked against LED.ini as the first left it, never over it.
TEST_F(PortManagerTest, TwoManagersOpenAtOnce_NeitherReplacesTheOthersPort) {
    // Both dialogs read LED.ini when constructed, so each starts with the same list.
    PortManagerDialog first(Folder(), nullptr, roots_);
    PortManagerDialog second(Folder(), nullptr, roots_);
    // Fills the host, port and number fields, clicks Add and returns the message label. The text
    // is empty when the add succeeded.
    const auto add = [](PortManagerDialog& dialog, const char* host, int number) {
        dialog.hostEdit()->setText(QString::fromUtf8(host));
        dialog.tcpPortEdit()->setText(QStringLiteral("5000"));
        dialog.numberSpin()->setValue(number);
        dialog.addButton()->click();
        return dialog.messageLabel()->text();
    };

    // Both would offer COM97; the second takes the next free number.
    ASSERT_EQ(add(first, "10.0.0.1", 0), QString());
    // Although both dialogs would suggest 97, the second add takes 98 because the first's write is
    // seen.
    ASSERT_EQ(add(second, "10.0.0.2", 0), QString());
    EXPECT_EQ(second.selectedPort(), 98);
    PortMap read = SettingsPortMap(Settings(Folder()));
    EXPECT_EQ(read.DevicePath(97), "tcp://10.0.0.1:5000");
    EXPECT_EQ(read.DevicePath(98), "tcp://10.0.0.2:5000");

    // A number or address the other manager took since is a clash, said as such.
    EXPECT_EQ(add(first, "10.0.0.3", 98), QStringLiteral("COM98 已用于 tcp://10.0.0.2:5000"));
    // The same address under another number is also refused, naming the number it already has.
    EXPECT_EQ(add(first, "10.0.0.2", 0), QStringLiteral("tcp://10.0.0.2:5000 已是 COM98"));
    NetworkPortInput over;
    over.host = QStringLiteral("10.0.0.4");
    over.port = QStringLiteral("5000");
    over.number = 98;
    // An edit through the model is checked against the file in the same way, and COM98 keeps its
    // address.
    EXPECT_EQ(first.model().Edit(97, over), QStringLiteral("COM98 已用于 tcp://10.0.0.2:5000"));
    read = SettingsPortMap(Settings(Folder()));
    EXPECT_EQ(read.DevicePath(98), "tcp://10.0.0.2:5000");

    // A port the other manager removed cannot be changed from the stale list.
    ASSERT_EQ(second.model().Remove(97), QString());
    // The first dialog's list still shows COM97, but the file no longer has it, so the edit is
    // refused as if the port were not a network entry of LED.ini.
    EXPECT_EQ(first.model().Edit(97, over), QStringLiteral("只能修改 LED.ini 中的网络端口"));
    EXPECT_EQ(SettingsPortMap(Settings(Folder())).DevicePath(97), "");
}

TEST_F(PortManagerTest, LedIniThatCannotBeWritten_SaysWhy) {
    // LED.ini is replaced by a symlink to a character device. `Add` reports the path and that it
    // is not a regular file.
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(IniPath()).constData()), 0);
    PortManagerModel model(Folder(), roots_);
    NetworkPortInput input;
    input.host = QStringLiteral("10.0.0.1");
    input.port = QStringLiteral("5000");
    EXPECT_EQ(model.Add(input), QStringLiteral("无法写入 %1：不是普通文件").arg(IniPath()));
}

TEST_F(PortManagerTest, DialogControlsAllHaveAccessibleNames) {
    PortManagerDialog dialog(Folder(), nullptr, roots_);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("端口管理"));
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        // Only interactive controls and the table are checked. Plain labels and containers may go
        // unnamed.
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QSpinBox*>(w) ||
            qobject_cast<QTableWidget*>(w)) {
            if (w->parentWidget() != nullptr && qobject_cast<QSpinBox*>(w->parentWidget()))
                continue;  // the spin box's own line edit
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
}

TEST_F(PortManagerTest, DialogAddsTheTypedPortAndSaysWhyWhenRefused) {
    PortManagerDialog dialog(Folder(), nullptr, roots_);
    dialog.hostEdit()->setText(QStringLiteral("127.0.0.1"));
    // A port number above 65535 is refused. The message shows the range, nothing changes and the
    // table stays empty.
    dialog.tcpPortEdit()->setText(QStringLiteral("99999"));
    dialog.addButton()->click();
    EXPECT_TRUE(dialog.messageLabel()->text().contains(QStringLiteral("1–65535")));
    EXPECT_FALSE(dialog.portsChanged());
    EXPECT_EQ(dialog.table()->rowCount(), 0);

    dialog.tcpPortEdit()->setText(QStringLiteral("5000"));
    dialog.addButton()->click();
    EXPECT_TRUE(dialog.messageLabel()->text().isEmpty());
    EXPECT_TRUE(dialog.portsChanged());
    ASSERT_EQ(dialog.table()->rowCount(), 1);
    // Column 0 holds the COM name and column 1 the address. The new row is selected, which enables
    // Edit and Remove.
    EXPECT_EQ(dialog.table()->item(0, 0)->text(), QStringLiteral("COM97"));
    EXPECT_EQ(dialog.table()->item(0, 1)->text(), QStringLiteral("tcp://127.0.0.1:5000"));
    EXPECT_EQ(dialog.selectedPort(), 97);
    EXPECT_TRUE(dialog.editButton()->isEnabled());
    EXPECT_TRUE(dialog.removeButton()->isEnabled());

    // Removing the only row leaves nothing selected, so the test button is disabled.
    dialog.removeButton()->click();
    EXPECT_EQ(dialog.table()->rowCount(), 0);
    EXPECT_FALSE(dialog.testButton()->isEnabled());
}

// Card simulator options with a fault that stops the card from answering at step 1.
cardsim::CardOptions Silent() {
    cardsim::CardOptions options;
    options.faults.noAnswerAtStep = 1;
    return options;
}

// The answer "测试" shows, off the user-interface thread: the event loop runs while it waits.
QString TestAnswer(PortManagerDialog& dialog, int port) {
    // The spy is attached before the click, so the finished signal cannot be missed.
    dialog.SelectPort(port);
    QSignalSpy tested(&dialog, &PortManagerDialog::tested);
    dialog.testButton()->click();
    // While the probe runs, it reports busy and the test button is disabled.
    EXPECT_TRUE(dialog.probe()->busy());
    EXPECT_FALSE(dialog.testButton()->isEnabled());
    // `wait` runs the event loop for up to ten seconds, which lets the worker's result arrive.
    EXPECT_TRUE(tested.wait(10000));
    EXPECT_TRUE(dialog.testButton()->isEnabled());
    const int row = dialog.model().RowOf(port);
    // The answer is read from column 4 of the port's current row. The result is empty if the row
    // is gone.
    return row < 0 ? QString() : dialog.table()->item(row, 4)->text();
}

TEST_F(PortManagerTest, TestAsksTheCardAndShowsItsFamilyOrWhyNot) {
    // One simulated card of family M that answers, and one that stays silent.
    PtyCard card({kFamilyM, {}});
    PtyCard silent(Silent());
    // COM200 is the answering card, COM201 the silent one, COM202 a pty path that does not exist,
    // and COM203 TCP port 1 on localhost, where the connection is refused.
    WriteIni(
        QStringLiteral("[PORTS]\r\nCOM200=%1\r\nCOM201=%2\r\nCOM202=/dev/pts/999999\r\n"
                       "COM203=tcp://127.0.0.1:1\r\n")
            .arg(QString::fromStdString(card.device()), QString::fromStdString(silent.device()))
            .toUtf8());
    // The pty paths are real /dev/pts paths, so linking them into the scratch `dev` tree makes the
    // model see those devices as present.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/pts"), dir_.filePath("dev/pts")));
    PortManagerDialog dialog(Folder(), nullptr, roots_);

    // A successful answer names the card model, the COM number and the device path.
    EXPECT_EQ(
        TestAnswer(dialog, 200),
        QStringLiteral("KV-M1 在 COM200 (%1) 应答").arg(QString::fromStdString(card.device())));
    EXPECT_TRUE(TestAnswer(dialog, 201).endsWith(QStringLiteral("：控制卡没有应答")));
    EXPECT_TRUE(TestAnswer(dialog, 202).endsWith(QStringLiteral("：设备不存在")));
    EXPECT_TRUE(TestAnswer(dialog, 203).contains(QStringLiteral("连接被拒绝")));
    // The answers stay with their rows after a change elsewhere.
    dialog.hostEdit()->setText(QStringLiteral("localhost"));
    dialog.tcpPortEdit()->setText(QStringLiteral("6000"));
    dialog.numberSpin()->setValue(0);
    dialog.addButton()->click();
    // The row is found again by `RowOf` because adding a port may shift rows. Its earlier answer
    // must still be shown.
    EXPECT_TRUE(dialog.table()->item(dialog.model().RowOf(200), 4)->text().startsWith("KV-M1"));
}

TEST_F(PortManagerTest, ClosedWhileTesting_TheTestEndsOnItsOwnAndGoesAway) {
    PtyCard silent(Silent());
    WriteIni(QStringLiteral("[PORTS]\r\nCOM200=%1\r\n")
                 .arg(QString::fromStdString(silent.device()))
                 .toUtf8());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/pts"), dir_.filePath("dev/pts")));
    // Held in a `unique_ptr` so the dialog can be destroyed while the probe is still running.
    auto dialog = std::make_unique<PortManagerDialog>(Folder(), nullptr, roots_);
    dialog->SelectPort(200);
    dialog->testButton()->click();
    ProbeTask* probe = dialog->probe();
    ASSERT_TRUE(probe->busy());
    // Watching the probe's destruction shows whether it outlives the dialog.
    QSignalSpy gone(probe, &QObject::destroyed);
    dialog.reset();
    EXPECT_TRUE(gone.isEmpty()) << "closing did not wait for the card";
    // The probe is expected to finish against the silent card and delete itself within five
    // seconds.
    EXPECT_TRUE(gone.wait(5000));
}

TEST_F(PortManagerTest, TestOnAPortAnotherProgramHolds_SaysItIsInUse) {
    PtyCard card;
    WriteIni(QStringLiteral("[PORTS]\r\nCOM200=%1\r\n")
                 .arg(QString::fromStdString(card.device()))
                 .toUtf8());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/pts"), dir_.filePath("dev/pts")));
    // Opens COM200 at 57600 baud through the same port map and keeps it open for the rest of the
    // test. The dialog's probe is expected to report the port as in use.
    SerialPortOpener holder(SettingsPortMap(Settings(Folder())));
    const auto held = holder.Open(200, 57600);
    ASSERT_NE(held, nullptr);
    PortManagerDialog dialog(Folder(), nullptr, roots_);
    EXPECT_TRUE(TestAnswer(dialog, 200).contains(QStringLiteral("占用")));
}

}  // namespace
}  // namespace ledsign
