/*
 * Tests ReadRegularFile, which returns a file's bytes only when it is a regular file no larger
 * than the given bound. Otherwise it reports kNotRegularFile, kTooLarge or kCannotOpen with the
 * system errno. FileReadFailureText turns each failure into the Chinese message shown to the user,
 * with the bound or the system's reason filled in.
 */
#include "model/bounded_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <cerrno>

#include "support/temp_dir.h"

namespace ledsign {
namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT_TRUE in a void helper only returns from the helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(BoundedFileTest, RegularFileUpToTheBoundIsReadWhole) {
    test::TempDir dir;
    const QString path = dir.Path(QStringLiteral("a.rtf"));
    WriteBytes(path, QByteArray(100, 'x'));
    // A bound equal to the file size (100) still succeeds, so the bound is inclusive.
    for (qint64 bound : {100, 4096}) {
        const FileRead read = ReadRegularFile(path, bound);
        ASSERT_TRUE(read) << bound;
        EXPECT_EQ(read.bytes, QByteArray(100, 'x'));
    }
    WriteBytes(path, {});
    // An empty file is a success with no bytes, not a failure.
    const FileRead empty = ReadRegularFile(path, 10);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty.bytes.isEmpty());
}

// A FIFO with no writer, a device that never ends and a folder: each refused before a byte is
// read, and the FIFO without waiting for a writer (a blocking open would hang this test).
TEST(BoundedFileTest, AnythingButARegularFileIsRefusedAtOnce) {
    test::TempDir dir;
    const QString fifo = dir.Path(QStringLiteral("fifo.pro"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The three paths are a FIFO with no writer, a character device and a directory. All three
    // give the same status and message.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        const FileRead read = ReadRegularFile(path, 1 << 20);
        EXPECT_EQ(read.status, FileReadStatus::kNotRegularFile) << path.toStdString();
        EXPECT_EQ(FileReadFailureText(read, 1 << 20), QStringLiteral("不是普通文件"));
    }
}

TEST(BoundedFileTest, LargerThanTheBoundIsRefusedUnread) {
    test::TempDir dir;
    const QString path = dir.Path(QStringLiteral("big.rtf"));
    // One byte over the 4 MiB bound is enough to refuse the file. No bytes are returned, and the
    // message states the bound as "4 MiB".
    WriteBytes(path, QByteArray(4 * 1024 * 1024 + 1, 'x'));
    const FileRead read = ReadRegularFile(path, 4 * 1024 * 1024);
    EXPECT_EQ(read.status, FileReadStatus::kTooLarge);
    EXPECT_TRUE(read.bytes.isEmpty());
    EXPECT_EQ(FileReadFailureText(read, 4 * 1024 * 1024), QStringLiteral("文件大于 4 MiB"));
}

TEST(BoundedFileTest, MissingFileCarriesTheSystemsReason) {
    test::TempDir dir;
    const FileRead read = ReadRegularFile(dir.Path(QStringLiteral("missing.pro")), 10);
    EXPECT_EQ(read.status, FileReadStatus::kCannotOpen);
    // The errno is kept in the result, so the text can embed the system's own wording for it.
    EXPECT_EQ(read.error, ENOENT);
    EXPECT_EQ(FileReadFailureText(read, 10),
              QStringLiteral("无法打开（%1）").arg(SystemErrorText(ENOENT)));
}

}  // namespace
}  // namespace ledsign
