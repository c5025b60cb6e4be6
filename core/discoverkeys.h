#pragma once

#include "discovercandidate.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The identities discovery and the library share: the key of an artist, the key of a
// song's versions, and the index of the library songs by that key. Pure and callable
// from any thread.
namespace Discover {

// An artist credit reduced to its main artist: the credit is cut at the first separator
// of featured or joint artists (",", "&", "+", "/", a word beginning with "feat" or "vs",
// "ft.", "featuring", "with", "x", "and"), and the remaining words (normalised, stop
// words dropped) are sorted and joined by single spaces. "Ada & Bo" and "Ada feat. Bo"
// give "ada"; "Kid-Rocket" and "Rocket Kid" give "kid rocket". May be empty.
[[nodiscard]] QString artistKey(const QString &artist);

// The key the versions of a song share: the artist key, "|", the base title.
[[nodiscard]] QString songKey(const QString &artist, const QString &title);

// One song for the version index.
struct VersionSource
{
    QString id;
    QString artist;
    QString title;
};

// Song key -> IDs of the songs with that key, each group in input order. A key whose title
// ends in a space and a two-digit number or a year 1900-2099 ("ada|tide 2004") is joined
// with the key without it ("ada|tide") when that key exists: the base key lists its own
// songs and then the joined ones, and the joined key lists the same.
[[nodiscard]] QHash<QString, QStringList> versionIndex(const QList<VersionSource> &songs);

// The labels of the version markers of a title and album, in marker order: "Live",
// "Remix", "Edit", "Acoustic", "Demo", "Instrumental", "Karaoke", "Remaster".
[[nodiscard]] QStringList versionMarkers(const QString &title, const QString &album);

// The candidate lists found by several sources as one list with one entry per song, in
// order of first appearance. A candidate joins an earlier entry with its ID or, failing
// that, its comparison key: sources united, the higher similarity and popularity, new
// reasons appended, a library copy taken when the entry has none, and a catalogue song
// preferred to a library-only one and a release to its remaster.
[[nodiscard]] QList<DiscoverCandidate> merge(const QList<QList<DiscoverCandidate>> &lists);

} // namespace Discover
