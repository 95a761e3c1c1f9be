#pragma once
// The PortMap of LED.ini's "PORTS" section, as every card exchange of the editor reaches the
// ports. UI thread (it reads the file).

#include "link/port_map.h"

namespace ledsign {

class Settings;

PortMap SettingsPortMap(const Settings& settings);

}  // namespace ledsign
