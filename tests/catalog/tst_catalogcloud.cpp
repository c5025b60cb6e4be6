#include "appleeventdescriptor.h"
#include "catalogfixture.h"
#include "musicstandin.h"
#include "standinbus.h"
#include "standinservice.h"

#include <QDBusConnection>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// A catalogue song the library does not hold: one of an artist the library lacks.
const CatalogData::Song &newSong(const CatalogFixture &f, int skip = 0)
{
    // skip counts down only on songs that pass the tests before it, because && stops early:
    // newSong(f, 1) passes over the first match and returns the second.
    for (const CatalogData::Song &song : f.module->data().songs()) {
        if (song.twinOf.isEmpty() && song.artist.startsWith(u"The "_s) && !song.artist.contains(u"Night Owls"_s)
            && skip-- == 0)
            return song;
    }
    // qFatal ends the process, so no path leaves the function without a reference to return.
    qFatal("no new song");
}

int libraryCount(MusicStandIn &standIn, const QString &name)
{
    // Each match adds 1, so a duplicate shows up as 2 instead of being hidden by a yes-or-no
    // answer.
    return standIn.withModel([&](PlayerModel &model) {
        int n = 0;
        for (qint64 id : model.libraryTrackIDs())
            n += model.track(id)->name == name;
        return n;
    });
}

} // namespace

// The cloud's delay: what the catalogue's web API adds or makes reaches the player later.
class TstCatalogCloud : public QObject
{
    Q_OBJECT

private slots:
    void addedSongArrivesAfterTheDelay()
    {
        CatalogFixture f;
        VirtualClock playerClock;
        MusicStandIn player(&playerClock);
        f.module->setCloudDelayMs(5000);
        f.module->setCloudDelivery([&player](const QJsonObject &arrival) { player.arriveFromCloud(arrival); });
        const CatalogData::Song &song = newSong(f);
        f.run(f.catalog->addToLibrary(song.id));
        // 4999 ms is one short of the 5000 ms delay and the next step of 1 ms completes it, so
        // both sides of the boundary are checked.
        f.cloudClock.advance(4999);
        QCOMPARE(libraryCount(player, song.name), 0);
        f.cloudClock.advance(1);
        QCOMPARE(libraryCount(player, song.name), 1);
        // Adding it again brings no second copy.
        f.run(f.catalog->addToLibrary(song.id));
        // The whole delay has to pass again; otherwise a second copy could still be on its way
        // when the count is taken.
        f.cloudClock.advance(5000);
        QCOMPARE(libraryCount(player, song.name), 1);
    }

    void playlistHonoursAddAndDeletePlaylistSongs_data()
    {
        QTest::addColumn<bool>("addsSongs");
        QTest::newRow("setting off") << false;
        QTest::newRow("setting on") << true;
    }
    void playlistHonoursAddAndDeletePlaylistSongs()
    {
        QFETCH(bool, addsSongs);
        CatalogFixture f;
        VirtualClock playerClock;
        MusicStandIn player(&playerClock);
        player.model().setAddsPlaylistSongs(addsSongs);
        f.module->setCloudDelivery([&player](const QJsonObject &arrival) { player.arriveFromCloud(arrival); });
        const CatalogData::Song &a = newSong(f, 0);
        const CatalogData::Song &b = newSong(f, 1);
        const auto id = f.run(f.catalog->createPlaylist(u"Tavorin Discover"_s, u"Picks \"quoted\""_s, {a.id, b.id}));
        QVERIFY(id && !id->isEmpty());
        // The body is parsed back from the request as sent, which shows that the quotes in the
        // description survive the JSON escaping.
        const QJsonObject body = QJsonDocument::fromJson(f.requests(u"playlists"_s).first().body).object();
        QCOMPARE(body.value(u"attributes"_s).toObject().value(u"description"_s).toString(), u"Picks \"quoted\""_s);
        f.cloudClock.advance(CatalogModule::defaultCloudDelayMs);
        // A missing playlist gives -1, which can't be confused with an empty one at 0. Only
        // numbers leave the lambda, so no pointer into the model outlives the call.
        const auto [entries, inLibrary] = player.withModel([&](PlayerModel &model) {
            const UserPlaylist *list = model.playlistByName(u"Tavorin Discover"_s);
            return std::pair{list ? list->trackIDs.size() : -1, qsizetype(model.libraryTrackIDs().size())};
        });
        QCOMPARE(entries, 2);
        // The playlist has its two entries either way; the setting decides only whether the same
        // songs also join the library.
        QCOMPARE(inLibrary, addsSongs ? 2 : 0);
        f.run(f.catalog->createPlaylist(u"Empty"_s, {}, {}));
        QCOMPARE(QJsonDocument::fromJson(f.requests(u"playlists"_s).last().body)
                     .object()["relationships"_L1]["tracks"_L1]["data"_L1].toArray().size(), 0);
    }

    void arrivalOverTheSessionBus()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the session bus (scripts/with-session)");
        QTemporaryDir folder;
        StandInService service(folder.path() + u"/library.json"_s);
        QVERIFY(service.load());
        QVERIFY(service.publish(QDBusConnection::sessionBus()));
        CatalogFixture f;
        f.module->setCloudDelivery(CatalogModule::sessionBusDelivery());
        const CatalogData::Song &song = newSong(f);
        f.run(f.catalog->addToLibrary(song.id));
        f.cloudClock.advance(CatalogModule::defaultCloudDelayMs);
        const QString count = u"tell application \"Music\" to return count of (every track of library playlist 1 of "
                              "source 1 whose name is "_s
            + u'"' + song.name + u'"' + u")"_s;
        // The virtual clock doesn't cover the bus, so the arrival may come after advance() has
        // returned. The script is run again until it counts 1 or the macro times out.
        QTRY_COMPARE(AppleEventDescriptor::deserialize(service.RunScript(count))->int32Value(), 1);
        service.shutDown();
    }
};

QTEST_GUILESS_MAIN(TstCatalogCloud)
#include "tst_catalogcloud.moc"
