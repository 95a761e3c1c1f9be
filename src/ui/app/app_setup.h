#pragma once
// What every editor process sets up once its QApplication exists: Qt's own Chinese
// translations (standard buttons and file dialogs), the application's name and icon.

class QApplication;

namespace ledsign {

// Installs the translations when they are there; a missing file leaves Qt's English texts.
void PrepareEditorApplication(QApplication& app);
// The application's name, version and icon (part of PrepareEditorApplication).
void SetEditorIdentity();

}  // namespace ledsign
