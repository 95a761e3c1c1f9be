#include "cli_command.h"
#include "link/serial_port_list.h"
#include "link_options.h"

namespace ledsign::cli {

int RunPorts(const QStringList& args) {
    if (!args.isEmpty())
        return UnexpectedArgument("ports", args.front());
    const auto ports = ListSerialPorts(SettingsPortMap());
    for (const SerialPortEntry& entry : ports)
        Out() << QString::fromStdString(entry.text) << '\n';
    Out().flush();
    if (ports.empty())
        Err() << "ledsign-cli: no serial ports found" << Qt::endl;
    return 0;
}

}  // namespace ledsign::cli
