#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

struct Track;

// Cover images of songs, read from the player once per song, and the remote artwork
// addresses of songs outside the library, which the saved queue session keeps for its
// streamed songs. Loading an image from its remote address comes with the catalogue
// features.
class ArtworkCache : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Persistent ID -> address of the song's artwork in the catalogue.
    [[nodiscard]] const QMap<QString, QUrl> &remoteURLs() const { return m_remoteURLs; }
    // Records the address for the song, replacing an earlier one.
    void setRemoteURL(const QUrl &url, const QString &persistentID);

    // Reads the song's cover from the player, once per song; a song asked for before is
    // not read again.
    void request(const Track &track);
    [[nodiscard]] bool wasRequested(const QString &persistentID) const { return m_requested.contains(persistentID); }
    // The image data read for the song; nothing before it arrived or when it has none.
    [[nodiscard]] std::optional<QByteArray> imageData(const QString &persistentID) const;

signals:
    void remoteURLsChanged();
    void imagesChanged();

private:
    QCoro::Task<> load(Track track);

    QMap<QString, QUrl> m_remoteURLs;
    QSet<QString> m_requested;
    QHash<QString, QByteArray> m_images;
};
