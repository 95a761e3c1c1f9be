// LED.ini as it is found on real machines: linked elsewhere, replaced by a FIFO or a device,
// saved by a Windows editor in UTF-16, or with Unix line ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <functional>

#include "model/ini_file.h"
#include "model/settings.h"
#include "support/temp_dir.h"

namespace ledsign {
namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A FIFO nobody writes to, an endless device and a file larger than any settings file: each is
// refused at once (a blocking or unbounded read would hang or exhaust this test), the defaults
// stand, and a write says why it cannot replace the file instead of destroying it.
TEST(SettingsFileTest, LedIniThatIsNoSettingsFile_GivesDefaultsAndRefusesWritesWithTheReason) {
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p), 0600), 0); },
         "不是普通文件"},
        {"link to /dev/zero",
         [](const QString& p) { ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(p)), 0); },
         "不是普通文件"},
        {"huge file",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.resize(kMaxSettingsFileBytes + 1));
         },
         "文件大于 1 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const Settings settings(dir.path());
        c.make(settings.FilePath());

        ScreenParams screen;
        settings.ReadScreenSettings(screen);
        EXPECT_EQ(screen.Width, 128);
        EXPECT_TRUE(settings.PortOverrides().isEmpty());
        EXPECT_TRUE(settings.ReadLastProject().isEmpty());
        EXPECT_EQ(settings.ReadProblem(), QString::fromUtf8(c.reason));

        QString error;
        EXPECT_FALSE(settings.WritePortOverride(97, QStringLiteral("tcp://10.0.0.1:4001"), &error));
        EXPECT_EQ(error, QString::fromUtf8(c.reason));
        EXPECT_FALSE(settings.WriteLastProject(QStringLiteral("/tmp/a.pro")));
    }
}

TEST(SettingsFileTest, MissingFileHasNoReadProblem) {
    test::TempDir dir;
    EXPECT_TRUE(Settings(dir.path()).ReadProblem().isEmpty());
}

// The link stays a link and its target gets the new content atomically, in its own line ends.
TEST(SettingsFileTest, SymlinkedLedIni_KeepsTheLinkAndItsTargetsLineEnds) {
    test::TempDir dir;
    const QString target = dir.Path(QStringLiteral("shared.ini"));
    WriteBytes(target, "; shared by two users\n[SCREEN]\nwidth=256\n");
    const Settings settings(dir.path());
    ASSERT_EQ(::symlink(QFile::encodeName(target), QFile::encodeName(settings.FilePath())), 0);

    ASSERT_TRUE(settings.WritePortOverride(97, QStringLiteral("tcp://10.0.0.1:4001")));
    EXPECT_TRUE(QFileInfo(settings.FilePath()).isSymLink());
    EXPECT_EQ(ReadBytes(target),
              "; shared by two users\n[SCREEN]\nwidth=256\n[PORTS]\nCOM97=tcp://10.0.0.1:4001\n");
}

TEST(SettingsFileTest, EachEncodingAndLineEndIsWrittenBackAsItWasRead) {
    const QString dos =
        QStringLiteral("[SCREEN]\r\nprofile=D:\\项目.pro\r\n[PORTS]\r\nCOM5=/dev/ttyUSB0\r\n");
    QString unix = dos;
    unix.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const struct {
        const char* name;
        QString text;
        QStringConverter::Encoding qtEncoding;
        IniEncoding encoding;
    } cases[] = {
        {"UTF-16LE, CRLF", dos, QStringConverter::Utf16LE, IniEncoding::kUtf16Le},
        {"UTF-16BE, CRLF", dos, QStringConverter::Utf16BE, IniEncoding::kUtf16Be},
        {"UTF-16LE, LF", unix, QStringConverter::Utf16LE, IniEncoding::kUtf16Le},
        {"UTF-8 with mark, CRLF", dos, QStringConverter::Utf8, IniEncoding::kUtf8Bom},
    };
    const auto encode = [](QStringConverter::Encoding encoding, const QString& text) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const Settings settings(dir.path());
        WriteBytes(settings.FilePath(), encode(c.qtEncoding, c.text));
        EXPECT_EQ(settings.ReadLastProject(), QStringLiteral("D:\\项目.pro"));

        ASSERT_TRUE(settings.WritePortOverride(97, QStringLiteral("tcp://10.0.0.1:4001")));
        const QString lineEnd =
            c.text.contains(u'\r') ? QStringLiteral("\r\n") : QStringLiteral("\n");
        // Only the new line differs: the same encoding, mark and line ends as before.
        const QByteArray written = ReadBytes(settings.FilePath());
        EXPECT_EQ(DetectSettingsEncoding(written), c.encoding);
        EXPECT_EQ(written, encode(c.qtEncoding,
                                  c.text + QStringLiteral("COM97=tcp://10.0.0.1:4001") + lineEnd));
        EXPECT_EQ(settings.PortOverrides().size(), 2);
        EXPECT_EQ(settings.ReadLastProject(), QStringLiteral("D:\\项目.pro")) << "no mojibake";
    }
    // Plain UTF-8 with LF: no mark appears.
    test::TempDir dir;
    const Settings settings(dir.path());
    WriteBytes(settings.FilePath(), unix.toUtf8());
    ASSERT_TRUE(settings.WritePortOverride(97, QStringLiteral("tcp://10.0.0.1:4001")));
    EXPECT_EQ(ReadBytes(settings.FilePath()),
              (unix + QStringLiteral("COM97=tcp://10.0.0.1:4001\n")).toUtf8());
}

TEST(SettingsFileTest, Utf16WithoutMarkIsRecognised) {
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    const QString text = QStringLiteral("[PORTS]\r\nCOM5=/dev/ttyUSB0\r\n");
    EXPECT_EQ(DetectSettingsEncoding(le.encode(text)), IniEncoding::kUtf16Le);
    EXPECT_EQ(DetectSettingsEncoding(be.encode(text)), IniEncoding::kUtf16Be);
    EXPECT_EQ(DecodeSettingsText(le.encode(text)), text);
    EXPECT_EQ(DetectSettingsEncoding("[PORTS]\r\n"), IniEncoding::kUtf8);
    EXPECT_EQ(DetectSettingsEncoding("profile=\xCF\xEE\r\n"), IniEncoding::kAnsi);
}

// GBK files of the old program are read, and rewritten in UTF-8 (which reads the same here).
TEST(SettingsFileTest, AnsiFileIsRewrittenAsUtf8WithTheSameValues) {
    test::TempDir dir;
    const Settings settings(dir.path());
    WriteBytes(settings.FilePath(), QByteArray("[SCREEN]\r\nprofile=D:\\\xCF\xEE\xC4\xBF.pro\r\n"));
    ASSERT_TRUE(settings.WritePortOverride(5, QStringLiteral("/dev/ttyUSB0")));
    EXPECT_EQ(ReadBytes(settings.FilePath()),
              QStringLiteral("[SCREEN]\r\nprofile=D:\\项目.pro\r\n[PORTS]\r\nCOM5=/dev/ttyUSB0\r\n")
                  .toUtf8());
}

}  // namespace
}  // namespace ledsign
