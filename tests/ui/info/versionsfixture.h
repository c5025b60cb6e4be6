#pragma once

// Versions of one song for the tests of the versions list and the Add to Library
// warning: three library songs become versions of "Forever" by an artist of their own,
// and the player plays "Forever" streamed from a playlist (a song the library lacks).

#include "../uimodelfixture.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace VersionsFixture {

inline const QString streamedID = QStringLiteral("FEDCBA9876543210");
inline const QString artist = QStringLiteral("The Version Makers");

// The player plays the streamed "Forever", and the model is told.
inline void playStreamed(UiModelFixture &base)
{
    base.standIn->withModel([](PlayerModel &player) {
        if (const UserPlaylist *radio = player.playlistByName(QStringLiteral("Radio"))) {
            player.playPlaylist(radio->id);
            return;
        }
        MusicTrack stream;
        stream.persistentID = streamedID;
        stream.name = QStringLiteral("Forever");
        stream.artist = artist;
        stream.album = QStringLiteral("Radio Hits");
        stream.duration = 500;
        stream.inLibrary = false;
        const qint64 id = player.addTrack(stream).databaseID;
        player.playPlaylist(player.addPlaylist(QStringLiteral("Radio"), {id}).id);
    });
    QCoro::waitFor(base.model->nowPlayingChanged(
        NowPlayingInfo{streamedID, QStringLiteral("Forever"), artist, QStringLiteral("Radio Hits"), QStringLiteral("Playing")}));
}

inline void stop(UiModelFixture &base)
{
    QCoro::waitFor(base.model->nowPlayingChanged(NowPlayingInfo{std::nullopt, {}, {}, {}, QStringLiteral("Stopped")}));
}

// The three library songs `ids` become, in that order, a live one from 1986 of 245.7 s
// on "Wembley 1986", a demo without album, year or length rated 3 stars by the user, and a
// remaster from 1983 of 3725 s on "Greatest" with a computed rating; the library is read
// again and the streamed song plays. False when the library did not load.
inline bool make(UiModelFixture &base, const QStringList &ids)
{
    struct Version
    {
        QString title, album;
        int year;
        double duration;
        int rating;
        bool computed;
    };
    const QList<Version> versions{{QStringLiteral("Forever (Live)"), QStringLiteral("Wembley 1986"), 1986, 245.7, 0, false},
                                  {QStringLiteral("Forever (Demo)"), QString(), 0, 0.0, 60, false},
                                  {QStringLiteral("Forever (Remastered)"), QStringLiteral("Greatest"), 1983, 3725.0, 80, true}};
    for (qsizetype i = 0; i < versions.size() && i < ids.size(); ++i) {
        const Version &v = versions[i];
        base.standIn->withModel([&](PlayerModel &player) {
            MusicTrack &t = *player.libraryTrack(ids[i]);
            t.name = v.title;
            t.artist = artist;
            t.album = v.album;
            t.year = v.year;
            t.duration = v.duration;
            t.rating = v.rating;
            t.ratingComputed = v.computed;
        });
    }
    if (!base.load())
        return false;
    playStreamed(base);
    return true;
}

} // namespace VersionsFixture
