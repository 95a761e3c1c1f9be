/*
 * Locates the project folder and reads and writes its LED.ini through IniFile, opening the file
 * afresh on every call, so each read sees the disk and each write re-reads, edits and saves the
 * whole file. Screen keys and the last project path live in SCREEN, and COM device overrides live
 * in PORTS, matched by COM number rather than by key spelling. The free functions derive project
 * file names: a timestamp name for an automatic save and the .pro ending for Save As.
 */
#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ledsign {

QString ProjectFolderIn(const QString& documentsDir) {
    const QString base = documentsDir.isEmpty() ? QDir::currentPath() : documentsDir;
    const QString folder = QDir(base).filePath(kProjectFolderName);
    QDir().mkpath(folder);
    return folder;
}

QString DefaultProjectFolder() {
    return ProjectFolderIn(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

Settings::Settings(const QString& projectFolder) : folder_(projectFolder) {}

QString Settings::FilePath() const {
    return QDir(folder_).filePath(kSettingsFileName);
}

namespace {

// A size beyond what a project file may hold is treated as missing: a project made with it
// could be saved but never opened again.
int ScreenDots(const IniFile& ini, const QString& key, int fallback) {
    const int dots = ini.Int(kScreenSection, key, fallback);
    // Example: width=5000 or width=-1 gives 128, while width=4096 is kept.
    return dots >= 0 && dots <= kMaxScreenDots ? dots : fallback;
}

}  // namespace

void Settings::ReadScreenSettings(ScreenParams& screen) const {
    const IniFile ini(FilePath());
    screen.Width = ScreenDots(ini, QStringLiteral("width"), 128);
    screen.Height = ScreenDots(ini, QStringLiteral("height"), 64);
    screen.ScanMode = ini.Int(kScreenSection, QStringLiteral("scanMode"), 49);
    screen.OE = ini.Int(kScreenSection, QStringLiteral("OE"), 1);
    screen.DataReversed = ini.Int(kScreenSection, QStringLiteral("DataReversed"), 0);
}

QString Settings::ReadProblem() const {
    return IniFile(FilePath()).readProblem();
}

bool Settings::WriteScreenSettings(const ScreenParams& screen, QString* error) const {
    IniFile ini(FilePath());
    ini.SetValue(kScreenSection, QStringLiteral("scanMode"), QString::number(screen.ScanMode));
    ini.SetValue(kScreenSection, QStringLiteral("OE"), QString::number(screen.OE));
    ini.SetValue(kScreenSection, QStringLiteral("DataReversed"),
                 QString::number(screen.DataReversed));
    ini.SetValue(kScreenSection, QStringLiteral("width"), QString::number(screen.Width));
    ini.SetValue(kScreenSection, QStringLiteral("height"), QString::number(screen.Height));
    return ini.Save(error);
}

QString Settings::ReadLastProject() const {
    return IniFile(FilePath()).String(kScreenSection, QStringLiteral("profile"), QString());
}

bool Settings::WriteLastProject(const QString& path, QString* error) const {
    IniFile ini(FilePath());
    ini.SetValue(kScreenSection, QStringLiteral("profile"), path);
    return ini.Save(error);
}

namespace {

// The COM number a "PORTS" key names ("COM5", "com05"); 0 for any other key.
int PortKeyNumber(const QString& key) {
    if (!key.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    // mid(3) drops the prefix; "com05" gives 5, while "COM", "COM0" and "COM1025" give 0.
    const int number = key.mid(3).toInt(&ok);
    return ok && number >= 1 && number <= 1024 ? number : 0;
}

}  // namespace

QList<std::pair<int, QString>> Settings::PortOverrides() const {
    QList<std::pair<int, QString>> ports;
    for (const auto& [key, value] : IniFile(FilePath()).Section(kPortsSection)) {
        // Entries with an empty device are skipped; two keys naming one number, such as COM5 and
        // com05, both yield a pair.
        if (const int number = PortKeyNumber(key); number != 0 && !value.isEmpty())
            ports.append({number, value});
    }
    return ports;
}

bool Settings::WritePortOverride(int port, const QString& device, QString* error) const {
    IniFile ini(FilePath());
    // The predicate matches by number, and COM%1 is the spelling given for the entry written.
    ini.ReplaceValue(
        kPortsSection, [port](const QString& key) { return PortKeyNumber(key) == port; },
        QStringLiteral("COM%1").arg(port), device);
    return ini.Save(error);
}

bool Settings::RemovePortOverride(int port, QString* error) const {
    IniFile ini(FilePath());
    // Short-circuit: when no key matched, nothing is saved and false is returned.
    return ini.RemoveKeys(kPortsSection, [port](const QString& key) {
        return PortKeyNumber(key) == port;
    }) && ini.Save(error);
}

QString AutomaticProjectName(const QDateTime& localTime) {
    // Every field is zero-padded and separated by hyphens, so names sort in time order and contain
    // no colon.
    return localTime.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"));
}

QString WithProjectExtension(const QString& path) {
    // Only the name's ending counts: a ".pro" inside a folder name or in "a.prox" would leave
    // a file the Open dialog's filter hides.
    return path.endsWith(QStringLiteral(".pro"), Qt::CaseInsensitive)
               ? path
               : path + QStringLiteral(".pro");
}

QString ResolveSavePath(const Settings& settings, const QDateTime& now) {
    const QString last = settings.ReadLastProject();
    // An empty profile, a missing file or a path naming a directory falls through to a new name.
    if (!last.isEmpty() && QFileInfo(last).isFile())
        return last;
    const QString path =
        QDir(settings.folder()).filePath(AutomaticProjectName(now) + QStringLiteral(".pro"));
    // Storing the new path lets the next Save reuse it once the file exists.
    settings.WriteLastProject(path);
    return path;
}

}  // namespace ledsign
