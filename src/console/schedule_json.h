#pragma once
// A schedule written back as the JSON its order takes, so that what GET returns can be
// edited and PUT again. Pure; any thread.

#include <QJsonObject>

#include "agent/schedule.h"

namespace ledsign::console {

// {"entries": [{"name", "days": ["mon", …], "from", "to", "start_date", "end_date",
//  "priority", "text", "project"}]}; keys without a value are left out.
QJsonObject ScheduleJson(const agent::Schedule& schedule);

}  // namespace ledsign::console
