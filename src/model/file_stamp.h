#pragma once
// What a window last knew of a file's content, so that a save can tell whether another window
// or program has written the file since. The content itself is compared (by digest), not its
// time: two saves within one second, or a copy that keeps the time, are still told apart. Any
// thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ledsign {

struct FileStamp {
    enum class Kind {
        kNone,        // nothing known yet (an untitled project)
        kMissing,     // the file does not exist
        kUnreadable,  // it exists but could not be read whole
        kContent,     // `digest` of its bytes
    };
    Kind kind = Kind::kNone;
    QByteArray digest;

    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOfBytes(QByteArrayView bytes);
// Reads the file (regular files only, up to maxBytes, never blocking).
FileStamp StampOfFile(const QString& path, qint64 maxBytes);

}  // namespace ledsign
