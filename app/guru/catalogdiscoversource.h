#pragma once

#include "discovercatalog.h"

class AppleMusicCatalog;

// The catalogue's web client as discovery's catalogue source.
class CatalogDiscoverSource : public DiscoverCatalog
{
public:
    explicit CatalogDiscoverSource(AppleMusicCatalog &catalog) : m_catalog(catalog) {}

    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<QList<CatalogCandidate>> search(QString term, int limit) override;
    QCoro::Task<std::optional<Neighbourhood>> neighbourhood(QString seedID, int limit) override;
    QCoro::Task<QList<ArtistSongs>> similarArtistSongs(QString seedID, int ring, QSet<QString> excludedArtistKeys,
                                                       int limit) override;
    QCoro::Task<QString> createPlaylist(QString name, QString description, QStringList catalogIDs) override;
    QCoro::Task<> addToLibrary(QString catalogID) override;

private:
    AppleMusicCatalog &m_catalog;
};
