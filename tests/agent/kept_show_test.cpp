// The show kept for each sign across restarts: written whole and read back, a damaged or
// foreign file refused with its reason, a write that fails saying why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include "agent/kept_show.h"

namespace ledsign::agent {
namespace {

// Saves a show with every field set, loads it back and compares field by field. The texts hold
// non-ASCII characters, and the project time has milliseconds and a +8 hour offset, so the file
// must keep all of these.
TEST(KeptShowTest, WrittenAndReadBack_Whole) {
    QTemporaryDir dir;
    KeptShow show;
    show.projectXml = "<LEDProject>欢迎 ¥</LEDProject>";
    show.project = {QStringLiteral("site/大厅/project/set"),
                    QDateTime(QDate(2026, 12, 17), QTime(9, 30, 1, 250), QTimeZone(8 * 3600))};
    show.text = QStringLiteral("{time} Welcome ¥5");
    show.textOrder = {QStringLiteral("http ops@10.0.0.2"), QDateTime::currentDateTime()};
    show.effect = 17;
    show.applied.insert(QStringLiteral("site/大厅/project/set"), PayloadDigest("abc"));
    const QString path = KeptShowPath(dir.path(), QString::fromUtf8("大厅"));
    QString why;
    ASSERT_TRUE(SaveKeptShow(path, show, &why)) << why.toStdString();

    const auto read = LoadKeptShow(path, &why);
    ASSERT_TRUE(read) << why.toStdString();
    EXPECT_EQ(read->projectXml, show.projectXml);
    EXPECT_EQ(read->project.origin, show.project.origin);
    EXPECT_EQ(read->project.time, show.project.time);
    // QDateTime equality compares instants only, so the offset needs its own check.
    EXPECT_EQ(read->project.time.offsetFromUtc(), 8 * 3600);
    EXPECT_EQ(read->text, show.text);
    // Only the origin of textOrder is compared, not its time.
    EXPECT_EQ(read->textOrder.origin, show.textOrder.origin);
    EXPECT_EQ(read->effect, 17);
    EXPECT_EQ(read->applied, show.applied);
    // The show holds both a project and a text, and the expected kind is still "text".
    EXPECT_EQ(read->kind(), QStringLiteral("text"));
}

TEST(KeptShowTest, MissingDamagedOrForeignFile_NoShowAndTheReason) {
    QTemporaryDir dir;
    QString why;
    // A missing file gives no show and leaves the reason empty, unlike the damaged files below.
    EXPECT_FALSE(LoadKeptShow(dir.filePath("none.show.json"), &why));
    EXPECT_TRUE(why.isEmpty()) << "a missing file is no error";

    struct Case {
        QByteArray content;
        const char* reason;
    };
    // Truncated JSON and a top-level array are both refused as "not a JSON object". A well-formed
    // file with format 2 is refused naming that format.
    const Case cases[] = {
        {"{\"format\": 1, \"project\": {\"xml\": \"<a", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {R"({"format": 2, "project": {}})", "format 2"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("bad.show.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        // Clearing the reason keeps one case's text from satisfying the next case's check.
        why.clear();
        EXPECT_FALSE(LoadKeptShow(path, &why)) << c.content.toStdString();
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << why.toStdString();
    }
}

TEST(KeptShowTest, FailedWrite_SaysWhereAndWhy) {
    QTemporaryDir dir;
    QFile blocker(dir.filePath("state"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The state folder's place is taken by a file.
    const QString path = KeptShowPath(dir.filePath("state"), QStringLiteral("hall"));
    KeptShow show;
    show.text = QStringLiteral("x");
    QString why;
    // With a plain file standing in the folder's place, the save must fail. Its reason must begin
    // with "cannot write " followed by the full path.
    EXPECT_FALSE(SaveKeptShow(path, show, &why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("cannot write ") + path)) << why.toStdString();
}

}  // namespace
}  // namespace ledsign::agent
