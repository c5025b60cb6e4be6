/*
 * Connects the discover engine to the app model. The host answers the engine's questions by asking
 * the model at each call and keeps no copy of its state, while insertions and messages pass
 * straight on to the model. It also owns the two clients that install() lends to the engine.
 */
#include "modelguruhost.h"

#include "appmodel.h"
#include "catalogdiscoversource.h"
#include "crowdfetcher.h"
#include "gurudiscover.h"
#include "lastfmsimilartracks.h"

#include <QJsonObject>

#include <type_traits>

namespace {

// The identity in either form the song-identity store keeps its records in.
template<class Record>
GuruHost::SongIdentity identityOf(const Record &record)
{
    // The branch not taken is never instantiated, so each record type needs to support only its
    // own way of reading. In JSON, a missing key or a non-string value gives nullopt, but an empty
    // string counts as present.
    if constexpr (std::is_same_v<Record, QJsonObject>) {
        const auto text = [&record](const char *key) -> std::optional<QString> {
            const QJsonValue value = record.value(QLatin1String(key));
            return value.isString() ? std::optional(value.toString()) : std::nullopt;
        };
        return {text("catalogID"), text("isrc")};
    } else {
        return {record.catalogID, record.isrc};
    }
}

} // namespace

ModelGuruHost::ModelGuruHost(AppModel &model) : QObject(&model), m_model(model) {}

ModelGuruHost::~ModelGuruHost() = default;

ModelGuruHost *ModelGuruHost::install(AppModel &model)
{
    // The model is the QObject parent and deletes the host, so the returned pointer is not the
    // caller's to delete. The model's fetcher and discover engine must already exist, as both are
    // dereferenced below.
    auto *host = new ModelGuruHost(model);
    // The app's one catalogue client and the crowd fetcher's Last.fm client.
    host->m_catalog = std::make_unique<CatalogDiscoverSource>();
    host->m_similar = std::make_unique<LastFmSimilarTracks>(model.fetcher()->lastfm());
    GuruDiscover *engine = model.discover();
    engine->setHost(host);
    engine->setCatalog(host->m_catalog.get());
    engine->setSimilarTracks(host->m_similar.get());
    // A finished load (a rescan) says what the library holds: the picks' library badges follow.
    QObject::connect(&model, &AppModel::isLoadingChanged, engine, [&model, engine] {
        // A failed load also ends with isLoading() false, hence the second check. With the engine
        // as context object, the connection ends when the engine is destroyed, so the captured
        // pointer cannot dangle.
        if (!model.isLoading() && !model.loadError())
            engine->libraryReloaded();
    });
    return host;
}

const TracksByID &ModelGuruHost::tracks() const { return m_model.tracks(); }

std::optional<GuruHost::SongIdentity> ModelGuruHost::songIdentity(const QString &persistentID) const
{
    const auto &records = m_model.songIDs()->records();
    const auto record = records.constFind(persistentID);
    // A record holding neither id still yields an identity, with both fields empty; nullopt means
    // there is no record.
    return record == records.cend() ? std::nullopt : std::optional(identityOf(*record));
}

void ModelGuruHost::forEachSongIdentity(
    const std::function<void(const QString &persistentID, const SongIdentity &identity)> &visit) const
{
    const auto &records = m_model.songIDs()->records();
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        visit(it.key(), identityOf(it.value()));
}

std::optional<Track> ModelGuruHost::nowPlaying() const { return m_model.nowPlaying(); }

bool ModelGuruHost::libraryIsLoaded() const
{
    return !m_model.isLoading() && !m_model.loadError() && m_model.engine()->libraryLoaded();
}

QueueEngine *ModelGuruHost::engine() const { return m_model.engine(); }

ArtworkCache *ModelGuruHost::artworkCache() const { return m_model.artworkCache(); }

void ModelGuruHost::insertTrack(const Track &track) { m_model.insertTrack(track); }

void ModelGuruHost::flash(const QString &text) { m_model.flash(text); }

void ModelGuruHost::flashError(const QString &text) { m_model.flashError(text); }
