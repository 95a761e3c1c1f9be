/*
 * Turns bytes or a file into a FileStamp: a SHA-256 digest of content that could be read,
 * otherwise a kind that tells a missing file from an unreadable one.
 */
#include "model/file_stamp.h"

#include <QCryptographicHash>
#include <cerrno>

#include "model/bounded_file.h"

namespace ledsign {

FileStamp StampOfBytes(QByteArrayView bytes) {
    return {FileStamp::Kind::kContent, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}

FileStamp StampOfFile(const QString& path, qint64 maxBytes) {
    const FileRead read = ReadRegularFile(path, maxBytes);
    if (read)
        return StampOfBytes(read.bytes);
    // Only a failed open with ENOENT counts as missing; any other failure is unreadable.
    if (read.status == FileReadStatus::kCannotOpen && read.error == ENOENT)
        return {FileStamp::Kind::kMissing, {}};
    return {FileStamp::Kind::kUnreadable, {}};
}

}  // namespace ledsign
