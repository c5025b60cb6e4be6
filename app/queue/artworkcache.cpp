/*
 * Fetches, shrinks and keeps one cover per album key. request() maps the song to its key, marks
 * the key as requested and starts load(), which asks the player first, then the recorded web
 * address, and stores the result as PNG under the key; imageData() goes from song to key to bytes.
 * A failed look-up leaves the key marked, so it is not tried again until setRemoteURL() clears the
 * mark.
 */
#include "artworkcache.h"

#include "albumkey.h"
#include "serviceendpoints.h"
#include "track.h"
#include "transport.h"
#include "webclient.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

ArtworkCache::ArtworkCache(QObject *parent)
    : QObject(parent)
{
}

ArtworkCache::~ArtworkCache() = default;

QString ArtworkCache::key(const Track &track) { return AlbumKey::of(track); }

void ArtworkCache::setRemoteURL(const QUrl &url, const QString &persistentID)
{
    auto existing = m_remoteURLs.constFind(persistentID);
    if (existing == m_remoteURLs.constEnd() || *existing != url) {
        m_remoteURLs.insert(persistentID, url);
        emit remoteURLsChanged();
    }
    // Clears the mark even when the address is unchanged, but starts nothing itself: another
    // request() must follow. A song that request() has not seen has no key here, so its album's
    // mark stays.
    const auto key = m_keyOf.constFind(persistentID);
    if (key != m_keyOf.constEnd() && !m_images.contains(*key))
        m_requested.remove(*key);
}

void ArtworkCache::request(const Track &track)
{
    const QString albumKey = key(track);
    // Noted before the early return, so a second song of a requested album still finds the shared
    // cover.
    m_keyOf.insert(track.id, albumKey);
    if (m_requested.contains(albumKey))
        return;
    // Marked before the load runs, so songs of the album asked for meanwhile do not start a second
    // one.
    m_requested.insert(albumKey);
    const auto remote = m_remoteURLs.constFind(track.id);
    load(track, albumKey, remote == m_remoteURLs.constEnd() ? std::nullopt : std::optional<QUrl>(*remote));
}

bool ArtworkCache::wasRequested(const QString &persistentID) const
{
    const auto key = m_keyOf.constFind(persistentID);
    return key != m_keyOf.constEnd() && m_requested.contains(*key);
}

std::optional<QByteArray> ArtworkCache::imageData(const QString &persistentID) const
{
    const auto key = m_keyOf.constFind(persistentID);
    if (key == m_keyOf.constEnd())
        return std::nullopt;
    const auto found = m_images.constFind(*key);
    return found != m_images.constEnd() ? std::optional<QByteArray>(*found) : std::nullopt;
}

QCoro::Task<> ArtworkCache::load(Track track, QString albumKey, std::optional<QUrl> remote)
{
    // The cache can be destroyed while the coroutine waits, so this pointer is checked after each
    // await before a member is touched.
    QPointer<ArtworkCache> self(this);
    std::optional<QByteArray> data;
    try {
        data = co_await Transport::artwork(track);
    } catch (const std::exception &) {
        data.reset(); // counts as no cover from the player
    }
    if (!self)
        co_return;
    if ((!data || data->isEmpty()) && remote) {
        data = co_await download(*remote);
        if (!self)
            co_return;
    }
    if (!data || data->isEmpty())
        co_return;
    const std::optional<QImage> image = makeImage(*data);
    if (!image)
        co_return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    makeThumbnail(*image).save(&buffer, "PNG");
    m_images.insert(albumKey, png);
    emit imagesChanged();
}

std::optional<QImage> ArtworkCache::makeImage(const QByteArray &data)
{
    QImage image;
    if (!image.loadFromData(data) || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    image.setDevicePixelRatio(1.0); // one point per pixel, whatever resolution the file states
    return image;
}

QImage ArtworkCache::makeThumbnail(const QImage &image)
{
    // A 300 by 200 image gives side 200 and a square starting at x 50, y 0, so 50 columns are cut
    // from each side.
    const int side = qMin(image.width(), image.height());
    const QRect square((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    QImage thumbnail(thumbnailSize, thumbnailSize, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Source mode replaces the transparent fill with the cover's own pixels, alpha included,
    // instead of blending them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(0, 0, thumbnailSize, thumbnailSize), image, square);
    return thumbnail;
}

bool ArtworkCache::isDownloadable(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    // The web stand-in serves covers over plain http on the loopback interface only.
    const ServiceEndpoints endpoints = ServiceEndpoints::fromEnvironment();
    return endpoints.isStandIn() && ServiceEndpoints::isLoopback(url) && url.scheme() == u"http"
        && url.host() == endpoints.artwork().host() && url.port() == endpoints.artwork().port();
}

QCoro::Task<std::optional<QByteArray>> ArtworkCache::download(QUrl url)
{
    if (!isDownloadable(url))
        co_return std::nullopt;
    WebClient client;
    client.setMaxBodyBytes(maxDownloadBytes);
    const WebReply reply = co_await client.get(url);
    if (!reply.hasAnswer())
        co_return std::nullopt;
    co_return reply.body; // whatever the status: a body that is no image is dropped later
}
