/*
 * Writes a file through QSaveFile in three steps. OpenAtomic opens it unbuffered, WriteFully
 * pushes bytes straight to the descriptor so the system's errno reaches the caller, and commit
 * renames only after both succeeded. Any failure cancels writing, so the temporary file is
 * discarded.
 */
#include "model/atomic_file.h"

#include <unistd.h>

#include <cerrno>

#include "model/bounded_file.h"

namespace ledsign {

bool OpenAtomic(QSaveFile& file) {
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool WriteFully(QFileDevice& file, const char* data, qint64 size, QString* error) {
    const int fd = file.handle();
    // Without a descriptor it falls back to Qt's write, whose failure reason comes only from
    // errorString.
    if (fd < 0) {
        if (file.write(data, size) == size)
            return true;
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes with no errno counts as EIO, so the loop cannot spin forever.
        if (n <= 0) {
            if (error != nullptr)
                *error = SystemErrorText(n < 0 ? errno : EIO);
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile file(path);
    if (OpenAtomic(file) && WriteFully(file, bytes.constData(), bytes.size(), error) &&
        file.commit()) {
        return true;
    }
    // Only the write gives its own reason; opening and committing leave theirs in the file.
    if (error != nullptr && error->isEmpty())
        *error = file.errorString();
    file.cancelWriting();
    return false;
}

}  // namespace ledsign
