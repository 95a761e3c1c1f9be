#pragma once
// Writing the files of compile and render into an output folder, each atomically.

#include <QByteArray>
#include <QImage>
#include <QString>

#include "model/area.h"

namespace ledsign::cli {

// Creates the folder when missing; prints why and returns false when it cannot.
bool EnsureFolder(const QString& folder);
// Writes bytes to folder/name atomically; prints why and returns false on failure.
bool WriteBytes(const QString& folder, const QString& name, const ByteVector& bytes);
// Saves image as PNG to folder/name atomically; prints why and returns false on failure.
bool WritePng(const QString& folder, const QString& name, const QImage& image);

}  // namespace ledsign::cli
