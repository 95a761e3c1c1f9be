#pragma once
// The project folder "LEDProject" and its settings file "LED.ini", plus the path rules of the
// Save and Save As commands.

#include <QDateTime>
#include <QString>

#include "ini_file.h"
#include "screen_params.h"

namespace ledsign {

inline const QString kProjectFolderName = QStringLiteral("LEDProject");
inline const QString kSettingsFileName = QStringLiteral("LED.ini");
inline const QString kScreenSection = QStringLiteral("SCREEN");
inline const QString kPortsSection = QStringLiteral("PORTS");

// "LEDProject" inside documentsDir, or inside the current directory when documentsDir is
// empty. Created when missing (a failure is ignored: later reads fall back to defaults).
QString ProjectFolderIn(const QString& documentsDir);
// The project folder of the current user.
QString DefaultProjectFolder();

// The screen keys and the last project's path in "LED.ini". Nothing is cached between calls
// except where a caller keeps the object.
class Settings {
  public:
    explicit Settings(const QString& projectFolder);

    const QString& folder() const { return folder_; }
    QString FilePath() const;

    // width, height, scanMode, OE, DataReversed into screen (defaults 128, 64, 49, 1, 0).
    void ReadScreenSettings(ScreenParams& screen) const;
    // Why LED.ini cannot be read (it is then taken as empty and never written); empty when it
    // reads or does not exist.
    QString ReadProblem() const;

    // Each write below re-reads the file, changes its keys and writes it back whole; false
    // when the file cannot be written, with the reason in *error when given.

    // scanMode, OE, DataReversed, width, height from screen.
    bool WriteScreenSettings(const ScreenParams& screen, QString* error = nullptr) const;
    // "profile": the last project's full path, possibly empty.
    QString ReadLastProject() const;
    bool WriteLastProject(const QString& path, QString* error = nullptr) const;
    // The "PORTS" section: COM number → device path overrides ("COM5=/dev/ttyUSB0").
    QList<std::pair<int, QString>> PortOverrides() const;
    // Maps COM `port` to `device` in "PORTS" (in place of the entry it had, however its key
    // was spelled) or removes its entry; the rest of the file stays as it was. False when the
    // file cannot be written (or, for removing, had no such entry).
    bool WritePortOverride(int port, const QString& device, QString* error = nullptr) const;
    bool RemovePortOverride(int port, QString* error = nullptr) const;

  private:
    QString folder_;
};

// "%Y-%m-%d-%H-%M-%S" of the given local time, without extension.
QString AutomaticProjectName(const QDateTime& localTime);
// Save As: ".pro" is appended unless the file name already ends with it (any case).
QString WithProjectExtension(const QString& path);
// Save of a project that has a file of its own: the path in "profile" when that file still
// exists; otherwise a new date-and-time name in the project folder, which becomes "profile".
QString ResolveSavePath(const Settings& settings, const QDateTime& now);

}  // namespace ledsign
