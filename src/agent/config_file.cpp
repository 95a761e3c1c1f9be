/*
 * Reads the agent's TOML configuration into a ConfigRead holding the settings and a list of errors
 * tied to file lines. ReadTop walks the top table and passes each [broker], [http], [[schedule]]
 * and [[sign]] table to its own reader. Each reader wraps its table in a TableReader, whose
 * getters mark a key as known through Take before converting it. RejectUnknownKeys then reports
 * every key that no getter asked for, so it must run after all reads of that table. A bad value
 * produces an error and leaves the setting at its default, and reading goes on.
 */
#include "config_file.h"

#include <toml++/toml.h>
#include <QDir>
#include <QFile>

#include "model/screen_params.h"

namespace ledsign::agent {

namespace {

// Files larger than this are refused unread: a configuration is a few kilobytes.
constexpr qint64 kMaxConfigBytes = 1024 * 1024;

// Reports the line where the node begins in the source, so each message can point at the offending
// key.
int LineOf(const toml::node& node) {
    return static_cast<int>(node.source().begin.line);
}

// Uses the view's length rather than a terminator, since a string_view need not end in a null.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Reads the keys of one table into their settings, reporting wrong types, bad values and
// keys it does not know.
class TableReader {
  public:
    // where is appended to unknown-key messages, such as " in [broker]", and is empty at the top
    // level. baseDir is held by reference, so it must outlive the reader.
    TableReader(const toml::table& table, QString where, const QString& baseDir,
                std::vector<ConfigError>& errors)
        : table_(table), where_(std::move(where)), baseDir_(baseDir), errors_(errors) {}

    // A missing key leaves out unchanged, which is how defaults survive. A key of the wrong type
    // is reported and also leaves out unchanged.
    void String(const char* key, QString& out) {
        if (const toml::node* node = Take(key)) {
            if (const auto* value = node->as_string())
                out = Text(value->get());
            else
                Error(*node, QStringLiteral("%1 must be a string").arg(Key(key)));
        }
    }
    // An empty string is treated like a missing key. A relative path resolves against baseDir, so
    // "certs/ca.pem" with "/etc/ledsign" becomes "/etc/ledsign/certs/ca.pem".
    void Path(const char* key, QString& out) {
        QString text;
        String(key, text);
        if (!text.isEmpty())
            out = QDir::cleanPath(QDir(baseDir_).absoluteFilePath(text));
    }
    void Bool(const char* key, bool& out) {
        if (const toml::node* node = Take(key)) {
            if (const auto* value = node->as_boolean())
                out = value->get();
            else
                Error(*node, QStringLiteral("%1 must be true or false").arg(Key(key)));
        }
    }
    // An integer from low to high.
    template <typename T>
    void Int(const char* key, T& out, int64_t low, int64_t high) {
        // The bounds are inclusive. A float such as 5.0 fails as_integer and is reported as out of
        // range, just like 0 for a 1-to-65535 port.
        if (const toml::node* node = Take(key)) {
            const auto* value = node->as_integer();
            if (!value || value->get() < low || value->get() > high)
                Error(*node, QStringLiteral("%1 must be a whole number from %2 to %3")
                                 .arg(Key(key))
                                 .arg(low)
                                 .arg(high));
            else
                out = static_cast<int>(value->get());
        }
    }
    // Appends to out rather than replacing it. A non-string item flags the whole key, but the
    // string items are still appended.
    void StringList(const char* key, QStringList& out) {
        if (const toml::node* node = Take(key)) {
            const auto* array = node->as_array();
            bool ok = array != nullptr;
            if (array) {
                for (const toml::node& item : *array) {
                    if (const auto* value = item.as_string())
                        out << Text(value->get());
                    else
                        ok = false;
                }
            }
            if (!ok)
                Error(*node, QStringLiteral("%1 must be a list of strings").arg(Key(key)));
        }
    }
    // The key is recorded even when absent, which is harmless. The string_view points at the
    // caller's literal, so taken_ stays valid for the reader's life.
    const toml::node* Take(const char* key) {
        taken_.push_back(key);
        return table_.get(key);
    }
    void Error(const toml::node& node, const QString& message) {
        errors_.push_back({LineOf(node), message});
    }
    // Every key not taken is unknown.
    void RejectUnknownKeys() {
        // Each unknown key is reported at the key's own line, not the table's.
        for (const auto& [key, node] : table_) {
            if (std::find(taken_.begin(), taken_.end(), key.str()) == taken_.end())
                errors_.push_back(
                    {static_cast<int>(key.source().begin.line),
                     QStringLiteral("unknown setting \"%1\"%2").arg(Text(key.str()), where_)});
        }
    }
    QString Key(const char* key) const { return QString::fromUtf8(key); }

  private:
    const toml::table& table_;
    QString where_;
    const QString& baseDir_;
    std::vector<ConfigError>& errors_;
    std::vector<std::string_view> taken_;
};

// Only the strings "3.1.1" and "5" are accepted; an unquoted 5 is an integer and fails as_string.
void ReadProtocol(TableReader& reader, BrokerConfig& broker) {
    const toml::node* node = reader.Take("protocol");
    if (!node)
        return;
    const auto* text = node->as_string();
    if (text && text->get() == "3.1.1")
        broker.protocol = kMqttV311;
    else if (text && text->get() == "5")
        broker.protocol = kMqttV5;
    else
        reader.Error(*node, QStringLiteral("protocol must be \"3.1.1\" or \"5\""));
}

void ReadBroker(const toml::node& node, const QString& baseDir, BrokerConfig& broker,
                std::vector<ConfigError>& errors) {
    const toml::table* table = node.as_table();
    if (!table) {
        errors.push_back({LineOf(node), QStringLiteral("broker must be a table ([broker])")});
        return;
    }
    // ReadTop has already set broker.enabled, so this reader only fills in connection details.
    // Keys that are absent keep the defaults.
    TableReader reader(*table, QStringLiteral(" in [broker]"), baseDir, errors);
    reader.String("host", broker.host);
    reader.Int("port", broker.port, 1, 65535);
    reader.Bool("tls", broker.tls);
    reader.Path("ca_file", broker.caFile);
    reader.String("user", broker.user);
    reader.Path("password_file", broker.passwordFile);
    reader.Int("keepalive", broker.keepAliveSeconds, 5, 3600);
    ReadProtocol(reader, broker);
    // A password written into the file would end up in backups and bug reports.
    if (const toml::node* password = reader.Take("password"))
        reader.Error(*password, QStringLiteral("give the password in password_file, not "
                                               "inline"));
    reader.RejectUnknownKeys();
}

void ReadHttp(const toml::node& node, const QString& baseDir, HttpConfig& http,
              std::vector<ConfigError>& errors) {
    const toml::table* table = node.as_table();
    if (!table) {
        errors.push_back({LineOf(node), QStringLiteral("http must be a table ([http])")});
        return;
    }
    // Stores the line where the [http] table starts on the settings themselves.
    http.line = LineOf(node);
    TableReader reader(*table, QStringLiteral(" in [http]"), baseDir, errors);
    reader.String("listen", http.listen);
    reader.String("user", http.user);
    reader.String("password_hash", http.passwordHash);
    reader.StringList("token_hashes", http.tokenHashes);
    reader.Path("certificate", http.certificate);
    reader.Path("private_key", http.privateKey);
    if (const toml::node* password = reader.Take("password"))
        reader.Error(*password, QStringLiteral("give the password as password_hash, not "
                                               "inline"));
    reader.RejectUnknownKeys();
}

void ReadCard(TableReader& reader, SignConfig& sign) {
    const toml::node* node = reader.Take("card");
    if (!node)
        return;
    const auto* text = node->as_string();
    // "ask" clears the card type before the model lookup. A non-string value yields -1 and the
    // model error.
    if (text && text->get() == "ask") {
        sign.cardType.reset();
        return;
    }
    const int type = text ? CardTypeFromName(Text(text->get())) : -1;
    if (type < 0)
        reader.Error(*node, QStringLiteral("card must be \"ask\" or a card model (KV-S1, KV-S2, "
                                           "KV-S3, KV-M1, KV-M2)"));
    else
        sign.cardType = type;
}

void ReadBaud(TableReader& reader, SignConfig& sign) {
    const toml::node* node = reader.Take("baud");
    if (!node)
        return;
    const auto* value = node->as_integer();
    // Compares the 64-bit TOML integer directly against kBaudRates, so only an exact listed rate
    // is stored.
    if (value && std::find(std::begin(kBaudRates), std::end(kBaudRates), value->get()) !=
                     std::end(kBaudRates))
        sign.baud = static_cast<int>(value->get());
    else
        reader.Error(*node, QStringLiteral("baud must be 9600, 28800, 57600 or 115200"));
}

void ReadScanMode(TableReader& reader, SignConfig& sign) {
    const toml::node* node = reader.Take("scan_mode");
    if (!node)
        return;
    const auto* value = node->as_integer();
    // Accepts only these codes; any other integer, or a non-integer, is reported.
    static constexpr int64_t kCodes[] = {49, 50, 51, 52, 8, 16};
    if (value && std::find(std::begin(kCodes), std::end(kCodes), value->get()) != std::end(kCodes))
        sign.scanMode = static_cast<int>(value->get());
    else
        reader.Error(*node, QStringLiteral("scan_mode must be 49, 50, 51, 52, 8 or 16"));
}

void ReadSign(const toml::node& node, const QString& baseDir, AgentConfig& config,
              std::vector<ConfigError>& errors) {
    const toml::table* table = node.as_table();
    if (!table) {
        errors.push_back({LineOf(node), QStringLiteral("each sign must be a table ([[sign]])")});
        return;
    }
    // The sign is built locally and always appended, even when it has errors, so the error list
    // and not the sign list tells whether the file is usable.
    SignConfig sign;
    sign.line = LineOf(node);
    TableReader reader(*table, QStringLiteral(" in [[sign]]"), baseDir, errors);
    reader.String("name", sign.name);
    reader.String("port", sign.port);
    ReadBaud(reader, sign);
    ReadCard(reader, sign);
    reader.Path("project", sign.project);
    // value is reused for width, height and oe and keeps the previous key's number when a key is
    // absent. The contains checks stop height from inheriting width's value, for example.
    int value = 0;
    reader.Int("width", value, 1, 4096);
    if (table->contains("width"))
        sign.width = value;
    reader.Int("height", value, 1, 4096);
    if (table->contains("height"))
        sign.height = value;
    ReadScanMode(reader, sign);
    reader.Int("oe", value, 0, 1);
    if (table->contains("oe"))
        sign.oe = value;
    reader.Int("data_reversed", sign.dataReversed, 0, 1);
    reader.StringList("groups", sign.groups);
    reader.RejectUnknownKeys();
    // Presence is checked with contains, so a name of the wrong type gets the type error rather
    // than "needs a name". Both messages point at the sign's table line.
    if (!table->contains("name"))
        errors.push_back({sign.line, QStringLiteral("a sign needs a name")});
    if (!table->contains("port"))
        errors.push_back({sign.line, QStringLiteral("sign \"%1\" needs a port").arg(sign.name)});
    config.signs.push_back(std::move(sign));
}

// A time of day written "11:00" or as TOML's own 11:00:00.
void ReadTime(TableReader& reader, const char* key, QTime& out) {
    const toml::node* node = reader.Take(key);
    if (!node)
        return;
    // A TOML time keeps hours, minutes and seconds and drops any fraction. A string goes through
    // ParseTimeOfDay.
    if (const auto* time = node->as_time())
        out = QTime(time->get().hour, time->get().minute, time->get().second);
    else if (const auto* text = node->as_string())
        out = ParseTimeOfDay(Text(text->get()));
    // A node of a type other than time or string leaves out unchanged, and the error then depends
    // on whether out was already valid.
    if (!out.isValid())
        reader.Error(
            *node,
            QStringLiteral("%1 must be a time of day such as \"11:00\"").arg(reader.Key(key)));
}

// A date written "2026-12-24" or as TOML's own 2026-12-24.
void ReadDate(TableReader& reader, const char* key, QDate& out) {
    const toml::node* node = reader.Take(key);
    if (!node)
        return;
    // A string must be an ISO date such as "2026-12-24". Any other type leaves out unchanged
    // before the validity test.
    if (const auto* date = node->as_date())
        out = QDate(date->get().year, date->get().month, date->get().day);
    else if (const auto* text = node->as_string())
        out = QDate::fromString(Text(text->get()), Qt::ISODate);
    if (!out.isValid())
        reader.Error(
            *node, QStringLiteral("%1 must be a date such as \"2026-12-24\"").arg(reader.Key(key)));
}

void ReadDays(TableReader& reader, ScheduleEntry& entry) {
    const toml::node* node = reader.Take("days");
    if (!node)
        return;
    int mask = 0;
    bool ok = true;
    // A single word is looked up whole, such as "weekdays". A list ORs each day's bit, and one
    // unknown word or non-string item fails the whole key. An empty list passes and stores 0.
    if (const auto* word = node->as_string()) {
        mask = DayMaskOf(Text(word->get()));
        ok = mask != 0;
    } else if (const auto* list = node->as_array()) {
        for (const toml::node& item : *list) {
            const auto* word = item.as_string();
            const int day = word ? DayMaskOf(Text(word->get())) : 0;
            ok = ok && day != 0;
            mask |= day;
        }
    } else {
        ok = false;
    }
    if (ok)
        entry.days = mask;
    else
        reader.Error(*node, QStringLiteral("days must be a list of mon … sun, or \"weekdays\", "
                                           "\"weekend\", \"daily\""));
}

void ReadScheduleEntry(const toml::node& node, const QString& baseDir, AgentConfig& config,
                       std::vector<ConfigError>& errors) {
    const toml::table* table = node.as_table();
    if (!table) {
        errors.push_back({LineOf(node), QStringLiteral("each schedule entry must be a table "
                                                       "([[schedule]])")});
        return;
    }
    // The entry is wrapped with its sign and group names and its table line.
    ConfiguredEntry configured;
    configured.line = LineOf(node);
    ScheduleEntry& entry = configured.entry;
    TableReader reader(*table, QStringLiteral(" in [[schedule]]"), baseDir, errors);
    reader.String("name", entry.name);
    reader.StringList("signs", configured.signs);
    reader.StringList("groups", configured.groups);
    ReadDays(reader, entry);
    ReadTime(reader, "from", entry.from);
    ReadTime(reader, "to", entry.to);
    ReadDate(reader, "start_date", entry.firstDay);
    ReadDate(reader, "end_date", entry.lastDay);
    reader.Int("priority", entry.priority, -1000000, 1000000);
    reader.Path("project", entry.projectFile);
    if (const toml::node* text = reader.Take("text")) {
        if (const auto* value = text->as_string())
            entry.text = Text(value->get());
        else
            reader.Error(*text, QStringLiteral("text must be a string"));
    }
    reader.RejectUnknownKeys();
    // An empty string from CheckScheduleEntry means the entry is consistent. Otherwise the message
    // reads, for example, schedule entry "lunch" followed by the reason. The entry is appended
    // either way.
    const QString why = CheckScheduleEntry(entry);
    if (!why.isEmpty())
        errors.push_back(
            {configured.line,
             QStringLiteral("schedule entry %1%2")
                 .arg(entry.name.isEmpty() ? QString() : QStringLiteral("\"%1\" ").arg(entry.name),
                      why)});
    config.schedule.push_back(std::move(configured));
}

// discovery is read after discovery_prefix, so discovery = false clears the prefix wherever either
// key sits in the file.
void ReadTop(const toml::table& top, const QString& baseDir, ConfigRead& read) {
    TableReader reader(top, QString(), baseDir, read.errors);
    reader.String("prefix", read.config.prefix);
    reader.String("agent_id", read.config.agentId);
    reader.Int("retry_max_seconds", read.config.retryMaxSeconds, 1, 3600);
    reader.String("discovery_prefix", read.config.discoveryPrefix);
    reader.Path("state_dir", read.config.stateDir);
    if (const toml::node* discovery = reader.Take("discovery")) {
        if (const auto* on = discovery->as_boolean()) {
            if (!on->get())
                read.config.discoveryPrefix.clear();
        } else {
            reader.Error(*discovery, QStringLiteral("discovery must be true or false"));
        }
    }
    // A file without a broker runs its signs alone: one shop needs nothing else.
    read.config.broker.enabled = false;
    if (const toml::node* broker = reader.Take("broker")) {
        const auto* word = broker->as_string();
        if (word && word->get() == "none") {
        } else if (word) {
            reader.Error(*broker, QStringLiteral("broker is a [broker] table or \"none\""));
        } else {
            read.config.broker.enabled = true;
            ReadBroker(*broker, baseDir, read.config.broker, read.errors);
        }
    }
    if (const toml::node* http = reader.Take("http"))
        ReadHttp(*http, baseDir, read.config.http, read.errors);
    // [[schedule]] tables arrive as an array. A single [schedule] table is not an array and is
    // reported.
    if (const toml::node* schedule = reader.Take("schedule")) {
        if (const toml::array* list = schedule->as_array()) {
            for (const toml::node& entry : *list)
                ReadScheduleEntry(entry, baseDir, read.config, read.errors);
        } else {
            reader.Error(*schedule, QStringLiteral("schedule entries are written as [[schedule]] "
                                                   "tables"));
        }
    }
    if (const toml::node* signs = reader.Take("sign")) {
        if (const toml::array* list = signs->as_array()) {
            for (const toml::node& sign : *list)
                ReadSign(sign, baseDir, read.config, read.errors);
        } else {
            reader.Error(*signs, QStringLiteral("signs are written as [[sign]] tables"));
        }
    }
    // Runs after every top-level key has been taken, so only keys no reader knows are reported.
    reader.RejectUnknownKeys();
}

}  // namespace

// A syntax error stops toml++ at its first problem. The read then holds default settings and that
// single error with its line.
ConfigRead ParseConfigText(std::string_view text, const QString& baseDir) {
    ConfigRead read;
    try {
        const toml::table top = toml::parse(text);
        ReadTop(top, baseDir, read);
    } catch (const toml::parse_error& error) {
        read.errors.push_back(
            {static_cast<int>(error.source().begin.line), Text(error.description())});
    }
    return read;
}

ConfigRead ReadConfigFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ConfigRead read;
        read.errors.push_back({0, QStringLiteral("cannot read it: %1").arg(file.errorString())});
        return read;
    }
    if (file.size() > kMaxConfigBytes) {
        ConfigRead read;
        read.errors.push_back({0, QStringLiteral("larger than %1 bytes").arg(kMaxConfigBytes)});
        return read;
    }
    const QByteArray bytes = file.readAll();
    return ParseConfigText(std::string_view(bytes.constData(), bytes.size()),
                           QFileInfo(path).absolutePath());
}

}  // namespace ledsign::agent
