/*
 * Reads and writes the choice straight in the settings file through IniFile, opened afresh at each
 * call.
 */
#include "ui/common/language_setting.h"

#include "model/ini_file.h"
#include "model/settings.h"

namespace ledsign {

namespace {

const QString kEditorSection = QStringLiteral("EDITOR");
const QString kLanguageKey = QStringLiteral("Language");

// Matches the key in any letter case, so a hand-written language= or LANGUAGE= line is found,
// replaced or removed too.
bool IsLanguageKey(const QString& key) {
    return key.compare(kLanguageKey, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<InterfaceLanguage> SavedInterfaceLanguage(const Settings& settings) {
    const IniFile ini(settings.FilePath());
    const std::optional<QString> value = ini.Value(kEditorSection, kLanguageKey);
    return value ? ParseLanguageName(*value) : std::nullopt;
}

bool SaveInterfaceLanguage(const Settings& settings, std::optional<InterfaceLanguage> language) {
    IniFile ini(settings.FilePath());
    if (language)
        ini.ReplaceValue(kEditorSection, IsLanguageKey, kLanguageKey, LanguageName(*language));
    else if (!ini.RemoveKeys(kEditorSection, IsLanguageKey))
        return true;  // nothing saved: already following the locale
    // Reached after a replacement or after at least one key was removed; only then is the file
    // written.
    return ini.Save();
}

}  // namespace ledsign
