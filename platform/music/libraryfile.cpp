#include "libraryfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace LibraryFile {

std::expected<QJsonObject, QString> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(file.errorString());
    // The file is parsed where the system maps it, without a copy of a large file first;
    // the document keeps its own copy of every value, so the mapping may go afterwards.
    QByteArray bytes;
    uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    if (mapped) {
        bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(file.size()));
    } else {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return std::unexpected(file.errorString());
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(QStringLiteral("not valid JSON (%1 at byte %2)")
                                   .arg(error.errorString())
                                   .arg(error.offset));
    if (!document.isObject())
        return std::unexpected(QStringLiteral("not a JSON object"));
    return document.object();
}

std::expected<void, QString> write(const QString &path, const QJsonObject &library)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return std::unexpected(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    file.write(QJsonDocument(library).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

} // namespace LibraryFile
