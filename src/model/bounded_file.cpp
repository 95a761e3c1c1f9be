/*
 * Reads an outside file into memory under a size bound and turns each failure into operator text.
 * ReadRegularFile opens without blocking and uses fstat to refuse non-regular or oversized files
 * before reading. It then reads until end of file into a buffer that never grows past maxBytes +
 * 1. Descriptor closes the file on every return path. FileReadFailureText maps each status to a
 * translated message, adding the strerror text where an errno was kept.
 */
#include "model/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace ledsign {

namespace {

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Builds a failed result with empty bytes; error stays 0 for statuses that carry no errno.
FileRead Failed(FileReadStatus status, int error = 0) {
    FileRead read;
    read.status = status;
    read.error = error;
    return read;
}

// Whole mebibytes print as MiB, e.g. 33554432 gives "32 MiB"; any other size, e.g. 1000, prints as
// a translated byte count.
QString SizeText(qint64 bytes) {
    constexpr qint64 kMiB = 1024 * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / kMiB);
    return QCoreApplication::translate("BoundedFile", "%1 字节").arg(bytes);
}

}  // namespace

QString SystemErrorText(int error) {
    char text[256] = {};
    // The GNU strerror_r returns its text, which need not be in `text`.
    const char* result = strerror_r(error, text, sizeof text);
    return QString::fromLocal8Bit(result != nullptr ? result : "");
}

FileRead ReadRegularFile(const QString& path, qint64 maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const QByteArray name = QFile::encodeName(path);
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return Failed(FileReadStatus::kCannotOpen, errno);
    struct stat info = {};
    if (::fstat(fd.get(), &info) != 0)
        return Failed(FileReadStatus::kReadFailed, errno);
    if (!S_ISREG(info.st_mode))
        return Failed(FileReadStatus::kNotRegularFile);
    // This only checks the size at open time; the loop below checks again, because the file may
    // still grow while it is read.
    if (info.st_size > maxBytes)
        return Failed(FileReadStatus::kTooLarge);

    FileRead read;
    // One byte more than allowed tells a file that grew since fstat from one that did not.
    read.bytes.resize(static_cast<qsizetype>(info.st_size) + 1);
    qsizetype used = 0;
    for (;;) {
        // When the buffer is full and already holds more than maxBytes, the file grew past the
        // bound. Otherwise the buffer doubles plus 4096, capped at maxBytes + 1. Example: maxBytes
        // 100, st_size 10 gives a buffer of 11; if 11 bytes arrive, it grows to min(101, 4118) =
        // 101.
        if (used == read.bytes.size()) {
            if (used > maxBytes)
                return Failed(FileReadStatus::kTooLarge);
            read.bytes.resize(std::min<qint64>(maxBytes + 1, 2 * used + 4096));
        }
        const ssize_t n = ::read(fd.get(), read.bytes.data() + used,
                                 static_cast<size_t>(read.bytes.size() - used));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Failed(FileReadStatus::kReadFailed, errno);
        }
        if (n == 0)
            break;
        used += n;
    }
    if (used > maxBytes)
        return Failed(FileReadStatus::kTooLarge);
    read.bytes.truncate(used);
    return read;
}

QString FileReadFailureText(const FileRead& read, qint64 maxBytes) {
    switch (read.status) {
        case FileReadStatus::kOk:
            return {};
        case FileReadStatus::kCannotOpen:
            return QCoreApplication::translate("BoundedFile", "无法打开（%1）")
                .arg(SystemErrorText(read.error));
        case FileReadStatus::kNotRegularFile:
            return QCoreApplication::translate("BoundedFile", "不是普通文件");
        case FileReadStatus::kTooLarge:
            return QCoreApplication::translate("BoundedFile", "文件大于 %1")
                .arg(SizeText(maxBytes));
        case FileReadStatus::kReadFailed:
            return QCoreApplication::translate("BoundedFile", "读取失败（%1）")
                .arg(SystemErrorText(read.error));
    }
    // Only a value outside the enum reaches here, and it gets empty text like kOk.
    return {};
}

}  // namespace ledsign
