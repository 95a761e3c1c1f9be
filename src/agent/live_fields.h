#pragma once
// Placeholders a text may hold, filled when the show is made: {date} (2026-12-16), {time}
// (23:05) from the clock, {field:NAME} from the sign's retained field topics. An unknown
// field is empty; anything else in braces stays as written. Pure; any thread.

#include <QDateTime>
#include <QHash>
#include <QString>

namespace ledsign::agent {

using FieldValues = QHash<QString, QString>;

// Bounds on what field topics may carry: a value's size and how many fields a sign keeps.
inline constexpr qsizetype kMaxFieldBytes = 256;
inline constexpr int kMaxFields = 64;

QString FillPlaceholders(const QString& text, const QDateTime& now, const FieldValues& fields);

// Whether the text changes with the clock, so that it must be made again every minute.
bool UsesClock(const QString& text);

}  // namespace ledsign::agent
