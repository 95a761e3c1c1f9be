#pragma once
// A classic INI file ("[SECTION]" then "key=value" lines), read and written the way the
// Windows private-profile functions treat it: section and key names ignore case, values are
// trimmed, and writing a key keeps every other line as it was. A file is written back in the
// encoding and with the line ends it was read in; a symbolic link stays a link and its target
// is replaced atomically.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ledsign {

// Settings files are tiny; anything larger is not one of ours.
inline constexpr qint64 kMaxSettingsFileBytes = 1024 * 1024;

// How the file's text is stored, so that a write gives it back as it came.
enum class IniEncoding {
    kUtf8,  // also plain ASCII, and what a new file gets
    kUtf8Bom,
    kUtf16Le,  // with its byte-order mark, as Windows editors write it
    kUtf16Be,
    kAnsi,  // the GBK code page of older files; written back as UTF-8, which reads the same
};

class IniFile {
  public:
    // Reads path if it exists; a missing or unreadable file behaves as an empty one. The read
    // never blocks or grows without bound: a FIFO, a device or a file larger than
    // kMaxSettingsFileBytes counts as unreadable.
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    // False when the file exists but could not be read whole (no read access, not a regular
    // file, or far larger than any settings file): its values are unknown, and Save refuses to
    // replace them.
    bool intact() const { return intact_; }
    // Why the file could not be read, in the operator's language; empty when intact.
    const QString& readProblem() const { return readProblem_; }
    IniEncoding encoding() const { return encoding_; }

    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString String(const QString& section, const QString& key, const QString& fallback) const;
    // The value's leading decimal digits (no digits: 0); fallback when the key is missing.
    int Int(const QString& section, const QString& key, int fallback) const;
    // Every key=value pair of a section, in file order.
    QList<std::pair<QString, QString>> Section(const QString& section) const;

    // Sets a key in memory (adding the section and key when missing).
    void SetValue(const QString& section, const QString& key, const QString& value);
    // Sets key=value in place of the first line of the section whose key `same` accepts and
    // drops that key's other lines (a key spelled two ways, or written twice); adds it as
    // SetValue does when there is none. Comments and other keys stay where they are.
    void ReplaceValue(const QString& section, const std::function<bool(const QString&)>& same,
                      const QString& key, const QString& value);
    // Drops every line of the section whose key `same` accepts; false when there was none.
    bool RemoveKeys(const QString& section, const std::function<bool(const QString&)>& same);
    // Writes the file atomically, creating it when missing. False when it cannot be written,
    // or when the file was not intact (writing would lose every line it could not read), with
    // the reason in *error when given.
    bool Save(QString* error = nullptr) const;

    // Parses INI text (for tests and the fuzzer); the line ends found become the ones written.
    void ParseText(const QString& text);
    QString ToText() const;
    // The bytes Save writes: ToText in the file's encoding.
    QByteArray ToBytes() const;

  private:
    // Lines of the section whose key `same` accepts, in file order.
    QList<int> KeyLines(const QString& section,
                        const std::function<bool(const QString&)>& same) const;
    // Index of the section header line, or -1.
    int FindSection(const QString& section) const;
    // Index of the key's line inside the section starting at sectionLine, or -1.
    int FindKey(int sectionLine, const QString& key) const;

    QString path_;
    QStringList lines_;
    bool intact_ = true;
    QString readProblem_;
    IniEncoding encoding_ = IniEncoding::kUtf8;
    QString lineEnd_ = QStringLiteral("\r\n");
};

// The encoding of a settings file's bytes: a byte-order mark says it; UTF-16 without one is
// told by its zero bytes; else UTF-8 when valid, else the ANSI code page (GBK).
IniEncoding DetectSettingsEncoding(const QByteArray& bytes);
// Decodes a settings file in the encoding DetectSettingsEncoding finds (any mark dropped).
QString DecodeSettingsText(const QByteArray& bytes);

}  // namespace ledsign
