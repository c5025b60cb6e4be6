#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// The date form of every JSON state file: ISO 8601 internet date-time in UTC, whole
// seconds, suffix "Z" (2026-01-15T14:30:05Z).
namespace IsoDate {

[[nodiscard]] QString toText(const QDateTime &date);
// Accepts ISO 8601 date-times with a zone ("Z" or an offset); anything else is nothing.
[[nodiscard]] std::optional<QDateTime> fromText(const QString &text);
[[nodiscard]] std::optional<QDateTime> fromJson(const QJsonValue &value);

} // namespace IsoDate
