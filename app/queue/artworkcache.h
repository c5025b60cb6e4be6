#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

struct Track;
class WebClient;

// Cover thumbnails of songs, one per album key (all songs of an album share one cover and
// one look-up): read from the player, or for songs the player has no cover for (streamed
// catalogue songs) downloaded from the web address recorded for them. Downloads are https
// only (or from the web stand-in of tests and the demo), capped in size and read through
// a bounded reader.
class ArtworkCache : public QObject
{
    Q_OBJECT
public:
    static constexpr int thumbnailSize = 80;
    static constexpr qint64 maxDownloadBytes = 10 * 1024 * 1024;

    explicit ArtworkCache(QObject *parent = nullptr);
    ~ArtworkCache() override;

    // The album key of a song (see AlbumKey).
    [[nodiscard]] static QString key(const Track &track);

    // Persistent ID -> address of the song's artwork in the catalogue.
    [[nodiscard]] const QMap<QString, QUrl> &remoteURLs() const { return m_remoteURLs; }
    // Records the address for the song and, unless its album has a thumbnail, lets the
    // next request look the cover up again.
    void setRemoteURL(const QUrl &url, const QString &persistentID);

    // Starts the look-up of the song's cover unless its album key was requested before.
    void request(const Track &track);
    [[nodiscard]] bool wasRequested(const QString &persistentID) const;
    // The PNG bytes of the song's thumbnail; nothing before it arrived or when it has none.
    [[nodiscard]] std::optional<QByteArray> imageData(const QString &persistentID) const;

    // An image of the bytes, one point per pixel; nothing when they are no image.
    [[nodiscard]] static std::optional<QImage> makeImage(const QByteArray &data);
    // The centred square of the image scaled to the thumbnail size.
    [[nodiscard]] static QImage makeThumbnail(const QImage &image);
    // Whether covers may be downloaded from the address: https, or the web stand-in.
    [[nodiscard]] static bool isDownloadable(const QUrl &url);
    // The bytes at the address (https only, at most maxDownloadBytes); nothing on failure.
    static QCoro::Task<std::optional<QByteArray>> download(QUrl url);

signals:
    void remoteURLsChanged();
    void imagesChanged();

private:
    QCoro::Task<> load(Track track, QString key, std::optional<QUrl> remote);

    QMap<QString, QUrl> m_remoteURLs;
    QSet<QString> m_requested; // album keys
    QHash<QString, QString> m_keyOf; // persistent ID -> album key, for songs seen here
    QHash<QString, QByteArray> m_images; // album key -> thumbnail PNG
};
