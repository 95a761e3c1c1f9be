/*
 * Exercises Settings, which reads and writes LED.ini in the folder it is given, along with the
 * helpers that choose a project folder, a dated project name and a save path. Each test makes its
 * own temporary folder and writes raw bytes into it. It then reads them back through Settings, or
 * checks the bytes that Settings left behind. A missing file gives the defaults, and writes keep
 * comments, other sections and line ends while changing only their own keys.
 */
#include "model/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "model/project_file.h"
#include "support/temp_dir.h"

namespace ledsign {
namespace {

// An ASSERT inside this void helper ends only the helper, so a failed open leaves no file and the
// calling test carries on to report its own failures.
void WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// ProjectFolderIn creates the directory as well as naming it, directly under the given documents
// folder.
TEST(SettingsTest, ProjectFolderIsCreatedInsideTheDocumentsFolder) {
    test::TempDir docs;
    const QString folder = ProjectFolderIn(docs.path());
    EXPECT_EQ(QFileInfo(folder).fileName(), QStringLiteral("LEDProject"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QFileInfo(folder).dir().path(), docs.path());
    // A fresh folder holds no settings file until the first write.
    EXPECT_FALSE(QFileInfo::exists(Settings(folder).FilePath()));
}

// With no LED.ini the screen is 128 × 64, scan mode 49, OE 1 and not reversed, and no last project
// is remembered.
TEST(SettingsTest, MissingFileGivesTheDefaults) {
    test::TempDir dir;
    ScreenParams s;
    Settings(dir.path()).ReadScreenSettings(s);
    EXPECT_EQ(s.Width, 128);
    EXPECT_EQ(s.Height, 64);
    EXPECT_EQ(s.ScanMode, 49);
    EXPECT_EQ(s.OE, 1);
    EXPECT_EQ(s.DataReversed, 0);
    EXPECT_TRUE(Settings(dir.path()).ReadLastProject().isEmpty());
}

// Only the leading digits of a value count, so "384px" gives 384 and "abc" gives 0. The width=1
// under [OTHER] is ignored because only the screen section is read, whatever its case.
TEST(SettingsTest, IntegersAreReadByTheirLeadingDigits) {
    test::TempDir dir;
    WriteText(dir.Path("LED.ini"),
              "[screen]\r\nWIDTH = 384px\r\nheight=abc\r\nscanMode=16\r\nOE=0\r\nDataReversed=1\r\n"
              "[OTHER]\r\nwidth=1\r\n");
    ScreenParams s;
    Settings(dir.path()).ReadScreenSettings(s);
    EXPECT_EQ(s.Width, 384);  // section and key names ignore case
    EXPECT_EQ(s.Height, 0);   // no leading digit
    EXPECT_EQ(s.ScanMode, 16);
    EXPECT_EQ(s.OE, 0);
    EXPECT_EQ(s.DataReversed, 1);
}

// A size no project file may hold would give a project that saves but never opens again.
TEST(SettingsTest, ScreenSizeOutsideTheProjectBound_GivesTheDefault) {
    // Each dimension falls back on its own. Width 4097 is over the bound, so it becomes 128 while
    // height 80 stays. Height 99999999999 is too big for an int, so it becomes 64. Both 4096 and 0
    // are accepted unchanged.
    const struct {
        const char* width;
        const char* height;
        int expectedWidth;
        int expectedHeight;
    } cases[] = {
        {"4097", "80", 128, 80},
        {"256", "99999999999", 256, 64},
        {"4096", "0", 4096, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        test::TempDir dir;
        WriteText(dir.Path("LED.ini"),
                  QByteArray("[SCREEN]\r\nwidth=") + c.width + "\r\nheight=" + c.height + "\r\n");
        ProjectModel p;
        Settings(dir.path()).ReadScreenSettings(p.screen);
        EXPECT_EQ(p.screen.Width, c.expectedWidth);
        EXPECT_EQ(p.screen.Height, c.expectedHeight);
        // Whatever size was accepted must survive a save and a reload, so the project file must
        // accept the same bound as the settings reader.
        p.MakeDefault();
        ProjectModel reopened;
        EXPECT_TRUE(LoadProjectFromBytes(ProjectToXml(p), reopened));
    }
}

// The file starts with a comment, a [PORTS] entry and a [SCREEN] section holding only width. All
// of these must survive the screen write and the profile write.
TEST(SettingsTest, WritesKeepOtherContentAndReadBack) {
    test::TempDir dir;
    WriteText(dir.Path("LED.ini"),
              "; my notes\n[PORTS]\nCOM5=/dev/ttyUSB3\n\n[SCREEN]\nwidth=64\n");
    Settings settings(dir.path());
    ScreenParams s;
    s.Width = 512;
    s.Height = 32;
    s.ScanMode = 8;
    s.OE = 0;
    s.DataReversed = 1;
    ASSERT_TRUE(settings.WriteScreenSettings(s));
    // The path is well over 259 characters and has non-ASCII characters, so it tests both length
    // and encoding on the way back.
    const QString longPath =
        QStringLiteral("/tmp/") + QString(300, u'长') + QStringLiteral(" 项目.pro");
    ASSERT_TRUE(settings.WriteLastProject(longPath));
    ScreenParams r;
    settings.ReadScreenSettings(r);
    EXPECT_EQ(r.Width, 512);
    EXPECT_EQ(r.Height, 32);
    EXPECT_EQ(r.ScanMode, 8);
    EXPECT_EQ(r.OE, 0);
    EXPECT_EQ(r.DataReversed, 1);
    EXPECT_EQ(settings.ReadLastProject(), longPath);  // no 259-character limit here
    ASSERT_EQ(settings.PortOverrides().size(), 1);
    EXPECT_EQ(settings.PortOverrides()[0].first, 5);
    EXPECT_EQ(settings.PortOverrides()[0].second, QStringLiteral("/dev/ttyUSB3"));
    QFile f(settings.FilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("; my notes")));
    // indexOf gives -1 for a missing key, so this fixes the order of the written keys only when
    // both are present.
    EXPECT_LT(text.indexOf(QStringLiteral("scanMode=8")),
              text.indexOf(QStringLiteral("height=32")));
}

// "com05" and "COM5" both name port 5. The first of them becomes the single new line, and the
// later one is dropped. A new port number is added at the end of [PORTS], before its blank line,
// and the CRLF line ends are kept.
TEST(SettingsTest, PortEntriesAreReplacedAndRemovedInPlace_CommentsAndOtherSectionsKept) {
    test::TempDir dir;
    const Settings settings(dir.path());
    WriteText(settings.FilePath(),
              "; sign settings\r\n[SCREEN]\r\nwidth=256\r\n\r\n[PORTS]\r\n; the hall\r\n"
              "com05=/dev/ttyUSB0\r\nCOM7=/dev/ttyUSB1\r\nCOM5=/dev/ttyUSB9\r\n\r\n"
              "[SECURITY]\r\nAccessPassword=x\r\n");

    // Both spellings of COM5 give way to one line where the first was.
    ASSERT_TRUE(settings.WritePortOverride(5, QStringLiteral("tcp://127.0.0.1:5000")));
    EXPECT_TRUE(settings.WritePortOverride(200, QStringLiteral("rfc2217://[::1]:4001")));
    QFile file(settings.FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "; sign settings\r\n[SCREEN]\r\nwidth=256\r\n\r\n[PORTS]\r\n; the hall\r\n"
              "COM5=tcp://127.0.0.1:5000\r\nCOM7=/dev/ttyUSB1\r\nCOM200=rfc2217://[::1]:4001\r\n"
              "\r\n[SECURITY]\r\nAccessPassword=x\r\n");
    file.close();

    // RemovePortOverride returns true only when a line was actually removed.
    EXPECT_TRUE(settings.RemovePortOverride(7));
    EXPECT_FALSE(settings.RemovePortOverride(7)) << "nothing left to remove";
    const QList<std::pair<int, QString>> expected = {{5, QStringLiteral("tcp://127.0.0.1:5000")},
                                                     {200, QStringLiteral("rfc2217://[::1]:4001")}};
    // Overrides come back in file order, each paired with its port number.
    EXPECT_EQ(settings.PortOverrides(), expected);
    ScreenParams screen;
    settings.ReadScreenSettings(screen);
    EXPECT_EQ(screen.Width, 256);
}

// Without a file, the first write creates it with a [PORTS] header and CRLF line ends.
TEST(SettingsTest, FirstPortEntryMakesTheFileAndItsSection) {
    test::TempDir dir;
    const Settings settings(dir.path());
    ASSERT_TRUE(settings.WritePortOverride(200, QStringLiteral("/tmp/ledcard")));
    QFile file(settings.FilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[PORTS]\r\nCOM200=/tmp/ledcard\r\n");
}

// Leading or trailing spaces and quotes must not be trimmed or unquoted on reading.
TEST(SettingsTest, PathsReadBackExactlyWhateverTheirEdges) {
    test::TempDir dir;
    Settings settings(dir.path());
    for (const char* path : {"/tmp/ends in a space.pro ", " /tmp/starts.pro", "\"/tmp/q.pro\"",
                             "'/tmp/q.pro'", "/tmp/\"mid\".pro", "/tmp/plain.pro"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(settings.WriteLastProject(QString::fromUtf8(path)));
        EXPECT_EQ(settings.ReadLastProject(), QString::fromUtf8(path));
    }
}

// The embedded line break must stay inside the profile value. Otherwise width=1 would become a
// key, and the width would not stay at the default 128.
TEST(SettingsTest, LineBreaksInAValueCannotAddKeys) {
    test::TempDir dir;
    Settings settings(dir.path());
    ASSERT_TRUE(settings.WriteLastProject(QStringLiteral("a.pro\r\nwidth=1")));
    ScreenParams s;
    settings.ReadScreenSettings(s);
    EXPECT_EQ(s.Width, 128);
}

// Bytes that are not valid UTF-8 are decoded as GBK.
TEST(SettingsTest, OldAnsiSettingsFileIsRead) {
    test::TempDir dir;
    // "profile=D:\项目.pro" in GBK.
    WriteText(dir.Path("LED.ini"), QByteArray("[SCREEN]\r\nprofile=D:\\\xCF\xEE\xC4\xBF.pro\r\n"));
    EXPECT_EQ(Settings(dir.path()).ReadLastProject(), QStringLiteral("D:\\项目.pro"));
}

// Names follow the pattern year-month-day-hour-minute-second, zero-padded. ".pro" is added unless
// the file name already ends in it, in any case. A dot in a folder name, ".prox" or ".txt" does
// not count.
TEST(SettingsTest, AutomaticNamesAndExtension) {
    EXPECT_EQ(AutomaticProjectName(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))),
              QStringLiteral("2024-03-05-07-08-09"));
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/home/a/show", "/home/a/show.pro"},
        {"/home/a/show.pro", "/home/a/show.pro"},
        {"/home/a/SHOW.PRO", "/home/a/SHOW.PRO"},
        {"/home/a/my.projects/show", "/home/a/my.projects/show.pro"},
        {"/home/a/show.prox", "/home/a/show.prox.pro"},
        {"/home/a/show.txt", "/home/a/show.txt.pro"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithProjectExtension(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
}

// ResolveSavePath returns the remembered profile only while that file exists. Otherwise it makes a
// dated name in the settings folder and stores it as the new profile.
TEST(SettingsTest, SavePathFollowsProfileOrMakesADateName) {
    test::TempDir dir;
    Settings settings(dir.path());
    const QDateTime now(QDate(2026, 12, 16), QTime(9, 30, 0));

    // "profile" names an existing file: save there.
    const QString existing = dir.Path(QStringLiteral("mine.pro"));
    WriteText(existing, "x");
    settings.WriteLastProject(existing);
    EXPECT_EQ(ResolveSavePath(settings, now), existing);

    // The file was deleted meanwhile: a dated name in the project folder becomes "profile".
    QFile::remove(existing);
    const QString dated = QDir(dir.path()).filePath(QStringLiteral("2026-12-16-09-30-00.pro"));
    EXPECT_EQ(ResolveSavePath(settings, now), dated);
    EXPECT_EQ(settings.ReadLastProject(), dated);
}

}  // namespace
}  // namespace ledsign
