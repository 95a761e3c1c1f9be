/*
 * Writes command outputs through QSaveFile, so that a target file is replaced only when its commit
 * succeeds and a failed write leaves the earlier file. WriteAll opens and fills a save file
 * without committing it, and each caller decides when to commit; this lets WriteBytePair fill both
 * files before committing either. Every failure prints its reason through Fail.
 */
#include "output_files.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

#include "cli_command.h"
#include "model/atomic_file.h"

namespace ledsign::cli {

namespace {

// Commit is the step that replaces the target file; its error string explains why that failed.
bool Commit(QSaveFile& file, const QString& path) {
    if (!file.commit()) {
        Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// error comes from the file after a failed open, or from WriteFully after a failed write; one
// message covers both cases.
bool WriteAll(QSaveFile& file, const ByteVector& bytes) {
    QString error;
    if (!OpenAtomic(file)) {
        error = file.errorString();
    } else if (WriteFully(file, reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qint64>(bytes.size()), &error)) {
        return true;
    }
    Fail(QStringLiteral("cannot write %1: %2").arg(file.fileName(), error));
    return false;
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
    if (!WriteAll(file, bytes)) {
        // Discards the temporary file, so no commit is attempted.
        file.cancelWriting();
        return false;
    }
    return Commit(file, path);
}

bool WriteBytePair(const QString& folder, const NamedBytes& first, const NamedBytes& second) {
    const QDir dir(folder);
    QSaveFile a(dir.filePath(first.name));
    QSaveFile b(dir.filePath(second.name));
    // The && chain stops at the first failure; both files are filled before either is committed,
    // so a write error replaces neither.
    const bool written = WriteAll(a, first.bytes) && WriteAll(b, second.bytes) &&
                         Commit(a, a.fileName()) && Commit(b, b.fileName());
    if (!written) {
        a.cancelWriting();
        b.cancelWriting();
        // Both names are removed, including one already committed when only the second commit
        // failed, so that no mixed pair remains.
        QFile::remove(a.fileName());
        QFile::remove(b.fileName());
    }
    return written;
}

bool WritePng(const QString& folder, const QString& name, const QImage& image) {
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    // The image is saved into the open save file; a failure in either step is reported with the
    // file's error string.
    if (!OpenAtomic(file) || !image.save(&file, "PNG")) {
        Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return Commit(file, path);
}

bool RemoveEarlierOutputs(const QString& folder, std::initializer_list<QRegularExpression> names) {
    QDir dir(folder);
    // Hidden and system files are listed too, so a matching output is found whatever its
    // attributes.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const bool ours =
            std::any_of(names.begin(), names.end(),
                        [&](const QRegularExpression& re) { return re.match(entry).hasMatch(); });
        // Stops at the first file that cannot be removed; matches already removed before it stay
        // gone.
        if (ours && !dir.remove(entry)) {
            Fail(QStringLiteral("cannot remove the earlier output %1").arg(dir.filePath(entry)));
            return false;
        }
    }
    return true;
}

}  // namespace ledsign::cli
