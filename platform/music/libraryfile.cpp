#include "libraryfile.h"

#include "libraryjson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <algorithm>

namespace LibraryFile {

namespace {
// Hands the file's bytes to `use` and returns its result. The file is parsed where the
// system maps it, without a copy of a large file first; whatever `use` keeps must be its
// own copy, as the mapping goes afterwards.
template<class Use>
auto withBytes(const QString &path, Use &&use) -> decltype(use(QByteArray()))
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(file.errorString());
    file.write(QJsonDocument(library).toJson(QJsonDocument::Compact));
    if (!file.commit())
        return std::unexpected(file.errorString());
    return {};
}

QStringList removeLeftovers(const QString &path)
{
    const QFileInfo target(path);
    const QString name = target.fileName();
    QStringList removed;
    for (const QFileInfo &file : target.dir().entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString candidate = file.fileName();
        if (candidate.size() != name.size() + 7 || !candidate.startsWith(name) || candidate.at(name.size()) != u'.')
            continue;
        const bool suffixFits = std::all_of(candidate.cbegin() + name.size() + 1, candidate.cend(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        });
        if (suffixFits && QFile::remove(file.absoluteFilePath()))
            removed.append(candidate);
    }
    return removed;
}

} // namespace LibraryFile
