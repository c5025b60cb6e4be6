#pragma once

// Ready-made discoveries for the engine tests.

#include "gurufixture.h"

namespace GuruSetup {

inline const QString seedID = QStringLiteral("5EED000000000001");

inline Track seedTrack()
{
    Track t;
    t.id = seedID;
    t.title = QStringLiteral("Tide");
    t.artist = QStringLiteral("Ada");
    t.album = QStringLiteral("Shore");
    t.duration = 200;
    t.year = 1990;
    return t;
}

// The seed is a library song with catalogue ID "100"; each song is the one song of an
// artist like the seed's. Last.fm has no key. Runs a fresh discovery.
inline void discoverSongs(GuruBench &b, const QList<CatalogCandidate> &songs)
{
    b.host.add(seedTrack());
    GuruHost::SongIdentity record;
    record.catalogID = QStringLiteral("100");
    b.host.records.insert(seedID, record);
    DiscoverCatalog::Neighbourhood hood;
    hood.seed = GuruBench::song(QStringLiteral("100"), QStringLiteral("Tide"), QStringLiteral("Ada"));
    for (const CatalogCandidate &song : songs) {
        hood.similar.append({song.artist, {song}, 1, std::nullopt});
        b.catalog.songs.insert(song.id, song);
    }
    b.catalog.neighbourhoods.insert(QStringLiteral("100"), hood);
    b.similar.reply.noKey = true;
    b.engine.setSeeds({seedTrack()});
    b.run(b.engine.discover(true));
}

inline QList<CatalogCandidate> songsBy(int count, int firstID = 1)
{
    QList<CatalogCandidate> songs;
    for (int i = 0; i < count; ++i)
        songs.append(GuruBench::song(QString::number(firstID + i), QStringLiteral("Song %1").arg(firstID + i),
                                     QStringLiteral("Artist %1").arg(firstID + i)));
    return songs;
}

} // namespace GuruSetup
