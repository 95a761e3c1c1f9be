#pragma once
// The agent's log: one line per event on standard error, with the "<N>" priority prefix that
// journald reads (sd-daemon(3)). Never given secrets or payloads, only their sizes. Any thread.

#include <QString>

namespace ledsign::agent {

enum LogPriority { kLogError = 3, kLogWarning = 4, kLogNotice = 5, kLogInfo = 6, kLogDebug = 7 };

void Log(LogPriority priority, const QString& message);

}  // namespace ledsign::agent
