#pragma once
// The interface language the operator chose in the editor, kept in LED.ini as
// [EDITOR] Language=zh or en. Without it the editor follows the locale (and "--lang" always
// wins). The choice takes effect at the next start. UI thread only.

#include <optional>

#include "i18n/interface_language.h"

namespace ledsign {

class Settings;

// The saved choice; none when there is none (or it names no language).
std::optional<InterfaceLanguage> SavedInterfaceLanguage(const Settings& settings);
// Saves a choice, or forgets it (none: follow the locale). False when LED.ini cannot be written.
bool SaveInterfaceLanguage(const Settings& settings, std::optional<InterfaceLanguage> language);

}  // namespace ledsign
