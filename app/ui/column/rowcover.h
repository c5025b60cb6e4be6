#pragma once

#include <QUrl>

class ArtworkCache;
struct Track;

// The small covers of the rows and the this-song panel's thumbnail.
namespace RowCover {

// The cover the cache holds for the song, as an address an Image shows; empty while
// there is none.
[[nodiscard]] QUrl address(const ArtworkCache &cache, const QString &songID);
// Asks the cache to load the song's cover, once: when its row or thumbnail is shown.
void request(ArtworkCache &cache, const Track &track);

} // namespace RowCover
