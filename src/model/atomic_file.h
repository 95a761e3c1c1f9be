#pragma once
// Replacing a file as a whole: the new content goes to a temporary file in the same folder,
// which is renamed over the old one only when every byte has been written. An interrupted or
// failed write (full disk, no permission) leaves the old file as it was.

#include <QByteArray>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

namespace ledsign {

// Opens file for an atomic replace. Unbuffered, so that a failing write is reported by the
// write itself instead of being lost in a flush at commit time.
bool OpenAtomic(QSaveFile& file);

// Writes size bytes to a file opened by OpenAtomic, retrying short writes. False when the
// system refuses (full disk, file size limit), with its reason ("File too large") in *error:
// Qt's own text for a write that failed after a short one is only "Unknown error".
bool WriteFully(QFileDevice& file, const char* data, qint64 size, QString* error = nullptr);

// Writes bytes to path atomically; false (old file untouched) when anything fails, with the
// system's reason in *error when error is given.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace ledsign
