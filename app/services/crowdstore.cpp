#include "crowdstore.h"

#include "jsonfile.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Tavorin/crowd.json"_s;
}

QHash<QString, int> songsPerArtist(const QHash<QString, Track> &library)
{
    QHash<QString, int> counts;
    for (const Track &track : library)
        ++counts[track.artist.toLower()];
    return counts;
}

QHash<QString, Stars> starsOf(const QHash<QString, Track> &library)
{
    QHash<QString, Stars> stars;
    stars.reserve(library.size());
    for (auto it = library.cbegin(); it != library.cend(); ++it)
        stars.insert(it.key(), it->stars());
    return stars;
}

QList<QPair<QString, qint64>> pairs(const LastFm::TagMap &tags)
{
    QList<QPair<QString, qint64>> list;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        list.append({it.key(), it.value()});
    return list;
}

} // namespace

CrowdStore::CrowdStore(QObject *parent)
    : CrowdStore(defaultPath(), parent)
{
}

CrowdStore::CrowdStore(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
}

void CrowdStore::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    QJsonParseError error;
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    file.close();
    if (error.error == QJsonParseError::NoError && document.isObject() && setFromJson(document.object()))
        return;
    // Kept aside: the next save would otherwise replace what may still be recovered.
    const QString aside = m_path + u".unreadable-"_s + QDateTime::currentDateTimeUtc().toString(u"yyyyMMddTHHmmss"_s);
    QFile::rename(m_path, aside);
}

bool CrowdStore::setFromJson(const QJsonObject &object)
{
    const QJsonValue records = object.value("records"_L1);
    const QJsonValue albumGenres = object.value("albumGenres"_L1);
    const QJsonValue overrides = object.value("overrides"_L1);
    const QJsonValue artists = object.value("artists"_L1);
    if (!records.isObject() || !albumGenres.isObject() || !overrides.isObject() || !(artists.isUndefined() || artists.isObject()))
        return false;

    QHash<QString, CrowdRecord> newRecords;
    const QJsonObject recordObject = records.toObject();
    newRecords.reserve(recordObject.size());
    for (auto it = recordObject.constBegin(); it != recordObject.constEnd(); ++it) {
        auto record = CrowdRecord::fromJson(it.value().toObject());
        if (!it.value().isObject() || !record)
            return false;
        newRecords.insert(it.key(), std::move(*record));
    }
    QHash<QString, QString> newGenres;
    const QJsonObject genreObject = albumGenres.toObject();
    for (auto it = genreObject.constBegin(); it != genreObject.constEnd(); ++it) {
        if (!it.value().isString())
            return false;
        newGenres.insert(it.key(), it.value().toString());
    }
    QMap<QString, QString> newOverrides;
    const QJsonObject overrideObject = overrides.toObject();
    for (auto it = overrideObject.constBegin(); it != overrideObject.constEnd(); ++it) {
        if (!it.value().isString())
            return false;
        newOverrides.insert(it.key(), it.value().toString());
    }
    QHash<QString, LastFm::ArtistInfo> newArtists;
    const QJsonObject artistObject = artists.toObject();
    for (auto it = artistObject.constBegin(); it != artistObject.constEnd(); ++it) {
        auto info = LastFm::ArtistInfo::fromJson(it.value());
        if (!info)
            return false;
        newArtists.insert(it.key(), std::move(*info));
    }

    if (m_records != newRecords) {
        m_records = std::move(newRecords);
        emit recordsChanged();
    }
    if (m_albumGenres != newGenres) {
        m_albumGenres = std::move(newGenres);
        emit albumGenresChanged();
    }
    setOverrides(newOverrides);
    m_artists = std::move(newArtists);
    emit artistsChanged();
    return true;
}

QJsonObject CrowdStore::toJson() const
{
    QJsonObject records;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        records.insert(it.key(), it->toJson());
    QJsonObject genres;
    for (auto it = m_albumGenres.cbegin(); it != m_albumGenres.cend(); ++it)
        genres.insert(it.key(), it.value());
    QJsonObject overrides;
    for (auto it = m_mapping.overrides.cbegin(); it != m_mapping.overrides.cend(); ++it)
        overrides.insert(it.key(), it.value());
    QJsonObject artists;
    for (auto it = m_artists.cbegin(); it != m_artists.cend(); ++it)
        artists.insert(it.key(), it->toJson());
    return {{u"records"_s, records}, {u"albumGenres"_s, genres}, {u"overrides"_s, overrides}, {u"artists"_s, artists}};
}

void CrowdStore::save() const
{
    try {
        JsonFile::writeBytes(m_path, QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
    } catch (const JsonFile::WriteError &) {
        // Silent by design: the records stay in memory and the next save tries again.
    }
}

void CrowdStore::setRecord(const CrowdRecord &record, const QString &id)
{
    auto it = m_records.find(id);
    if (it != m_records.end() && *it == record)
        return;
    m_records.insert(id, record);
    emit recordsChanged();
}

void CrowdStore::setAlbumGenre(const QString &albumKey, const QString &genre)
{
    auto it = m_albumGenres.constFind(albumKey);
    if (it != m_albumGenres.constEnd() && *it == genre)
        return;
    m_albumGenres.insert(albumKey, genre);
    emit albumGenresChanged();
}

std::optional<QString> CrowdStore::albumGenre(const QString &albumKey) const
{
    const auto it = m_albumGenres.constFind(albumKey);
    if (it == m_albumGenres.constEnd())
        return std::nullopt;
    return *it;
}

void CrowdStore::setArtist(const std::optional<LastFm::ArtistInfo> &info, const QString &artist)
{
    m_artists.insert(artist.toLower(), info.value_or(LastFm::ArtistInfo{}));
    emit artistsChanged();
}

void CrowdStore::setOverrides(const QMap<QString, QString> &overrides)
{
    if (m_mapping.overrides == overrides)
        return;
    m_mapping.overrides = overrides;
    emit mappingChanged();
}

void CrowdStore::learnMapping(const QHash<QString, Track> &library)
{
    QList<GenreMapping::Triple> triples;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        if (!it->appleGenre)
            continue;
        const auto song = library.constFind(it.key());
        if (song != library.constEnd())
            triples.append({*it->appleGenre, song->genre, song->artist});
    }
    GenreMapping::Learned learned = GenreMapping::learn(triples);
    if (learned == m_mapping.learned)
        return;
    m_mapping.learned = std::move(learned);
    emit mappingChanged();
}

QList<CrowdInput> CrowdStore::inputs(const QHash<QString, Track> &library) const
{
    const QHash<QString, int> perArtist = songsPerArtist(library);
    QList<CrowdInput> inputs;
    inputs.reserve(m_records.size());
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        const auto song = library.constFind(it.key());
        if (song == library.constEnd())
            continue;
        const QString artist = song->artist.toLower();
        const auto facts = m_artists.constFind(artist);
        inputs.append(CrowdInput(it.key(), artist, it->playcount, it->listeners,
                                 facts == m_artists.constEnd() ? std::nullopt : std::optional<qint64>(facts->topPlays),
                                 perArtist.value(artist, 1)));
    }
    return inputs;
}

void CrowdStore::recomputeScores(const QHash<QString, Track> &library)
{
    CrowdModel::Fit fit = CrowdModel::fit(inputs(library), starsOf(library));
    setModel(fit.model);
    setScores(std::move(fit.scores));
}

std::optional<double> CrowdStore::streamedScore(const QString &id, const QString &artist, qint64 listeners, qint64 plays,
                                                std::optional<qint64> artistTopPlays, const QHash<QString, Track> &library) const
{
    QList<CrowdInput> all = inputs(library);
    const QString lowered = artist.toLower();
    if (!artistTopPlays) {
        const auto facts = m_artists.constFind(lowered);
        if (facts != m_artists.constEnd())
            artistTopPlays = facts->topPlays;
    }
    int songs = 0;
    for (const Track &track : library)
        songs += track.artist.toLower() == lowered;
    const QString key = u"streamed:"_s + id;
    all.append(CrowdInput(key, lowered, plays, listeners, artistTopPlays, qMax(songs, 1)));
    const CrowdModel::Fit fit = CrowdModel::fit(all, starsOf(library));
    const auto score = fit.scores.constFind(key);
    if (score == fit.scores.constEnd())
        return std::nullopt;
    return *score;
}

std::optional<CrowdStore::TagSources> CrowdStore::tagSources(const Track &track) const
{
    const auto record = m_records.constFind(track.id);
    if (record == m_records.constEnd())
        return std::nullopt;
    const auto facts = m_artists.constFind(track.artist.toLower());
    if (!record->songTags && facts == m_artists.constEnd())
        return std::nullopt;
    TagSources sources;
    if (record->songTags)
        sources.songTags = pairs(*record->songTags);
    if (facts != m_artists.constEnd())
        sources.artistTags = pairs(facts->tags);
    return sources;
}

void CrowdStore::setScores(QHash<QString, double> scores)
{
    if (scores == m_scores)
        return;
    m_scores = std::move(scores);
    emit scoresChanged();
}

void CrowdStore::setModel(const CrowdModel &model)
{
    if (model == m_model)
        return;
    m_model = model;
    emit modelChanged();
}
