/*
 * Builds the plain values that discovery tests start from, filling the fields a test doesn't name
 * with fixed or empty ones. A candidate wraps a song made by the catalogue builder, so both carry
 * the same ID, title and artist.
 */
#pragma once

// Small builders for discovery tests: catalogue songs, candidates and library songs.

#include "discovercandidate.h"
#include "track.h"

#include <QString>

namespace DiscoverFixture {

inline CatalogCandidate catalogSong(const QString &id, const QString &title, const QString &artist,
                                    const QString &album = QString())
{
    CatalogCandidate song;
    song.id = id;
    song.title = title;
    song.artist = artist;
    song.album = album;
    return song;
}

// The wrapped song gets no album. Popularity stays unset unless given, which is not the same as 0.
inline DiscoverCandidate candidate(const QString &id, const QString &title, const QString &artist,
                                   DiscoverSource source = DiscoverSource::lastfm, double similarity = 0.6,
                                   std::optional<double> popularity = std::nullopt,
                                   const QString &reason = QStringLiteral("found"))
{
    return DiscoverCandidate(catalogSong(id, title, artist), source, similarity, popularity, reason);
}

// Album and duration are fixed, so two tracks differ only in what the caller passes.
inline Track track(const QString &id, const QString &title, const QString &artist, qint64 rating = 0)
{
    Track t;
    t.id = id;
    t.title = title;
    t.artist = artist;
    t.album = QStringLiteral("Album");
    t.duration = 200;
    t.rating = rating;
    return t;
}

} // namespace DiscoverFixture
