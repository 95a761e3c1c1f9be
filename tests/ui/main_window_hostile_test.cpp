// The main window and text panel on files made to hurt them: FIFOs, devices, projects too
// large to reopen, values no card takes, names and texts too long to lay out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLineEdit>

#include "main_window_fixture.h"
#include "model/bounded_file.h"
#include "model/text_area.h"
#include "render/picture_dots.h"
#include "render/picture_fixture.h"
#include "render/picture_total.h"
#include "render/project_values.h"
#include "ui/common/command_ids.h"
#include "ui/panels/screen_panel.h"
#include "ui/panels/text_panel.h"
#include "ui/richtext/rich_edit.h"

namespace ledsign {
namespace {

using test::MainWindowTest;

void WriteText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Opening a FIFO would wait for a writer; the message names why on its second line.
TEST_F(MainWindowTest, OpenFifoOrDevice_RefusedAtOnceWithTheReason) {
    CTavrelDlg& w = Start();
    const QString fifo = PathIn("fifo.pro");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        prompter_.QueueFile(path);
        w.RunCommand(kCmdOpen);
        EXPECT_EQ(prompter_.LastText(),
                  QStringLiteral("项目文件已经损坏\n%1\n不是普通文件").arg(path));
        EXPECT_TRUE(w.untitled());
    }
}

// A file far over the bound was never looked at: it is too large, not known to be damaged.
TEST_F(MainWindowTest, OpenHugeFile_IsCalledTooLargeNotDamaged) {
    CTavrelDlg& w = Start();
    const QString path = PathIn("huge.pro");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(3) << 30));  // sparse: no disk is used
    }
    prompter_.QueueFile(path);
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(prompter_.LastText(),
              QStringLiteral("项目文件太大，无法打开\n%1\n文件大于 32 MiB").arg(path));
    EXPECT_TRUE(w.untitled());
}

// Pictures, each legal, that together pass the project's bound: the screen view and the text
// panel would decode them all on the UI thread. Opened, started with or used as a template,
// the project is refused with the compile's refusal and the file named; nothing is decoded.
TEST_F(MainWindowTest, PicturesOverTheProjectTotal_RefusedByEveryRoadIntoTheEditor) {
    const int count = static_cast<int>(kMaxProjectPicturePixels / 16'000'000) + 1;
    std::string groups;
    for (int i = 0; i < count; ++i)
        groups += WritePictureGroup(test::LargePicture(i));
    ProjectModel heavy;
    heavy.screen.Width = 128;
    heavy.screen.Height = 32;
    static_cast<CText*>(heavy.AddProgram()->CreateArea(kAreaSingleLine))
        ->SetRichTextBytes(test::DocumentWithPicture("A", groups, "B"));
    const QString path = PathIn("heavy.pro");
    ASSERT_TRUE(SaveProject(heavy, path));
    const QString refusal = CheckProjectPictures(heavy).message + QLatin1Char('\n') + path;
    ASSERT_TRUE(refusal.startsWith(QStringLiteral("提示：项目中的 %1 张图片").arg(count)));

    // At start-up as the last project: the default project instead.
    ASSERT_TRUE(settings().WriteLastProject(path));
    ClearPictureDotsCache();
    CTavrelDlg& w = Start();
    EXPECT_TRUE(w.untitled());
    EXPECT_EQ(prompter_.LastText(), refusal);
    EXPECT_EQ(w.project().programs().size(), 1u);

    // 打开: the project shown stays.
    prompter_.Clear();
    prompter_.QueueFile(path);
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(prompter_.LastText(), refusal);
    EXPECT_TRUE(w.untitled());
    EXPECT_EQ(w.project().programs().size(), 1u);

    // As a template.
    prompter_.Clear();
    EXPECT_FALSE(w.StartFromTemplate(path));
    EXPECT_EQ(prompter_.LastText(), refusal);

    // Nothing was decoded on the way: a picture asked for now is decoded afresh.
    EXPECT_EQ(CachedPictureDotsCount(), 0u);
}

// LED.ini replaced by a FIFO nobody writes or by a link to an endless device: the window
// starts at once on the defaults (a blocking or unbounded read would hang or abort here), and
// says why the settings were not read.
TEST_F(MainWindowTest, LedIniFifoOrEndlessDevice_StartsOnTheDefaultsAndSaysWhy) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "link to /dev/zero");
        const QByteArray ini = QFile::encodeName(settings().FilePath());
        QFile::remove(settings().FilePath());
        ASSERT_EQ(fifo ? ::mkfifo(ini.constData(), 0600) : ::symlink("/dev/zero", ini.constData()),
                  0);
        prompter_.Clear();
        CTavrelDlg& w = Start();
        EXPECT_EQ(w.project().screen.Width, 128);
        EXPECT_TRUE(w.untitled());
        EXPECT_EQ(
            prompter_.LastText(),
            QStringLiteral("无法读取 %1（不是普通文件），使用默认设置").arg(settings().FilePath()));
        window_.reset();
    }
}

TEST_F(MainWindowTest, OpenMissingFile_SaysTheSystemsReason) {
    CTavrelDlg& w = Start();
    prompter_.QueueFile(PathIn("gone.pro"));
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(prompter_.LastText(), QStringLiteral("项目文件已经损坏\n%1\n无法打开（%2）")
                                        .arg(PathIn("gone.pro"), SystemErrorText(ENOENT)));
}

TEST_F(MainWindowTest, SaveThatCannotWrite_SaysTheSystemsReasonOnASecondLine) {
    CTavrelDlg& w = Start();
    prompter_.QueueFile(PathIn("missing-folder/x.pro"));
    w.RunCommand(kCmdSaveAs);
    const QStringList lines = prompter_.LastText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << prompter_.LastText().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("项目保存失败：") + PathIn("missing-folder/x.pro"));
    EXPECT_FALSE(lines[1].isEmpty());
}

// Saved, it would reopen as damaged and the next start would show the default project.
TEST_F(MainWindowTest, ProjectTooLargeToReopen_IsNotSavedAndSaysWhy) {
    CTavrelDlg& w = Start();
    static_cast<CText*>(project().ProgramAt(0)->areas().front().get())
        ->SetRichTextBytes(std::string(static_cast<size_t>(kMaxProjectFileBytes), 'x'));
    const QString path = PathIn("big.pro");
    prompter_.QueueFile(path);
    w.RunCommand(kCmdSaveAs);
    EXPECT_TRUE(prompter_.LastText().startsWith(QStringLiteral("项目保存失败：") + path));
    EXPECT_TRUE(prompter_.LastText().contains(QStringLiteral("32 MiB")));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(w.untitled());
    EXPECT_TRUE(settings().ReadLastProject().isEmpty());
}

// The file opens (so it can be mended) with what is wrong said; send refuses until mended.
TEST_F(MainWindowTest, ValuesNoCardTakes_OpenSaysWhatIsWrongAndSendRefuses) {
    CTavrelDlg& w = Start();
    ProjectModel bad;
    bad.MakeDefault();
    bad.screen.OE = 12345;
    bad.ProgramAt(0)->areas().front()->EnterSpeed = 2147483647;
    const QString path = PathIn("bad-values.pro");
    ASSERT_TRUE(SaveProject(bad, path));
    prompter_.QueueFile(path);
    w.RunCommand(kCmdOpen);
    const QStringList texts = prompter_.Texts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("打开成功"));
    EXPECT_TRUE(texts.back().startsWith(ValueProblemsText()));
    EXPECT_TRUE(texts.back().contains(QStringLiteral("OE=12345")));
    EXPECT_TRUE(texts.back().contains(QStringLiteral("EnterSpeed=2147483647")));

    prompter_.Clear();
    w.RunCommand(kCmdSend);  // no dialog is queued: one would fail the scripted prompter
    ASSERT_EQ(prompter_.asked().size(), 1u);
    EXPECT_TRUE(prompter_.LastText().contains(QStringLiteral("OE=12345")));
}

// A 1,000,000-character name is kept in the model but only its start is laid out.
TEST_F(MainWindowTest, HugeScreenName_ShownCutAndKeptWholeInTheFile) {
    CTavrelDlg& w = Start();
    ProjectModel p;
    p.MakeDefault();
    p.screen.NodeName = QString(1000000, QLatin1Char('n'));
    const QString path = PathIn("long-name.pro");
    ASSERT_TRUE(SaveProject(p, path));
    prompter_.QueueFile(path);
    w.RunCommand(kCmdOpen);
    EXPECT_EQ(Root()->text(0), QString(kMaxShownNameChars, QLatin1Char('n')) + QChar(0x2026));
    Select(Root());
    EXPECT_EQ(w.screenPanel()->findChild<QLineEdit*>()->text().size(), kMaxShownNameChars + 1);
    EXPECT_EQ(project().screen.NodeName.size(), 1000000);
    const QString again = PathIn("again.pro");
    prompter_.QueueFile(again);
    w.RunCommand(kCmdSaveAs);
    ProjectModel reread;
    ASSERT_TRUE(LoadProject(again, reread));
    EXPECT_EQ(reread.screen.NodeName, p.screen.NodeName);
}

// A text longer than the control holds: shown cut, the operator told, the stored text kept
// byte for byte until the operator edits it.
TEST_F(MainWindowTest, AreaTextLongerThanTheControlHolds_ShownCutAndKeptUnlessEdited) {
    CTavrelDlg& w = Start();
    ProjectModel p;
    p.MakeDefault();
    const std::string rtf = "{\\rtf1\\ansi " + std::string(200000, 'a') + "\\par}";
    static_cast<CText*>(p.ProgramAt(0)->areas().front().get())->SetRichTextBytes(rtf);
    const QString path = PathIn("long-text.pro");
    ASSERT_TRUE(SaveProject(p, path));
    prompter_.QueueFile(path);
    w.RunCommand(kCmdOpen);
    Select(ProgramItem(0)->child(0));
    ASSERT_EQ(w.currentPanel(), w.textPanel());
    EXPECT_EQ(w.textPanel()->richEdit()->TextLength(), CLEDRichEditCtrl::kMaxChars);
    EXPECT_TRUE(prompter_.Texts().join(QLatin1Char('|')).contains(QStringLiteral("5000")));
    auto* area = static_cast<CText*>(project().ProgramAt(0)->areas().front().get());
    EXPECT_EQ(area->RichTextBytes(), rtf);
}

TEST_F(MainWindowTest, LoadTextFile_FifoDeviceAndOversizedFilesRefusedBeforeReading) {
    CTavrelDlg& w = Start();
    Select(ProgramItem(0)->child(0));
    ASSERT_EQ(w.currentPanel(), w.textPanel());
    const QString fifo = PathIn("fifo.rtf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = PathIn("big.rtf");
    WriteText(big, QByteArray(4 * 1024 * 1024 + 1, 'x'));
    struct Case {
        QString path;
        QString reason;
    } cases[] = {{fifo, QStringLiteral("不是普通文件")},
                 {QStringLiteral("/dev/zero"), QStringLiteral("不是普通文件")},
                 {big, QStringLiteral("文件大于 4 MiB")}};
    for (const Case& c : cases) {
        prompter_.QueueFile(c.path);
        w.textPanel()->LoadTextFile();
        EXPECT_EQ(prompter_.LastText(),
                  QStringLiteral("无法读取文件 %1：%2").arg(c.path, c.reason));
    }
    EXPECT_TRUE(w.textPanel()->richEdit()->toPlainText().isEmpty());
}

}  // namespace
}  // namespace ledsign
