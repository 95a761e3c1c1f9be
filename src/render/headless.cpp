/*
 * Sets Qt up to draw without a display. It picks the offscreen platform when none is named and
 * installs a message handler that drops one runtime-folder warning.
 */
#include "render/headless.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace ledsign {

namespace {

void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    // Every other message is formatted by qFormatLogMessage, so any message pattern set still
    // applies, and then written to stderr.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

void PrepareHeadlessGui() {
    // A platform the user set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
}

}  // namespace ledsign
