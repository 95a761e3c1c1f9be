/*
 * Keeps an INI file as its list of text lines, so that an edit changes only the lines it touches.
 * The constructor reads the file within a size bound, detects its encoding (byte-order mark,
 * unmarked UTF-16, valid UTF-8, else ANSI), decodes it and splits it into lines. Lookups scan
 * those lines section by section, and setters rewrite, insert or drop single lines. ToBytes joins
 * the lines again with the line end and encoding the file was read in, and Save writes them
 * atomically unless the read failed.
 */
#include "ini_file.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>

#include "ansi_codec.h"
#include "atomic_file.h"
#include "bounded_file.h"
#include "decimal.h"

namespace ledsign {

namespace {

// "[name]" → name; empty optional when the line is not a section header.
std::optional<QString> SectionName(const QString& line) {
    const QString t = line.trimmed();
    // A header must start with '[' after trimming, and anything after the first ']' is ignored: "[
    // Main ] ; x" gives "Main". A lone "[" is too short to count.
    if (t.size() < 2 || !t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// A value in a pair of double or single quotes, which reading drops.
bool HasSurroundingQuotes(const QString& value) {
    // The size check keeps a value that is a single quote character from counting as a pair.
    return value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"')) ||
                                 (value.startsWith(u'\'') && value.endsWith(u'\'')));
}

// Splits "key = value" at the first '='; false when the line has none.
bool SplitEntry(const QString& line, QString& key, QString& value) {
    // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c". The value is trimmed
    // before its quotes are checked, and only one pair is dropped.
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
    // Leading blanks are allowed before ';' or '#'. Callers test this before SplitEntry, so ";
    // a=b" is never taken as a key.
    const QString t = line.trimmed();
    return t.startsWith(u';') || t.startsWith(u'#');
}

}  // namespace

namespace {

bool IsValidUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);  // decoding happens on conversion
    return !utf8.hasError();
}

// UTF-16 without a mark: an INI file is mostly ASCII, so every other byte is zero.
std::optional<IniEncoding> UnmarkedUtf16(const QByteArray& bytes) {
    // An empty or odd-length buffer cannot be whole UTF-16 code units.
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        evenZeros += bytes[i] == '\0' ? 1 : 0;
        oddZeros += bytes[i + 1] == '\0' ? 1 : 0;
    }
    const qsizetype units = bytes.size() / 2;
    // Example: "a=1" in UTF-16LE is 61 00 3D 00 31 00, so there are 3 units, oddZeros is 3 and
    // evenZeros is 0. Since 3*2 > 3, it is little-endian. A single zero on the other side rules
    // out that order.
    if (oddZeros * 2 > units && evenZeros == 0)
        return IniEncoding::kUtf16Le;
    if (evenZeros * 2 > units && oddZeros == 0)
        return IniEncoding::kUtf16Be;
    return std::nullopt;
}

// Decodes with a byte-order mark at the start dropped.
QString Decode(const QByteArray& bytes, QStringDecoder::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

}  // namespace

IniEncoding DetectSettingsEncoding(const QByteArray& bytes) {
    // The marks are checked first, so a marked file never reaches the guessing steps.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return IniEncoding::kUtf8Bom;
    if (bytes.startsWith("\xFF\xFE"))
        return IniEncoding::kUtf16Le;
    if (bytes.startsWith("\xFE\xFF"))
        return IniEncoding::kUtf16Be;
    if (const auto utf16 = UnmarkedUtf16(bytes))
        return *utf16;
    // Plain ASCII has no zero bytes, so it passes the UTF-16 test and lands here as UTF-8. An
    // empty file is also UTF-8.
    return IsValidUtf8(bytes) ? IniEncoding::kUtf8 : IniEncoding::kAnsi;
}

QString DecodeSettingsText(const QByteArray& bytes) {
    switch (DetectSettingsEncoding(bytes)) {
        case IniEncoding::kUtf8:
        case IniEncoding::kUtf8Bom:
            return Decode(bytes, QStringDecoder::Utf8);
        case IniEncoding::kUtf16Le:
            return Decode(bytes, QStringDecoder::Utf16LE);
        case IniEncoding::kUtf16Be:
            return Decode(bytes, QStringDecoder::Utf16BE);
        case IniEncoding::kAnsi:
            break;
    }
    // Only kAnsi reaches here; its bytes go to the GBK converter.
    return FromAnsi(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

IniFile::IniFile(QString path) : path_(std::move(path)) {
    const FileRead read = ReadRegularFile(path_, kMaxSettingsFileBytes);
    // A missing file stays empty and intact, with UTF-8 and CRLF as defaults, so Save creates it.
    if (read.status == FileReadStatus::kCannotOpen && read.error == ENOENT)
        return;
    // Any other read failure leaves no lines, and the file is marked not intact so Save will not
    // overwrite what could not be read.
    if (!read) {
        intact_ = false;
        readProblem_ = FileReadFailureText(read, kMaxSettingsFileBytes);
        return;
    }
    encoding_ = DetectSettingsEncoding(read.bytes);
    ParseText(DecodeSettingsText(read.bytes));
}

void IniFile::ParseText(const QString& text) {
    // The first line break tells how the file ends its lines; a file without one gets CRLF.
    if (const qsizetype lf = text.indexOf(u'\n'); lf >= 0)
        lineEnd_ = lf > 0 && text[lf - 1] == u'\r' ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString normalized = text;
    // CRLF is folded to LF before splitting, so "a\r\nb\r\n" becomes "a\nb\n" and splits to "a",
    // "b", "".
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines_ = normalized.split(u'\n');
    // The empty tail left by a final line break is dropped, and ToText adds that break back.
    // "a\n\n" keeps one empty line and round-trips.
    if (!lines_.isEmpty() && lines_.back().isEmpty())
        lines_.removeLast();
}

QString IniFile::ToText() const {
    QString text;
    // Every line, the last included, is followed by lineEnd_.
    for (const QString& line : lines_) {
        text += line;
        text += lineEnd_;
    }
    return text;
}

QByteArray IniFile::ToBytes() const {
    const QString text = ToText();
    switch (encoding_) {
        case IniEncoding::kUtf8Bom:
            // A file read with the UTF-8 mark gets the mark back.
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        case IniEncoding::kUtf16Le:
        case IniEncoding::kUtf16Be: {
            // Always with its mark: the Windows profile functions read UTF-16 only with one.
            QStringEncoder encoder(encoding_ == IniEncoding::kUtf16Le ? QStringEncoder::Utf16LE
                                                                      : QStringEncoder::Utf16BE,
                                   QStringEncoder::Flag::WriteBom);
            return encoder.encode(text);
        }
        case IniEncoding::kUtf8:
        case IniEncoding::kAnsi:
            break;
    }
    return text.toUtf8();
}

int IniFile::FindSection(const QString& section) const {
    // The first header that matches wins, ignoring case; a later duplicate section is never read
    // or written by lookups.
    for (int i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i]);
        if (name && name->compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::FindKey(int sectionLine, const QString& key) const {
    // The search stops at the next header. The first matching key wins, and comment lines are
    // skipped.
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
    // FindKey only returns lines that split, so this call always succeeds.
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
        // A line such as "=x" has an empty key and is left out.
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
    // A missing section is appended at the end of the file, header first.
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
    // Example: with lines "[A]", "x=1", "", "[B]", the scan stops at "[B]" (3) and steps back over
    // the blank to 2. "y=2" lands after "x=1", and the blank stays before "[B]".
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
    // The removal runs backwards for the same reason as in ReplaceValue.
    for (qsizetype i = found.size() - 1; i >= 0; --i)
        lines_.removeAt(found[i]);
    return !found.isEmpty();
}

bool IniFile::Save(QString* error) const {
    // Refusing here keeps the on-disk content that could not be read.
    if (!intact_) {
        if (error != nullptr)
            *error = readProblem_;
        return false;
    }
    // QSaveFile follows a symbolic link and replaces its target, so the link stays a link.
    return WriteFileAtomically(path_, ToBytes(), error);
}

}  // namespace ledsign
