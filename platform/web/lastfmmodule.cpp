#include "lastfmmodule.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Tags the crowd uses besides genres: moods and settings, as the vibe palette knows them.
constexpr const char *moodTags[] = {"chill", "mellow", "energetic", "happy", "sad", "melancholic", "upbeat",
                                    "dreamy", "romantic", "dark", "uplifting", "party", "relaxing", "atmospheric",
                                    "summer", "night", "driving", "love", "beautiful", "catchy"};

QJsonObject error(int code, const QString &message)
{
    return {{QStringLiteral("error"), code}, {QStringLiteral("message"), message}};
}

WebAnswer errorAnswer(int code, const QString &message, int status = 200)
{
    return WebAnswer::json(QJsonDocument(error(code, message)), status);
}

QJsonObject tagList(const QList<QPair<QString, int>> &tags, const QString &about)
{
    QJsonArray array;
    for (const auto &[name, count] : tags)
        array.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("count"), count}});
    return {{QStringLiteral("toptags"),
             QJsonObject{{QStringLiteral("tag"), array},
                         {QStringLiteral("@attr"), QJsonObject{{QStringLiteral("artist"), about}}}}}};
}

QString lower(const QString &text) { return text.trimmed().toLower(); }

} // namespace

LastFmModule::LastFmModule(const WebLibrary &library, QObject *parent)
    : WebModule(QStringLiteral("lastfm"), parent)
    , m_songs(library.songs)
{
    for (int i = 0; i < m_songs.size(); ++i)
        m_byArtist[lower(m_songs[i].artist)].append(i);
}

void LastFmModule::setFailure(Failure failure, int times)
{
    switch (failure) {
    case Failure::rateLimit:
        return failWith(errorAnswer(29, QStringLiteral("Rate Limit Exceeded - Your IP has made too many requests in a short period"), 429), times);
    case Failure::notFound:
        return failWith(errorAnswer(6, QStringLiteral("Track not found")), times);
    case Failure::invalidKey:
        return failWith(errorAnswer(10, QStringLiteral("Invalid API key - You must be granted a valid key by last.fm"), 403), times);
    case Failure::suspendedKey:
        return failWith(WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("error"), 26}}), 403), times);
    case Failure::serviceError:
        return failWith(errorAnswer(8, QStringLiteral("Operation failed - Most likely the backend service failed. Please try again.")), times);
    case Failure::notJson:
        return failWith(WebAnswer::notJson(), times);
    case Failure::emptyObject:
        return failWith(WebAnswer::json(QJsonDocument(QJsonObject())), times);
    case Failure::status503:
        return failWith(WebAnswer::notJson(503), times);
    }
}

bool LastFmModule::isWellFormedKey(const QString &key)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    return pattern.match(key).hasMatch();
}

LastFmModule::SongFacts LastFmModule::facts(const WebSong &song) const
{
    const QString id = lower(song.artist) + u'|' + lower(song.name);
    SongFacts facts;
    // Listeners spread over five orders of magnitude, as real songs do.
    const quint64 roll = WebLibrary::seeded(id, 14);
    facts.listeners = qint64(std::pow(10.0, 2.0 + double(roll % 10000) / 2000.0));
    facts.playcount = facts.listeners * qint64(2 + (roll >> 20) % 18);
    if (!song.genre.isEmpty())
        facts.tags.append({song.genre.toLower(), 100});
    const int moods = 2 + int((roll >> 32) % 4);
    for (int i = 0; i < moods; ++i) {
        const QString tag = QString::fromLatin1(moodTags[WebLibrary::seeded(id, 100 + quint64(i)) % std::size(moodTags)]);
        const int count = 90 - i * 20 + int(WebLibrary::seeded(id, 200 + quint64(i)) % 10);
        if (std::none_of(facts.tags.cbegin(), facts.tags.cend(), [&](const auto &t) { return t.first == tag; }))
            facts.tags.append({tag, count});
    }
    return facts;
}

const WebSong *LastFmModule::findSong(const QString &artist, const QString &title) const
{
    const auto songs = m_byArtist.constFind(lower(artist));
    if (songs == m_byArtist.constEnd())
        return nullptr;
    const QString wanted = lower(title);
    for (int i : *songs) {
        if (lower(m_songs[i].name) == wanted)
            return &m_songs[i];
    }
    return nullptr;
}

QList<const WebSong *> LastFmModule::artistSongs(const QString &artist) const
{
    QList<const WebSong *> songs;
    for (int i : m_byArtist.value(lower(artist)))
        songs.append(&m_songs[i]);
    return songs;
}

WebAnswer LastFmModule::answer(const WebRequest &request)
{
    const QString key = request.queryValue(QStringLiteral("api_key"));
    if (!isWellFormedKey(key))
        return errorAnswer(10, QStringLiteral("Invalid API key - You must be granted a valid key by last.fm"), 403);
    if (request.queryValue(QStringLiteral("format")) != u"json")
        return WebAnswer::bytes("<?xml version=\"1.0\"?><lfm status=\"failed\"/>", "text/xml");

    const QString method = request.queryValue(QStringLiteral("method"));
    const QString artist = request.queryValue(QStringLiteral("artist"));
    const QString title = request.queryValue(QStringLiteral("track"));

    if (method == u"track.getInfo" || method == u"track.getTopTags" || method == u"track.getSimilar") {
        const WebSong *song = findSong(artist, title);
        if (!song)
            return errorAnswer(6, QStringLiteral("Track not found"));
        const SongFacts songFacts = facts(*song);
        if (method == u"track.getTopTags")
            return WebAnswer::json(QJsonDocument(tagList(songFacts.tags, song->artist)));
        if (method == u"track.getInfo") {
            const QJsonObject track{
                {QStringLiteral("name"), song->name},
                {QStringLiteral("duration"), QString::number(qint64(song->duration * 1000))},
                {QStringLiteral("listeners"), QString::number(songFacts.listeners)},
                {QStringLiteral("playcount"), QString::number(songFacts.playcount)},
                {QStringLiteral("artist"), QJsonObject{{QStringLiteral("name"), song->artist}}},
            };
            return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("track"), track}}));
        }
        // Similar: other songs of the library, picked by the seed, best match first.
        const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).toInt(), 250);
        QJsonArray similar;
        for (int i = 0; i < limit && i < m_songs.size(); ++i) {
            const WebSong &other = m_songs[int(WebLibrary::seeded(song->persistentID, 300 + quint64(i)) % quint64(m_songs.size()))];
            if (&other == song)
                continue;
            similar.append(QJsonObject{
                {QStringLiteral("name"), other.name},
                {QStringLiteral("match"), 1.0 - double(i) / double(limit + 1)},
                {QStringLiteral("playcount"), qint64(facts(other).playcount)},
                {QStringLiteral("artist"), QJsonObject{{QStringLiteral("name"), other.artist}}},
            });
        }
        return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("similartracks"), QJsonObject{{QStringLiteral("track"), similar}}}}));
    }

    if (method == u"artist.getTopTracks" || method == u"artist.getTopTags" || method == u"artist.getInfo") {
        const QList<const WebSong *> songs = artistSongs(artist);
        if (songs.isEmpty())
            return errorAnswer(6, QStringLiteral("The artist you supplied could not be found"));
        if (method == u"artist.getInfo") {
            return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("artist"), QJsonObject{{QStringLiteral("name"), songs.first()->artist}}}}));
        }
        if (method == u"artist.getTopTracks") {
            QList<QPair<qint64, const WebSong *>> ranked;
            for (const WebSong *song : songs)
                ranked.append({facts(*song).playcount, song});
            std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
            const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).toInt(), 50);
            QJsonArray tracks;
            for (int i = 0; i < limit && i < ranked.size(); ++i) {
                // The artist's best-known track is often not in the library: its playcount is higher.
                const qint64 plays = i == 0 ? ranked[i].first * 3 : ranked[i].first;
                tracks.append(QJsonObject{{QStringLiteral("name"), ranked[i].second->name},
                                          {QStringLiteral("playcount"), QString::number(plays)}});
            }
            return WebAnswer::json(QJsonDocument(QJsonObject{{QStringLiteral("toptracks"), QJsonObject{{QStringLiteral("track"), tracks}}}}));
        }
        QHash<QString, int> counts;
        for (const WebSong *song : songs) {
            for (const auto &[tag, count] : facts(*song).tags)
                counts[tag] = qMax(counts.value(tag), count);
        }
        QList<QPair<QString, int>> tags;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            tags.append({it.key(), it.value()});
        std::sort(tags.begin(), tags.end(), [](const auto &a, const auto &b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
        return WebAnswer::json(QJsonDocument(tagList(tags, songs.first()->artist)));
    }
    return errorAnswer(3, QStringLiteral("Invalid Method - No method with that name in this package"));
}
