#include "ui/common/settings_ports.h"

#include <QFile>

#include "model/settings.h"

namespace ledsign {

PortMap SettingsPortMap(const Settings& settings) {
    PortMap map;
    // Device paths are the file system's bytes; a network address is plain ASCII either way.
    for (const auto& [port, device] : settings.PortOverrides())
        map.SetOverride(port, QFile::encodeName(device).toStdString());
    return map;
}

}  // namespace ledsign
