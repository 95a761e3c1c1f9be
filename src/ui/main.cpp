// ledsign: the desktop editor and controller.
#include <QApplication>

#include "model/settings.h"
#include "ui/app_setup.h"
#include "ui/main_window.h"
#include "ui/prompter.h"

// Starts the editor: prepares the Qt application, builds the main window on a widget prompter and
// the default project folder, initialises and shows it, and runs the event loop. The prompter is
// declared before the window, so it outlives the window that holds a reference to it.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ledsign::PrepareEditorApplication(app);

    ledsign::WidgetPrompter prompter;
    ledsign::CTavrelDlg window(prompter, ledsign::DefaultProjectFolder());
    window.Initialise();
    window.show();
    return QApplication::exec();
}
