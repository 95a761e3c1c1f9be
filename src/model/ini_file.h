#pragma once
// A classic INI file ("[SECTION]" then "key=value" lines), read and written the way the
// Windows private-profile functions treat it: section and key names ignore case, values are
// trimmed, and writing a key keeps every other line as it was.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ledsign {

class IniFile {
  public:
    // Reads path if it exists; a missing or unreadable file behaves as an empty one.
    explicit IniFile(QString path);

    const QString& path() const { return path_; }
    // False when the file exists but could not be read whole (no read access, or far larger
    // than any settings file): its values are unknown, and Save refuses to replace them.
    bool intact() const { return intact_; }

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
    // or when the file was not intact (writing would lose every line it could not read).
    bool Save() const;

    // Parses INI text (for tests and the fuzzer).
    void ParseText(const QString& text);
    QString ToText() const;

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
};

// Decodes a settings file: UTF-8 when it is valid UTF-8, else the ANSI code page (GBK) that
// older files were written in.
QString DecodeSettingsText(const QByteArray& bytes);

}  // namespace ledsign
