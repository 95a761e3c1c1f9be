#pragma once
// Reading a whole file that came from outside (a project, an ".rtf" to load) without letting it
// hang or exhaust the program: only regular files are read, and only up to a bound. The file is
// opened without blocking and checked before a byte is read, so a FIFO, a device such as
// /dev/zero or a directory is refused at once. Any thread.

#include <QByteArray>
#include <QString>

namespace ledsign {

enum class FileReadStatus {
    kOk,
    kCannotOpen,      // open(2) failed; `error` holds errno
    kNotRegularFile,  // a FIFO, device, socket or directory
    kTooLarge,        // more than the bound
    kReadFailed,      // read(2) failed; `error` holds errno
};

struct FileRead {
    FileReadStatus status = FileReadStatus::kOk;
    int error = 0;  // errno for kCannotOpen and kReadFailed
    QByteArray bytes;

    explicit operator bool() const { return status == FileReadStatus::kOk; }
};

// The whole content of the regular file at path, when it holds at most maxBytes.
FileRead ReadRegularFile(const QString& path, qint64 maxBytes);

// Why the read failed, in the operator's language, with the system's own words where it gave
// any ("不是普通文件", "文件大于 32 MiB", "无法打开（No such file or directory）"). maxBytes is the
// bound the read was given.
QString FileReadFailureText(const FileRead& read, qint64 maxBytes);

// The system's text for an errno (strerror, thread-safe).
QString SystemErrorText(int error);

}  // namespace ledsign
