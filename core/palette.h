#pragma once

#include "indexedtrack.h"
#include "namekey.h"
#include "palettename.h"
#include "tagdefinition.h"

#include <QList>

#include <optional>

// The palette: every name the user can choose from and tag songs with, with its song count.
namespace Palette {

// The library's genres (most songs first, equal counts by name), then the defined names
// (in definition order, unless a library genre has the same key), then the names found
// only in tag blocks (by name). A song counts once per name: for its genre unless it
// denies it, and for every name it is tagged as having. Only songs carrying a name that no
// genre or definition explains have their Comments parsed again, for that name's spelling.
[[nodiscard]] QList<PaletteName> names(const QList<IndexedTrack> &library,
                                       const QList<TagDefinition> &definitions);

// The palette after one song changed in its Comments only, from `names`, the palette of
// the library with the song as it was (`before`), with the same definitions: the counts
// move by the song's own names and names it brings in are added where they sort. Gives
// the same list as names() over the library with the song as it is now (`after`), or
// nothing when only that pass can tell: the genre changed, the song may have been the one
// that spelled a found name, or two names would sort as equals.
[[nodiscard]] std::optional<QList<PaletteName>> afterSongChange(const QList<PaletteName> &names,
                                                                const QList<TagDefinition> &definitions,
                                                                const IndexedTrack &before,
                                                                const IndexedTrack &after);

// The keys shown when the user has chosen none: the first genreLimit genres in palette
// order, then every tag.
[[nodiscard]] QList<NameKey> defaultShown(const QList<PaletteName> &names, qsizetype genreLimit);

} // namespace Palette
