#pragma once

#include "error.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <functional>

// The one way the app writes its state files: the folder is created first, then the
// bytes go to a temporary file that replaces the target whole (AtomicWrite), so a reader
// never sees half a file and a failed write leaves the old file as it was.
namespace JsonFile {

// A file that could not be written; the text names the file and the reason.
class WriteError : public Error
{
public:
    WriteError(QString path, QString reason) : m_path(std::move(path)), m_reason(std::move(reason)) {}
    [[nodiscard]] QString path() const { return m_path; }
    [[nodiscard]] QString reason() const { return m_reason; }
    [[nodiscard]] QString description() const override;

private:
    QString m_path;
    QString m_reason;
};

// Writes the bytes atomically to path, creating missing folders. Throws WriteError.
void writeBytes(const QString &path, const QByteArray &bytes);

// Writes the document, pretty-printed (keys in sorted order, as QJsonObject keeps them).
void write(const QString &path, const QJsonDocument &document);

// Removes the temporary files that saves killed part-way left in the folder: those of
// the file names `isOwn` accepts, known by the name only this app's saves give them,
// nothing else. Run at start, before anything is saved; returns the names removed.
QStringList removeLeftovers(const QString &folder, const std::function<bool(const QString &target)> &isOwn);

} // namespace JsonFile
