/*
 * Answers a request for a cover at once, with a finished address or an empty one, and loads what
 * is missing in the background. cover() queues an address, startNext() moves queued ones into a
 * limited number of running fetches, and fetch() stores its result and calls startNext() again.
 * coversChanged then tells the views to ask once more.
 */
#include "discoverartwork.h"

#include "artworkcache.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTimer>

DiscoverArtwork::DiscoverArtwork(QObject *parent) : QObject(parent) {}

QUrl DiscoverArtwork::cover(const QUrl &remote)
{
    if (remote.isEmpty())
        return {};
    if (const auto done = m_done.constFind(remote); done != m_done.cend())
        return *done;
    if (!m_waiting.contains(remote)) {
        m_waiting.append(remote);
        // Asked while a view rebuilds its rows: the downloads start once it is done.
        QTimer::singleShot(0, this, &DiscoverArtwork::startNext);
    }
    return {};
}

std::optional<QUrl> DiscoverArtwork::imageAddress(const QByteArray &data, int side)
{
    const std::optional<QImage> image = ArtworkCache::makeImage(data);
    if (!image)
        return std::nullopt;
    // Smaller images keep their size; with side 400, an 800 by 600 image becomes 400 by 300.
    const QImage shown = image->width() > side || image->height() > side
                             ? image->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : *image;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    // JPEG can't hold transparency, so an image with an alpha channel goes out as PNG at the
    // default quality (-1).
    const bool opaque = !shown.hasAlphaChannel();
    if (!shown.save(&buffer, opaque ? "JPG" : "PNG", opaque ? 88 : -1))
        return std::nullopt;
    return QUrl(QStringLiteral("data:image/") + (opaque ? QStringLiteral("jpeg") : QStringLiteral("png"))
                + QStringLiteral(";base64,") + QString::fromLatin1(encoded.toBase64()));
}

void DiscoverArtwork::startNext()
{
    while (m_running < downloadsAtOnce && !m_waiting.isEmpty()) {
        const QUrl remote = m_waiting.takeFirst();
        // An address asked for again during its download is queued once more; its result may be
        // here by now.
        if (m_done.contains(remote))
            continue;
        ++m_running;
        fetch(remote);
    }
}

QCoro::Task<> DiscoverArtwork::fetch(QUrl remote)
{
    // The object can be destroyed during the download, so the guard is checked before a member is
    // touched.
    const QPointer<DiscoverArtwork> self(this);
    const std::optional<QByteArray> data = co_await ArtworkCache::download(remote);
    if (!self)
        co_return;
    --m_running;
    const std::optional<QUrl> address = data ? imageAddress(*data, coverSide) : std::nullopt;
    // A failure is stored too, as an empty address, so cover() finds an entry and doesn't queue it
    // again.
    m_done.insert(remote, address.value_or(QUrl()));
    // One refresh for a burst of arrivals.
    if (!m_announced) {
        m_announced = true;
        QTimer::singleShot(50, this, [this] {
            m_announced = false;
            emit coversChanged();
        });
    }
    startNext();
}
