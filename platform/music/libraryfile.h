#pragma once

#include <QJsonObject>
#include <QString>

#include <expected>

// The stand-in's library file on disk: one JSON object, written atomically.
namespace LibraryFile {

// Reads and parses the file. The error text says why it cannot be used (missing, unreadable,
// not JSON, not an object); the caller adds the file name.
[[nodiscard]] std::expected<QJsonObject, QString> read(const QString &path);

// Writes the object as compact JSON through a temporary file that replaces the old one only
// when complete, creating the folder first. The error text says what failed.
[[nodiscard]] std::expected<void, QString> write(const QString &path, const QJsonObject &library);

} // namespace LibraryFile
