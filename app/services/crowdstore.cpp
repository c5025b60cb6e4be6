/*
 * Holds the crowd data of the library in memory, keeps it in one JSON file and derives the songs'
 * scores from it. load() hands the parsed file to setFromJson(), which accepts it whole or changes
 * nothing; save() writes what toJsonBytes() builds, unless a failed load has blocked writing. The
 * setters change memory and emit signals but leave saving to the caller. For scores, fitInputs()
 * joins library and records into entries, CrowdModel::scored() rates them, and setModel() and
 * setScores() publish the result. Artist facts are looked up by lowercased name, so whatever adds
 * them has to use that form.
 */
#include "crowdstore.h"

#include "atomicwrite.h"
#include "jsonfile.h"
#include "songtable.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcCrowdStore, "com.velstrad.Tavorin.crowd")

QString defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Tavorin/crowd.json"_s;
}

// JSON text pieces for the direct writer.
void appendString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The cast matters where char is signed: the UTF-8 bytes from 0x80 up would be
            // negative and taken for control characters.
            if (uchar(c) < 0x20) {
                out += "\\u00";
                out += QByteArray::number(uchar(c), 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendKey(QByteArray &out, const QString &key)
{
    appendString(out, key);
    out += ':';
}

void appendTags(QByteArray &out, const LastFm::TagMap &tags)
{
    out += '{';
    bool first = true;
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        if (!std::exchange(first, false))
            out += ',';
        appendKey(out, it.key());
        out += QByteArray::number(it.value());
    }
    out += '}';
}

void appendRecord(QByteArray &out, const CrowdRecord &record)
{
    // The date is always written first, which is why each optional field after it can begin with a
    // comma. Keys and types have to match CrowdRecord::fromJson(): it drops unknown keys, and a
    // wrong type makes the whole file count as unreadable.
    out += "{\"fetchedAt\":";
    appendString(out, CrowdRecord::dateText(record.fetchedAt));
    if (record.appleGenre) {
        out += ",\"appleGenre\":";
        appendString(out, *record.appleGenre);
    }
    if (record.listeners)
        out += ",\"listeners\":" + QByteArray::number(*record.listeners);
    if (record.playcount)
        out += ",\"playcount\":" + QByteArray::number(*record.playcount);
    if (record.songTags) {
        out += ",\"songTags\":";
        appendTags(out, *record.songTags);
    }
    if (record.lastfmChecked)
        out += *record.lastfmChecked ? ",\"lastfmChecked\":true" : ",\"lastfmChecked\":false";
    if (record.appleTries)
        out += ",\"appleTries\":" + QByteArray::number(*record.appleTries);
    out += '}';
}

// write has to append exactly one JSON value per call; key, colon and commas are put here.
template<typename Map, typename Write>
void appendObject(QByteArray &out, const Map &map, Write write)
{
    out += '{';
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!std::exchange(first, false))
            out += ',';
        appendKey(out, it.key());
        write(it.value());
    }
    out += '}';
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

// Only the path is kept here; reading the file waits for load().
CrowdStore::CrowdStore(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
}

// Unless saving is blocked already, this ends in one of four ways: no file yet, which is no error;
// data taken over; the file renamed and a notice with its new name; or, if renaming fails, a
// notice without a name and saving blocked.
void CrowdStore::load()
{
    // A file that could not be kept aside was already reported and stays as it is.
    if (m_saveBlocked)
        return;
    const auto bytes = AtomicWrite::read(m_path);
    if (!bytes && bytes.error().code == ENOENT)
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.value_or(QByteArray()), &error);
    // setFromJson() comes last in the condition because it changes the store; it runs only on a
    // parsed object.
    if (bytes && error.error == QJsonParseError::NoError && document.isObject() && setFromJson(document.object()))
        return;
    // Said in the log when it was not the bytes but the file itself (a pipe, a folder).
    const QString why = bytes ? QString() : u" ("_s + bytes.error().text + u')';
    // Kept aside: the next save would otherwise replace what may still be recovered.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(u"yyyyMMddTHHmmss"_s);
    QString aside = m_path + u".unreadable-"_s + stamp;
    // The stamp counts whole seconds, so a second file within the same second gets -2, the next
    // -3. QFile::rename() does not replace an existing file, so the name has to be free.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + u".unreadable-"_s + stamp + u'-' + QString::number(n);
    if (QFile::rename(m_path, aside)) {
        const QString name = QFileInfo(aside).fileName();
        qCWarning(lcCrowdStore, "crowd.json could not be read%s; kept it as %s", qUtf8Printable(why),
                  qUtf8Printable(name));
        m_notice = UnreadableNotice{name};
        return;
    }
    // From here save() does nothing, since writing would replace the file that could not be moved,
    // and a later load() returns at once.
    m_saveBlocked = true;
    qCWarning(lcCrowdStore, "crowd.json could not be read%s nor kept aside; it will not be written over",
              qUtf8Printable(why));
    m_notice = UnreadableNotice{};
}

// Reads everything into new containers first and touches the members only after the last check, so
// a bad entry anywhere leaves the store as it was and returns false.
bool CrowdStore::setFromJson(const QJsonObject &object)
{
    const QJsonValue records = object.value("records"_L1);
    const QJsonValue albumGenres = object.value("albumGenres"_L1);
    const QJsonValue overrides = object.value("overrides"_L1);
    const QJsonValue artists = object.value("artists"_L1);
    // artists may be missing and then counts as empty; the other three are required.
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

    // Each signal goes out right after its own member is replaced: a slot called directly on
    // recordsChanged() still sees the old genres, overrides and artists.
    if (m_records != newRecords) {
        m_records = std::move(newRecords);
        emit recordsChanged();
    }
    if (m_albumGenres != newGenres) {
        m_albumGenres = std::move(newGenres);
        emit albumGenresChanged();
    }
    setOverrides(newOverrides);
    // Artists are replaced without a comparison, so artistsChanged() follows every successful
    // load.
    m_artists = std::move(newArtists);
    emit artistsChanged();
    return true;
}

// Only stored data is written; the learned mapping, the model and the scores are left out and have
// to be computed again after a load.
QByteArray CrowdStore::toJsonBytes() const
{
    QByteArray out;
    out.reserve(m_records.size() * 200 + 1024);
    out += "{\"records\":";
    appendObject(out, m_records, [&out](const CrowdRecord &record) { appendRecord(out, record); });
    out += ",\"albumGenres\":";
    appendObject(out, m_albumGenres, [&out](const QString &genre) { appendString(out, genre); });
    out += ",\"overrides\":";
    appendObject(out, m_mapping.overrides, [&out](const QString &genre) { appendString(out, genre); });
    out += ",\"artists\":";
    appendObject(out, m_artists, [&out](const LastFm::ArtistInfo &info) {
        out += "{\"topPlays\":" + QByteArray::number(info.topPlays) + ",\"tags\":";
        appendTags(out, info.tags);
        out += '}';
    });
    out += '}';
    return out;
}

void CrowdStore::save() const
{
    if (m_saveBlocked)
        return;
    // A failed write is logged and not passed on, so callers do not learn of it from here.
    try {
        JsonFile::writeBytes(m_path, toJsonBytes());
    } catch (const JsonFile::WriteError &error) {
        // The records stay in memory and the next save tries again.
        qCWarning(lcCrowdStore, "Crowd data not saved: %s", qUtf8Printable(error.description()));
    }
}

void CrowdStore::setRecord(const CrowdRecord &record, const QString &id)
{
    auto it = m_records.find(id);
    // The comparison covers fetchedAt too, so a new fetch with the same numbers but a later date
    // is stored and signalled.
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
    // Missing info is stored as a default ArtistInfo, so the artist then counts as known and the
    // default topPlays reaches the fit as a value, not as absent.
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

void CrowdStore::learnMapping(const TracksByID &library)
{
    // Only songs that have an Apple genre and are still in the library teach the mapping; records
    // of removed songs stay stored but are passed over.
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

CrowdStore::FitInputs CrowdStore::fitInputs(const TracksByID &library) const
{
    // entries and ids are parallel. ids points at the library's own keys, so the result is good
    // only as long as the library is neither changed nor destroyed.
    FitInputs fit;
    // One pass over the library reads each song's artist and ID once: the artist as written
    // picks a name slot, the ID finds the song's record. What belongs to the artist (its
    // lowercased name, its song count, its facts) is filled in afterwards, once per name.
    const auto expected = std::size_t(std::min(library.size(), m_records.size()));
    fit.entries.reserve(expected);
    fit.ids.reserve(expected);
    // Per entry: its artist's name slot, and its record, whose numbers are read in the last
    // pass (they lie on another line of the record than the ID the search compares).
    std::vector<int> entryNames;
    entryNames.reserve(expected);
    std::vector<const CrowdRecord *> entryRecords;
    entryRecords.reserve(expected);
    // Keyed by views of the library's own texts. A standard map compares two texts only when
    // their hashes agree; QHash reads the text of every key it passes, which adds up over
    // thousands of names of equal length.
    std::unordered_map<std::u16string_view, int> nameSlots;
    std::vector<int> songsPerName;
    // The songs' nodes and texts lie all over memory: two waves of loads run ahead of the
    // pass, the nodes first, then the texts they point at, so that the waits overlap.
    constexpr int ahead = 8;
    // Both cursors walk in the same order as the main loop and stop at the end by themselves, as
    // the loop goes on after they have run out.
    auto nodes = library.cbegin();
    auto texts = library.cbegin();
    auto loadNode = [&nodes, &library] {
        if (nodes == library.cend())
            return;
        prefetchLine(&nodes.key());
        prefetchLine(&nodes->artist);
        prefetchLine(&nodes->rating);
        ++nodes;
    };
    auto loadTexts = [&texts, &library] {
        if (texts == library.cend())
            return;
        prefetchLine(texts.key().constData());
        prefetchLine(texts->artist.constData());
        ++texts;
    };
    // The head start is 32 nodes and 16 texts. The second wave reads the nodes to find the texts,
    // so it has to stay behind the first.
    for (int i = 0; i < 4 * ahead; ++i)
        loadNode();
    for (int i = 0; i < 2 * ahead; ++i)
        loadTexts();
    for (auto it = library.cbegin(); it != library.cend(); ++it) {
        loadNode();
        loadTexts();
        const Track &track = *it;
        const Stars stars = track.stars();
        // Counted before the record is looked up, because the star shares cover the whole library
        // and not just songs with crowd data.
        if (stars != Stars::unrated)
            ++fit.starCounts[std::size_t(toRaw(stars) - 1)];
        const std::u16string_view artist(reinterpret_cast<const char16_t *>(track.artist.constData()), std::size_t(track.artist.size()));
        const auto [slot, added] = nameSlots.try_emplace(artist, int(songsPerName.size()));
        if (added)
            songsPerName.push_back(0);
        ++songsPerName[std::size_t(slot->second)];
        const auto record = m_records.constFind(it.key());
        if (record == m_records.constEnd())
            continue;
        // These four lists grow together; the last pass relies on position i meaning the same song
        // in each.
        fit.entries.emplace_back().stars = stars;
        fit.ids.push_back(&it.key());
        entryNames.push_back(slot->second);
        entryRecords.push_back(&*record);
    }

    // Name slot -> the artist's number; the artists' facts and song counts by number.
    std::vector<int> numbers(songsPerName.size());
    fit.artists.reserve(qsizetype(nameSlots.size()));
    // Spellings that differ only in case become one artist here: 3 songs under one spelling and 2
    // under the other give one number with 5 songs.
    for (const auto &[name, slot] : nameSlots) {
        const QString lower = QString(reinterpret_cast<const QChar *>(name.data()), qsizetype(name.size())).toLower();
        auto artist = fit.artists.find(lower);
        if (artist == fit.artists.end())
            artist = fit.artists.insert(lower, {int(fit.artists.size()), 0});
        artist->songs += songsPerName[std::size_t(slot)];
        numbers[std::size_t(slot)] = artist->number;
    }
    // An artist without stored facts keeps an empty top, and the model then forms no ratio for its
    // songs.
    std::vector<std::optional<qint64>> topPlays(std::size_t(fit.artists.size()));
    std::vector<int> artistSongs(std::size_t(fit.artists.size()));
    for (auto it = fit.artists.cbegin(); it != fit.artists.cend(); ++it) {
        const auto facts = m_artists.constFind(it.key());
        if (facts != m_artists.constEnd())
            topPlays[std::size_t(it->number)] = facts->topPlays;
        artistSongs[std::size_t(it->number)] = it->songs;
    }
    for (std::size_t i = 0; i < fit.entries.size(); ++i) {
        if (i + ahead < entryRecords.size()) {
            prefetchLine(&entryRecords[i + ahead]->listeners);
            prefetchLine(&entryRecords[i + ahead]->playcount);
        }
        CrowdModel::Entry &entry = fit.entries[i];
        entry.plays = entryRecords[i]->playcount;
        entry.listeners = entryRecords[i]->listeners;
        entry.artist = numbers[std::size_t(entryNames[i])];
        entry.artistTopPlays = topPlays[std::size_t(entry.artist)];
        entry.songsInLibrary = artistSongs[std::size_t(entry.artist)];
    }
    return fit;
}

void CrowdStore::recomputeScores(const TracksByID &library)
{
    // fit.ids refers into library, so library has to stay unchanged until setScores() is done. The
    // model is set first: a slot called directly on modelChanged() still finds the old scores.
    const FitInputs fit = fitInputs(library);
    const CrowdModel::Scored result = CrowdModel::scored(fit.entries, fit.starCounts);
    setModel(result.model);
    setScores(fit.ids, result.scores);
}

std::optional<double> CrowdStore::streamedScore(const QString &id, const QString &artist, qint64 listeners, qint64 plays,
                                                std::optional<qint64> artistTopPlays, const TracksByID &library) const
{
    Q_UNUSED(id); // the extra entry is known by its position; its ID ("streamed:" and the ID) takes no part
    // The song is scored as one more entry at the end of a full fit, so each call costs a pass
    // over the whole library. Nothing is stored.
    FitInputs fit = fitInputs(library);
    const QString lowered = artist.toLower();
    if (!artistTopPlays) {
        const auto facts = m_artists.constFind(lowered);
        if (facts != m_artists.constEnd())
            artistTopPlays = facts->topPlays;
    }
    // An artist not in the library gets the next free number, and so a group of its own in the
    // model; its song count of 0 is raised to 1 below.
    const FitInputs::Artist known = fit.artists.value(lowered, {int(fit.artists.size()), 0});
    fit.entries.push_back({known.number, plays, listeners, artistTopPlays, std::max(known.songs, 1), Stars::unrated});
    return CrowdModel::scored(fit.entries, fit.starCounts).scores.back();
}

std::optional<CrowdStore::TagSources> CrowdStore::tagSources(const Track &track) const
{
    // Without a record there is no answer, even when artist facts exist; with one, either source
    // is enough and the other is left unset.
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

// ids and scores are parallel, and the IDs have to be distinct, since the size check after the
// loop relies on it.
void CrowdStore::setScores(const std::vector<const QString *> &ids, const std::vector<std::optional<double>> &scores)
{
    // Brought up to date in place: a refit mostly moves scores of songs that already have
    // one, and the map's nodes (and their ID texts) stay where they are.
    const auto count = qsizetype(std::count_if(scores.cbegin(), scores.cend(), [](const auto &score) { return score.has_value(); }));
    if (m_scores.isEmpty())
        m_scores.reserve(count);
    bool changed = false;
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i + ahead < ids.size())
            prefetchLine(ids[i + ahead]->constData());
        const std::optional<double> &score = scores[i];
        if (!score)
            continue;
        // Until the first difference entries are only compared, through constFind(), so a fit with
        // the same scores leaves the map alone and sends no signal.
        if (!changed) {
            const auto known = m_scores.constFind(*ids[i]);
            if (known != m_scores.constEnd() && *known == *score)
                continue;
            changed = true;
        }
        // Replaced through find(), which takes no copy of the ID as emplace() does.
        const auto known = m_scores.find(*ids[i]);
        if (known != m_scores.end())
            *known = *score;
        else
            m_scores.insert(*ids[i], *score);
    }
    // The loop has put in every scored ID, so a size that still differs means leftovers: old
    // scores for A and B and a fit with A and C leave 3 in the map against a count of 2.
    if (m_scores.size() != count) {
        // Some songs lost their score: the map is made again from the fit.
        QHash<QString, double> fresh;
        fresh.reserve(count);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (const std::optional<double> &score = scores[i])
                fresh.insert(*ids[i], *score);
        }
        m_scores = std::move(fresh);
        changed = true;
    }
    if (changed)
        emit scoresChanged();
}

void CrowdStore::setModel(const CrowdModel &model)
{
    // The comparison includes the report, so a refit with equal figures sends no signal.
    if (model == m_model)
        return;
    m_model = model;
    emit modelChanged();
}
