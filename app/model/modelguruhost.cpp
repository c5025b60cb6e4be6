#include "modelguruhost.h"

#include "appmodel.h"
#include "applemusiccatalog.h"
#include "catalogdiscoversource.h"
#include "gurudiscover.h"
#include "lastfm.h"
#include "lastfmsimilartracks.h"
#include "secretstore.h"
#include "serviceendpoints.h"

#include <QJsonObject>

#include <type_traits>

namespace {

// The identity in either form the song-identity store keeps its records in.
template<class Record>
GuruHost::SongIdentity identityOf(const Record &record)
{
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
    auto *host = new ModelGuruHost(model);
    auto *secrets = new SecretStore(host);
    auto *lastfm = new LastFm(ServiceEndpoints::fromEnvironment().lastfm(), secrets, model.clock(), host);
    host->m_catalog = std::make_unique<CatalogDiscoverSource>(AppleMusicCatalog::shared());
    host->m_similar = std::make_unique<LastFmSimilarTracks>(*lastfm);
    GuruDiscover *engine = model.discover();
    engine->setHost(host);
    engine->setCatalog(host->m_catalog.get());
    engine->setSimilarTracks(host->m_similar.get());
    return host;
}

const QHash<QString, Track> &ModelGuruHost::tracks() const { return m_model.tracks(); }

QHash<QString, GuruHost::SongIdentity> ModelGuruHost::songIdentities() const
{
    QHash<QString, SongIdentity> identities;
    const auto &records = m_model.songIDs()->records();
    for (auto it = records.cbegin(); it != records.cend(); ++it)
        identities.insert(it.key(), identityOf(it.value()));
    return identities;
}

std::optional<Track> ModelGuruHost::nowPlaying() const { return m_model.nowPlaying(); }

bool ModelGuruHost::libraryIsLoaded() const
{
    return !m_model.isLoading() && !m_model.loadError() && m_model.engine()->libraryLoaded();
}

QueueEngine *ModelGuruHost::engine() const { return m_model.engine(); }

ArtworkCache *ModelGuruHost::artworkCache() const { return m_model.artworkCache(); }

void ModelGuruHost::insertTrack(const Track &track) { m_model.insertTrack(track); }
