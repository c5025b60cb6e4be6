#include "libraryfile.h"

#include "atomicwrite.h"
#include "libraryjson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace LibraryFile {

namespace {
// Hands the file's bytes to `use` and returns its result. The file is parsed where the
// system maps it, without a copy of a large file first; whatever `use` keeps must be its
// own copy, as the mapping goes afterwards. Only a plain file is read: a pipe or a device
// under the name (or at the end of its links) is refused at once, never waited on.
template<class Use>
auto withBytes(const QString &path, Use &&use) -> decltype(use(QByteArray()))
{
    const auto opened = AtomicWrite::openToRead(path);
    if (!opened)
        return std::unexpected(opened.error().text);
    QFile file;
    if (!file.open(*opened, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return std::unexpected(file.errorString());
    QByteArray bytes;
    uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr;
    if (mapped) {
        bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(file.size()));
    } else {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return std::unexpected(file.errorString());
    }
    return use(bytes);
}

std::expected<QJsonObject, QString> parse(const QByteArray &bytes)
{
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
} // namespace

std::expected<QJsonObject, QString> read(const QString &path)
{
    return withBytes(path, parse);
}

std::expected<PlayerModel, QString> readLibrary(const QString &path, Clock *clock)
{
    return withBytes(path, [clock](const QByteArray &bytes) -> std::expected<PlayerModel, QString> {
        if (auto streamed = LibraryJson::readStreamed(bytes, clock))
            return std::move(*streamed);
        // Not a library that reads cleanly: the whole document read as before says why.
        const auto json = parse(bytes);
        if (!json)
            return std::unexpected(json.error());
        return LibraryJson::read(*json, clock);
    });
}

std::expected<void, QString> write(const QString &path, const QJsonObject &library)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return std::unexpected(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    return AtomicWrite::write(path, QJsonDocument(library).toJson(QJsonDocument::Compact));
}

QStringList removeLeftovers(const QString &path)
{
    const QFileInfo library(path);
    return AtomicWrite::removeTemporaries(library.absolutePath(),
                                          [name = library.fileName()](const QString &target) { return target == name; });
}

} // namespace LibraryFile
