#include "agent_log.h"

#include <cstdio>
#include <mutex>

namespace ledsign::agent {

void Log(LogPriority priority, const QString& message) {
    static std::mutex mutex;
    QString line = message;
    // One event, one line: a line break in a message must not forge a second entry.
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    const QByteArray bytes = QStringLiteral("<%1>%2\n").arg(int(priority)).arg(line).toUtf8();
    std::lock_guard lock(mutex);
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

}  // namespace ledsign::agent
