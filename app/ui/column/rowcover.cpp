/*
 * Asks the artwork cache for covers not requested before and turns the image bytes it holds into
 * data: addresses.
 */
#include "rowcover.h"

#include "artworkcache.h"
#include "track.h"

#include <QBuffer>
#include <QImageReader>

namespace RowCover {

void request(ArtworkCache &cache, const Track &track)
{
    if (!cache.wasRequested(track.id))
        cache.request(track);
}

QUrl address(const ArtworkCache &cache, const QString &songID)
{
    const auto data = cache.imageData(songID);
    if (!data || data->isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(*data);
    buffer.open(QIODevice::ReadOnly);
    // The type is detected from the bytes themselves, read through the buffer; when it isn't
    // recognised the address says png.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    return QUrl(QStringLiteral("data:image/") + QString::fromLatin1(format.isEmpty() ? QByteArray("png") : format)
                + QStringLiteral(";base64,") + QString::fromLatin1(data->toBase64()));
}

} // namespace RowCover
