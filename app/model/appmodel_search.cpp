#include "appmodel.h"

#include "librarysearch.h"

// The library search behind the search popover. The songs' search text is built once
// and again only after the library changed, so a keystroke only scans it.

struct AppModel::SearchCache
{
    LibrarySearch search;
    bool stale = true;
};

QList<Track> AppModel::searchLibrary(const QString &text)
{
    if (LibrarySearch::words(text).isEmpty())
        return {};
    if (!m_searchCache) {
        m_searchCache = std::make_shared<SearchCache>();
        // Every change of the library's songs notifies tracksChanged.
        connect(this, &AppModel::tracksChanged, this, [cache = m_searchCache] { cache->stale = true; });
    }
    if (m_searchCache->stale) {
        m_searchCache->search.index(m_tracks);
        m_searchCache->stale = false;
    }
    return m_searchCache->search.search(text, m_tracks);
}

QVariantList AppModel::searchLibraryList(const QString &text)
{
    QVariantList list;
    for (const Track &track : searchLibrary(text))
        list.append(trackMap(track));
    return list;
}
