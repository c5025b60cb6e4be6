#include "appmodel.h"

#include "crowdstore.h"
#include "error.h"
#include "heapmemory.h"
#include "libraryreader.h"
#include "palette.h"

#include <QFile>
#include <QJsonDocument>
#include <QPointer>

#include <utility>

// The library load: the player's library read into the model, indexed, with the saved
// settings, the palette, the year counts and the stores brought up to date, and handed to
// the queue engine.

QCoro::Task<> AppModel::loadLibrary() { return loadLibrary(LibraryReader::tracks()); }

QCoro::Task<> AppModel::loadLibrary(QCoro::Task<QList<Track>> reading)
{
    QPointer<AppModel> self(this);
    setIsLoading(true);
    QList<Track> read;
    try {
        read = co_await std::move(reading);
    } catch (const Error &error) {
        if (self) {
            setLoadError(error.description());
            setIsLoading(false);
        }
        co_return;
    } catch (const std::exception &error) {
        if (self) {
            setLoadError(QString::fromUtf8(error.what()));
            setIsLoading(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    applyLibrary(read);
    // The player's reply, its conversion and the read songs were freed on the way, but
    // their pages stay with the process until handed back: at 100,000 songs about a
    // third of the app's memory.
    read = {};
    HeapMemory::returnFreed();
}

void AppModel::applyLibrary(const QList<Track> &read)
{
    // The engine receives the songs as read, duplicates included, and indexes each once;
    // the model keeps the first song of every persistent ID through the engine's list of
    // index entries, shared, whose blocks hold the songs: no table of songs is filled.
    m_engine->loadLibrary(read);
    setLibrary(m_engine->libraryTracks());

    const std::optional<Settings> settings = readSettingsForLoad();
    setDeletedSeeds(settings ? QSet<NameKey>(settings->deletedSeeds.cbegin(), settings->deletedSeeds.cend())
                             : QSet<NameKey>());
    // The seed is read once per load: the palette and the note of starting names share it.
    const QList<TagDefinition> starting = startingDefinitions();
    QList<TagDefinition> definitions;
    for (const TagDefinition &definition : starting) {
        if (!m_deletedSeeds.contains(definition.id()))
            definitions.append(definition);
    }
    if (settings)
        definitions.append(settings->userTags);
    setTagDefinitions(definitions);
    setSectionOverrides(settings ? settings->sectionOverrides : QHash<NameKey, QString>());
    rebuildPalette();

    if (settings) {
        QSet<NameKey> paletteKeys;
        for (const PaletteName &name : std::as_const(m_names))
            paletteKeys.insert(name.id());
        QList<NameKey> shown;
        for (const NameKey &key : settings->shown) {
            if (paletteKeys.contains(key))
                shown.append(key);
        }
        setShown(shown);
        setFilter(settings->filter);
        // The stored order is not applied: every load plays in random order.
        setOrder(PlayOrder::random);
    }
    if (m_shown.isEmpty())
        setShown(Palette::defaultShown(m_names, 10));
    noteStartingNames(starting, settings.has_value());
    recountYears();
    versionIndexOutdated();

    if (m_crowd->records().isEmpty()) {
        m_crowd->load();
        tellUnreadableCrowdFile();
    }
    if (m_vibeStore->data().songs.isEmpty())
        m_vibeStore->load();
    loadSongIDs();
    updateSongIDsAtLaunch();
    handOriginalYearsToEngine();
    m_crowd->learnMapping(m_tracks);
    m_crowd->recomputeScores(m_tracks);
    m_engine->setCrowd(crowdStarMap(), crowdNameSets());
    m_engine->setFilter(m_filter);
    m_engine->setOrder(m_order);
    setLoadError(std::nullopt);
    setIsLoading(false);
}

void AppModel::tellUnreadableCrowdFile()
{
    const std::optional<CrowdStore::UnreadableNotice> notice = m_crowd->takeUnreadableNotice();
    if (!notice)
        return;
    const QString detail = notice->keptAs.isEmpty()
        ? QStringLiteral("It could not be kept aside, so crowd data will not be saved until crowd.json is moved "
                         "out of the Tavorin folder.")
        : QStringLiteral("Crowd data starts again. The old file is kept as ") + notice->keptAs + QStringLiteral(".");
    setStatus(AppStatus::make(AppStatus::Kind::warning, QStringLiteral("Crowd data couldn't be read"), detail));
}

void AppModel::loadSongIDs()
{
    // Only into an empty store; a file not read whole is kept aside by the store.
    m_songIDs->load();
}

void AppModel::versionIndexOutdated()
{
    if (std::exchange(m_versionIndexStale, true))
        return;
    emit versionIndexChanged();
}

const QHash<QString, QStringList> &AppModel::versionIndex() const
{
    if (m_versionIndexStale) {
        QList<Discover::VersionSource> songs;
        songs.reserve(m_tracks.size());
        for (const Track &track : std::as_const(m_tracks))
            songs.append({track.id, track.artist, track.title});
        m_versionIndex = Discover::versionIndex(songs);
        m_versionIndexStale = false;
    }
    return m_versionIndex;
}

FilterEngine::CrowdStars AppModel::crowdStarMap() const
{
    FilterEngine::CrowdStars stars;
    const QHash<QString, double> &scores = m_crowd->scores();
    for (auto it = scores.cbegin(); it != scores.cend(); ++it)
        stars.insert(it.key(), CrowdModel::stars(it.value()));
    return stars;
}

FilterEngine::CrowdNames AppModel::crowdNameSets() const
{
    FilterEngine::CrowdNames names;
    const QStringList vibes = vibeNames();
    const QHash<QString, CrowdRecord> &records = m_crowd->records();
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        QSet<NameKey> set;
        if (const auto song = m_tracks.constFind(it.key()); song != m_tracks.constEnd()) {
            for (const SourcedVibe &vibe : sourcedVibes(*song, vibes))
                set.insert(NameKey(vibe.name));
        }
        if (const auto fit = genreFit(it.key()); fit && fit->fit)
            set.insert(NameKey(fit->fit->genre));
        if (!set.isEmpty())
            names.insert(it.key(), set);
    }
    return names;
}

void AppModel::insertTrack(const Track &track)
{
    storeTrack(track);
    reloadSongMarks();
    recountYears();
    versionIndexOutdated();
    m_engine->upsert(track);
}
