#include "artworkcache.h"

#include "track.h"
#include "transport.h"

#include <QPointer>

void ArtworkCache::setRemoteURL(const QUrl &url, const QString &persistentID)
{
    auto existing = m_remoteURLs.constFind(persistentID);
    if (existing != m_remoteURLs.constEnd() && *existing == url)
        return;
    m_remoteURLs.insert(persistentID, url);
    emit remoteURLsChanged();
}

void ArtworkCache::request(const Track &track)
{
    if (m_requested.contains(track.id))
        return;
    m_requested.insert(track.id);
    load(track);
}

QCoro::Task<> ArtworkCache::load(Track track)
{
    QPointer<ArtworkCache> self(this);
    std::optional<QByteArray> data;
    try {
        data = co_await Transport::artwork(track);
    } catch (const std::exception &) {
        co_return; // no cover: the views show their placeholder
    }
    if (!self || !data || data->isEmpty())
        co_return;
    self->m_images.insert(track.id, *data);
    emit self->imagesChanged();
}

std::optional<QByteArray> ArtworkCache::imageData(const QString &persistentID) const
{
    const auto found = m_images.constFind(persistentID);
    return found != m_images.constEnd() ? std::optional<QByteArray>(*found) : std::nullopt;
}
