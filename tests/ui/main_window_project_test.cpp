// The main window and the project it holds: unsaved changes and the question before New, Open
// or a screen size change replaces them, the status line, the file each window saves to, what
// the screen settings keep, and the keyboard.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "main_window_fixture.h"
#include "model/clock_area.h"
#include "model/clock_style.h"
#include "model/text_area.h"
#include "ui/common/command_ids.h"
#include "ui/common/step_spin_box.h"
#include "ui/dialogs/screen_settings_dialog.h"
#include "ui/panels/program_panel.h"
#include "ui/panels/screen_panel.h"
#include "ui/window/project_status_bar.h"

namespace ledsign::test {
namespace {

// Text of the save-changes question. Questions() counts a prompt only when it is a yes/no/cancel
// prompt with exactly this text, so conflict questions, failure notices and other prompts never
// add to the count.
const QString kSaveChanges = QStringLiteral("是否要保存更改");

// Returns an empty array when the file cannot be opened. A byte-for-byte comparison against stored
// contents therefore also fails if the file was removed rather than rewritten.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Loads into a fresh ProjectModel, so the name read is what is on disk, not the window's in-memory
// project. An empty string means the file did not load.
QString FirstProgramNameIn(const QString& path) {
    ProjectModel p;
    return LoadProject(path, p) ? p.ProgramAt(0)->NodeName : QString();
}

// QComboBox::setCurrentIndex emits currentIndexChanged but not activated, which Qt emits only for
// user choices. Emitting activated by hand lets dialog code that listens to it react as if the
// operator had picked the entry.
void Choose(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Adds helpers to MainWindowTest. They start the window on a saved project, make an edit, read the
// status line, count save questions and drive the screen settings dialog behind its password.
class ProjectWindowTest : public MainWindowTest {
  protected:
    // LED.ini naming a COM1 that every machine lists (a network line nobody answers), so the
    // settings dialog always has a port to select.
    void WriteIni(const QString& screenLines = {}) {
        QFile ini(PathIn(kSettingsFileName));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Lines end in CRLF. screenLines goes under [SCREEN] and must end each of its lines with
        // its own CRLF, because [PORTS] follows directly.
        ini.write((QStringLiteral("[SCREEN]\r\n") + screenLines +
                   QStringLiteral("[PORTS]\r\nCOM1=tcp://127.0.0.1:9\r\n"))
                      .toUtf8());
    }

    // Starts on a saved project of two 256 × 80 programs.
    CTavrelDlg& StartOn(const QString& name) {
        // The last project is recorded in the settings before Start(), because the window reads it
        // when it starts and then opens this file instead of a default project.
        const QString path = WriteProject(name, 256, 80, 2);
        settings().WriteLastProject(path);
        return Start();
    }

    // Renames program 0 in the model directly, bypassing the panels. The name is a marker that
    // tells whether the edit is in memory, in a saved file, or gone.
    void Edit() { project().ProgramAt(0)->NodeName = QStringLiteral("改过"); }
    QString FirstName() { return project().ProgramAt(0)->NodeName; }
    QString FileStatus() { return window_->projectStatus()->fileLabel()->text(); }
    QString ChangeStatus() { return window_->projectStatus()->changeLabel()->text(); }
    // Each bool adds 0 or 1, so n is the number of matching prompts among everything asked since
    // the last Clear().
    int Questions() {
        int n = 0;
        for (const auto& a : prompter_.asked())
            n += a.kind == QStringLiteral("yesnocancel") && a.text == kSaveChanges;
        return n;
    }

    // 设置屏参 with the password accepted: change runs on the dialog, then 确认 (or 取消).
    void RunSettings(const std::function<void(CDiaSetScrennSys&)>& change, bool confirm = true) {
        // The two handlers are taken in order: the first answers the password dialog with
        // Accepted, the second gets the settings dialog. The reference dynamic_cast throws
        // std::bad_cast if that dialog is of another type, which fails the test. Returning
        // result() hands back the code the clicked button set, as exec() would.
        prompter_.QueueExec([](QDialog&) { return int(QDialog::Accepted); });
        prompter_.QueueExec([change, confirm](QDialog& d) {
            auto& dialog = dynamic_cast<CDiaSetScrennSys&>(d);
            change(dialog);
            (confirm ? dialog.okButton() : dialog.cancelButton())->click();
            return dialog.result();
        });
        // Both handlers must be queued before this call, because the dialogs are shown during it.
        window_->RunCommand(kCmdScreenSettings);
    }
};

// --- Unsaved changes and the status line ---------------------------------------------------

TEST_F(ProjectWindowTest, StatusLineNamesTheFileAndFollowsEditsWhileTheTitleStays) {
    CTavrelDlg& w = StartOn("show.pro");
    // A project just opened from its file counts as unchanged.
    EXPECT_FALSE(w.hasUnsavedChanges());
    EXPECT_EQ(FileStatus(), QStringLiteral("项目：show.pro"));
    // The tooltip carries the full path, while the label shows only the file name.
    EXPECT_EQ(w.projectStatus()->fileLabel()->toolTip(), PathIn("show.pro"));
    EXPECT_EQ(ChangeStatus(), QStringLiteral("无未保存的更改"));
    EXPECT_EQ(w.projectStatus()->changeLabel()->accessibleName(), ChangeStatus());

    // Showing every node's panel is no edit.
    for (QTreeWidgetItem* item : {Root(), ProgramItem(0), ProgramItem(0)->child(0), ProgramItem(1),
                                  ProgramItem(1)->child(0)})
        Select(item);
    EXPECT_FALSE(w.hasUnsavedChanges());

    // A name typed into the program panel goes straight into the model.
    Select(ProgramItem(1));
    // findChild takes the first QLineEdit in the program panel. One typed key is enough to mark
    // the project changed.
    QTest::keyClicks(w.programPanel()->findChild<QLineEdit*>(), QStringLiteral("B"));
    EXPECT_TRUE(w.hasUnsavedChanges());
    // Polls the change label for up to 5000 ms instead of reading it once, so the test does not
    // depend on when the label is refreshed.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ChangeStatus() == QStringLiteral("有未保存的更改"); }, 5000));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("LED控制软件V2.0---Orvane"));

    w.RunCommand(kCmdSave);
    EXPECT_FALSE(w.hasUnsavedChanges());
    EXPECT_EQ(ChangeStatus(), QStringLiteral("无未保存的更改"));

    // The name given has no suffix. The status line then shows copy.pro, so Save As added .pro and
    // the window now saves to that file.
    prompter_.QueueFile(PathIn("copy"));
    w.RunCommand(kCmdSaveAs);
    EXPECT_EQ(FileStatus(), QStringLiteral("项目：copy.pro"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("LED控制软件V2.0---Orvane"));
}

TEST_F(ProjectWindowTest, DefaultProjectIsUntitledWithNothingUnsaved) {
    CTavrelDlg& w = Start();
    EXPECT_FALSE(w.hasUnsavedChanges());
    EXPECT_EQ(FileStatus(), QStringLiteral("项目：未命名"));
    // Adding a program counts as an edit even on the untitled default project.
    w.RunCommand(kCmdAddProgram);
    EXPECT_TRUE(w.hasUnsavedChanges());
    EXPECT_EQ(ChangeStatus(), QStringLiteral("有未保存的更改"));
}

TEST_F(ProjectWindowTest, NewWithUnsavedChanges_AsksAndOnlyASaveOrNoLetsItReplace) {
    CTavrelDlg& w = StartOn("show.pro");
    Edit();

    // Cancel at the question leaves the edited project, its two programs and its path as they
    // were.
    prompter_.QueueAnswer(Answer::kCancel);
    w.RunCommand(kCmdNew);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(prompter_.asked().back().kind, QStringLiteral("yesnocancel"));
    EXPECT_EQ(project().programCount(), 2);
    EXPECT_EQ(FirstName(), QStringLiteral("改过"));
    EXPECT_EQ(w.projectPath(), PathIn("show.pro"));

    prompter_.QueueAnswer(Answer::kYes);  // saved to its file, then replaced
    w.RunCommand(kCmdNew);
    // The file read back from disk holds the edit, so Yes saved before New replaced the project
    // with one default program.
    EXPECT_EQ(FirstProgramNameIn(PathIn("show.pro")), QStringLiteral("改过"));
    EXPECT_EQ(project().programCount(), 1);
    EXPECT_TRUE(w.untitled());
    EXPECT_FALSE(w.hasUnsavedChanges());

    Edit();  // untitled now: Yes asks for a file, and cancelling that keeps the project
    prompter_.QueueAnswer(Answer::kYes);
    prompter_.QueueFile({});
    w.RunCommand(kCmdNew);
    EXPECT_EQ(FirstName(), QStringLiteral("改过"));
    EXPECT_TRUE(w.hasUnsavedChanges());

    prompter_.QueueAnswer(Answer::kNo);
    w.RunCommand(kCmdNew);
    EXPECT_EQ(FirstName(), QStringLiteral("节目0"));
    EXPECT_FALSE(w.hasUnsavedChanges());
    // One question for each of the four New commands run so far, including the cancelled one.
    EXPECT_EQ(Questions(), 4);

    w.RunCommand(kCmdNew);  // nothing unsaved: no question
    EXPECT_EQ(Questions(), 4);
}

TEST_F(ProjectWindowTest, NewWhoseSaveCannotWrite_KeepsTheProject) {
    CTavrelDlg& w = Start();
    Edit();
    prompter_.QueueAnswer(Answer::kYes);
    // A path inside a folder that does not exist cannot be written. The failure message shows and
    // New does not go on to replace the edited project.
    prompter_.QueueFile(PathIn("missing-folder/x.pro"));
    w.RunCommand(kCmdNew);
    EXPECT_TRUE(prompter_.LastText().startsWith(QStringLiteral("项目保存失败")));
    EXPECT_EQ(FirstName(), QStringLiteral("改过"));
}

TEST_F(ProjectWindowTest, OpenWithUnsavedChanges_ChecksTheFileThenAsks) {
    CTavrelDlg& w = StartOn("show.pro");
    const QByteArray stored = ReadAll(PathIn("show.pro"));
    Edit();
    // The chosen file is checked before any question. A file that does not parse gives the
    // damaged-file message, and the unsaved changes are never asked about.
    prompter_.QueueFile(WriteFile("bad.pro", "not xml"));
    w.RunCommand(kCmdOpen);
    EXPECT_TRUE(prompter_.LastText().startsWith(QStringLiteral("项目文件已经损坏\n")));
    EXPECT_EQ(Questions(), 0);

    const QString other = WriteProject("other.pro", 128, 32, 3);
    prompter_.QueueFile(other);
    prompter_.QueueAnswer(Answer::kCancel);
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(Questions(), 1);
    // Cancel stops the open, so the success message never shows and the window, its path and the
    // last-project setting all stay on show.pro.
    EXPECT_NE(prompter_.LastText(), QStringLiteral("打开成功"));
    EXPECT_EQ(FirstName(), QStringLiteral("改过"));
    EXPECT_EQ(w.projectPath(), PathIn("show.pro"));
    EXPECT_EQ(settings().ReadLastProject(), PathIn("show.pro"));

    prompter_.QueueFile(other);
    prompter_.QueueAnswer(Answer::kNo);
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(prompter_.LastText(), QStringLiteral("打开成功"));
    EXPECT_EQ(project().programCount(), 3);
    EXPECT_EQ(w.projectPath(), other);
    EXPECT_FALSE(w.hasUnsavedChanges());
    EXPECT_EQ(FileStatus(), QStringLiteral("项目：other.pro"));
    // No discarded the edit without writing it: show.pro is byte-for-byte what it was before.
    EXPECT_EQ(ReadAll(PathIn("show.pro")), stored);
}

// --- The file each window saves to ---------------------------------------------------------

TEST_F(ProjectWindowTest, TwoWindowsOnOneFolder_EachSavesToTheFileItOpened) {
    CTavrelDlg& a = StartOn("a.pro");
    const QString b = WriteProject("b.pro", 128, 32);
    const QByteArray bStored = ReadAll(b);
    // A second window on the same folder and prompter. Both read and write the same LED.ini, so
    // the last-project setting follows whichever window opened or saved last.
    CTavrelDlg other(prompter_, dir_.path());
    other.Initialise();
    ASSERT_TRUE(other.OpenProjectFile(b));
    ASSERT_EQ(settings().ReadLastProject(), b);

    Edit();
    a.RunCommand(kCmdSave);
    EXPECT_EQ(FirstProgramNameIn(PathIn("a.pro")), QStringLiteral("改过"));
    // Saving window a writes only a.pro, even though the settings named b.pro as the last project
    // at that moment.
    EXPECT_EQ(ReadAll(b), bStored);
    EXPECT_EQ(settings().ReadLastProject(), PathIn("a.pro"));

    other.project().ProgramAt(0)->NodeName = QStringLiteral("乙");
    other.RunCommand(kCmdSave);
    EXPECT_EQ(FirstProgramNameIn(b), QStringLiteral("乙"));
    EXPECT_EQ(FirstProgramNameIn(PathIn("a.pro")), QStringLiteral("改过"));
}

// Two windows on one file: B adds programs and saves; A, which has not seen them, must not
// silently write its older project over them.
class TwoWindowsOnOneFileTest : public ProjectWindowTest {
  protected:
    // Window a opens show.pro with two programs. b starts after it and, finding show.pro recorded
    // as the last project, opens the same file. b adds two programs and saves, so the file holds
    // four while a still holds two. The prompter is cleared so each test sees only its own
    // prompts.
    void SetUp() override {
        ProjectWindowTest::SetUp();
        a_ = &StartOn("show.pro");
        b_ = std::make_unique<CTavrelDlg>(prompter_, dir_.path());
        b_->Initialise();
        ASSERT_EQ(b_->projectPath(), PathIn("show.pro"));
        b_->project().AddProgram()->CreateArea(0);
        b_->project().AddProgram()->CreateArea(0);
        b_->RunCommand(kCmdSave);
        ASSERT_EQ(ProgramsIn(PathIn("show.pro")), 4);
        prompter_.Clear();
    }
    // Returns the number of programs stored in a file, or -1 when it does not load, so a broken
    // file is not mistaken for an empty one.
    static int ProgramsIn(const QString& path) {
        ProjectModel p;
        return LoadProject(path, p) ? p.programCount() : -1;
    }
    // The conflict question as expected, with the full path of show.pro filled in.
    QString Conflict() const {
        return QStringLiteral(
                   "%1 在本窗口打开或保存之后已被其他窗口或程序修改。\n"
                   "覆盖它会丢失那些修改。")
            .arg(PathIn("show.pro"));
    }

    CTavrelDlg* a_ = nullptr;
    std::unique_ptr<CTavrelDlg> b_;
};

TEST_F(TwoWindowsOnOneFileTest, CancelLeavesTheOtherWindowsSave) {
    prompter_.QueueAnswer(Answer::kCancel);
    a_->RunCommand(kCmdSave);
    EXPECT_EQ(prompter_.LastText(), Conflict());
    EXPECT_EQ(ProgramsIn(PathIn("show.pro")), 4);
}

TEST_F(TwoWindowsOnOneFileTest, SaveAsWritesAnotherFileAndKeepsTheOthersSave) {
    // No at the conflict question goes on to Save As. "mine" gets .pro added and holds a's two
    // programs, and a now saves there.
    prompter_.QueueAnswer(Answer::kNo);
    prompter_.QueueFile(PathIn("mine"));
    a_->RunCommand(kCmdSave);
    EXPECT_EQ(ProgramsIn(PathIn("show.pro")), 4);
    EXPECT_EQ(ProgramsIn(PathIn("mine.pro")), 2);
    EXPECT_EQ(a_->projectPath(), PathIn("mine.pro"));
}

TEST_F(TwoWindowsOnOneFileTest, OverwriteIsDoneOnlyWhenChosen_ThenSavesWithoutAskingAgain) {
    // Yes overwrites b's four programs with a's two.
    prompter_.QueueAnswer(Answer::kYes);
    a_->RunCommand(kCmdSave);
    EXPECT_EQ(prompter_.LastText(), Conflict());
    EXPECT_EQ(ProgramsIn(PathIn("show.pro")), 2);
    prompter_.Clear();
    a_->RunCommand(kCmdSave);
    // After its own overwrite, a takes the file as it wrote it, so the next save raises no
    // conflict.
    EXPECT_TRUE(prompter_.asked().empty()) << "the file is as this window wrote it";

    // B now sees A's overwrite as a change behind its back, in turn.
    prompter_.QueueAnswer(Answer::kCancel);
    b_->RunCommand(kCmdSave);
    EXPECT_EQ(prompter_.LastText(), Conflict());
    EXPECT_EQ(ProgramsIn(PathIn("show.pro")), 2);
}

// The question also stands between closing with "save" and the other window's work.
TEST_F(TwoWindowsOnOneFileTest, CloseWithSaveAndCancelledConflict_KeepsTheWindowOpen) {
    // An unsaved edit, so closing first asks whether to save. The first queued answer is for that
    // question; the second is for the conflict question that the save then raises.
    a_->project().ProgramAt(0)->NodeName = QStringLiteral("改过");
    prompter_.QueueAnswer(Answer::kYes);     // save the changes?
    prompter_.QueueAnswer(Answer::kCancel);  // the file changed: cancel
    EXPECT_FALSE(a_->close());
    EXPECT_TRUE(a_->isVisible());
    EXPECT_EQ(a_->project().ProgramAt(0)->NodeName, QStringLiteral("改过"));
    EXPECT_EQ(ProgramsIn(PathIn("show.pro")), 4);
}

TEST_F(ProjectWindowTest, LedIniThatCannotBeWritten_SaveAfterSaveAsStillWritesThere) {
    CTavrelDlg& w = StartOn("old.pro");
    const QByteArray oldStored = ReadAll(PathIn("old.pro"));
    // A settings file that cannot be taken whole is never written: "profile" stays as it was.
    ASSERT_TRUE(QFile::remove(PathIn(kSettingsFileName)));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(kSettingsFileName));

    prompter_.QueueFile(PathIn("new"));
    w.RunCommand(kCmdSaveAs);
    // The project itself is written, and the window takes the new path even though the settings
    // could not record it.
    ASSERT_EQ(w.projectPath(), PathIn("new.pro"));
    // The project is saved; that the next start will not find it is said, with why.
    const QString notice = QStringLiteral("项目已保存，但无法写入 %1，下次启动时不会打开它")
                               .arg(settings().FilePath());
    EXPECT_TRUE(prompter_.LastText().startsWith(notice)) << prompter_.LastText().toStdString();
    EXPECT_TRUE(prompter_.LastText().contains(QStringLiteral("不是普通文件")))
        << prompter_.LastText().toStdString();
    prompter_.Clear();
    Edit();
    w.RunCommand(kCmdSave);
    // The notice repeats on every save while LED.ini stays unwritable, and the save still goes to
    // new.pro rather than old.pro.
    EXPECT_TRUE(prompter_.LastText().startsWith(notice)) << prompter_.LastText().toStdString();
    EXPECT_EQ(FirstProgramNameIn(PathIn("new.pro")), QStringLiteral("改过"));
    EXPECT_EQ(ReadAll(PathIn("old.pro")), oldStored);
    // Only these two project files exist, so nothing was written under another name.
    EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("*.pro")}, QDir::Files),
              (QStringList{QStringLiteral("new.pro"), QStringLiteral("old.pro")}));
}

TEST_F(ProjectWindowTest, SaveRecreatesItsFileWhenItWasRemoved) {
    CTavrelDlg& w = StartOn("show.pro");
    // Removing the file behind the window's back does not stop Save; it writes the file anew at
    // the same path.
    ASSERT_TRUE(QFile::remove(PathIn("show.pro")));
    Edit();
    w.RunCommand(kCmdSave);
    EXPECT_EQ(FirstProgramNameIn(PathIn("show.pro")), QStringLiteral("改过"));
}

// --- Screen settings -----------------------------------------------------------------------

TEST_F(ProjectWindowTest, SettingsThatKeepTheSize_KeepTheProgramsAndTheFile) {
    WriteIni();
    CTavrelDlg& w = StartOn("show.pro");
    // what names the case in the trace, change is applied to the open dialog, and unsaved is
    // whether the window should then report an edit.
    struct Case {
        const char* what;
        std::function<void(CDiaSetScrennSys&)> change;
        bool unsaved;  // the value is part of the project file
    };
    const Case cases[] = {
        {"nothing", [](CDiaSetScrennSys&) {}, false},
        {"data inversion", [](CDiaSetScrennSys& d) { d.dataReversedBox()->setChecked(true); },
         false},
        {"card model", [](CDiaSetScrennSys& d) { Choose(d.cardModelList(), kCardKvM1); }, false},
        {"scan mode", [](CDiaSetScrennSys& d) { Choose(d.scanList(), 4); }, true},
        {"OE", [](CDiaSetScrennSys& d) { d.oeBox()->setChecked(false); }, true},
    };
    // Each case runs on the state left by the cases before it. The project is saved after each
    // case so the next one starts with nothing unsaved.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter_.Clear();
        RunSettings(c.change);
        // Exactly two prompts: the password dialog and the settings dialog. There is no save
        // question, because the size is kept.
        EXPECT_EQ(prompter_.asked().size(), 2u) << prompter_.LastText().toStdString();
        EXPECT_EQ(project().programCount(), 2);
        EXPECT_EQ(w.projectPath(), PathIn("show.pro"));
        EXPECT_EQ(w.hasUnsavedChanges(), c.unsaved);
        EXPECT_EQ(tree().currentItem(), Root());
        w.RunCommand(kCmdSave);
    }
    // These are the values left by all cases together. The card model reaches program 1 as well as
    // the screen, and scan list index 4 is expected to be stored as ScanMode 8.
    EXPECT_EQ(project().screen.cardType, kCardKvM1);
    EXPECT_EQ(project().ProgramAt(1)->cardType, kCardKvM1);
    EXPECT_EQ(project().screen.ScanMode, 8);
    EXPECT_EQ(project().screen.OE, 0);
}

TEST_F(ProjectWindowTest, CardModelWithoutTheClocksStyle_ReplacesTheProject) {
    WriteIni();
    const QString path = WriteProject("clock.pro", 256, 80);
    settings().WriteLastProject(path);
    CTavrelDlg& w = Start();
    Select(ProgramItem(0));
    w.RunCommand(kCmdAddClock);
    ASSERT_EQ(project().ProgramAt(0)->Clock()->timeFlag, kClockSingleLine);
    w.RunCommand(kCmdSave);

    // Changing the card model here replaces the project with an untitled default one without the
    // clock. Since the project was just saved, there is nothing to ask.
    RunSettings([](CDiaSetScrennSys& d) { Choose(d.cardModelList(), kCardKvS3); });
    EXPECT_EQ(Questions(), 0) << "saved: nothing to ask";
    EXPECT_EQ(project().ProgramAt(0)->Clock(), nullptr);
    EXPECT_TRUE(w.untitled());
    EXPECT_EQ(project().screen.cardType, kCardKvS3);
}

TEST_F(ProjectWindowTest, SizeChangeWithUnsavedChanges_AsksAndCancelLeavesEverything) {
    WriteIni();
    CTavrelDlg& w = StartOn("show.pro");
    Edit();
    const QByteArray ini = ReadAll(PathIn(kSettingsFileName));
    prompter_.QueueAnswer(Answer::kCancel);
    // Both a scan mode change and one width step; the size change is what raises the save
    // question.
    RunSettings([](CDiaSetScrennSys& d) {
        Choose(d.scanList(), 5);
        d.widthSpin()->stepBy(1);
    });
    EXPECT_EQ(Questions(), 1);
    // Cancel undoes the whole dialog: the width, the earlier scan mode, the programs, the edit and
    // the bytes of LED.ini all stay.
    EXPECT_EQ(project().screen.Width, 256);
    EXPECT_EQ(project().screen.ScanMode, 49);
    EXPECT_EQ(project().programCount(), 2);
    EXPECT_EQ(FirstName(), QStringLiteral("改过"));
    EXPECT_EQ(ReadAll(PathIn(kSettingsFileName)), ini);

    prompter_.QueueAnswer(Answer::kNo);
    // One step of the width spin box takes 256 to 288. No drops the edit, and the new size gives
    // an untitled default project of one program.
    RunSettings([](CDiaSetScrennSys& d) { d.widthSpin()->stepBy(1); });
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(project().screen.Width, 288);
    EXPECT_EQ(project().programCount(), 1);
    EXPECT_TRUE(w.untitled());
    EXPECT_EQ(FileStatus(), QStringLiteral("项目：未命名"));
    // show.pro on disk still holds its original name, so the discarded edit was never written.
    EXPECT_EQ(FirstProgramNameIn(PathIn("show.pro")), QStringLiteral("节目0"));
}

TEST_F(ProjectWindowTest, SettingsCancelledAfterAnotherScanMode_LeaveProjectAndLedIni) {
    WriteIni();
    CTavrelDlg& w = StartOn("show.pro");
    const QByteArray ini = ReadAll(PathIn(kSettingsFileName));
    // Passing false clicks the cancel button after another scan mode was picked.
    RunSettings([](CDiaSetScrennSys& d) { Choose(d.scanList(), 5); }, false);
    EXPECT_EQ(project().screen.ScanMode, 49);
    EXPECT_FALSE(w.hasUnsavedChanges());
    EXPECT_EQ(ReadAll(PathIn(kSettingsFileName)), ini);
}

TEST_F(ProjectWindowTest, SettingsWithoutAPort_AreRefusedAndNoPortIsEverShownAsMinusOne) {
    WriteIni();
    CTavrelDlg& w = Start();
    // A port number not in LED.ini's list, so the dialog finds no entry to select.
    project().screen.port = 200;  // a port that has gone
    // The check runs inside the handler while the dialog is open, so confirming is then tried with
    // no port selected.
    RunSettings([](CDiaSetScrennSys& d) { EXPECT_EQ(d.portList()->currentIndex(), -1); });
    EXPECT_EQ(prompter_.LastText(), NoPortChosenText());
    EXPECT_EQ(project().screen.port, 200);

    // Entry 0 is the only port listed, COM1, and it is stored as port 1.
    RunSettings([](CDiaSetScrennSys& d) { Choose(d.portList(), 0); });
    EXPECT_EQ(project().screen.port, 1);
    // reinterpret_cast only lets pointers of different panel types be compared as addresses.
    EXPECT_EQ(w.currentPanel(), reinterpret_cast<QWidget*>(w.screenPanel()));
    bool shown = false;
    for (const QLabel* label : w.screenPanel()->findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("-1")));
        shown = shown || label->text() == QStringLiteral("COM1");
    }
    EXPECT_TRUE(shown);
}

// --- Keyboard ------------------------------------------------------------------------------

TEST_F(ProjectWindowTest, EnterAndEscapeDoNothingWhereverTheyArePressed) {
    CTavrelDlg& w = Start();
    Select(ProgramItem(0));
    auto* name = w.programPanel()->findChild<QLineEdit*>();
    ASSERT_NE(name, nullptr);
    QTest::keyClicks(name, QStringLiteral("X"));
    const QString renamed = FirstName();
    // Return, Enter and Escape each go to the name field, the tree and the window itself.
    for (QWidget* target : std::initializer_list<QWidget*>{name, &tree(), &w}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(target, key);
    }
    EXPECT_TRUE(prompter_.asked().empty()) << prompter_.LastText().toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(FirstName(), renamed);
    EXPECT_TRUE(renamed.endsWith(QStringLiteral("X")));

    // Closing still asks.
    prompter_.QueueAnswer(Answer::kCancel);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(Questions(), 1);
}

TEST_F(ProjectWindowTest, ShortcutsSaveOpenAndNewAndDeleteRemovesTheNodeAfterAsking) {
    CTavrelDlg& w = Start();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Only New shows its shortcut in the menu text.
    EXPECT_EQ(w.commandAction(kCmdSave)->text(), QStringLiteral("保存 (&S)"));
    EXPECT_EQ(w.commandAction(kCmdNew)->text(), QStringLiteral("新建(&N)\tCtrl+N"));
    EXPECT_EQ(w.commandAction(kCmdOpen)->text(), QStringLiteral("打开(&O)"));

    // With focus in the tree, the shortcuts must reach the window from a child widget.
    tree().setFocus();
    prompter_.QueueFile({});
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    prompter_.QueueFile({});
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    // An edit, so that Ctrl+N has something to ask about; Cancel then keeps both programs.
    w.RunCommand(kCmdAddProgram);
    prompter_.QueueAnswer(Answer::kCancel);
    QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
    QStringList kinds;
    for (const auto& a : prompter_.asked())
        kinds << a.kind;
    // Each shortcut gave exactly one prompt, in key order.
    EXPECT_EQ(kinds, (QStringList{"save", "open", "yesnocancel"}));
    EXPECT_EQ(project().programCount(), 2);

    prompter_.Clear();
    Select(ProgramItem(0)->child(0));
    tree().setFocus();
    prompter_.QueueAnswer(Answer::kYes);
    QTest::keyClick(&tree(), Qt::Key_Delete);
    EXPECT_EQ(prompter_.Texts(), QStringList{QStringLiteral("是否要删除")});
    EXPECT_EQ(project().ProgramAt(0)->areaCount(), 0);

    Select(ProgramItem(1));
    prompter_.QueueAnswer(Answer::kNo);
    // No keeps the selected program; the Yes that follows deletes it.
    QTest::keyClick(&tree(), Qt::Key_Delete);
    EXPECT_EQ(project().programCount(), 2);
    prompter_.QueueAnswer(Answer::kYes);
    QTest::keyClick(&tree(), Qt::Key_Delete);
    EXPECT_EQ(project().programCount(), 1);
}

}  // namespace
}  // namespace ledsign::test
