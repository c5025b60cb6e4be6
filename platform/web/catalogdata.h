#pragma once

#include "weblibrary.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The streaming catalogue the web stand-in serves, built from the library by a fixed
// seed: every library song's catalogue twin, live takes and remasters of some of them,
// artists that are not in the library with songs of their own, and rings of similar
// artists around every artist. The same library always gives the same catalogue.
class CatalogData
{
public:
    struct Song
    {
        QString id; // digits
        QString name;
        QString artist;
        QString artistID;
        QString album;
        QString genre;
        QString releaseDate; // "YYYY-MM-DD"
        qint64 durationMs = 0;
        QString isrc;
        int popularity = 0;
        QString twinOf; // the library song's persistent ID this is the catalogue copy of
        QStringList titleWords; // words() of the name
        QStringList words; // words() of name, artist and album
    };
    struct Artist
    {
        QString id; // digits
        QString name;
        QStringList similar; // artist IDs, closest first
        QStringList topSongs; // song IDs, most played first
    };
    // How the user's catalogue library links its songs: most with a catalogue ID and the
    // persistent ID, some with the catalogue ID only, a few not at all.
    struct LibraryEntry
    {
        QString persistentID;
        QString name;
        QString artist;
        QString album;
        qint64 durationMs = 0;
        QString catalogID; // empty: no link
        bool withPersistentID = true;
    };

    explicit CatalogData(const QList<WebSong> &library);

    [[nodiscard]] const Song *song(const QString &id) const;
    [[nodiscard]] const Artist *artist(const QString &id) const;
    [[nodiscard]] const QList<Song> &songs() const { return m_songs; }
    [[nodiscard]] const QList<Artist> &artists() const { return m_artists; }
    [[nodiscard]] const QList<LibraryEntry> &library() const { return m_library; }
    // The catalogue twin of a library song.
    [[nodiscard]] QString twinOf(const QString &persistentID) const { return m_twins.value(persistentID); }
    // Songs whose name, artist and album hold every word of the term, best first.
    [[nodiscard]] QList<const Song *> search(const QString &term) const;
    // A song added to the user's library through the web API joins the library list.
    void addToLibrary(const Song &song);

    // Lowercase letters and digits in words: what the search compares.
    [[nodiscard]] static QStringList words(const QString &text);
    // The song as the web API's song resource.
    [[nodiscard]] QJsonObject resource(const Song &song, const QString &storefront) const;
    // The stand-in's own address ("127.0.0.1:port"): covers and preview clips are then
    // named there instead of at the real catalogue's hosts.
    void setMediaHost(const QString &host) { m_mediaHost = host; }

private:
    Song &addSong(Song song);
    QString newID(const QString &seedText, quint64 salt);
    QString artistIDFor(const QString &name);

    QList<Song> m_songs;
    QHash<QString, qsizetype> m_songIndex;
    QList<Artist> m_artists;
    QHash<QString, qsizetype> m_artistIndex; // by ID
    QHash<QString, QString> m_artistByName; // lowercased name -> ID
    QHash<QString, QString> m_twins;
    QList<LibraryEntry> m_library;
    QHash<QString, std::vector<qsizetype>> m_wordIndex; // word -> songs holding it
    QHash<QString, bool> m_usedIDs;
    QString m_mediaHost;
};
