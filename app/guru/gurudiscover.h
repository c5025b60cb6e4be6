#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// Guru Discover: finds songs like a seed song and plays them through playlists of its
// own. So far it holds only what the saved queue session needs of it, the catalogue IDs
// of the songs it put into the player; the discovery itself is not here yet.
class GuruDiscover : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Persistent ID -> catalogue ID of songs Guru Discover placed into playlists.
    [[nodiscard]] const QMap<QString, QString> &catalogByPID() const { return m_catalogByPID; }
    // Merges the map in; an entry replaces one for the same persistent ID.
    void mergeCatalogIDs(const QMap<QString, QString> &catalogIDs);

signals:
    void catalogByPIDChanged();

private:
    QMap<QString, QString> m_catalogByPID;
};
