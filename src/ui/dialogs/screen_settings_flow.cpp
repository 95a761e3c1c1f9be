/*
 * Shows the password dialog, and only when that is accepted the screen settings dialog, both
 * through the Prompter; the result is whether the settings were confirmed.
 */
#include "ui/dialogs/screen_settings_flow.h"

#include "ui/dialogs/password_dialog.h"
#include "ui/dialogs/prompter.h"

namespace ledsign {

bool RunScreenSettingsFlow(QWidget* parent, Prompter& prompter, ScreenParams& screen,
                           const Settings& settings, ScreenSettingsActions actions) {
    CDiaPwd password(settings, prompter, parent);
    if (prompter.Exec(password) != QDialog::Accepted)
        return false;
    CDiaSetScrennSys dialog(screen, settings, prompter, std::move(actions), parent);
    return prompter.Exec(dialog) == QDialog::Accepted;
}

}  // namespace ledsign
