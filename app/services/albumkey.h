#pragma once

#include <QString>

struct Track;

// The key that ties the songs of one album together: the album artist (the artist when
// that is empty), "|" and the album title, lowercased; "track:" and the song's ID for a
// song without an album title. Covers, album genres and album groups are kept under it.
namespace AlbumKey {
[[nodiscard]] QString of(const Track &track);
}
