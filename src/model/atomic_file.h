#pragma once
// Replacing a file as a whole: the new content goes to a temporary file in the same folder,
// which is renamed over the old one only when every byte has been written. An interrupted or
// failed write (full disk, no permission) leaves the old file as it was.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace ledsign {

// Opens file for an atomic replace. Unbuffered, so that a failing write is reported by the
// write itself instead of being lost in a flush at commit time.
bool OpenAtomic(QSaveFile& file);

// Writes bytes to path atomically; false (old file untouched) when anything fails.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace ledsign
