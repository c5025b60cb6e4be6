#pragma once

#include "filterstate.h"
#include "indexedtrack.h"
#include "namekey.h"
#include "ratingsource.h"
#include "stars.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// Which songs of the library pass a What-to-play selection. Besides the songs, a call
// takes the section of each palette name and three maps of data sourced from outside,
// keyed by the song's persistent ID; which of those count depends on the selection's
// rating source.
namespace FilterEngine {

// Section ("Genre", "Vibe", "Origin") of each palette name; a name without an entry
// belongs to no section.
using Sections = QHash<NameKey, QString>;
// Estimated stars from crowd data.
using CrowdStars = QHash<QString, Stars>;
// Palette names sourced for a song from crowd tags and genres.
using CrowdNames = QHash<QString, QSet<NameKey>>;
// Original release years known for songs.
using OriginalYears = QHash<QString, int>;

// The songs that match, in input order.
[[nodiscard]] QList<IndexedTrack> filter(const QList<IndexedTrack> &songs, const FilterState &state,
                                         const Sections &sections, const CrowdStars &crowdStars,
                                         const CrowdNames &crowdNames,
                                         const OriginalYears &originalYears);

// The whole rule for one song.
[[nodiscard]] bool matches(const IndexedTrack &song, const FilterState &state,
                           const Sections &sections, const CrowdStars &crowdStars,
                           const CrowdNames &crowdNames, const OriginalYears &originalYears);

// The song has the name of its own, or (under any source but mine) crowd data gives it
// and the song's tag block does not mark it "is not".
[[nodiscard]] bool hasName(const NameKey &name, const IndexedTrack &song, RatingSource source,
                           const CrowdNames &crowdNames);

// The stars the song is judged by: its own (mine), the crowd's (discover), or its own
// where rated and the crowd's otherwise (both).
[[nodiscard]] Stars effectiveStars(const IndexedTrack &song, const CrowdStars &crowdStars,
                                   RatingSource source);

// False only for a song with stars of its own under discover: rated songs drop out.
[[nodiscard]] bool countsUnderSource(const IndexedTrack &song, RatingSource source);

// The names part of the rule: refused names and refused empty sections remove the song;
// wanted choices of one section are alternatives, different sections must all be met.
[[nodiscard]] bool passesNames(const IndexedTrack &song, const FilterState &state,
                               const Sections &sections, const CrowdNames &crowdNames);

} // namespace FilterEngine
