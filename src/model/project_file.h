#pragma once
// The project file (".pro"): XML, UTF-8 without byte-order mark or declaration, root
// "LEDProject" → "Screen" → "Program" → "Unit".

#include <QString>
#include <string>
#include <string_view>

#include "file_stamp.h"
#include "project_model.h"

namespace ledsign {

// Files larger than this are refused unread: a real project is a few hundred kilobytes.
inline constexpr qint64 kMaxProjectFileBytes = 32 * 1024 * 1024;

enum class LoadStatus {
    kOk,
    kUnreadable,      // the file cannot be opened or read, or is no regular file
    kTooLarge,        // larger than kMaxProjectFileBytes
    kNotWellFormed,   // not XML
    kDamaged,         // XML, but not a project this system accepts
    kTimeOutOfRange,  // an on/off time whose hour or minute cannot be a time of day
};

struct LoadResult {
    LoadStatus status = LoadStatus::kOk;
    // Where and why, for logs and the CLI: English for a file read and refused, the
    // operator's language (UTF-8) for a file that could not be read.
    std::string detail;
    // Where a document that is not well-formed goes wrong: its line, from 1; 0 when unknown.
    int line = 0;
    // The file holds no project at all (not XML, or XML of another kind), rather than a
    // damaged one.
    bool notAProject = false;

    explicit operator bool() const { return status == LoadStatus::kOk; }
};

// Writes the whole project to path atomically (temporary file, then rename): an interrupted
// or failed save leaves any previous file intact. Returns whether the file was written; when
// not, *reason (if given) says why in the operator's language. A document LoadProject would
// refuse (larger than kMaxProjectFileBytes) is never written. *written (if given) gets the
// stamp of the bytes written.
bool SaveProject(const ProjectModel& project, const QString& path, QString* reason = nullptr,
                 FileStamp* written = nullptr);
// The document SaveProject writes, as UTF-8 text.
std::string ProjectToXml(const ProjectModel& project);

// Reads a project file. On success the project's programs, numbering and stored screen
// fields are replaced by the file's (its card model, port, baud rate and data inversion are
// kept and used for placement); a file without programs gets the default program. Files in
// UTF-8, UTF-16/32 and in a declared charset (GB2312, GBK, …) are read; bytes that are not
// text in their encoding are refused. On any failure the project is left exactly as it was.
// *read (if given) gets the stamp of the bytes the project was read from.
LoadResult LoadProject(const QString& path, ProjectModel& project, FileStamp* read = nullptr);
// Why the file could not be read (UTF-8 in the operator's language, the system's reason
// included), for a second line under the damaged-file message; empty when the file was read
// and its content refused.
QString UnreadableReason(const LoadResult& result);
// The same from a document already in memory.
LoadResult LoadProjectFromBytes(std::string_view bytes, ProjectModel& project);

// Replaces empty names by the defaults so that every saved file can be read again.
QString SavedScreenName(const ScreenParams& screen);

}  // namespace ledsign
