#pragma once
// Set-up for programs that draw without a display (the CLI, the card simulator, the tests).

namespace ledsign {

// Before the QGuiApplication is made: picks the offscreen platform unless one is set, and
// hides Qt's warning that it had to choose a runtime folder, which is noise on a terminal.
void PrepareHeadlessGui();

}  // namespace ledsign
