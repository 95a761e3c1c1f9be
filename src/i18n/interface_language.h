#pragma once
// Which language the interface speaks. Chinese is the source language of every text; English
// comes from the translation compiled into the program. The choice is made once at start,
// before any window or message exists.

#include <optional>

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace ledsign {

enum class InterfaceLanguage { kChinese, kEnglish };

// The language for a messages locale name as POSIX gives it ("zh_CN.UTF-8", "en_GB", "C"):
// Chinese for zh and zh_*, and where no locale is set (empty, "C", "POSIX", "C.UTF-8");
// English for every other locale.
InterfaceLanguage LanguageForLocale(const QString& localeName);

// The messages locale the POSIX way: LC_ALL, else LC_MESSAGES, else LANG (first one set and
// not empty), then LanguageForLocale.
InterfaceLanguage LanguageForEnvironment(const QString& lcAll, const QString& lcMessages,
                                         const QString& lang);
// LanguageForEnvironment of this process's environment.
InterfaceLanguage SystemInterfaceLanguage();

// "en" or "zh" (also "en_US", "zh_CN" and the like); nothing for any other value.
std::optional<InterfaceLanguage> ParseLanguageName(const QString& name);

// The value of "--lang VALUE" or "--lang=VALUE" among the arguments (the program name first),
// as written; nothing when the option is not given or has no value.
std::optional<QString> LanguageOptionValue(const QStringList& arguments);

// The language the option names, else the one the operator saved in the editor, else the
// system's. A value that names no language is the caller's to report; the rest decide
// meanwhile.
InterfaceLanguage ChooseInterfaceLanguage(const QStringList& arguments,
                                          std::optional<InterfaceLanguage> saved = std::nullopt);
// "zh" or "en", as ParseLanguageName reads it back.
QString LanguageName(InterfaceLanguage language);

// Installs the program's translation and Qt's own (standard buttons and dialogs) for the
// language into the application; Chinese installs only Qt's Chinese. A translation that is
// missing leaves the source texts. Call once, after the application object exists.
void InstallInterfaceTranslations(QCoreApplication& app, InterfaceLanguage language);
// The language last installed; Chinese before any.
InterfaceLanguage InstalledInterfaceLanguage();

}  // namespace ledsign
