/*
 * Chooses the interface language and installs its translations. The --lang option comes first,
 * then the saved choice, then the POSIX locale variables in order. An unset or C locale reads as
 * Chinese, and any locale that is not zh reads as English. Installing hooks the link layer's text
 * lookup to Qt, records the language in a file-level variable, and loads Qt's and the program's
 * translator files.
 */
#include "i18n/interface_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "link/link_text.h"

namespace ledsign {

InterfaceLanguage LanguageForLocale(const QString& localeName) {
    // "zh_CN.UTF-8@modifier" → "zh_CN"
    QString name = localeName.trimmed();
    // indexOf gives -1 when the character is missing and left(-1) keeps the whole string, so
    // "zh_CN.UTF-8@x" becomes "zh_CN" and "en_GB" stays as it is.
    name = name.left(name.indexOf(QLatin1Char('.')));
    name = name.left(name.indexOf(QLatin1Char('@')));
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return InterfaceLanguage::kChinese;
    // The part before '_' or '-', compared without case: "ZH-tw" and "zh_CN" give Chinese, "en_GB"
    // gives English.
    const QString language = name.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    return language.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0
               ? InterfaceLanguage::kChinese
               : InterfaceLanguage::kEnglish;
}

InterfaceLanguage LanguageForEnvironment(const QString& lcAll, const QString& lcMessages,
                                         const QString& lang) {
    // The first value that is not empty decides, even "C": with LC_ALL empty, LC_MESSAGES "C" and
    // LANG "en_US", the result is Chinese.
    for (const QString* value : {&lcAll, &lcMessages, &lang}) {
        if (!value->isEmpty())
            return LanguageForLocale(*value);
    }
    return InterfaceLanguage::kChinese;
}

InterfaceLanguage SystemInterfaceLanguage() {
    return LanguageForEnvironment(qEnvironmentVariable("LC_ALL"),
                                  qEnvironmentVariable("LC_MESSAGES"),
                                  qEnvironmentVariable("LANG"));
}

std::optional<InterfaceLanguage> ParseLanguageName(const QString& name) {
    // Only '_' splits, after lowering: "EN_us" gives English, while "zh-CN" lowers to "zh-cn" and
    // names no language.
    const QString language = name.trimmed().section(QLatin1Char('_'), 0, 0).toLower();
    if (language == QLatin1String("zh"))
        return InterfaceLanguage::kChinese;
    if (language == QLatin1String("en"))
        return InterfaceLanguage::kEnglish;
    return std::nullopt;
}

std::optional<QString> LanguageOptionValue(const QStringList& arguments) {
    const QString option = QStringLiteral("--lang");
    const QString withValue = option + QLatin1Char('=');
    // Starts at 1 to skip the program name, and stops at "--", after which arguments are not
    // options.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        // "--lang=" gives an empty string rather than nothing, and ParseLanguageName then names no
        // language.
        if (argument.startsWith(withValue))
            return argument.mid(withValue.size());
        // The next argument is taken as it is, so "--lang --help" gives "--help". A trailing
        // "--lang" gives nothing.
        if (argument == option)
            return i + 1 < arguments.size() ? std::optional(arguments.at(i + 1)) : std::nullopt;
    }
    return std::nullopt;
}

InterfaceLanguage ChooseInterfaceLanguage(const QStringList& arguments,
                                          std::optional<InterfaceLanguage> saved) {
    // A value that names no language falls through to the saved choice, then to the system's.
    if (const std::optional<QString> value = LanguageOptionValue(arguments)) {
        if (const std::optional<InterfaceLanguage> chosen = ParseLanguageName(*value))
            return *chosen;
    }
    return saved ? *saved : SystemInterfaceLanguage();
}

QString LanguageName(InterfaceLanguage language) {
    // Every value other than English gives "zh".
    return language == InterfaceLanguage::kEnglish ? QStringLiteral("en") : QStringLiteral("zh");
}

namespace {

// The link layer has no Qt: it asks here for its texts, from any thread.
std::string TranslateLinkText(const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
}

InterfaceLanguage installedLanguage = InterfaceLanguage::kChinese;

void Install(QCoreApplication& app, const QString& name, const QString& folder) {
    // Parented to the application so it lives as long as the application; deleted at once when
    // loading fails.
    auto* translator = new QTranslator(&app);
    if (translator->load(name, folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace

void InstallInterfaceTranslations(QCoreApplication& app, InterfaceLanguage language) {
    SetLinkTextTranslator(TranslateLinkText);
    // Recorded before any file loads, so the language is reported even when its translations are
    // missing.
    installedLanguage = language;
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (language == InterfaceLanguage::kChinese) {
        // Chinese is the source language of the program's texts, so only Qt's Chinese file is
        // needed.
        Install(app, QStringLiteral("qtbase_zh_CN"), qtFolder);
        return;
    }
    // Qt's own texts are English already; its English file only settles plural forms.
    Install(app, QStringLiteral("qtbase_en"), qtFolder);
    // The program's English translation is loaded from the ":/i18n" resource folder.
    Install(app, QStringLiteral("ledsign_en"), QStringLiteral(":/i18n"));
}

InterfaceLanguage InstalledInterfaceLanguage() {
    return installedLanguage;
}

}  // namespace ledsign
