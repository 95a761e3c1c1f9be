// The screen settings dialog: every control and its preset, the card model ranges it shows,
// the spin rules, what "确认" stores and writes, and what "取消" leaves behind.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "model/ini_file.h"
#include "model/screen_params.h"
#include "model/settings.h"
#include "support/temp_dir.h"
#include "ui/common/step_spin_box.h"
#include "ui/dialogs/port_manager_dialog.h"
#include "ui/dialogs/screen_settings_dialog.h"
#include "ui/scripted_prompter.h"

namespace ledsign {
namespace {

// ---- the dialog ----

// A device tree with two USB serial adapters, so the port list does not depend on the machine.
class FakeDevices {
  public:
    // Builds dev and sys folders inside a temporary folder that lives as long as this object, with
    // ttyUSB0 and ttyUSB1 as one-byte plain files under dev; roots() hands both paths to the
    // dialog as its device roots.
    FakeDevices() {
        std::filesystem::create_directories(std::filesystem::path(dir_.Path("dev").toStdString()));
        std::filesystem::create_directories(std::filesystem::path(dir_.Path("sys").toStdString()));
        for (const char* name : {"ttyUSB0", "ttyUSB1"})
            std::ofstream(dir_.Path(QStringLiteral("dev/") + QLatin1String(name)).toStdString())
                .put('\0');
    }
    DeviceRoots roots() const {
        return {dir_.Path("dev").toStdString(), dir_.Path("sys").toStdString()};
    }

  private:
    test::TempDir dir_;
};

class ScreenSettingsDialogTest : public testing::Test {
  protected:
    // folder is declared before settings, so the folder already exists when settings takes its
    // path. The screen preset here is where every test starts unless it changes fields before
    // Open.
    ScreenSettingsDialogTest() : settings(folder.path()) {
        screen.cardType = kCardKvS3;
        screen.port = 33;
        screen.baudRate = 57600;
        screen.ScanMode = 49;
        screen.OE = 1;
        screen.DataReversed = 0;
        screen.Width = 256;
        screen.Height = 80;
    }

    // emplace destroys any dialog from an earlier Open before building the new one, so a test may
    // open again in a loop. programsFit and mayReplaceProject are copied into the actions here, so
    // a test must set them before Open. applyScreenSize records each size it is given, and afterOk
    // counts its calls.
    CDiaSetScrennSys& Open() {
        ScreenSettingsActions actions;
        actions.programsFit = programsFit;
        actions.mayReplaceProject = mayReplaceProject;
        actions.applyScreenSize = [this](int w, int h) { applied.push_back({w, h}); };
        actions.afterOk = [this] { ++afterOkCalls; };
        dialog.emplace(screen, settings, prompter, std::move(actions), nullptr, devices.roots());
        return *dialog;
    }

    // The operator picks an entry, as a click in the open list does.
    static void Choose(QComboBox* list, int index) {
        // setCurrentIndex alone does not emit activated, which Qt sends only for the operator's
        // own choice, so the signal is emitted by hand to run the dialog's handler.
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    QString SettingsText() const {
        QFile f(settings.FilePath());
        // Gives an empty string when the file is missing or cannot be opened, for instance when a
        // folder stands at its path.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static QStringList Texts(const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    }
    static QList<int> Values(const QComboBox* list) {
        QList<int> values;
        for (int i = 0; i < list->count(); ++i)
            values << list->itemData(i).toInt();
        return values;
    }

    // The spin's position counts steps rather than dots, so the dots the operator sees are read
    // from its line edit.
    static QString Shown(const StepSpinBox* spin) { return spin->findChild<QLineEdit*>()->text(); }

    // Nothing reached the settings file or the main window.
    void ExpectNothingConfirmed() const {
        EXPECT_FALSE(QFileInfo::exists(settings.FilePath()));
        EXPECT_TRUE(applied.empty());
        EXPECT_EQ(afterOkCalls, 0);
    }

    test::TempDir folder;
    Settings settings;
    FakeDevices devices;
    ScreenParams screen;
    test::ScriptedPrompter prompter;
    std::function<bool(int)> programsFit;
    std::function<bool()> mayReplaceProject;
    std::optional<CDiaSetScrennSys> dialog;
    std::vector<std::pair<int, int>> applied;
    int afterOkCalls = 0;
};

TEST_F(ScreenSettingsDialogTest, EveryListIsFilledAndPresetFromTheScreen) {
    screen.ScanMode = 51;
    screen.OE = 0;
    screen.DataReversed = 1;
    CDiaSetScrennSys& d = Open();

    EXPECT_EQ(d.windowTitle(), QStringLiteral("设置屏参"));
    // Without overrides in the settings file, the two fake devices are numbered 33 and 34, so
    // screen.port 33 selects index 0.
    EXPECT_EQ(Texts(d.portList()), QStringList({QStringLiteral("COM33 (/dev/ttyUSB0)"),
                                                QStringLiteral("COM34 (/dev/ttyUSB1)")}));
    EXPECT_EQ(Values(d.portList()), QList<int>({33, 34}));
    EXPECT_EQ(d.portList()->currentIndex(), 0);
    EXPECT_EQ(Texts(d.baudList()),
              QStringList({QStringLiteral("9600"), QStringLiteral("28800"), QStringLiteral("57600"),
                           QStringLiteral("115200")}));
    EXPECT_EQ(Values(d.baudList()), QList<int>({9600, 28800, 57600, 115200}));
    EXPECT_EQ(d.baudList()->currentIndex(), 2);
    EXPECT_EQ(
        Texts(d.cardModelList()),
        QStringList({QStringLiteral("KV-S1"), QStringLiteral("KV-S2"), QStringLiteral("KV-S3"),
                     QStringLiteral("KV-M1"), QStringLiteral("KV-M2")}));
    EXPECT_EQ(Values(d.cardModelList()), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(d.cardModelList()->currentIndex(), kCardKvS3);
    EXPECT_EQ(Texts(d.scanList()),
              QStringList({QStringLiteral("1/4 上蛇形正向"), QStringLiteral("1/4 下蛇形正向"),
                           QStringLiteral("1/4 上蛇形逆向"), QStringLiteral("1/4 下蛇形逆向"),
                           QStringLiteral("1/8"), QStringLiteral("1/16")}));
    // ScanMode 51 is the fourth value of this list, so index 3 is preset; OE 0 and DataReversed 1
    // show as the unticked and ticked boxes below.
    EXPECT_EQ(Values(d.scanList()), QList<int>({49, 50, 52, 51, 8, 16}));
    EXPECT_EQ(d.scanList()->currentIndex(), 3);
    EXPECT_EQ(Texts(d.colourList()),
              QStringList({QStringLiteral("单色"), QStringLiteral("双基色")}));
    EXPECT_EQ(Values(d.colourList()), QList<int>({0, 0}));
    EXPECT_EQ(d.colourList()->currentIndex(), 0);
    EXPECT_FALSE(d.oeBox()->isChecked());
    EXPECT_TRUE(d.dataReversedBox()->isChecked());
    // The width spin moves in steps of 32 dots and the height spin in steps of 16, so 256 by 80
    // stands at positions 8 and 5.
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("256"));
    EXPECT_EQ(Shown(d.heightSpin()), QStringLiteral("80"));
    EXPECT_EQ(d.widthSpin()->position(), 8);
    EXPECT_EQ(d.heightSpin()->position(), 5);
    EXPECT_EQ(d.rangeLabel()->text(), QStringLiteral("KV-S3卡控制范围：32*16--1024*128"));
}

TEST_F(ScreenSettingsDialogTest, ValuesOutsideTheListsSelectNothingAndOkWantsAPortAndABaudRate) {
    screen.port = 7;  // no such device here
    screen.baudRate = 19200;
    screen.ScanMode = 3;
    screen.Width = 320;  // a size change, so that a refusal is seen to keep the project too
    CDiaSetScrennSys& d = Open();
    // Port 7 and baud 19200 match no entry and leave both lists unselected, while scan code 3
    // falls back to the first entry, index 0.
    EXPECT_EQ(d.portList()->currentIndex(), -1);
    EXPECT_EQ(d.baudList()->currentIndex(), -1);
    EXPECT_EQ(d.scanList()->currentIndex(), 0);
    // Two steps down from 320 give 256, so the dialog now holds 256 by 80, a different size from
    // the screen's.
    d.widthSpin()->stepBy(-2);

    // OK first asks for a port and, once one is chosen, for the baud rate. Each refusal leaves the
    // screen, the settings file and the main window untouched, the width of 320 included.
    d.okButton()->click();
    EXPECT_EQ(prompter.Texts(), QStringList{NoPortChosenText()});
    Choose(d.portList(), 1);
    d.okButton()->click();
    EXPECT_EQ(prompter.LastText(), NoBaudRateChosenText());
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(screen.port, 7);
    EXPECT_EQ(screen.baudRate, 19200);
    EXPECT_EQ(screen.ScanMode, 3);
    EXPECT_EQ(screen.Width, 320);
    ExpectNothingConfirmed();

    // With a baud rate chosen, OK goes through: port 34 from index 1, 9600 from index 0, scan code
    // 49 from the fallback entry, and the changed size 256 by 80 sent to the main window.
    Choose(d.baudList(), 0);
    d.okButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(screen.port, 34);
    EXPECT_EQ(screen.baudRate, 9600);
    EXPECT_EQ(screen.ScanMode, 49);
    EXPECT_EQ(applied, (std::vector<std::pair<int, int>>{{256, 80}}));
}

TEST_F(ScreenSettingsDialogTest, PortOverridesOfTheSettingsFileNumberThePorts) {
    IniFile ini(settings.FilePath());
    // The override numbers /dev/ttyUSB1 as 5, so that device shows as COM5 while ttyUSB0 keeps 33.
    ini.SetValue(kPortsSection, QStringLiteral("COM5"), QStringLiteral("/dev/ttyUSB1"));
    ASSERT_TRUE(ini.Save());
    screen.port = 5;
    CDiaSetScrennSys& d = Open();
    EXPECT_EQ(Values(d.portList()), QList<int>({5, 33}));
    EXPECT_EQ(d.portList()->currentText(), QStringLiteral("COM5 (/dev/ttyUSB1)"));
}

TEST_F(ScreenSettingsDialogTest, PortManagerBesideThePortList_AddsAPortThatTheListThenOffers) {
    CDiaSetScrennSys& d = Open();
    Choose(d.portList(), 1);  // COM34: the choice of this showing stays
    EXPECT_EQ(d.portManagerButton()->accessibleName(), QStringLiteral("端口管理…"));
    // The queued function runs on the port manager when it is executed. It fills the host and TCP
    // port, clicks add and returns Accepted. The new entry then appears last in the port list,
    // while the chosen COM34 stays current.
    prompter.QueueExec([](QDialog& dialog) {
        auto& manager = dynamic_cast<PortManagerDialog&>(dialog);
        manager.hostEdit()->setText(QStringLiteral("sign-2.shop.lan"));
        manager.tcpPortEdit()->setText(QStringLiteral("4001"));
        manager.addButton()->click();
        return QDialog::Accepted;
    });
    d.portManagerButton()->click();

    EXPECT_EQ(Texts(d.portList()).last(), QStringLiteral("COM97 (tcp://sign-2.shop.lan:4001)"));
    EXPECT_EQ(d.portList()->currentData().toInt(), 34);
    EXPECT_EQ(screen.port, 33) << "nothing reaches the screen before 确认";
}

TEST_F(ScreenSettingsDialogTest, EveryControlIsNamedAfterItsLabel) {
    CDiaSetScrennSys& d = Open();
    const std::pair<QWidget*, const char*> named[] = {
        {d.portList(), "串口"},
        {d.baudList(), "波特率"},
        {d.cardModelList(), "控制卡选择"},
        {d.widthSpin(), "横向点数"},
        {d.heightSpin(), "纵向点数"},
        {d.scanList(), "扫描方式"},
        {d.colourList(), "屏类型"},
        {d.oeBox(), "OE极性"},
        {d.dataReversedBox(), "数据反相"},
        {d.okButton(), "确认"},
        {d.cancelButton(), "取消"},
    };
    // Each control's accessible name must equal its label's text, and the group boxes' titles are
    // compared in the order findChildren returns them.
    for (const auto& [widget, name] : named)
        EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(name));
    QStringList groups;
    for (const QGroupBox* group : d.findChildren<QGroupBox*>())
        groups << group->title();
    EXPECT_EQ(groups, QStringList({QStringLiteral("通讯设置："), QStringLiteral("控制卡类型："),
                                   QStringLiteral("屏幕参数设置：")}));
}

// KV-S1 reaches only 512 dots wide, so a stored width of 1024 shows as 512 at the spin's maximum
// position of 16. OK treats the shown 512 as a size change: it sends the size and writes it to the
// settings file.
TEST_F(ScreenSettingsDialogTest, KvS1With1024x128Shows512x128AndOkAppliesIt) {
    screen.cardType = kCardKvS1;
    screen.Width = 1024;
    screen.Height = 128;
    CDiaSetScrennSys& d = Open();
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("512"));
    EXPECT_EQ(Shown(d.heightSpin()), QStringLiteral("128"));
    EXPECT_EQ(d.rangeLabel()->text(), QStringLiteral("KV-S1卡控制范围：32*16--512*128"));
    EXPECT_EQ(d.widthSpin()->maximum(), 16);

    d.okButton()->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(applied, (std::vector<std::pair<int, int>>{{512, 128}}));
    EXPECT_EQ(afterOkCalls, 1);
    ScreenParams read;
    settings.ReadScreenSettings(read);
    EXPECT_EQ(read.Width, 512);
    EXPECT_EQ(read.Height, 128);
}

// KV-M1 caps the height spin at position 4, which is 64 dots, yet a stored height of 128 is shown
// unchanged.
TEST_F(ScreenSettingsDialogTest, KvM1At512KeepsHeight128BeyondItsSpinRange) {
    screen.cardType = kCardKvM1;
    screen.Width = 512;
    screen.Height = 128;
    CDiaSetScrennSys& d = Open();
    EXPECT_EQ(Shown(d.heightSpin()), QStringLiteral("128"));
    EXPECT_EQ(d.heightSpin()->maximum(), 4);
    // The next move of the arrows brings the height back inside the range.
    d.heightSpin()->stepBy(-1);
    // One step down lands on 48 dots, position 3, one below the cap rather than one below 128.
    EXPECT_EQ(Shown(d.heightSpin()), QStringLiteral("48"));
}

TEST_F(ScreenSettingsDialogTest, KvM2IndoorHeightLimitsTheWidthSpin) {
    screen.cardType = kCardKvM2;
    screen.ScanMode = 16;
    screen.Width = 512;
    screen.Height = 64;
    CDiaSetScrennSys& d = Open();
    // Scan code 16 on KV-M2 selects the indoor range. At 128 dots high, the width is capped at
    // position 16 (512 dots); at 64 high, it may reach position 32 (1024 dots).
    EXPECT_EQ(d.rangeLabel()->text(), QStringLiteral("KV-M2卡(室内)控制范围：32*16--512*128"));
    // Position 4 (64 dots) plus four steps is position 8.
    d.heightSpin()->stepBy(4);  // 128 dots
    EXPECT_EQ(Shown(d.heightSpin()), QStringLiteral("128"));
    EXPECT_EQ(d.widthSpin()->maximum(), 16);
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("512"));

    d.heightSpin()->stepBy(-4);  // 64 dots
    EXPECT_EQ(d.widthSpin()->maximum(), 32);
    // Forty steps up from position 16 stop at the cap of 32, which shows as 1024.
    for (int i = 0; i < 40; ++i)
        d.widthSpin()->stepBy(1);
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("1024"));

    // Raising the height to 128 again pulls the width down to the new cap instead of leaving it
    // above its maximum.
    d.heightSpin()->stepBy(4);  // back to 128: the width falls to 512
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("512"));
    EXPECT_EQ(d.widthSpin()->position(), 16);
}

TEST_F(ScreenSettingsDialogTest, OtherScansOrModelsLeaveTheWidthAloneWhenHeightMoves) {
    screen.cardType = kCardKvM2;
    screen.ScanMode = 8;
    screen.Width = 1024;
    screen.Height = 32;
    CDiaSetScrennSys& d = Open();
    // Scan code 8 is not the indoor case, so the height rising from 32 to 64 dots leaves the width
    // at 1024 and its cap at 32.
    d.heightSpin()->stepBy(2);
    EXPECT_EQ(Shown(d.heightSpin()), QStringLiteral("64"));
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("1024"));
    EXPECT_EQ(d.widthSpin()->maximum(), 32);
}

TEST_F(ScreenSettingsDialogTest, ArrowKeysMoveTheSpinAndNothingCanBeTyped) {
    CDiaSetScrennSys& d = Open();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.widthSpin()->setFocus();
    // One arrow step adds 32 dots; typed digits are ignored, so the spin can be moved only by
    // steps.
    QTest::keyClick(d.widthSpin(), Qt::Key_Up);
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("288"));
    QTest::keyClicks(d.widthSpin(), QStringLiteral("77"));
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("288"));
}

TEST_F(ScreenSettingsDialogTest, ChangingTheModelResetsTheSpinsToTheStoredSizeClamped) {
    screen.cardType = kCardKvS3;
    screen.Width = 1024;
    screen.Height = 128;
    CDiaSetScrennSys& d = Open();
    // 1024 is position 32, and ten steps down give 22, which is 704 dots; five steps down from
    // position 8 give 48 dots.
    d.widthSpin()->stepBy(-10);
    d.heightSpin()->stepBy(-5);
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("704"));

    // A model change drops the stepped values and starts again from the stored 1024 by 128. The
    // width is clamped to KV-S2's limit of 768 (position 24), while the height of 128 fits.
    Choose(d.cardModelList(), kCardKvS2);
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("768"));
    EXPECT_EQ(Shown(d.heightSpin()), QStringLiteral("128"));
    EXPECT_EQ(d.rangeLabel()->text(), QStringLiteral("KV-S2卡控制范围：32*16--768*128"));
    EXPECT_EQ(d.widthSpin()->maximum(), 24);
    // Nothing is stored before OK.
    EXPECT_EQ(screen.cardType, kCardKvS3);
}

TEST_F(ScreenSettingsDialogTest, ScanChoiceAppliesItsRangeAtOnceAndCancelLeavesEverything) {
    screen.cardType = kCardKvM2;
    screen.Width = 1024;
    screen.Height = 64;
    CDiaSetScrennSys& d = Open();
    // Index 5 carries scan code 16, which on KV-M2 switches to the indoor range at once and pulls
    // the 1024 width down to 512.
    Choose(d.scanList(), 5);  // 1/16
    // The indoor range applies straight away; the screen takes the code only on OK.
    EXPECT_EQ(d.rangeLabel()->text(), QStringLiteral("KV-M2卡(室内)控制范围：32*16--512*128"));
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("512"));
    d.heightSpin()->stepBy(4);  // 128 dots: the indoor rule limits the width
    EXPECT_EQ(d.widthSpin()->maximum(), 16);
    EXPECT_EQ(screen.ScanMode, 49);

    // More edits follow before 取消, and none of them may reach the screen, the settings file or the
    // main window.
    d.oeBox()->setChecked(false);
    Choose(d.baudList(), 3);
    d.cancelButton()->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(screen.ScanMode, 49);
    EXPECT_EQ(screen.OE, 1);
    EXPECT_EQ(screen.baudRate, 57600);
    EXPECT_EQ(screen.Width, 1024);
    ExpectNothingConfirmed();
}

TEST_F(ScreenSettingsDialogTest, OkStoresEveryValueAndWritesTheScreenKeys) {
    IniFile ini(settings.FilePath());
    // A key already in the screen section must survive the write that OK makes.
    ini.SetValue(kScreenSection, QStringLiteral("profile"), QStringLiteral("/p/show.pro"));
    ASSERT_TRUE(ini.Save());
    CDiaSetScrennSys& d = Open();
    // Port index 1 is 34, baud index 3 is 115200, and scan index 4 carries code 8.
    Choose(d.portList(), 1);
    Choose(d.baudList(), 3);
    Choose(d.scanList(), 4);
    d.oeBox()->setChecked(false);
    d.dataReversedBox()->setChecked(true);
    d.okButton()->click();

    EXPECT_EQ(screen.port, 34);
    EXPECT_EQ(screen.baudRate, 115200);
    EXPECT_EQ(screen.ScanMode, 8);
    EXPECT_EQ(screen.OE, 0);
    EXPECT_EQ(screen.DataReversed, 1);
    const QString text = SettingsText();
    for (const char* line :
         {"scanMode=8", "OE=0", "DataReversed=1", "width=256", "height=80", "profile=/p/show.pro"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << " in\n" << text.toStdString();
    // Port, baud rate and card model stay off the disk.
    EXPECT_FALSE(text.contains(QStringLiteral("115200")));
    EXPECT_FALSE(text.contains(QStringLiteral("34")));
    // Same size, same model: the project stays.
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(afterOkCalls, 1);
}

// LED.ini that cannot be written (here a folder in its place): the settings still apply, and
// the operator hears that the next start will not have them.
TEST_F(ScreenSettingsDialogTest, UnwritableSettingsFile_IsReportedAndTheSettingsStillApply) {
    // A folder made at the settings file's path makes the write fail. The screen and afterOk still
    // get the new values, and the message names the file with native separators.
    ASSERT_TRUE(QDir().mkpath(settings.FilePath()));
    CDiaSetScrennSys& d = Open();
    Choose(d.scanList(), 4);
    d.okButton()->click();

    EXPECT_EQ(screen.ScanMode, 8);
    EXPECT_EQ(afterOkCalls, 1);
    EXPECT_TRUE(prompter.LastText().startsWith(QStringLiteral("屏参已设置，但无法写入")))
        << prompter.LastText().toStdString();
    EXPECT_TRUE(prompter.LastText().contains(QDir::toNativeSeparators(settings.FilePath())));
}

TEST_F(ScreenSettingsDialogTest, OkAppliesTheSizeOnlyWhenSizeOrModelChanged) {
    struct Case {
        const char* what;
        std::function<void(CDiaSetScrennSys&)> change;
        std::vector<std::pair<int, int>> applied;
    };
    // Each case opens a fresh dialog on KV-S3 at 256 by 80. Only a net change of width or height
    // sends a size, so a step up and back sends nothing. A model or scan change alone expects no
    // call here; the next test ties that call to programsFit.
    const Case cases[] = {
        {"nothing", [](CDiaSetScrennSys&) {}, {}},
        {"check boxes", [](CDiaSetScrennSys& d) { d.dataReversedBox()->setChecked(true); }, {}},
        {"width", [](CDiaSetScrennSys& d) { d.widthSpin()->stepBy(2); }, {{320, 80}}},
        {"height", [](CDiaSetScrennSys& d) { d.heightSpin()->stepBy(-1); }, {{256, 64}}},
        {"model", [](CDiaSetScrennSys& d) { Choose(d.cardModelList(), kCardKvS2); }, {}},
        {"scan mode", [](CDiaSetScrennSys& d) { Choose(d.scanList(), 4); }, {}},
        {"width there and back",
         [](CDiaSetScrennSys& d) {
             d.widthSpin()->stepBy(1);
             d.widthSpin()->stepBy(-1);
         },
         {}},
    };
    // Two width steps from 256 give 320, and one height step down from 80 gives 64.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen.cardType = kCardKvS3;
        screen.Width = 256;
        screen.Height = 80;
        applied.clear();
        CDiaSetScrennSys& d = Open();
        c.change(d);
        d.okButton()->click();
        EXPECT_EQ(applied, c.applied);
    }
}

TEST_F(ScreenSettingsDialogTest, ModelChangeReplacesTheProjectOnlyWhenItsProgramsDoNotFit) {
    std::vector<int> asked;
    // Records each model it is asked about and reports that KV-S3 does not fit. OK asks once,
    // about the newly chosen model.
    programsFit = [&asked](int cardType) {
        asked.push_back(cardType);
        return cardType != kCardKvS3;
    };
    for (const int model : {kCardKvS3, kCardKvM1}) {
        SCOPED_TRACE(model);
        screen.cardType = kCardKvS1;
        applied.clear();
        asked.clear();
        CDiaSetScrennSys& d = Open();
        Choose(d.cardModelList(), model);
        d.okButton()->click();
        EXPECT_EQ(asked, std::vector<int>{model});
        // Only a model that does not fit, here KV-S3, makes OK send the size; either way the
        // screen takes the new model.
        EXPECT_EQ(applied.size(), model == kCardKvS3 ? 1u : 0u);
        EXPECT_EQ(screen.cardType, model);
    }
}

TEST_F(ScreenSettingsDialogTest, ReplacingTheProjectAsksFirstAndARefusalStoresNothing) {
    int questions = 0;
    bool answer = false;
    mayReplaceProject = [&] {
        ++questions;
        return answer;
    };
    CDiaSetScrennSys& d = Open();
    Choose(d.scanList(), 4);
    d.okButton()->click();  // same size: the project stays, nothing to ask
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(screen.ScanMode, 8);

    // Puts back the screen's scan code and removes the written file, then Initialise refills the
    // controls. setResult clears the Accepted left by the first OK, so the checks below see only
    // the later clicks.
    screen.ScanMode = 49;
    QFile::remove(settings.FilePath());
    d.Initialise();
    d.setResult(QDialog::Rejected);
    Choose(d.scanList(), 5);
    // Scan code 16 with the width one step up, 288 dots, is a size change, so OK asks
    // mayReplaceProject before storing anything.
    d.widthSpin()->stepBy(1);
    d.okButton()->click();
    // After a refusal, the result is not Accepted, and the screen, the settings file and the main
    // window stay as they were.
    EXPECT_EQ(questions, 1);
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(screen.ScanMode, 49);
    EXPECT_EQ(screen.Width, 256);
    EXPECT_FALSE(QFileInfo::exists(settings.FilePath()));
    EXPECT_TRUE(applied.empty());

    answer = true;
    // Agreeing to the same choices stores scan code 16 and sends 288 by 80.
    d.okButton()->click();
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(screen.ScanMode, 16);
    EXPECT_EQ(applied, (std::vector<std::pair<int, int>>{{288, 80}}));
}

TEST_F(ScreenSettingsDialogTest, EnterAndEscapeDoNothingAndCloseCancels) {
    CDiaSetScrennSys& d = Open();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Return, Enter and Escape are sent with the focus on each of these controls in turn. None of
    // them closes the dialog or confirms anything, and close() then rejects it.
    for (QWidget* focus : std::initializer_list<QWidget*>{d.portList(), d.okButton(),
                                                          d.cancelButton(), d.widthSpin()}) {
        focus->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(focus, key);
        EXPECT_TRUE(d.isVisible()) << focus->objectName().toStdString();
    }
    EXPECT_TRUE(applied.empty());
    EXPECT_FALSE(QFileInfo::exists(settings.FilePath()));
    d.close();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(afterOkCalls, 0);
}

TEST_F(ScreenSettingsDialogTest, InitialiseDiscardsTheLastShowingsChoices) {
    CDiaSetScrennSys& d = Open();
    // Initialise puts back the screen's own values: width 256, the unticked box and KV-S3. The
    // scan list still has six entries, so refilling replaces the old items instead of adding to
    // them.
    d.widthSpin()->stepBy(3);
    d.dataReversedBox()->setChecked(true);
    Choose(d.cardModelList(), kCardKvM1);
    d.Initialise();
    EXPECT_EQ(Shown(d.widthSpin()), QStringLiteral("256"));
    EXPECT_FALSE(d.dataReversedBox()->isChecked());
    EXPECT_EQ(d.cardModelList()->currentIndex(), kCardKvS3);
    EXPECT_EQ(d.scanList()->count(), 6);
}

}  // namespace
}  // namespace ledsign
