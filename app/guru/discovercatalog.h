#pragma once

#include "catalogcandidate.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The catalogue as discovery uses it. The app hands the engine one over the catalogue's
// web client; tests hand it a fake. Failures are thrown as Error (description() is what
// the user reads).
class DiscoverCatalog
{
public:
    // One artist's songs reached from a seed: hop 0 the seed's own artist, 1 an artist
    // like it, 2 or more an artist reached through `via`.
    struct ArtistSongs
    {
        QString artist;
        QList<CatalogCandidate> songs; // the catalogue's order
        int hop = 0;
        std::optional<QString> via;
        friend bool operator==(const ArtistSongs &, const ArtistSongs &) = default;
    };

    // A seed song with its artist's top songs and the songs of similar artists.
    struct Neighbourhood
    {
        CatalogCandidate seed;
        std::optional<ArtistSongs> artistTop;
        QList<ArtistSongs> similar;
    };

    virtual ~DiscoverCatalog() = default;

    // Whether the catalogue may be used (may ask the user).
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Up to `limit` songs in the catalogue's order.
    virtual QCoro::Task<QList<CatalogCandidate>> search(QString term, int limit) = 0;
    // Nothing when the catalogue does not know the song.
    virtual QCoro::Task<std::optional<Neighbourhood>> neighbourhood(QString seedID, int limit) = 0;
    // The artists one ring further out from the seed's artist; empty for ring 0 or less.
    virtual QCoro::Task<QList<ArtistSongs>> similarArtistSongs(QString seedID, int ring,
                                                               QSet<QString> excludedArtistKeys, int limit) = 0;
    // Makes a playlist of the songs in the user's cloud library; returns its identifier.
    virtual QCoro::Task<QString> createPlaylist(QString name, QString description, QStringList catalogIDs) = 0;
    // Adds the song to the user's cloud library.
    virtual QCoro::Task<> addToLibrary(QString catalogID) = 0;
};
