#include "weblibrary.h"

#include "demolibrary.h"
#include "libraryfile.h"

#include <QCryptographicHash>
#include <QJsonArray>

WebLibrary WebLibrary::fromJson(const QJsonObject &json)
{
    WebLibrary library;
    library.json = json;
    const QJsonArray tracks = json.value(QLatin1String("tracks")).toArray();
    library.songs.reserve(tracks.size());
    for (const QJsonValue &value : tracks) {
        const QJsonObject track = value.toObject();
        const QString kind = track.value(QLatin1String("mediaKind")).toString(QStringLiteral("kMdS"));
        if (kind != u"kMdS")
            continue;
        library.songs.append({
            track.value(QLatin1String("persistentID")).toString(),
            track.value(QLatin1String("name")).toString(),
            track.value(QLatin1String("artist")).toString(),
            track.value(QLatin1String("albumArtist")).toString(),
            track.value(QLatin1String("album")).toString(),
            track.value(QLatin1String("genre")).toString(),
            track.value(QLatin1String("year")).toInt(),
            track.value(QLatin1String("duration")).toDouble(),
        });
    }
    return library;
}

std::expected<WebLibrary, QString> WebLibrary::load(const QString &path)
{
    if (path.isEmpty())
        return fromJson(DemoLibrary::generate());
    auto json = LibraryFile::read(path);
    if (!json)
        return std::unexpected(json.error());
    return fromJson(*json);
}

quint64 WebLibrary::seeded(const QString &text, quint64 salt)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArray::number(salt));
    hash.addData(text.toUtf8());
    const QByteArray digest = hash.result();
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(digest.at(i));
    return value;
}
