/*
 * Tests the access-code store. Pbkdf2HmacSha256 is checked against fixed vectors. The stored text
 * is "pbkdf2-sha256$iterations$salt$hash", written by HashAccessPassword and read by
 * MatchesAccessPasswordHash and IsReadableAccessPasswordHash. The Settings-backed
 * CheckAccessPassword, VerifyAccessPassword and WriteAccessPassword are run against a settings
 * file in a temporary directory. Those tests cover the default code, a damaged stored hash and a
 * settings file too large to read.
 */
#include "model/access_password.h"

#include <gtest/gtest.h>

#include <QFile>

#include "model/ini_file.h"
#include "model/settings.h"
#include "support/temp_dir.h"

namespace ledsign {
namespace {

// Few iterations keep the format tests quick; the stored count is honoured when checking.
constexpr int kQuick = 10;

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as an empty array instead of failing the test here.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(AccessPasswordTest, Pbkdf2MatchesPublishedVectors) {
    struct Case {
        QByteArray password, salt;
        int iterations, length;
        const char* hex;
    };
    // Counts 1, 2 and 4096 exercise the repeated-HMAC loop. The 64-byte case needs two 32-byte
    // SHA-256 blocks, so the block counter is tested too.
    const Case cases[] = {
        {"password", "salt", 1, 32,
         "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, 32,
         "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "salt", 4096, 32,
         "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        // Longer than one HMAC block: the second block's counter matters.
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pbkdf2HmacSha256(c.password, c.salt, c.iterations, c.length).toHex(),
                  QByteArray(c.hex))
            << c.password.constData() << " x" << c.iterations;
}

TEST(AccessPasswordTest, HashNeverHoldsTheCodeAndEachHashHasItsOwnSalt) {
    // Both calls hash the same code, so the only difference between the results can come from the
    // random salt. The second field records the count of 10 that was passed in.
    const QString first = HashAccessPassword(QStringLiteral("4711"), kQuick);
    const QString second = HashAccessPassword(QStringLiteral("4711"), kQuick);
    EXPECT_TRUE(first.startsWith(QStringLiteral("pbkdf2-sha256$10$"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("4711")));
    EXPECT_NE(first, second);
    EXPECT_TRUE(MatchesAccessPasswordHash(first, QStringLiteral("4711")));
    EXPECT_TRUE(MatchesAccessPasswordHash(second, QStringLiteral("4711")));
}

TEST(AccessPasswordTest, OtherCodesAndDamagedHashesDoNotMatch) {
    const QString stored = HashAccessPassword(QStringLiteral("4711"), kQuick);
    // Near misses all fail: one digit off, an extra digit, empty, and a leading space. So no
    // trimming or prefix match takes place.
    for (const QString& code : {QStringLiteral("4712"), QStringLiteral("47110"), QStringLiteral(""),
                                QStringLiteral(" 4711")})
        EXPECT_FALSE(MatchesAccessPasswordHash(stored, code)) << code.toStdString();

    // Splitting on '$' gives four parts: scheme, iteration count, salt and hash. Parts 2 and 3 are
    // reused to build the damaged forms below.
    QStringList parts = stored.split(QLatin1Char('$'));
    // Each damaged form changes one thing: an empty value, a bare code, another scheme, a zero
    // count, an oversized count, an unreadable salt, a replaced hash field or a fifth field. Every
    // one must be refused both as a match and as readable.
    const QStringList damaged = {
        QString(),
        QStringLiteral("4711"),  // a code stored in the clear is not accepted as a hash
        QStringLiteral("md5$10$") + parts[2] + QLatin1Char('$') + parts[3],
        QStringLiteral("pbkdf2-sha256$0$") + parts[2] + QLatin1Char('$') + parts[3],
        QStringLiteral("pbkdf2-sha256$99999999$") + parts[2] + QLatin1Char('$') + parts[3],
        QStringLiteral("pbkdf2-sha256$10$!!!$") + parts[3],
        QStringLiteral("pbkdf2-sha256$10$") + parts[2] + QStringLiteral("$AAAA"),
        stored + QStringLiteral("$extra"),
    };
    EXPECT_TRUE(IsReadableAccessPasswordHash(stored));
    for (const QString& bad : damaged) {
        EXPECT_FALSE(MatchesAccessPasswordHash(bad, QStringLiteral("4711"))) << bad.toStdString();
        EXPECT_FALSE(IsReadableAccessPasswordHash(bad)) << bad.toStdString();
    }
}

TEST(AccessPasswordTest, WithoutStoredHashOnlyTheDefaultCodeIsAccepted) {
    test::TempDir dir;
    const Settings settings(dir.path());
    // No hash is stored in a fresh directory, so only kDefaultAccessPassword opens, and an empty
    // code does not.
    EXPECT_TRUE(CheckAccessPassword(settings, kDefaultAccessPassword));
    EXPECT_FALSE(CheckAccessPassword(settings, QStringLiteral("123456")));
    EXPECT_FALSE(CheckAccessPassword(settings, QString()));
}

TEST(AccessPasswordTest, NewCodeReplacesTheDefaultAndIsStoredOnlyAsHash) {
    test::TempDir dir;
    const Settings settings(dir.path());
    ScreenParams screen;
    screen.Width = 320;
    // The screen width is written first so the test can show that saving the code keeps the other
    // sections of the same file.
    ASSERT_TRUE(settings.WriteScreenSettings(screen));

    ASSERT_TRUE(WriteAccessPassword(settings, QStringLiteral("2468")));
    EXPECT_TRUE(CheckAccessPassword(settings, QStringLiteral("2468")));
    EXPECT_FALSE(CheckAccessPassword(settings, kDefaultAccessPassword));

    const QByteArray text = FileBytes(settings.FilePath());
    // The file text must not contain the code, only its hash under the SECURITY section.
    EXPECT_FALSE(text.contains("2468")) << text.constData();
    EXPECT_TRUE(text.contains("[SECURITY]"));
    // The screen keys beside it are kept.
    ScreenParams read;
    settings.ReadScreenSettings(read);
    EXPECT_EQ(read.Width, 320);
}

TEST(AccessPasswordTest, DamagedStoredHashRefusesEveryCodeIncludingTheDefault) {
    test::TempDir dir;
    const Settings settings(dir.path());
    IniFile ini(settings.FilePath());
    // A value that is not a readable hash is written directly through IniFile, bypassing
    // WriteAccessPassword.
    ini.SetValue(kSecuritySection, kAccessPasswordKey, QStringLiteral("garbage"));
    ASSERT_TRUE(ini.Save());
    EXPECT_FALSE(CheckAccessPassword(settings, kDefaultAccessPassword));
    EXPECT_FALSE(CheckAccessPassword(settings, QStringLiteral("garbage")));
    // Said as such, so the operator is not sent to guess codes that cannot match.
    for (const QString& code : {kDefaultAccessPassword, QStringLiteral("garbage")})
        EXPECT_EQ(VerifyAccessPassword(settings, code), AccessPasswordVerdict::kStoredCodeDamaged)
            << code.toStdString();

    // Setting a new code mends it.
    ASSERT_TRUE(WriteAccessPassword(settings, QStringLiteral("1357")));
    // Writing a new code replaces the damaged value. Verification then gives kMatch for the new
    // code and an ordinary kWrong for the old text.
    EXPECT_EQ(VerifyAccessPassword(settings, QStringLiteral("1357")),
              AccessPasswordVerdict::kMatch);
    EXPECT_EQ(VerifyAccessPassword(settings, QStringLiteral("garbage")),
              AccessPasswordVerdict::kWrong);
}

// A settings file too large to be ours is never read: it is not replaced by a write (which
// would drop the stored code with everything else), and no code opens, not even the default.
TEST(AccessPasswordTest, UnreadableSettingsFileIsKeptAndRefusesEveryCode) {
    test::TempDir dir;
    const Settings settings(dir.path());
    ASSERT_TRUE(WriteAccessPassword(settings, QStringLiteral("4321")));
    {
        QFile file(settings.FilePath());
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Appending 2 MiB pushes the file past the size the settings code accepts. From then on
        // every read and write of it is refused.
        file.write(QByteArray(2 * 1024 * 1024, ';'));
    }
    const QByteArray before = FileBytes(settings.FilePath());

    EXPECT_FALSE(CheckAccessPassword(settings, kDefaultAccessPassword));
    EXPECT_FALSE(CheckAccessPassword(settings, QStringLiteral("4321")));
    EXPECT_FALSE(settings.WriteLastProject(QStringLiteral("/tmp/x.pro")));
    EXPECT_FALSE(WriteAccessPassword(settings, QStringLiteral("1111")));
    // A byte-for-byte comparison shows that neither refused write touched the file.
    EXPECT_EQ(FileBytes(settings.FilePath()), before);
}

}  // namespace
}  // namespace ledsign
