#pragma once
// What every editor process sets up once its QApplication exists: the interface's language
// (the program's and Qt's own translations), the application's name and icon, a style that
// makes its standard icons once (kept_icons_style.h).

#include "i18n/interface_language.h"

class QApplication;

namespace ledsign {

// Installs the translations for the language when they are there; a missing file leaves the
// texts as written.
void PrepareEditorApplication(QApplication& app,
                              InterfaceLanguage language = InterfaceLanguage::kChinese);
// The application's name, version and icon (part of PrepareEditorApplication).
void SetEditorIdentity();

}  // namespace ledsign
