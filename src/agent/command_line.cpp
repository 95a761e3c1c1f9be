/*
 * Turns the agent's argument list into a CommandLine of raw option strings, then lays those
 * strings over an AgentConfig that may already hold the file's settings. ParseCommandLine only
 * checks that options are known and have values. Every other check happens in ApplyCommandLine,
 * which converts and range-checks each given option and hands every --sign spec to ApplySign. Both
 * stages collect error messages instead of stopping at the first problem, so one run reports every
 * mistake.
 */
#include "command_line.h"

#include <QDir>
#include <QUrl>

#include "model/screen_params.h"

namespace ledsign::agent {

namespace {

// Pairs an option name with a pointer to its optional field, so one loop in ParseCommandLine can
// handle every option that just stores a string.
struct ValueOption {
    const char* name;
    std::optional<QString> CommandLine::*field;
};

// An option listed here needs a matching std::optional<QString> field in CommandLine. Flags and
// repeatable options such as --help, --config, --check and --sign are matched by hand instead.
constexpr ValueOption kValueOptions[] = {
    {"--broker", &CommandLine::broker},
    {"--prefix", &CommandLine::prefix},
    {"--ca-file", &CommandLine::caFile},
    {"--user", &CommandLine::user},
    {"--password-file", &CommandLine::passwordFile},
    {"--mqtt-version", &CommandLine::protocol},
    {"--agent-id", &CommandLine::agentId},
    {"--retry-max", &CommandLine::retryMax},
    {"--discovery-prefix", &CommandLine::discoveryPrefix},
    {"--http", &CommandLine::http},
};

// Resolves against the process's current directory, whereas paths read from the file resolve
// against the file's own directory.
QString Absolute(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// "NAME=PORT[,card=…][,project=…][,baud=…][,group=…]" over the sign of that name.
bool ApplySign(const QString& spec, AgentConfig& config, std::vector<ConfigError>& errors) {
    // A result of 0 or less rejects both a spec with no '=' (-1) and one with an empty name such
    // as "=/dev/ttyUSB0" (0).
    const qsizetype equals = spec.indexOf(u'=');
    if (equals <= 0) {
        errors.push_back({0, QStringLiteral("--sign \"%1\": give NAME=PORT[,card=MODEL]"
                                            "[,project=FILE.pro][,baud=RATE][,group=NAME]")
                                 .arg(spec)});
        return false;
    }
    const QString name = spec.left(equals);
    // For "hall=/dev/ttyUSB0,card=KV-S1" the name is "hall" and parts is ["/dev/ttyUSB0",
    // "card=KV-S1"]. split always returns at least one element, so front() below is valid.
    QStringList parts = spec.mid(equals + 1).split(u',');
    SignConfig* sign = nullptr;
    // Without a match a new sign is appended. The pointer is taken after push_back, so growing the
    // vector cannot leave it dangling.
    for (SignConfig& known : config.signs) {
        if (known.name == name)
            sign = &known;
    }
    if (!sign) {
        config.signs.push_back({});
        sign = &config.signs.back();
        sign->name = name;
    }
    // An empty port keeps the sign's existing port, so "hall=,baud=9600" changes only the baud of
    // a sign from the file.
    if (!parts.front().isEmpty())
        sign->port = parts.front();
    parts.removeFirst();
    for (const QString& part : parts) {
        // The key is the text before the first '=' and the value is everything after it. A part
        // with no '=' gets an empty value, so ok starts false, and only the baud branch reassigns
        // it.
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        bool ok = !value.isEmpty();
        if (key == QStringLiteral("card")) {
            // "ask" is tested before the model lookup and clears the card type rather than setting
            // one.
            const int type = CardTypeFromName(value);
            if (value == QStringLiteral("ask"))
                sign->cardType.reset();
            else if (type >= 0)
                sign->cardType = type;
            else
                ok = false;
        } else if (key == QStringLiteral("project")) {
            sign->project = Absolute(value);
        } else if (key == QStringLiteral("baud")) {
            // Text that is not a number converts to 0 and then fails the kBaudRates membership
            // test.
            const int rate = value.toInt();
            ok = std::find(std::begin(kBaudRates), std::end(kBaudRates), rate) !=
                 std::end(kBaudRates);
            if (ok)
                sign->baud = rate;
        } else if (key == QStringLiteral("group")) {
            // A group already on the sign is not added a second time.
            if (!sign->groups.contains(value))
                sign->groups << value;
        } else {
            ok = false;
        }
        // Stops at the first bad setting. Settings earlier in the same spec, and the sign itself
        // if it was new, are already in config.
        if (!ok) {
            errors.push_back({0, QStringLiteral("--sign %1: bad setting \"%2\" (card=KV-S1…"
                                                "|ask, project=FILE, baud=9600|28800|57600|"
                                                "115200, group=NAME)")
                                     .arg(name, part)});
            return false;
        }
    }
    return true;
}

}  // namespace

// Unknown options and missing values become messages in line.errors, and parsing carries on with
// the next argument.
CommandLine ParseCommandLine(const QStringList& args) {
    CommandLine line;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString arg = args[i];
        std::optional<QString> inlineValue;
        if (arg.startsWith(QStringLiteral("--")) && arg.contains(u'=')) {
            inlineValue = arg.section(u'=', 1);
            arg = arg.section(u'=', 0, 0);
        }
        // Without an inline value, the lambda uses up the next argument by advancing i, so that
        // argument is not parsed as an option even when it starts with "--".
        auto value = [&]() -> std::optional<QString> {
            if (inlineValue)
                return inlineValue;
            if (i + 1 < args.size())
                return args[++i];
            line.errors << QStringLiteral("%1 needs a value").arg(arg);
            return std::nullopt;
        };
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            line.help = true;
        } else if (arg == QStringLiteral("--version")) {
            line.version = true;
        } else if (arg == QStringLiteral("--config") || arg == QStringLiteral("--check")) {
            // Either option names the file, and check stays true once --check has appeared
            // anywhere.
            line.check = line.check || arg == QStringLiteral("--check");
            if (const auto file = value()) {
                // Repeating the same file is accepted. A different file is reported, and the last
                // one given still wins.
                if (!line.configFile.isEmpty() && line.configFile != *file)
                    line.errors << QStringLiteral("only one configuration file may be given");
                line.configFile = *file;
            }
        } else if (arg == QStringLiteral("--sign")) {
            if (const auto spec = value())
                line.signs << *spec;
        } else {
            const ValueOption* option = nullptr;
            for (const ValueOption& known : kValueOptions) {
                if (arg == QLatin1String(known.name))
                    option = &known;
            }
            if (!option) {
                line.errors << QStringLiteral("unknown argument \"%1\"").arg(args[i]);
                continue;
            }
            if (const auto given = value()) {
                // A repeated option is reported, but its latest value still replaces the earlier
                // one.
                if (line.*(option->field))
                    line.errors << QStringLiteral("%1 given twice").arg(arg);
                line.*(option->field) = *given;
            }
        }
    }
    return line;
}

bool ParseBrokerUrl(const QString& text, BrokerConfig& broker) {
    const QUrl url(text, QUrl::StrictMode);
    const bool tls = url.scheme() == QStringLiteral("mqtts");
    if (!url.isValid() || (url.scheme() != QStringLiteral("mqtt") && !tls) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() ||
        (!url.path().isEmpty() && url.path() != u'/'))
        return false;
    broker.host = url.host();
    broker.tls = tls;
    broker.port = url.port(tls ? 8883 : 1883);
    broker.enabled = true;
    return true;
}

std::vector<ConfigError> ApplyCommandLine(const CommandLine& line, AgentConfig& config) {
    std::vector<ConfigError> errors;
    if (line.broker && *line.broker == QStringLiteral("none"))
        config.broker.enabled = false;
    else if (line.broker && !ParseBrokerUrl(*line.broker, config.broker))
        errors.push_back({0, QStringLiteral("--broker \"%1\": give mqtt://HOST[:PORT] or "
                                            "mqtts://HOST[:PORT] (credentials go in --user and "
                                            "--password-file)")
                                 .arg(*line.broker)});
    if (line.prefix)
        config.prefix = *line.prefix;
    if (line.discoveryPrefix)
        config.discoveryPrefix =
            *line.discoveryPrefix == QStringLiteral("none") ? QString() : *line.discoveryPrefix;
    if (line.caFile)
        config.broker.caFile = Absolute(*line.caFile);
    if (line.user)
        config.broker.user = *line.user;
    if (line.passwordFile)
        config.broker.passwordFile = Absolute(*line.passwordFile);
    if (line.agentId)
        config.agentId = *line.agentId;
    if (line.protocol) {
        if (*line.protocol == QStringLiteral("3.1.1"))
            config.broker.protocol = kMqttV311;
        else if (*line.protocol == QStringLiteral("5"))
            config.broker.protocol = kMqttV5;
        else
            errors.push_back({0, QStringLiteral("--mqtt-version must be 3.1.1 or 5")});
    }
    if (line.retryMax) {
        bool ok = false;
        const int seconds = line.retryMax->toInt(&ok);
        // toInt's ok flag rejects non-numbers, and the range keeps 1 to 3600 inclusive.
        if (ok && seconds >= 1 && seconds <= 3600)
            config.retryMaxSeconds = seconds;
        else
            errors.push_back({0, QStringLiteral("--retry-max must be 1 to 3600 seconds")});
    }
    if (line.http)
        config.http.listen = *line.http;
    // Specs apply in the order given, so a later --sign for the same name overrides an earlier
    // one's settings. ApplySign records its errors in errors, so its return value is not needed
    // here.
    for (const QString& spec : line.signs)
        ApplySign(spec, config, errors);
    return errors;
}

QString UsageText() {
    return QStringLiteral(
        "usage: ledsign-agent [--config FILE] [OPTIONS]\n"
        "       ledsign-agent --check FILE [OPTIONS]   check the configuration and exit\n"
        "\n"
        "Takes orders for LED signs from an MQTT broker. Options override the file:\n"
        "  --broker mqtt://HOST[:PORT] | mqtts://HOST[:PORT] (TLS) | none (run alone)\n"
        "  --discovery-prefix P    Home Assistant discovery (default homeassistant; none: off)\n"
        "  --ca-file FILE          certificate authorities for TLS\n"
        "  --user NAME --password-file FILE   broker credentials\n"
        "  --mqtt-version 3.1.1|5  (default 5)\n"
        "  --prefix P              topic prefix (default ledsign)\n"
        "  --agent-id ID           client id (default ledsign-agent-HOSTNAME)\n"
        "  --retry-max SECONDS     longest wait between retries to a card (default 60)\n"
        "  --http ADDR:PORT        serve the web console and HTTP API (beyond the loopback\n"
        "                          only with [http] access settings in the file)\n"
        "  --sign NAME=PORT[,card=KV-S1|ask][,project=FILE.pro][,baud=RATE][,group=NAME]\n"
        "                          repeat for each sign; PORT is a device, tcp:// or "
        "rfc2217://\n");
}

}  // namespace ledsign::agent
