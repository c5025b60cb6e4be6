#pragma once

#include "discovercatalog.h"

class AppleMusicCatalog;

// The catalogue's web client as discovery's catalogue source.
class CatalogDiscoverSource : public DiscoverCatalog
{
public:
    // Without a client each call goes to the process's shared one of that moment.
    explicit CatalogDiscoverSource(AppleMusicCatalog *catalog = nullptr) : m_client(catalog) {}

    QCoro::Task<bool> requestAuthorization() override;
    QCoro::Task<QList<CatalogCandidate>> search(QString term, int limit) override;
    QCoro::Task<std::optional<Neighbourhood>> neighbourhood(QString seedID, int limit) override;
    QCoro::Task<QList<ArtistSongs>> similarArtistSongs(QString seedID, int ring, QSet<QString> excludedArtistKeys,
                                                       int limit) override;
    QCoro::Task<QString> createPlaylist(QString name, QString description, QStringList catalogIDs) override;
    QCoro::Task<> addToLibrary(QString catalogID) override;

private:
    [[nodiscard]] AppleMusicCatalog &client() const;
    AppleMusicCatalog *m_client;
};
