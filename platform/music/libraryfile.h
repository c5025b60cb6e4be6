#pragma once

#include "playermodel.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <expected>

class Clock;

// The stand-in's library file on disk: one JSON object, written atomically.
namespace LibraryFile {

// Reads and parses the file. The error text says why it cannot be used (missing, unreadable,
// not a plain file, not JSON, not an object); the caller adds the file name. Nothing but a
// plain file is read, and nothing else under the name is waited on (see AtomicWrite).
[[nodiscard]] std::expected<QJsonObject, QString> read(const QString &path);

// Reads the file as the stand-in's library, track by track where the file is sound, so that
// no tree of the whole document is held. The error text is the one read() and
// LibraryJson::read() give for the same file; the caller adds the file name.
[[nodiscard]] std::expected<PlayerModel, QString> readLibrary(const QString &path, Clock *clock);

// Writes the object as compact JSON through a temporary file that replaces the old one only
// when complete, creating the folder first. The error text says what failed.
[[nodiscard]] std::expected<void, QString> write(const QString &path, const QJsonObject &library);

// Removes the temporary files that writes of this file killed part-way left beside it
// (named as only these writes name them, see AtomicWrite), nothing else; returns their
// names. Run at start, once no other stand-in runs, before anything is written.
QStringList removeLeftovers(const QString &path);

} // namespace LibraryFile
