#pragma once

#include "weblibrary.h"
#include "webmodule.h"

#include <QHash>

// The Last.fm web service (/2.0/ with method, api_key and format=json): track info, top
// tags and similar tracks of a song, an artist's top tracks, top tags and info. Songs and
// artists of the library are known, with listeners, playcounts and tags drawn from a fixed
// seed; everything else is "not found" (error 6). A key must be 32 hexadecimal characters,
// as real keys are, or the answer is error 10.
class LastFmModule : public WebModule
{
    Q_OBJECT
public:
    enum class Failure {
        rateLimit, // error 29
        notFound, // error 6
        invalidKey, // error 10, status 403
        suspendedKey, // error 26, status 403
        serviceError, // error 8
        notJson, // an HTML page
        emptyObject, // {}
        status503, // a 503 with an HTML page
    };
    Q_ENUM(Failure)

    explicit LastFmModule(const WebLibrary &library, QObject *parent = nullptr);

    // The next `times` requests fail so (negative: all until cleared).
    void setFailure(Failure failure, int times = 1);
    // What the module holds for a library song (for tests to compare against).
    struct SongFacts
    {
        qint64 listeners = 0;
        qint64 playcount = 0;
        QList<QPair<QString, int>> tags;
    };
    [[nodiscard]] SongFacts facts(const WebSong &song) const;
    [[nodiscard]] static bool isWellFormedKey(const QString &key);

protected:
    WebAnswer answer(const WebRequest &request) override;

private:
    [[nodiscard]] const WebSong *findSong(const QString &artist, const QString &title) const;
    [[nodiscard]] QList<const WebSong *> artistSongs(const QString &artist) const;

    QList<WebSong> m_songs;
    QHash<QString, QList<int>> m_byArtist; // lowercased artist -> song positions
};
