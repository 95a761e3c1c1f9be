#pragma once
// The code that guards the screen settings. It is kept in "LED.ini" only as a salted
// PBKDF2-HMAC-SHA256 hash, section "SECURITY", key "AccessPassword", in the form
// "pbkdf2-sha256$ITERATIONS$SALT$HASH" (salt and hash in Base64). Without that key the default
// code applies. The code itself is never written or logged. Any thread; a check or a new
// hash takes a noticeable fraction of a second on purpose.

#include <QByteArray>
#include <QString>

namespace ledsign {

class Settings;

inline const QString kSecuritySection = QStringLiteral("SECURITY");
inline const QString kAccessPasswordKey = QStringLiteral("AccessPassword");
// Applies until the owner sets a code of their own ("ledsign-cli password").
inline const QString kDefaultAccessPassword = QStringLiteral("888888");
inline constexpr int kAccessPasswordIterations = 100000;

// PBKDF2 with HMAC-SHA256 (RFC 8018); keyLength in bytes.
QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int keyLength);

// A stored form of code with a fresh random 16-byte salt.
QString HashAccessPassword(const QString& code, int iterations = kAccessPasswordIterations);
// True when code matches the stored form; false for a stored form that cannot be read.
bool MatchesAccessPasswordHash(const QString& stored, const QString& code);
// True when `stored` has the form HashAccessPassword writes, so a code can be checked at all.
bool IsReadableAccessPasswordHash(const QString& stored);

enum class AccessPasswordVerdict {
    kMatch,
    kWrong,
    // The stored hash is damaged: no code can match until a new one is set.
    kStoredCodeDamaged,
};

// The operator's code against the settings file: the stored hash when there is one, else
// the default code. A settings file that cannot be read answers kWrong, never the default.
AccessPasswordVerdict VerifyAccessPassword(const Settings& settings, const QString& code);
bool CheckAccessPassword(const Settings& settings, const QString& code);
// Stores the hash of code. False when the settings file cannot be written.
bool WriteAccessPassword(const Settings& settings, const QString& code);

}  // namespace ledsign
