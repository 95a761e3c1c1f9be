#include "ini_file.h"

#include <QFile>
#include <QStringDecoder>

#include "ansi_codec.h"
#include "atomic_file.h"
#include "decimal.h"

namespace ledsign {

namespace {

// "[name]" → name; empty optional when the line is not a section header.
std::optional<QString> SectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// A value in a pair of double or single quotes, which reading drops.
bool HasSurroundingQuotes(const QString& value) {
    return value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"')) ||
                                 (value.startsWith(u'\'') && value.endsWith(u'\'')));
}

// Splits "key = value" at the first '='; false when the line has none.
bool SplitEntry(const QString& line, QString& key, QString& value) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    if (HasSurroundingQuotes(value))
        value = value.mid(1, value.size() - 2);
    return true;
}

bool IsComment(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(u';') || t.startsWith(u'#');
}

}  // namespace

QString DecodeSettingsText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromAnsi(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

IniFile::IniFile(QString path) : path_(std::move(path)) {
    QFile file(path_);
    if (!file.exists())
        return;
    // Settings files are tiny; a huge one is not ours and is treated as empty.
    if (file.open(QIODevice::ReadOnly) && file.size() <= 1024 * 1024) {
        ParseText(DecodeSettingsText(file.readAll()));
        return;
    }
    intact_ = false;
}

void IniFile::ParseText(const QString& text) {
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines_ = normalized.split(u'\n');
    if (!lines_.isEmpty() && lines_.back().isEmpty())
        lines_.removeLast();
}

QString IniFile::ToText() const {
    QString text;
    for (const QString& line : lines_) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

int IniFile::FindSection(const QString& section) const {
    for (int i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i]);
        if (name && name->compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::FindKey(int sectionLine, const QString& key) const {
    for (int i = sectionLine + 1; i < lines_.size(); ++i) {
        if (SectionName(lines_[i]))
            break;
        QString k;
        QString v;
        if (!IsComment(lines_[i]) && SplitEntry(lines_[i], k, v) &&
            k.compare(key, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

std::optional<QString> IniFile::Value(const QString& section, const QString& key) const {
    const int s = FindSection(section);
    if (s < 0)
        return std::nullopt;
    const int k = FindKey(s, key);
    if (k < 0)
        return std::nullopt;
    QString name;
    QString value;
    SplitEntry(lines_[k], name, value);
    return value;
}

QString IniFile::String(const QString& section, const QString& key, const QString& fallback) const {
    return Value(section, key).value_or(fallback);
}

int IniFile::Int(const QString& section, const QString& key, int fallback) const {
    const auto value = Value(section, key);
    if (!value)
        return fallback;
    return ParseLeadingDigits(value->toStdString());
}

QList<std::pair<QString, QString>> IniFile::Section(const QString& section) const {
    QList<std::pair<QString, QString>> entries;
    const int s = FindSection(section);
    if (s < 0)
        return entries;
    for (int i = s + 1; i < lines_.size(); ++i) {
        if (SectionName(lines_[i]))
            break;
        QString k;
        QString v;
        if (!IsComment(lines_[i]) && SplitEntry(lines_[i], k, v) && !k.isEmpty()) {
            entries.append({k, v});
        }
    }
    return entries;
}

namespace {

// "key=value" as reading gives the value back.
QString EntryLine(const QString& key, const QString& value) {
    // A line break in a value would turn its tail into a key of its own.
    QString clean = value;
    clean.remove(u'\r');
    clean.remove(u'\n');
    // Reading trims a value and drops one pair of surrounding quotes: quote a value that
    // either would change, so a path ending in a space reads back as written.
    if (clean != clean.trimmed() || HasSurroundingQuotes(clean))
        clean = u'"' + clean + u'"';
    return key + u'=' + clean;
}

}  // namespace

void IniFile::SetValue(const QString& section, const QString& key, const QString& value) {
    const QString line = EntryLine(key, value);
    int s = FindSection(section);
    if (s < 0) {
        lines_.append(u'[' + section + u']');
        lines_.append(line);
        return;
    }
    const int k = FindKey(s, key);
    if (k >= 0) {
        lines_[k] = line;
        return;
    }
    int end = s + 1;
    while (end < lines_.size() && !SectionName(lines_[end]))
        ++end;
    // Keep blank lines that separate sections after the new key.
    while (end > s + 1 && lines_[end - 1].trimmed().isEmpty())
        --end;
    lines_.insert(end, line);
}

QList<int> IniFile::KeyLines(const QString& section,
                             const std::function<bool(const QString&)>& same) const {
    QList<int> found;
    const int s = FindSection(section);
    if (s < 0)
        return found;
    for (int i = s + 1; i < lines_.size() && !SectionName(lines_[i]); ++i) {
        QString k;
        QString v;
        if (!IsComment(lines_[i]) && SplitEntry(lines_[i], k, v) && same(k))
            found.append(i);
    }
    return found;
}

void IniFile::ReplaceValue(const QString& section, const std::function<bool(const QString&)>& same,
                           const QString& key, const QString& value) {
    const QList<int> found = KeyLines(section, same);
    if (found.isEmpty())
        return SetValue(section, key, value);
    for (qsizetype i = found.size() - 1; i > 0; --i)
        lines_.removeAt(found[i]);
    lines_[found.front()] = EntryLine(key, value);
}

bool IniFile::RemoveKeys(const QString& section, const std::function<bool(const QString&)>& same) {
    const QList<int> found = KeyLines(section, same);
    for (qsizetype i = found.size() - 1; i >= 0; --i)
        lines_.removeAt(found[i]);
    return !found.isEmpty();
}

bool IniFile::Save() const {
    if (!intact_)
        return false;
    return WriteFileAtomically(path_, ToText().toUtf8());
}

}  // namespace ledsign
