/*
 * Turns the catalogue's JSON song resources into CatalogSong values. listFrom passes each object
 * in a reply's data to fromResource, which accepts missing attributes and leaves those fields
 * empty or unset. The ID check stands apart, for callers that put an ID into a request path.
 */
#include "catalogsong.h"

#include "isodate.h"

#include <QJsonArray>
#include <QTimeZone>

namespace {

std::optional<QString> optionalText(const QJsonValue &value)
{
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

// The catalogue gives calendar days ("1999-01-01"), sometimes a full date-time.
std::optional<QDateTime> releaseDateOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    const QDate day = QDate::fromString(text, Qt::ISODate);
    // Midnight is taken in UTC because the year is read in UTC later: local midnight on 1999-01-01
    // one hour east would give 1998.
    if (day.isValid())
        return QDateTime(day, QTime(0, 0), QTimeZone::utc());
    return IsoDate::fromText(text);
}

} // namespace

bool CatalogSong::isCatalogID(const QString &id)
{
    // Plain digits cannot add a slash or a query to a path. Twenty of them hold the largest
    // unsigned 64-bit number.
    return !id.isEmpty() && id.size() <= 20
        && std::ranges::all_of(id, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QList<CatalogSong> CatalogSong::listFrom(const QJsonArray &data)
{
    QList<CatalogSong> songs;
    songs.reserve(data.size());
    for (const QJsonValue &item : data) {
        // Items that are not objects are passed over, so the list can be shorter than the data.
        if (item.isObject())
            songs.append(fromResource(item.toObject()));
    }
    return songs;
}

CatalogSong CatalogSong::fromResource(const QJsonObject &resource)
{
    const QJsonObject a = resource.value(QLatin1StringView("attributes")).toObject();
    CatalogSong song;
    CatalogCandidate &c = song.candidate;
    c.id = resource.value(QLatin1StringView("id")).toString();
    c.title = a.value(QLatin1StringView("name")).toString();
    c.artist = a.value(QLatin1StringView("artistName")).toString();
    c.album = a.value(QLatin1StringView("albumName")).toString();
    const QJsonValue millis = a.value(QLatin1StringView("durationInMillis"));
    // Without a numeric length the duration keeps its default, so an unknown length is not set to
    // zero here; 215000 becomes 215 seconds.
    if (millis.isDouble())
        c.duration = millis.toDouble() / 1000.0;
    song.releaseDate = releaseDateOf(a.value(QLatin1StringView("releaseDate")));
    if (song.releaseDate)
        c.releaseYear = song.releaseDate->toUTC().date().year();
    c.isrc = optionalText(a.value(QLatin1StringView("isrc")));
    if (const auto art = optionalText(a.value(QLatin1StringView("artwork")).toObject().value(QLatin1StringView("url")))) {
        // The address is a template: "{w}x{h}" becomes "400x400".
        QString url = *art;
        url.replace(QLatin1StringView("{w}"), QLatin1StringView("400")).replace(QLatin1StringView("{h}"), QLatin1StringView("400"));
        c.artworkURL = url;
    }
    const QJsonArray previews = a.value(QLatin1StringView("previews")).toArray();
    if (!previews.isEmpty())
        c.previewURL = optionalText(previews.first().toObject().value(QLatin1StringView("url")));
    for (const QJsonValue &genre : a.value(QLatin1StringView("genreNames")).toArray()) {
        // The catch-all "Music" is left out, so "Rock" and "Music" give just "Rock".
        if (genre.isString() && genre.toString() != u"Music")
            song.genres.append(genre.toString());
    }
    if (const auto link = optionalText(a.value(QLatin1StringView("url"))))
        song.url = QUrl(*link);
    return song;
}
