// The editor's start-up as a whole: splash, probe over simulated cards named in LED.ini's
// PORTS section, settings, last project and the no-card notice. Every run uses a scratch
// project folder and a scratch device tree, so neither the user's documents nor the machine's
// serial ports are touched.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "link/pty_card.h"
#include "model/project_file.h"
#include "model/settings.h"
#include "ui/app/app_setup.h"
#include "ui/app/startup.h"
#include "ui/common/command_ids.h"
#include "ui/common/probe_task.h"
#include "ui/dialogs/port_manager_dialog.h"
#include "ui/panels/screen_panel.h"
#include "ui/preview/screen_view.h"
#include "ui/scripted_prompter.h"
#include "ui/window/main_window.h"

namespace ledsign {
namespace {

using test::PtyCard;
using Bytes = std::vector<uint8_t>;

// Short alias for the first handshake byte, so the expected byte vectors below stay readable.
constexpr uint8_t C1 = kHandshakeChallenge1;

// Looks through every top-level widget for a QSplashScreen that is still shown; used at the moment
// of the notice and again after start-up has finished.
bool SplashVisible() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QSplashScreen*>(w) != nullptr && w->isVisible())
            return true;
    }
    return false;
}

// Records what was on screen when the no-card notice came up.
class NoticePrompter : public test::ScriptedPrompter {
  public:
    // Takes both visibility snapshots before deferring to the scripted base, so the call is still
    // recorded in asked() with its text and caption.
    void NotifyTopMost(QWidget* parent, const QString& text, const QString& caption) override {
        splashVisibleAtNotice = SplashVisible();
        // The std::function is empty until SetUp assigns it, and its result is null before Start
        // has made an app, so both are checked before isVisible is called.
        windowVisibleAtNotice = window != nullptr && window() != nullptr && window()->isVisible();
        ScriptedPrompter::NotifyTopMost(parent, text, caption);
    }
    // Set by the fixture; returns the running app's main window, or null before Start.
    std::function<CTavrelDlg*()> window;
    // The defaults are the opposite of what the no-card tests expect, so those expectations pass
    // only if NotifyTopMost actually ran.
    bool splashVisibleAtNotice = true;
    bool windowVisibleAtNotice = false;
};

// A simulated card that gives no answer at step 1, so probing its port fails after the first
// challenge byte; the tests check that byte with FromPc(1).
cardsim::CardOptions Silent() {
    cardsim::CardOptions options;
    options.faults.noAnswerAtStep = 1;
    return options;
}

// Each test gets a fresh temporary tree with the project folder, an empty sys directory and a dev
// directory holding only a link to /dev/pts; Start hands the last two to the app as its device
// roots.
class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every path used later lies inside dir_, so an invalid temporary directory must stop the
        // test before anything is written.
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(Folder()));
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("sys")));
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("dev")));
        // The pseudo-terminals are the only devices in the scratch tree.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/pts"), dir_.filePath("dev/pts")));
        // The lambda reads app_ when it is called, so it sees the app made later in Start and
        // returns null before that.
        prompter_.window = [this] { return app_ ? app_->window() : nullptr; };
    }

    QString Folder() const { return dir_.filePath("LEDProject"); }
    QString PathIn(const QString& name) const { return QDir(Folder()).filePath(name); }

    // LED.ini with the given screen lines and the cards under COM1, COM2, … in that order.
    void WriteIni(const QString& screenLines, std::initializer_list<PtyCard*> cards = {}) {
        // Callers end each screen line with CRLF, because PORTS follows directly. With two cards
        // the text ends "[PORTS]\r\nCOM1=<first device>\r\nCOM2=<second device>\r\n".
        QString text = QStringLiteral("[SCREEN]\r\n") + screenLines + QStringLiteral("[PORTS]\r\n");
        // Numbering follows the list order from 1, so a card's place in the list is the port
        // number the test expects in screen().port.
        int port = 1;
        for (PtyCard* card : cards)
            text += QStringLiteral("COM%1=%2\r\n").arg(port++).arg(card->device().c_str());
        // Opened WriteOnly, so each call replaces the settings file written by an earlier call in
        // the same test.
        QFile ini(PathIn(kSettingsFileName));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text.toUtf8());
    }

    // Saves a project of the given size with one program holding the area made by CreateArea(0).
    // It returns the path for use in a profile= line or on the command line; EXPECT is used
    // because ASSERT cannot return a value.
    QString WriteProject(const QString& name, int width, int height) {
        ProjectModel p;
        p.screen.Width = width;
        p.screen.Height = height;
        p.AddProgram()->CreateArea(0);
        const QString path = PathIn(name);
        EXPECT_TRUE(SaveProject(p, path));
        return path;
    }

    QString WriteDamagedProject(const QString& name) {
        QFile bad(PathIn(name));
        EXPECT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("<LEDProject><Screen");
        return bad.fileName();
    }

    // Builds the app over the scratch device roots and runs its whole start-up: splash, probe,
    // settings, project and notice. It returns the main window once all of that is done.
    CTavrelDlg& Start(const QString& projectFile = {}) {
        DeviceRoots roots;
        roots.dev = dir_.filePath("dev").toStdString();
        roots.sys = dir_.filePath("sys").toStdString();
        app_ = std::make_unique<CTavrelApp>(prompter_, Folder(), roots);
        return app_->Start(projectFile);
    }

    // Valid only after Start, since it goes through app_ and its window.
    ScreenParams& screen() { return app_->window()->project().screen; }
    // The kinds of prompts raised so far, in order; tests compare the list or join it into a
    // failure message.
    QStringList Kinds() const {
        QStringList kinds;
        for (const auto& a : prompter_.asked())
            kinds << a.kind;
        return kinds;
    }

    QTemporaryDir dir_;
    NoticePrompter prompter_;
    std::unique_ptr<CTavrelApp> app_;
};

// With no ports in the settings nothing is probed. The one prompt is the no-card notice, raised
// after the splash closed and while the main window was shown, and the screen keeps the values it
// was built with.
TEST_F(StartupTest, NoPorts_NoticeOverTheShownWindowAfterTheSplashAndConstructionValuesKept) {
    CTavrelDlg& w = Start();

    EXPECT_TRUE(app_->probedPorts().empty());
    ASSERT_EQ(prompter_.asked().size(), 1u);
    EXPECT_EQ(prompter_.asked()[0].kind, QStringLiteral("notify"));
    EXPECT_EQ(prompter_.asked()[0].text, QStringLiteral("未找到控制卡，请检查串口是否连接！"));
    EXPECT_EQ(prompter_.asked()[0].caption, QStringLiteral("友情提示！"));
    EXPECT_FALSE(prompter_.splashVisibleAtNotice);
    EXPECT_TRUE(prompter_.windowVisibleAtNotice);
    // Owned by the stay-on-top main window, so it never hides behind it.
    EXPECT_EQ(prompter_.notifyParent, &w);
    EXPECT_FALSE(SplashVisible());

    EXPECT_EQ(screen().port, 1);
    EXPECT_EQ(screen().baudRate, 57600);
    EXPECT_EQ(screen().cardType, kCardKvS1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The window sits against the primary screen's free area: the right edge of its frame is 20
    // pixels in from the desk's right edge, and its bottom is 40 pixels above the desk's bottom.
    const QRect desk = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(desk.right() - w.frameGeometry().right(), 20);
    EXPECT_EQ(desk.bottom() - w.frameGeometry().bottom(), 40);
    EXPECT_TRUE(w.untitled());
    EXPECT_EQ(w.screenView()->pos(), QPoint(20, 20));
}

// Builds the notice without an app: it is a separate window with the given parent, stays on top,
// blocks the whole application, and shows only OK with the Question icon.
TEST(TopMostNoticeTest, BelongsToItsWindowStaysOnTopAndHoldsTheWholeApplication) {
    QWidget window;
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const auto box = MakeTopMostNotice(&window, NoCardText(), NoCardCaption());
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_TRUE(box->isWindow());
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->text(), NoCardText());
    EXPECT_EQ(box->windowTitle(), NoCardCaption());
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
}

// The title a window manager shows: Qt's platform windows append " — " and the application's
// display name, when one was set, unless the title already ends with it.
QString ShownTitle(const QString& title) {
    // Kept so that the application name is restored after the probe below.
    const QString name = QCoreApplication::applicationName();
    // An unset display name follows the application name.
    QCoreApplication::setApplicationName(QStringLiteral("probe-for-a-display-name"));
    const QString display = QGuiApplication::applicationDisplayName();
    // An unset display name reads back as the probe name just set, so the two compare equal; any
    // other value means a display name was set.
    const bool displayNameSet = display != QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    if (!displayNameSet || title.endsWith(display))
        return title;
    // With display name "D", the title "T" comes out as "T — D", while "T D" or any title ending
    // in "D" is left as it is.
    return title + QStringLiteral(" \u2014 ") + display;
}

// Once PrepareEditorApplication has set the application-wide properties, the main window, the
// notice and an ordinary question box must each show exactly their own title, with nothing
// appended.
TEST_F(StartupTest, EditorWindowsShowExactlyTheirOwnTitles) {
    PrepareEditorApplication(*qApp);
    CTavrelDlg& w = Start();
    EXPECT_EQ(ShownTitle(w.windowTitle()), QStringLiteral("LED控制软件V2.0---Orvane"));
    const auto notice = MakeTopMostNotice(&w, NoCardText(), NoCardCaption());
    EXPECT_EQ(ShownTitle(notice->windowTitle()), QStringLiteral("友情提示！"));
    QMessageBox question(QMessageBox::Question, QStringLiteral("文件覆盖询问"), QStringLiteral("?"),
                         QMessageBox::Yes | QMessageBox::No, &w);
    EXPECT_EQ(ShownTitle(question.windowTitle()), QStringLiteral("文件覆盖询问"));
}

// Port 1 is silent, port 2 answers as family M and port 3 is silent. The probe asks all three in
// order, stores port 2 and type KvM1 without prompting, and marks the model as known.
TEST_F(StartupTest, CardOnTheSecondOfThreePorts_IsStoredBeforeTheDefaultProjectIsMade) {
    PtyCard first(Silent());
    PtyCard card({kFamilyM, {}});
    PtyCard third(Silent());
    WriteIni({}, {&first, &card, &third});

    CTavrelDlg& w = Start();

    EXPECT_EQ(app_->probedPorts(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(prompter_.asked().empty()) << Kinds().join(',').toStdString();
    EXPECT_EQ(screen().port, 2);
    EXPECT_EQ(screen().baudRate, 57600);
    EXPECT_EQ(screen().cardType, kCardKvM1);
    EXPECT_TRUE(w.cardModelKnown());
    // The default program can carry KvM1 only if it is made after the probe has stored the type on
    // the screen.
    ASSERT_EQ(w.project().programCount(), 1);
    EXPECT_EQ(w.project().ProgramAt(0)->cardType, kCardKvM1) << "the default program is made "
                                                                "after the probe";
    // The answering card received the full four-byte exchange. The silent cards saw only the first
    // challenge, because the exchange stopped when they gave no answer.
    EXPECT_EQ(card.FromPc(4), (Bytes{C1, kHandshakeChallenge2, kHandshakeChallenge3, 0x72}));
    EXPECT_EQ(first.FromPc(1), Bytes{C1});
    EXPECT_EQ(third.FromPc(1), Bytes{C1});
}

// A card that answers with an unknown family byte: its port is kept, the type stays at the
// built-in default, the model is left unknown, and the no-card notice is still shown.
TEST_F(StartupTest, CardOfUnknownFamily_KeepsPortButNotTypeAndStillShowsTheNotice) {
    PtyCard odd({'Z', {}});
    WriteIni({}, {&odd});

    CTavrelDlg& w = Start();

    EXPECT_EQ(screen().port, 1);
    EXPECT_EQ(screen().cardType, kCardKvS1);
    EXPECT_FALSE(w.cardModelKnown()) << "a send asks the card again";
    EXPECT_EQ(Kinds(), QStringList{QStringLiteral("notify")});
}

// The profile line names a damaged file. Start-up falls back silently to the default project with
// one program and one area, and stays untitled, so Save opens the file dialog; the queued empty
// answer cancels it.
TEST_F(StartupTest, DamagedLastProject_DefaultProjectWithoutMessageAndSaveAsksForName) {
    PtyCard card;
    WriteIni(QStringLiteral("profile=%1\r\n").arg(WriteDamagedProject("bad.pro")), {&card});

    CTavrelDlg& w = Start();

    EXPECT_TRUE(prompter_.asked().empty()) << Kinds().join(',').toStdString();
    EXPECT_TRUE(w.untitled());
    ASSERT_EQ(w.project().programCount(), 1);
    EXPECT_EQ(w.project().ProgramAt(0)->areaCount(), 1);
    prompter_.QueueFile({});
    w.RunCommand(kCmdSave);
    EXPECT_EQ(Kinds(), QStringList{QStringLiteral("save")});
}

// The settings file says 320 × 64 with DataReversed=1, and the last project says 256 × 80. The
// size comes from the project, while DataReversed is taken from the settings file.
TEST_F(StartupTest, LastProjectSizeWinsOverLedIniButDataReversedComesFromLedIni) {
    PtyCard card;
    const QString last = WriteProject("last.pro", 256, 80);
    WriteIni(QStringLiteral("width=320\r\nheight=64\r\nDataReversed=1\r\nprofile=%1\r\n").arg(last),
             {&card});

    CTavrelDlg& w = Start();

    EXPECT_FALSE(w.untitled());
    EXPECT_EQ(screen().Width, 256);
    EXPECT_EQ(screen().Height, 80);
    EXPECT_EQ(screen().DataReversed, 1);
    // Size and position of the screen view for the 256 × 80 screen loaded here.
    EXPECT_EQ(w.screenView()->size(), QSize(279, 88));
    EXPECT_EQ(w.screenView()->pos(), QPoint(20, 20));
}

// A project named on the command line is opened without any prompt and written back as the last
// project.
TEST_F(StartupTest, ProjectNamedOnTheCommandLineIsOpenedAndRemembered) {
    PtyCard card;
    WriteIni({}, {&card});
    const QString named = WriteProject("named.pro", 192, 32);

    CTavrelDlg& w = Start(named);

    EXPECT_TRUE(prompter_.asked().empty()) << Kinds().join(',').toStdString();
    EXPECT_FALSE(w.untitled());
    EXPECT_EQ(screen().Width, 192);
    EXPECT_EQ(screen().Height, 32);
    // A fresh Settings over the same folder reads the value from disk, so it must have been
    // written there, not only held in memory.
    EXPECT_EQ(Settings(Folder()).ReadLastProject(), named);
}

// A damaged project on the command line gives exactly one message with its path and the line of
// the damage, and the untitled default project with one program stays.
TEST_F(StartupTest, DamagedProjectOnTheCommandLineIsReportedAndTheDefaultProjectStays) {
    PtyCard card;
    WriteIni({}, {&card});

    CTavrelDlg& w = Start(WriteDamagedProject("bad.pro"));

    EXPECT_EQ(prompter_.Texts(),
              QStringList{QStringLiteral("项目文件已经损坏\n%1\n文件在第 1 行损坏。")
                              .arg(PathIn(QStringLiteral("bad.pro")))});
    EXPECT_TRUE(w.untitled());
    EXPECT_EQ(w.project().programCount(), 1);
}

// With one silent card the notice shows the standard text. Its detail lists each asked port with
// its device and the reason, and it offers the port manager; the window's card finding records the
// failure with a time.
TEST_F(StartupTest, NoCardNotice_NamesEachPortAskedWithWhyAndOffersThePortManager) {
    PtyCard silent(Silent());
    WriteIni({}, {&silent});
    Start();

    ASSERT_EQ(Kinds(), QStringList{QStringLiteral("notify")});
    EXPECT_EQ(prompter_.asked()[0].text, NoCardText());
    EXPECT_EQ(prompter_.noticeDetail, QStringLiteral("已询问的端口：\nCOM1 %1：控制卡没有应答")
                                          .arg(QString::fromStdString(silent.device())));
    EXPECT_EQ(prompter_.noticeAction, QStringLiteral("端口管理…"));
    EXPECT_TRUE(
        app_->window()->cardFinding().startsWith(QStringLiteral("控制卡：未找到控制卡，时间 ")));
}

// With nothing in the PORTS section the detail says that no serial or network port was found at
// all.
TEST_F(StartupTest, NoPortsAtAll_TheNoticeSaysSo) {
    Start();
    EXPECT_EQ(prompter_.noticeDetail, QStringLiteral("没有找到任何串口或网络端口。"));
}

// Waits for the card search the window runs, counting the event loop's turns meanwhile.
int TurnsWhileSearching(CTavrelDlg& w) {
    // A 10 ms timer counts its ticks while QSignalSpy::wait runs the event loop until the search's
    // finished signal arrives or 10 seconds pass. A nonzero count shows the search let the loop
    // turn; on a timeout the count is still returned and the EXPECT records the failure.
    int turns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++turns; });
    tick.start(10);
    QSignalSpy found(w.cardSearch(), &ProbeTask::finished);
    EXPECT_TRUE(found.wait(10000));
    return turns;
}

// After a start with no ports, a network simulator is added as port 5 through the port model, and
// Find Card then searches asynchronously. While the search runs its own command and Send are
// disabled and a second search is refused; when it ends, the port, type and panel line are
// updated.
TEST_F(StartupTest, FindCard_FindsACardAddedAfterStartWithoutBlockingAndUpdatesThePanel) {
    CTavrelDlg& w = Start();
    ASSERT_EQ(Kinds(), QStringList{QStringLiteral("notify")});
    prompter_.Clear();

    // A simulator switched on later, served on the network and added as an operator would.
    PtyCard card({kFamilyN, {}}, test::SimLine::kTcp);
    PortManagerModel ports(Folder());
    NetworkPortInput input;
    const std::string address = card.device();  // "tcp://127.0.0.1:PORT"
    input.host = QStringLiteral("127.0.0.1");
    // The TCP port number is the text after the last colon of the simulator's address.
    input.port = QString::fromStdString(address.substr(address.rfind(':') + 1));
    input.number = 5;
    // Add returns an empty string when the entry is accepted, and otherwise the error text, which
    // the comparison then shows.
    ASSERT_EQ(ports.Add(input), QString());

    w.RunCommand(kCmdFindCard);
    EXPECT_TRUE(w.cardSearch()->busy());
    EXPECT_FALSE(w.commandAction(kCmdFindCard)->isEnabled());
    EXPECT_FALSE(w.commandAction(kCmdSend)->isEnabled()) << "no exchange beside the search";
    EXPECT_FALSE(w.FindCard()) << "one search at a time";
    EXPECT_GT(TurnsWhileSearching(w), 0) << "the event loop kept running";

    EXPECT_TRUE(prompter_.asked().empty()) << Kinds().join(',').toStdString();
    EXPECT_TRUE(w.commandAction(kCmdFindCard)->isEnabled());
    EXPECT_EQ(screen().port, 5);
    EXPECT_EQ(screen().baudRate, 57600);
    EXPECT_EQ(screen().cardType, kCardKvM2);
    EXPECT_TRUE(w.cardModelKnown());
    EXPECT_EQ(w.project().ProgramAt(0)->cardType, kCardKvM2);
    // The line on the screen panel and the window's cardFinding must be the same string.
    const QString line = w.screenPanel()->cardFindingLabel()->text();
    EXPECT_TRUE(line.startsWith(QStringLiteral("控制卡：KV-M2 在 COM5 (%1) 应答，时间 ")
                                    .arg(QString::fromStdString(address))))
        << line.toStdString();
    EXPECT_EQ(line, w.cardFinding());
}

// The prompter picks the notice's action, and the queued exec fills in the port manager with the
// simulator's host and TCP port and adds the entry. The card search starts only after the dialog
// is accepted; the card is then found as COM97, and that number and address are kept as a port
// override in the settings.
TEST_F(StartupTest, NoticeLeadsThroughThePortManagerToTheCard) {
    // The simulator on the network, as the README starts it; LED.ini does not exist yet.
    PtyCard card({kFamilyS, {}}, test::SimLine::kTcp);
    const std::string address = card.device();
    prompter_.chooseNoticeAction = true;
    prompter_.QueueExec([&](QDialog& dialog) {
        auto& manager = dynamic_cast<PortManagerDialog&>(dialog);
        manager.hostEdit()->setText(QStringLiteral("127.0.0.1"));
        manager.tcpPortEdit()->setText(
            QString::fromStdString(address.substr(address.rfind(':') + 1)));
        manager.addButton()->click();
        // An empty message label means the dialog accepted the new entry.
        EXPECT_TRUE(manager.messageLabel()->text().isEmpty())
            << manager.messageLabel()->text().toStdString();
        return QDialog::Accepted;
    });

    CTavrelDlg& w = Start();
    // Checked first, because the lines below dereference the search object.
    ASSERT_NE(w.cardSearch(), nullptr);
    EXPECT_TRUE(w.cardSearch()->busy()) << "the search follows the port manager";
    QSignalSpy found(w.cardSearch(), &ProbeTask::finished);
    ASSERT_TRUE(found.wait(10000));

    // The exec prompt follows the notify prompt, so the port manager was opened from the notice.
    EXPECT_EQ(Kinds(), (QStringList{QStringLiteral("notify"), QStringLiteral("exec")}));
    EXPECT_EQ(screen().port, 97);
    EXPECT_EQ(screen().cardType, kCardKvS3);
    EXPECT_TRUE(w.cardFinding().contains(
        QStringLiteral("KV-S3 在 COM97 (%1) 应答").arg(QString::fromStdString(address))));
    EXPECT_EQ(Settings(Folder()).PortOverrides(),
              (QList<std::pair<int, QString>>{{97, QString::fromStdString(address)}}));
}

}  // namespace
}  // namespace ledsign
