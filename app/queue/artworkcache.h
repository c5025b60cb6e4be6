#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

// Cover images of songs. So far it holds only the remote artwork addresses of songs
// outside the library, which the saved queue session keeps for its streamed songs; the
// images themselves come with the catalogue features.
class ArtworkCache : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Persistent ID -> address of the song's artwork in the catalogue.
    [[nodiscard]] const QMap<QString, QUrl> &remoteURLs() const { return m_remoteURLs; }
    // Records the address for the song, replacing an earlier one.
    void setRemoteURL(const QUrl &url, const QString &persistentID);

signals:
    void remoteURLsChanged();

private:
    QMap<QString, QUrl> m_remoteURLs;
};
