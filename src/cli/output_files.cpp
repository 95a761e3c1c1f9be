#include "output_files.h"

#include <QDir>
#include <QSaveFile>

#include "cli_command.h"
#include "model/atomic_file.h"

namespace ledsign::cli {

namespace {

bool Commit(QSaveFile& file, const QString& path) {
    if (!file.commit()) {
        Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

}  // namespace

bool EnsureFolder(const QString& folder) {
    if (QDir().mkpath(folder))
        return true;
    Fail(QStringLiteral("cannot create the folder %1").arg(folder));
    return false;
}

bool WriteBytes(const QString& folder, const QString& name, const ByteVector& bytes) {
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (!OpenAtomic(file) ||
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return Commit(file, path);
}

bool WritePng(const QString& folder, const QString& name, const QImage& image) {
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (!OpenAtomic(file) || !image.save(&file, "PNG")) {
        Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return Commit(file, path);
}

}  // namespace ledsign::cli
