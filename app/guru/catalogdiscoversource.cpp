/*
 * Adapts AppleMusicCatalog to the DiscoverCatalog interface. Calls are awaited on client() and
 * their results copied into discovery's own types, keeping just the candidate of a catalogue song.
 * No state is held beyond the optional client pointer, and errors thrown by the client pass
 * through the co_await to the caller.
 */
#include "catalogdiscoversource.h"

#include "applemusiccatalog.h"

namespace {

QList<CatalogCandidate> candidatesOf(const QList<CatalogSong> &songs)
{
    QList<CatalogCandidate> candidates;
    candidates.reserve(songs.size());
    for (const CatalogSong &song : songs)
        candidates.append(song.candidate);
    return candidates;
}

DiscoverCatalog::ArtistSongs groupOf(const AppleMusicCatalog::ArtistSongs &group)
{
    // Filled by position, so the order must stay that of DiscoverCatalog::ArtistSongs: artist,
    // songs, hop, via.
    return {group.artist, candidatesOf(group.songs), group.hop, group.via};
}

} // namespace

AppleMusicCatalog &CatalogDiscoverSource::client() const
{
    // Looked up anew at each call, so a replaced shared client is picked up by the next request.
    return m_client ? *m_client : AppleMusicCatalog::shared();
}

QCoro::Task<bool> CatalogDiscoverSource::requestAuthorization()
{
    co_return co_await client().requestAuthorization();
}

QCoro::Task<QList<CatalogCandidate>> CatalogDiscoverSource::search(QString term, int limit)
{
    const QList<CatalogSong> songs = co_await client().search(term, limit);
    co_return candidatesOf(songs);
}

QCoro::Task<std::optional<DiscoverCatalog::Neighbourhood>> CatalogDiscoverSource::neighbourhood(QString seedID, int limit)
{
    const auto found = co_await client().neighbourhood(seedID, limit);
    // An unknown song stays distinct from a known one without neighbours, which returns a
    // Neighbourhood with empty groups.
    if (!found)
        co_return std::nullopt;
    Neighbourhood hood;
    hood.seed = found->seed.candidate;
    if (found->artistTop)
        hood.artistTop = groupOf(*found->artistTop);
    for (const AppleMusicCatalog::ArtistSongs &group : found->similar)
        hood.similar.append(groupOf(group));
    co_return hood;
}

QCoro::Task<QList<DiscoverCatalog::ArtistSongs>>
CatalogDiscoverSource::similarArtistSongs(QString seedID, int ring, QSet<QString> excludedArtistKeys, int limit)
{
    const auto groups = co_await client().similarArtistSongs(seedID, ring, excludedArtistKeys, limit);
    QList<ArtistSongs> result;
    for (const AppleMusicCatalog::ArtistSongs &group : groups)
        result.append(groupOf(group));
    co_return result;
}

QCoro::Task<QString> CatalogDiscoverSource::createPlaylist(QString name, QString description, QStringList catalogIDs)
{
    const auto id = co_await client().createPlaylist(name, description, catalogIDs);
    // The interface has no optional here: a missing identifier reaches the caller as an empty
    // string.
    co_return id.value_or(QString());
}

QCoro::Task<> CatalogDiscoverSource::addToLibrary(QString catalogID)
{
    co_await client().addToLibrary(catalogID);
}
