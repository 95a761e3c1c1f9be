#include "agent_config.h"

#include <QSet>
#include <QSysInfo>

namespace ledsign::agent {

QString ErrorText(const QString& file, const ConfigError& error) {
    if (error.line > 0)
        return QStringLiteral("%1:%2: %3").arg(file).arg(error.line).arg(error.message);
    return QStringLiteral("%1: %2").arg(file, error.message);
}

bool IsTopicLevel(const QString& name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'+' || c == u'#' || c == QChar(0))
            return false;
    }
    return true;
}

QString DefaultAgentId() {
    return QStringLiteral("ledsign-agent-") + QSysInfo::machineHostName();
}

std::vector<ConfigError> ValidateConfig(const AgentConfig& config) {
    std::vector<ConfigError> errors;
    const QStringList levels = config.prefix.split(u'/');
    for (const QString& level : levels) {
        if (!IsTopicLevel(level)) {
            errors.push_back({0, QStringLiteral("prefix \"%1\" is not a usable topic prefix "
                                                "(no empty level, '+' or '#')")
                                     .arg(config.prefix)});
            break;
        }
    }
    if (!config.agentId.isEmpty() && !IsTopicLevel(config.agentId))
        errors.push_back(
            {0, QStringLiteral("agent_id \"%1\" cannot be a topic level").arg(config.agentId)});
    if (config.broker.user.isEmpty() != config.broker.passwordFile.isEmpty())
        errors.push_back({0, QStringLiteral("broker user and password_file go together")});
    if (config.broker.port < 1 || config.broker.port > 65535)
        errors.push_back({0, QStringLiteral("broker port %1 is out of range (1 to 65535)")
                                 .arg(config.broker.port)});
    if (config.signs.empty())
        errors.push_back({0, QStringLiteral("no sign: add a [[sign]] table or --sign")});
    QSet<QString> names;
    for (const SignConfig& sign : config.signs) {
        if (!IsTopicLevel(sign.name) || sign.name == QStringLiteral("group") ||
            sign.name == QStringLiteral("agent"))
            errors.push_back({sign.line, QStringLiteral("sign name \"%1\" cannot be a topic "
                                                        "level (no '/', '+', '#'; not \"group\" "
                                                        "or \"agent\")")
                                             .arg(sign.name)});
        else if (names.contains(sign.name))
            errors.push_back(
                {sign.line, QStringLiteral("sign \"%1\" is defined twice").arg(sign.name)});
        names.insert(sign.name);
        if (sign.port.isEmpty())
            errors.push_back({sign.line, QStringLiteral("sign \"%1\" has no port").arg(sign.name)});
        for (const QString& group : sign.groups) {
            if (!IsTopicLevel(group))
                errors.push_back({sign.line, QStringLiteral("group name \"%1\" cannot be a "
                                                            "topic level")
                                                 .arg(group)});
        }
    }
    return errors;
}

}  // namespace ledsign::agent
