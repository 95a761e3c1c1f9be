#pragma once
// Writing the files of compile, render and preview into an output folder, each atomically, so
// that the folder holds exactly what one run wrote. Each function prints why on failure.

#include <QByteArray>
#include <QImage>
#include <QRegularExpression>
#include <QString>

#include "model/area.h"

namespace ledsign::cli {

struct NamedBytes {
    QString name;
    const ByteVector& bytes;
};

// Creates the folder when missing; prints why and returns false when it cannot.
bool EnsureFolder(const QString& folder);
// Writes bytes to folder/name atomically; prints why and returns false on failure.
bool WriteBytes(const QString& folder, const QString& name, const ByteVector& bytes);
// Writes two files that only make sense together: both are replaced, or on any failure both
// names are removed, so an older file never sits beside a newer one.
bool WriteBytePair(const QString& folder, const NamedBytes& first, const NamedBytes& second);
// Saves image as PNG to folder/name atomically; prints why and returns false on failure.
bool WritePng(const QString& folder, const QString& name, const QImage& image);
// Removes the files of the folder (not its subfolders) whose whole name matches one of the
// patterns: an earlier run's outputs, which this run would otherwise leave beside its own.
bool RemoveEarlierOutputs(const QString& folder, std::initializer_list<QRegularExpression> names);

}  // namespace ledsign::cli
