#include "artworkcache.h"

void ArtworkCache::setRemoteURL(const QUrl &url, const QString &persistentID)
{
    auto existing = m_remoteURLs.constFind(persistentID);
    if (existing != m_remoteURLs.constEnd() && *existing == url)
        return;
    m_remoteURLs.insert(persistentID, url);
    emit remoteURLsChanged();
}
