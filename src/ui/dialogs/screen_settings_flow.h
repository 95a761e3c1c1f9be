#pragma once
// The way into the screen settings (menu "设置屏参" and the screen panel's "修改参数"): the
// password dialog first, and only when it ends with OK the screen settings dialog. Both run
// modally through the Prompter. UI thread only.

#include "ui/dialogs/screen_settings_dialog.h"

namespace ledsign {

class Prompter;

// True when the screen settings were confirmed. screen, settings and parent must outlive the
// call; actions are called only on confirmation.
bool RunScreenSettingsFlow(QWidget* parent, Prompter& prompter, ScreenParams& screen,
                           const Settings& settings, ScreenSettingsActions actions);

}  // namespace ledsign
