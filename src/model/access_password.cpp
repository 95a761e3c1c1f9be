/*
 * Stores and checks the access password as a salted PBKDF2-HMAC-SHA256 hash. HashAccessPassword
 * draws a 16-byte random salt, derives 32 bytes and writes them as scheme$iterations$salt$hash,
 * with the salt and hash in base64. ParseStoredForm reverses that and refuses anything malformed.
 * VerifyAccessPassword reads the settings file and, when no hash is stored, compares against the
 * built-in default code.
 */
#include "model/access_password.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>
#include <array>
#include <optional>

#include "model/ini_file.h"
#include "model/settings.h"

namespace ledsign {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored count above this is refused rather than letting a damaged file stall the check.
constexpr int kMostIterations = 10000000;

QByteArray RandomSalt() {
    // Four 32-bit words from the system generator make up the 16 salt bytes.
    std::array<quint32, kSaltBytes / 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), kSaltBytes);
}

// Compares without stopping at the first difference, so the time taken tells nothing.
bool EqualInConstantTime(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Every byte pair is XORed into one accumulator, so the loop runs the full length whatever
    // differs; only a size mismatch returns early.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

QString StoredForm(int iterations, const QByteArray& salt, const QByteArray& hash) {
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme, QString::number(iterations), QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(hash.toBase64()));
}

}  // namespace

QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int keyLength) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray key;
    // Each 32-byte block i is HMAC(salt || i) XORed with the iterated HMACs of that result; for
    // keyLength 32 one block is enough, for 40 a second block is made and cut.
    for (quint32 block = 1; key.size() < keyLength; ++block) {
        // The block index is appended big-endian and starts at 1.
        const char counter[4] = {static_cast<char>(block >> 24), static_cast<char>(block >> 16),
                                 static_cast<char>(block >> 8), static_cast<char>(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(counter, sizeof counter);
        QByteArray u = mac.result();
        QByteArray t = u;
        // With iterations 1 (or less) the first HMAC is the block unchanged.
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = static_cast<char>(t[j] ^ u[j]);
        }
        key += t;
    }
    // Truncation drops the surplus of the last block, e.g. 64 derived bytes cut to 40.
    key.truncate(keyLength);
    return key;
}

QString HashAccessPassword(const QString& code, int iterations) {
    const QByteArray salt = RandomSalt();
    return StoredForm(iterations, salt,
                      Pbkdf2HmacSha256(code.toUtf8(), salt, iterations, kHashBytes));
}

namespace {

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<ParsedHash> ParseStoredForm(const QString& stored) {
    // Base64 has no '$', so a valid stored form splits into exactly four parts.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMostIterations)
        return std::nullopt;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[3].toLatin1(),
                                                     QByteArray::AbortOnBase64DecodingErrors);
    // Decoding aborts on bad base64; the salt must be non-empty and the hash exactly 32 bytes, the
    // length that gets derived and compared.
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
        return std::nullopt;
    return ParsedHash{iterations, salt.decoded, hash.decoded};
}

}  // namespace

bool MatchesAccessPasswordHash(const QString& stored, const QString& code) {
    const std::optional<ParsedHash> parsed = ParseStoredForm(stored);
    if (!parsed)
        return false;
    return EqualInConstantTime(
        Pbkdf2HmacSha256(code.toUtf8(), parsed->salt, parsed->iterations, kHashBytes),
        parsed->hash);
}

bool IsReadableAccessPasswordHash(const QString& stored) {
    return ParseStoredForm(stored).has_value();
}

AccessPasswordVerdict VerifyAccessPassword(const Settings& settings, const QString& code) {
    const IniFile ini(settings.FilePath());
    // A settings file that cannot be read may hold a code: the default must not open then.
    if (!ini.intact())
        return AccessPasswordVerdict::kWrong;
    // An absent key falls back to comparing with kDefaultAccessPassword; a present but unreadable
    // one is reported as damaged rather than simply wrong.
    const auto stored = ini.Value(kSecuritySection, kAccessPasswordKey);
    if (!stored) {
        return EqualInConstantTime(code.toUtf8(), kDefaultAccessPassword.toUtf8())
                   ? AccessPasswordVerdict::kMatch
                   : AccessPasswordVerdict::kWrong;
    }
    if (!IsReadableAccessPasswordHash(*stored))
        return AccessPasswordVerdict::kStoredCodeDamaged;
    return MatchesAccessPasswordHash(*stored, code) ? AccessPasswordVerdict::kMatch
                                                    : AccessPasswordVerdict::kWrong;
}

bool CheckAccessPassword(const Settings& settings, const QString& code) {
    return VerifyAccessPassword(settings, code) == AccessPasswordVerdict::kMatch;
}

bool WriteAccessPassword(const Settings& settings, const QString& code) {
    IniFile ini(settings.FilePath());
    // Each write draws a fresh salt, so the same code stores differently every time; the result is
    // whether the file saved.
    ini.SetValue(kSecuritySection, kAccessPasswordKey, HashAccessPassword(code));
    return ini.Save();
}

}  // namespace ledsign
