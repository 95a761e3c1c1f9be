/*
 * Lists the serial ports, one line each on standard output, using the port map from the settings.
 * For each port that cannot be opened for lack of permission, it adds a line on standard error. It
 * exits with 0 even when no ports are found.
 */
#include <cerrno>

#include "cli_command.h"
#include "link/open_failure.h"
#include "link/serial_port_list.h"
#include "link_options.h"

namespace ledsign::cli {

int RunPorts(const QStringList& args) {
    if (!args.isEmpty())
        return UnexpectedArgument("ports", args.front());
    const auto ports = ListSerialPorts(SettingsPortMap());
    for (const SerialPortEntry& entry : ports) {
        Out() << QString::fromStdString(entry.text) << '\n';
        // Listed, but every command would fail on it: say so here, with the fix.
        if (!entry.permitted) {
            // The failure is built as a permission-denied error with EACCES, so OpenFailureText
            // words it like any other refused open.
            const OpenFailure denied{OpenFailureKind::kPermissionDenied, entry.port, entry.device,
                                     EACCES, 0};
            Err() << "ledsign-cli: " << QString::fromStdString(OpenFailureText(denied)) << Qt::endl;
        }
    }
    // Standard output is flushed before the "none found" message so the two streams do not
    // interleave.
    Out().flush();
    if (ports.empty())
        Err() << "ledsign-cli: no serial ports found" << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
