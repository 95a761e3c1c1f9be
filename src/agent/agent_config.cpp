/*
 * Checks the configuration as a whole and derives what it leaves open: error text, the topic-level
 * test, the default state directory and agent id, and each sign's share of the schedule.
 * ValidateConfig gathers every problem it finds rather than stopping at the first, tying each to
 * the sign's or schedule entry's line when it has one. IsTopicLevel backs every name check, so the
 * prefix, agent id, sign, group and discovery prefix follow one rule. ScheduleFor then picks
 * entries by sign name and group without checking them again.
 */
#include "agent_config.h"

#include <QDir>
#include <QSet>
#include <QSysInfo>

namespace ledsign::agent {

// A line of 0 means the error is tied to no line, so "agent.toml: no sign…" is printed instead of
// "agent.toml:12: …".
QString ErrorText(const QString& file, const ConfigError& error) {
    if (error.line > 0)
        return QStringLiteral("%1:%2: %3").arg(file).arg(error.line).arg(error.message);
    return QStringLiteral("%1: %2").arg(file, error.message);
}

// Each name becomes a level of a topic, so the separator, both wildcards and NUL are refused; an
// empty name would leave an empty level, as in "ledsign//state".
bool IsTopicLevel(const QString& name) {
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'+' || c == u'#' || c == QChar(0))
            return false;
    }
    return true;
}

QString DefaultStateDir() {
    // Only the text before the first colon is taken, so "/var/lib/a:/var/lib/b" gives
    // "/var/lib/a".
    const QString systemd = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0);
    if (!systemd.isEmpty())
        return systemd;
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/ledsign-agent");
}

QString DefaultAgentId() {
    return QStringLiteral("ledsign-agent-") + QSysInfo::machineHostName();
}

std::vector<ConfigError> ValidateConfig(const AgentConfig& config) {
    std::vector<ConfigError> errors;
    // The prefix may span several levels ("home/ledsign"); an empty prefix or a leading, trailing
    // or doubled '/' yields an empty level and fails. One error is reported however many levels
    // are bad.
    const QStringList levels = config.prefix.split(u'/');
    for (const QString& level : levels) {
        if (!IsTopicLevel(level)) {
            errors.push_back({0, QStringLiteral("prefix \"%1\" is not a usable topic prefix "
                                                "(no empty level, '+' or '#')")
                                     .arg(config.prefix)});
            break;
        }
    }
    // An empty agent id passes here.
    if (!config.agentId.isEmpty() && !IsTopicLevel(config.agentId))
        errors.push_back(
            {0, QStringLiteral("agent_id \"%1\" cannot be a topic level").arg(config.agentId)});
    // Either both are given or neither; both empty means no credentials.
    if (config.broker.user.isEmpty() != config.broker.passwordFile.isEmpty())
        errors.push_back({0, QStringLiteral("broker user and password_file go together")});
    if (config.broker.port < 1 || config.broker.port > 65535)
        errors.push_back({0, QStringLiteral("broker port %1 is out of range (1 to 65535)")
                                 .arg(config.broker.port)});
    if (config.signs.empty())
        errors.push_back({0, QStringLiteral("no sign: add a [[sign]] table or --sign")});
    QSet<QString> names;
    for (const SignConfig& sign : config.signs) {
        // "group" and "agent" are refused because <prefix>/group/… and <prefix>/agent/… are topics
        // of their own, which a sign of that name would collide with.
        if (!IsTopicLevel(sign.name) || sign.name == QStringLiteral("group") ||
            sign.name == QStringLiteral("agent"))
            errors.push_back({sign.line, QStringLiteral("sign name \"%1\" cannot be a topic "
                                                        "level (no '/', '+', '#'; not \"group\" "
                                                        "or \"agent\")")
                                             .arg(sign.name)});
        else if (names.contains(sign.name))
            errors.push_back(
                {sign.line, QStringLiteral("sign \"%1\" is defined twice").arg(sign.name)});
        // Every name is recorded, even a bad one, so a third definition is still reported and a
        // schedule naming a bad sign gets no extra "unknown sign" error.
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
    // Schedule entries may only name signs and groups that some configured sign provides.
    for (const ConfiguredEntry& configured : config.schedule) {
        for (const QString& name : configured.signs) {
            if (!names.contains(name))
                errors.push_back({configured.line,
                                  QStringLiteral("schedule for unknown sign \"%1\"").arg(name)});
        }
        for (const QString& group : configured.groups) {
            const bool known =
                std::any_of(config.signs.begin(), config.signs.end(),
                            [&](const SignConfig& sign) { return sign.groups.contains(group); });
            if (!known)
                errors.push_back(
                    {configured.line,
                     QStringLiteral("schedule for group \"%1\", which no sign is in").arg(group)});
        }
    }
    // An empty discovery prefix turns discovery off; otherwise it must be a single level, so
    // "ha/discovery" is refused.
    if (!config.discoveryPrefix.isEmpty() && !IsTopicLevel(config.discoveryPrefix))
        errors.push_back({0, QStringLiteral("discovery_prefix \"%1\" cannot be a topic level")
                                 .arg(config.discoveryPrefix)});
    return errors;
}

// An entry applies when it names neither signs nor groups, when any of its groups is one of the
// sign's, or when it names the sign. An entry that matches in several ways is added once, and the
// file's order is kept. For a sign in group "hall", entries for [all], [group office] and [group
// hall] yield the first and the third.
Schedule ScheduleFor(const AgentConfig& config, const SignConfig& sign) {
    std::vector<ScheduleEntry> entries;
    for (const ConfiguredEntry& configured : config.schedule) {
        const bool forAll = configured.signs.isEmpty() && configured.groups.isEmpty();
        const bool forGroup =
            std::any_of(configured.groups.begin(), configured.groups.end(),
                        [&](const QString& g) { return sign.groups.contains(g); });
        if (forAll || forGroup || configured.signs.contains(sign.name))
            entries.push_back(configured.entry);
    }
    return Schedule(std::move(entries));
}

}  // namespace ledsign::agent
