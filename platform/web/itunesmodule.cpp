#include "itunesmodule.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace {

QStringList words(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"));
    return text.toLower().split(separators, Qt::SkipEmptyParts);
}

bool hasAllWords(const QStringList &wanted, const QString &text)
{
    const QStringList have = words(text);
    return std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString &w) { return have.contains(w); });
}

QString albumArtist(const WebSong &song) { return song.albumArtist.isEmpty() ? song.artist : song.albumArtist; }

qint64 idOf(const QString &text, quint64 salt) { return qint64(1'000'000'000 + WebLibrary::seeded(text, salt) % 900'000'000); }

QString slug(const QString &text) { return words(text).join(u'-'); }

} // namespace

ItunesModule::ItunesModule(const WebLibrary &library, QObject *parent)
    : WebModule(QStringLiteral("itunes"), parent)
    , m_songs(library.songs)
{
}

void ItunesModule::setFailure(Failure failure, int times)
{
    switch (failure) {
    case Failure::forbidden:
        return failWith(WebAnswer::empty(403), times);
    case Failure::tooManyRequests:
        return failWith(WebAnswer::empty(429), times);
    case Failure::notJson:
        return failWith(WebAnswer::notJson(), times);
    case Failure::emptyObject:
        return failWith(WebAnswer::json(QJsonDocument(QJsonObject())), times);
    }
}

QString ItunesModule::appleGenre(const WebSong &song)
{
    if (song.genre.isEmpty())
        return QStringLiteral("Pop");
    // Most albums carry the library's genre; some are filed under a neighbour, as the store does.
    static const char *const neighbours[] = {"Alternative", "Singer/Songwriter", "Pop", "Dance"};
    const quint64 roll = WebLibrary::seeded(albumArtist(song).toLower() + u'|' + song.album.toLower(), 7);
    if (roll % 5 == 0)
        return QString::fromLatin1(neighbours[(roll >> 8) % std::size(neighbours)]);
    return song.genre;
}

WebAnswer ItunesModule::answer(const WebRequest &request)
{
    if (request.path != u"search")
        return WebAnswer::empty(404);
    const QStringList term = words(request.queryValue(QStringLiteral("term")));
    const bool albums = request.queryValue(QStringLiteral("entity")) == u"album";
    const QString country = request.queryValue(QStringLiteral("country")).isEmpty() ? QStringLiteral("us")
                                                                                   : request.queryValue(QStringLiteral("country"));
    const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).toInt() > 0 ? request.queryValue(QStringLiteral("limit")).toInt() : 50, 200);
    const QString host = QString::fromLatin1(request.header("Host"));

    QJsonArray results;
    QSet<QString> albumsSeen;
    for (const WebSong &song : m_songs) {
        if (results.size() >= limit || term.isEmpty())
            break;
        const QString albumKey = albumArtist(song).toLower() + u'|' + song.album.toLower();
        const QString haystack = albums ? albumArtist(song) + u' ' + song.album : song.artist + u' ' + song.name;
        if ((albums && (song.album.isEmpty() || albumsSeen.contains(albumKey))) || !hasAllWords(term, haystack))
            continue;
        const qint64 collectionId = idOf(albumKey, 1);
        const qint64 trackId = idOf(song.persistentID, 2);
        const QString date = QStringLiteral("%1-%2-%3T08:00:00Z")
                                 .arg(song.year > 0 ? song.year : 2000, 4, 10, QLatin1Char('0'))
                                 .arg(1 + int(WebLibrary::seeded(albumKey, 3) % 12), 2, 10, QLatin1Char('0'))
                                 .arg(1 + int(WebLibrary::seeded(albumKey, 4) % 28), 2, 10, QLatin1Char('0'));
        QJsonObject result{
            {QStringLiteral("wrapperType"), albums ? QStringLiteral("collection") : QStringLiteral("track")},
            {QStringLiteral("artistName"), albums ? albumArtist(song) : song.artist},
            {QStringLiteral("collectionName"), song.album},
            {QStringLiteral("collectionId"), collectionId},
            {QStringLiteral("primaryGenreName"), appleGenre(song)},
            {QStringLiteral("releaseDate"), date},
            {QStringLiteral("country"), country.toUpper()},
            {QStringLiteral("artworkUrl100"),
             QStringLiteral("http://%1/artwork/%2/100x100bb.png").arg(host).arg(collectionId)},
        };
        if (albums) {
            albumsSeen.insert(albumKey);
            result.insert(QStringLiteral("collectionViewUrl"),
                          QStringLiteral("https://music.apple.com/%1/album/%2/%3?uo=4").arg(country, slug(song.album)).arg(collectionId));
        } else {
            result.insert(QStringLiteral("kind"), QStringLiteral("song"));
            result.insert(QStringLiteral("trackId"), trackId);
            result.insert(QStringLiteral("trackName"), song.name);
            result.insert(QStringLiteral("trackTimeMillis"), qint64(song.duration * 1000));
            result.insert(QStringLiteral("trackViewUrl"),
                          QStringLiteral("https://music.apple.com/%1/album/%2/%3?i=%4&uo=4")
                              .arg(country, slug(song.album.isEmpty() ? song.name : song.album))
                              .arg(collectionId)
                              .arg(trackId));
        }
        results.append(result);
    }
    return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("resultCount"), results.size()}, {QStringLiteral("results"), results}}));
}
