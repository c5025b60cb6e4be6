/*
 * Drives the GuruDiscover engine on a bench whose catalogue, Last.fm source and host library are
 * set up by the test. A run starts with setSeeds, then discover gathers candidates into the pool;
 * the context decides what is left out, and the rest is split into the list on show and the
 * reserve behind it. Pinning, removing, New Picks, Fewer Like and More Like then move songs
 * between these, and discoverFurther widens the pool ring by ring. Calls that return a task are
 * passed to the bench's run. Some choices live in QSettings and so reach beyond one engine.
 */
#include "gurubench.h"

#include "catalogerror.h"
#include "discoverkeys.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace GuruSetup;

namespace {

// Keeps the order, since several tests compare positions and not just members.
QStringList idsOf(const QList<DiscoverCandidate> &list)
{
    QStringList ids;
    for (const DiscoverCandidate &c : list)
        ids.append(c.id());
    return ids;
}

// Ratings are on a scale of 20 per star, so 80 is four stars; 0 means unrated.
Track libraryTrack(const QString &id, const QString &title, const QString &artist, qint64 rating = 0)
{
    Track t;
    t.id = id;
    t.title = title;
    t.artist = artist;
    t.album = u"Album"_s;
    t.duration = 180;
    t.rating = rating;
    return t;
}

// Fills the struct by position: artist, title, match, plays. The artist comes first here, while
// the search terms begin with the title.
SimilarTracksSource::Track lastfm(const QString &artist, const QString &title, double match, qint64 plays)
{
    return {artist, title, match, plays};
}

} // namespace

class TestGuruEngine : public QObject
{
    Q_OBJECT
private slots:
    // A stored length snaps to the nearest one on offer: 63 is 13 from 50 and 12 from 75, so it
    // gives 75, while 60 is nearer to 50. A stored 0 ends at the smallest, 10.
    void storedOptions_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("length");
        QTest::newRow("60 gives 50") << 60 << 50;
        QTest::newRow("63 gives 75") << 63 << 75;
        QTest::newRow("37 gives 25") << 37 << 25;
        QTest::newRow("38 gives 50") << 38 << 50;
        QTest::newRow("100 stays") << 100 << 100;
        QTest::newRow("0 gives 10") << 0 << 10;
    }

    void storedOptions()
    {
        QFETCH(int, stored);
        QFETCH(int, length);
        TestFolders folders;
        DiscoverOptions options;
        options.length = stored;
        // Written before the engine is built, as it would be found at a start.
        QSettings().setValue(u"discoverOptions"_s, options.toJson());
        VirtualClock clock;
        GuruDiscover engine(&clock);
        QCOMPARE(engine.options().length, length);
        QVERIFY(engine.fillWindow());
        // Room for 4 still gives 10: the fitted count has a lower bound.
        engine.fitToWindow(4);
        QCOMPARE(engine.fillCount(), 10);
        QCOMPARE(engine.effectiveLength(), 10);
        // Switching the filling off drops the fitted count and brings back the length from the
        // options, which the fitting has left untouched. The switch is saved at once, as the last
        // check shows.
        engine.setFillWindow(false);
        QVERIFY(!engine.fillCount());
        QCOMPARE(engine.effectiveLength(), length);
        QCOMPARE(QSettings().value(u"guruFillWindow"_s).toBool(), false);
    }

    // The opt-out switches read as stored, also as the settings file's text after a restart.
    void optOutSwitchesAsStored_data()
    {
        // An invalid QVariant stands for a key that was never written; such a switch is on.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false as text") << QVariant(u"false"_s) << false;
        QTest::newRow("true as text") << QVariant(u"true"_s) << true;
        // QVariant reads any text but an empty one, "0" and "false" as true, so "no" leaves the
        // switch on.
        QTest::newRow("other text") << QVariant(u"no"_s) << true;
    }
    void optOutSwitchesAsStored()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        TestFolders folders;
        for (const QString &key : {u"guruSkipLowRatedArtists"_s, u"guruFillWindow"_s}) {
            // An absent key has to be removed, since storing an invalid value would not be the
            // same as having no entry.
            if (stored.isValid())
                QSettings().setValue(key, stored);
            else
                QSettings().remove(key);
        }
        QCOMPARE(GuruDiscover::skipsLowRatedArtists(), on);
        VirtualClock clock;
        // The engine is built after the setting is written; the static call above needs no engine.
        QCOMPARE(GuruDiscover(&clock).fillWindow(), on);
    }

    void seedsAndCatalogIDs()
    {
        GuruBench b;
        Track song = seedTrack();
        b.engine.mergeCatalogIDs({{song.id, u"7"_s}});
        b.engine.mergeCatalogIDs({{song.id, u"8"_s}});
        QCOMPARE(b.engine.catalogByPID().value(song.id), u"7"_s); // never overwritten
        // The record exists but carries no catalogue ID, so it must not hide the one merged in
        // earlier: the seed still gets "7".
        b.host.records.insert(song.id, GuruHost::SongIdentity{});          // a record without an ID
        b.engine.setSeeds({song});
        QCOMPARE(b.engine.seeds().first().catalogID, u"7"_s);
        QCOMPARE(b.engine.seedsDescription(), u"Tide – Ada"_s);
        QCOMPARE(b.engine.leadSeedTitle(), u"Tide"_s);
        QVERIFY(!b.engine.poolIsForOtherSeeds());
        // A library-only pick whose song left the library is a seed without catalogue ID.
        DiscoverCandidate libraryOnly(GuruBench::song(u"lib:ABCDEF0123456789"_s, u"Gone"_s, u"Bo"_s),
                                      DiscoverSource::library, 0.5, {}, u"r"_s);
        libraryOnly.libraryID = u"ABCDEF0123456789"_s;
        libraryOnly.song.artworkURL = u"http://plain.example/a.jpg"_s;
        // The host does not hold this song. Its "lib:" ID must not be taken for a catalogue ID,
        // and its plain http artwork address is not taken over either.
        b.engine.discoverFrom(libraryOnly);
        QVERIFY(!b.engine.seeds().first().catalogID);
        QVERIFY(!b.engine.seedArtworkURL());
    }

    void run()
    {
        GuruBench b;
        // The seed's library copy is found in the catalogue by a search.
        Track seed = seedTrack();
        b.host.add(seed);
        // Cy has a well-rated song and so counts as a library artist, while Dee has just songs of
        // one and two stars.
        b.host.add(libraryTrack(u"B000000000000001"_s, u"Mine"_s, u"Cy"_s, 80));
        b.host.add(libraryTrack(u"B000000000000002"_s, u"Low one"_s, u"Dee"_s, 20));
        b.host.add(libraryTrack(u"B000000000000003"_s, u"Low two"_s, u"Dee"_s, 40));
        // Answers by search term: the seed's term arrives in lower case, a Last.fm suggestion's
        // begins with its title as written. Other terms, such as the one for "Wave", find nothing.
        b.catalog.searcher = [](const QString &term) {
            if (term.contains(u"tide"_s))
                return QList<CatalogCandidate>{GuruBench::song(u"100"_s, u"Tide"_s, u"Ada"_s)};
            if (term.startsWith(u"Far "_s))
                return QList<CatalogCandidate>{GuruBench::song(u"300"_s, u"Far"_s, u"Eve"_s)};
            return QList<CatalogCandidate>();
        };
        // What the catalogue returns around the seed: its own artist's top songs and groups by
        // similar artists. Song 201 by Dee is there to be left out.
        DiscoverCatalog::Neighbourhood hood;
        hood.seed = GuruBench::song(u"100"_s, u"Tide"_s, u"Ada"_s);
        hood.seed.artworkURL = u"https://img.example/seed.jpg"_s;
        hood.artistTop = DiscoverCatalog::ArtistSongs{u"Ada"_s, {GuruBench::song(u"101"_s, u"Wave"_s, u"Ada"_s)}, 0, {}};
        hood.similar = {{u"Cy"_s, {GuruBench::song(u"200"_s, u"Sky"_s, u"Cy"_s)}, 1, {}},
                        {u"Dee"_s, {GuruBench::song(u"201"_s, u"Dune"_s, u"Dee"_s)}, 1, {}}};
        // Filed under "100", the ID that the search for the seed gives, so the run reaches it just
        // if that search worked.
        b.catalog.neighbourhoods.insert(u"100"_s, hood);
        b.similar.reply.tracks = {lastfm(u"Eve"_s, u"Far"_s, 0.5, 1000), lastfm(u"Ada"_s, u"Wave"_s, 1.0, 10)};
        QSignalSpy statusSpy(&b.engine, &GuruDiscover::statusChanged);
        QStringList statuses;
        // Status texts replace one another during the run, so each is noted as it is signalled.
        connect(&b.engine, &GuruDiscover::statusChanged, &b.engine, [&] { statuses.append(b.engine.statusText()); });
        b.engine.setSeeds({seed});
        b.run(b.engine.discover(true));

        QCOMPARE(statuses.value(0), u"Looking around Tide – Ada…"_s);
        QVERIFY(statuses.contains(u"Asking Apple Music for artists like Ada…"_s));
        QVERIFY(statuses.contains(u"Looking up 2 Last.fm suggestions in Apple Music…"_s));
        // The key is the seed's description, title before artist.
        QCOMPARE(b.engine.seedCatalogIDs().value(u"Tide – Ada"_s), u"100"_s);
        QCOMPARE(b.engine.seedArtworkURL(), QUrl(u"https://img.example/seed.jpg"_s));
        // Dee is rated low (1 and 2 stars): left out as a disliked artist.
        QVERIFY(b.engine.context().dislikedArtists.contains(u"dee"_s));
        const QStringList listed = idsOf(b.engine.list());
        QVERIFY(listed.contains(u"200"_s) && listed.contains(u"300"_s) && listed.contains(u"101"_s));
        // Dee's song is in the pool but not on the list; the second run below relies on that.
        QVERIFY(!listed.contains(u"201"_s));
        // Cy's library song was linked to its catalogue find and the library candidate.
        QVERIFY(b.engine.libraryArtists().contains(u"cy"_s));
        QVERIFY(b.engine.status()->startsWith(QString::number(b.engine.pool().size()) + u" found · left out: "_s));
        QVERIFY(b.host.queue.log().last().contains(u"Guru Discover: Last.fm for Tide – Ada: 2 similar, 1 found in Apple Music (e.g. Eve – Far)"_s));
        // The Last.fm find of the seed artist's own top song merged with it.
        const auto wave = std::find_if(b.engine.pool().cbegin(), b.engine.pool().cend(),
                                       [](const DiscoverCandidate &c) { return c.id() == u"101"; });
        // The source set holds seedArtist alone: the search for the suggested "Wave" found
        // nothing, which is also why the log counts 1 of 2 as found.
        QCOMPARE(wave->sources, (QSet<DiscoverSource>{DiscoverSource::seedArtist}));

        // Allowing the artist brings it back on a run that reuses the pool.
        GuruDiscover::saveAllowedArtists({u"dee"_s});
        // The number of searches so far shows whether the next run asks the catalogue again. With
        // discover(false) it must not: allowing Dee changes what is left out, not what was found.
        const int searches = int(b.catalog.searchTerms.size());
        b.run(b.engine.discover(false));
        QCOMPARE(int(b.catalog.searchTerms.size()), searches);
        QVERIFY(idsOf(b.engine.list()).contains(u"201"_s));
    }

    void notAllowedAndNothing()
    {
        GuruBench b;
        b.catalog.authorised = false;
        b.engine.setSeeds({seedTrack()});
        b.run(b.engine.discover(true));
        // The explicit QString makes both sides of the comparison the same type, however the + is
        // implemented.
        QCOMPARE(b.engine.statusText(), QString(GuruDiscover::troubleTitle(GuruDiscover::Trouble::notAllowed) + u". "_s
                                                    + GuruDiscover::troubleAdvice(GuruDiscover::Trouble::notAllowed)));
        QCOMPARE(b.engine.trouble(), std::optional(GuruDiscover::Trouble::notAllowed));
        QVERIFY(b.engine.foundNothing());
        // Without permission the run stops before Last.fm is asked, since its suggestions have to
        // be looked up in the catalogue.
        QVERIFY(b.similar.asked.isEmpty());
    }

    // A catalogue that is silent or down ends the run at its first failure and says so; a
    // refusal of one request is the song's matter, and the run goes on to Last.fm.
    void serviceTroubleEndsTheRun_data()
    {
        // The enums travel as int and are cast back in the test, so they need no registration with
        // Qt's type system. -1 means that no trouble is expected.
        QTest::addColumn<int>("kind"); // CatalogError::Kind
        QTest::addColumn<int>("transport"); // WebReply::ErrorKind
        QTest::addColumn<int>("trouble"); // GuruDiscover::Trouble, -1 for none
        QTest::newRow("time-out") << int(CatalogError::Kind::transport) << int(WebReply::ErrorKind::timeout)
                                  << int(GuruDiscover::Trouble::timeout);
        QTest::newRow("refused connection") << int(CatalogError::Kind::transport) << int(WebReply::ErrorKind::connection)
                                            << int(GuruDiscover::Trouble::unreachable);
        QTest::newRow("token refused") << int(CatalogError::Kind::notAuthorised) << int(WebReply::ErrorKind::none)
                                       << int(GuruDiscover::Trouble::notAllowed);
        QTest::newRow("server error") << int(CatalogError::Kind::refused) << int(WebReply::ErrorKind::none) << -1;
    }
    void serviceTroubleEndsTheRun()
    {
        QFETCH(int, kind);
        QFETCH(int, transport);
        QFETCH(int, trouble);
        GuruBench b;
        // Fails on the first search already. The status 500 belongs to the refused kind; the
        // others carry 0 because their kind or transport error tells the story.
        b.catalog.searcher = [&](const QString &) -> QList<CatalogCandidate> {
            throw CatalogError(CatalogError::Kind(kind), kind == int(CatalogError::Kind::refused) ? 500 : 0,
                               WebReply::ErrorKind(transport));
        };
        const Track seed = seedTrack(); // a library song: the catalogue is searched for it first
        b.host.add(seed);
        b.engine.setSeeds({seed});
        b.run(b.engine.discover(true));
        QVERIFY(b.engine.foundNothing());
        // A refusal of one request is not trouble with the service: none is recorded, and Last.fm
        // is still asked.
        if (trouble < 0) {
            QVERIFY(!b.engine.trouble());
            QVERIFY(!b.similar.asked.isEmpty()); // Last.fm was asked
            return;
        }
        const auto expected = GuruDiscover::Trouble(trouble);
        QCOMPARE(b.engine.trouble(), std::optional(expected));
        QVERIFY(b.similar.asked.isEmpty()); // nothing after the failure
        QCOMPARE(b.engine.statusText(),
                 QString(GuruDiscover::troubleTitle(expected) + u". "_s + GuruDiscover::troubleAdvice(expected)));
        // A silent service says nothing about the song, so the text must not claim that the song
        // is missing.
        QVERIFY(!b.engine.statusText().contains(u"isn't in Apple Music"_s));
        // A reset forgets it.
        b.engine.reset();
        QVERIFY(!b.engine.trouble());
    }

    void atMostSixLookUps()
    {
        GuruBench b;
        // The delay makes the searches overlap; without it one could end before the next begins,
        // and the limit would not show.
        b.catalog.searchDelayMs = 500;
        QList<SimilarTracksSource::Track> tracks;
        for (int i = 0; i < 20; ++i)
            tracks.append(lastfm(u"Artist %1"_s.arg(i), u"Song %1"_s.arg(i), 0.5, 10));
        b.catalog.searcher = [](const QString &term) {
            // The term reads like "Song 7 Artist 7", so its second word is the number. Odd numbers
            // are found and even ones are not: 10 of 20.
            const QString n = term.section(u' ', 1, 1);
            return n.toInt() % 2 ? QList<CatalogCandidate>{GuruBench::song(n, u"Song "_s + n, u"Artist "_s + n)}
                                 : QList<CatalogCandidate>();
        };
        const auto pairs = b.run(b.engine.catalogMatches(tracks));
        // Exactly six, so the look-ups really run side by side and stop at the limit.
        QCOMPARE(b.catalog.mostSearchesInFlight, 6);
        QCOMPARE(pairs.size(), 10);
        // Matches come back in the order of the suggestions, with the gaps closed: first 1, last
        // 19.
        QCOMPARE(pairs.first().first.title, u"Song 1"_s);
        QCOMPARE(pairs.last().second.id, u"19"_s);
    }

    void steering()
    {
        GuruBench b;
        QList<CatalogCandidate> songs = songsBy(14);
        songs[1].artist = songs[0].artist; // two songs by the first artist
        // With the window filling on, the length from the options would not count.
        b.engine.setFillWindow(false);
        DiscoverOptions options;
        options.length = 10;
        b.engine.setOptions(options);
        discoverSongs(b, songs);
        QCOMPARE(b.engine.list().size(), 10);
        // 14 songs with 10 on show leave 4 waiting; the steps below use these up.
        QCOMPARE(b.engine.reserve().size(), 4);

        const QString first = b.engine.list().first().id();
        b.engine.togglePin(first);
        // Removing wins over the pin: the pick is unpinned and excluded, and one from the reserve
        // takes its place, so the list stays at 10 while the reserve falls from 4 to 3.
        b.engine.remove(first);
        QVERIFY(!b.engine.pinned().contains(first));
        QVERIFY(b.engine.context().excludedIDs.contains(first));
        QCOMPARE(b.engine.list().size(), 10);
        QCOMPARE(b.engine.reserve().size(), 3);

        // Move the pick at 2 onto the one at 5, and back.
        const QStringList before = idsOf(b.engine.list());
        // The pick lands at the target's place and those between close up: a b c d e f becomes a b
        // d e f c. Moving it onto the former fourth, now third, restores the order.
        b.engine.move(before[2], before[5]);
        QCOMPARE(idsOf(b.engine.list())[5], before[2]);
        QCOMPARE(idsOf(b.engine.list())[2], before[3]);
        b.engine.move(before[2], before[3]);
        QCOMPARE(idsOf(b.engine.list()), before);

        // New Picks: every unpinned pick leaves for good.
        const QString keep = b.engine.list()[4].id();
        b.engine.togglePin(keep);
        const QStringList old = idsOf(b.engine.list());
        // Three songs are waiting for the nine places that come free. Even so, an old pick may not
        // return to fill a gap.
        b.engine.newPicks();
        QVERIFY(idsOf(b.engine.list()).contains(keep));
        for (const QString &id : old)
            if (id != keep)
                QVERIFY(!idsOf(b.engine.list()).contains(id));
        b.engine.newPicks(); // the reserve is empty now: nothing happens
        QVERIFY(idsOf(b.engine.list()).contains(keep));
    }

    void fewerLike()
    {
        GuruBench b;
        QList<CatalogCandidate> songs = songsBy(8);
        // Four of the eight songs now share the first artist.
        for (int i = 1; i < 4; ++i)
            songs[i].artist = songs[0].artist;
        discoverSongs(b, songs);
        const QString artistKey = Discover::artistKey(songs[0].artist);
        const auto byArtist = [&] {
            int n = 0;
            for (const DiscoverCandidate &c : b.engine.list())
                n += Discover::artistKey(c.song.artist) == artistKey;
            return n;
        };
        // Guards the test itself: with fewer than two on show there would be nothing to take away.
        QVERIFY(byArtist() >= 2);
        const auto it = std::find_if(b.engine.list().cbegin(), b.engine.list().cend(), [&](const DiscoverCandidate &c) {
            return Discover::artistKey(c.song.artist) == artistKey;
        });
        b.engine.togglePin(it->id());
        b.engine.fewerLike(it->id());
        // The pinned pick stays and the artist's other songs leave. They leave the reserve as
        // well, so a later refill cannot bring them back.
        QCOMPARE(byArtist(), 1);
        QVERIFY(b.engine.context().pushedDownArtists.contains(artistKey));
        for (const DiscoverCandidate &c : b.engine.reserve())
            QVERIFY(Discover::artistKey(c.song.artist) != artistKey);
    }

    void moreLike()
    {
        GuruBench b;
        discoverSongs(b, songsBy(3));
        const DiscoverCandidate pick = b.engine.list().first();
        DiscoverCatalog::Neighbourhood hood;
        hood.seed = pick.song;
        // Three songs by one new artist, two by artists already listed.
        hood.similar = {{u"New"_s, {GuruBench::song(u"50"_s, u"N1"_s, u"New"_s), GuruBench::song(u"51"_s, u"N2"_s, u"New"_s),
                                    GuruBench::song(u"52"_s, u"N3"_s, u"New"_s)}, 1, {}},
                        {b.engine.list()[1].song.artist, {GuruBench::song(u"53"_s, u"O1"_s, b.engine.list()[1].song.artist)}, 1, {}},
                        {pick.song.artist, {GuruBench::song(u"54"_s, u"O2"_s, pick.song.artist)}, 1, {}}};
        // The engine asks for the neighbourhood of the chosen pick, so it is filed under that
        // pick's ID.
        b.catalog.neighbourhoods.insert(pick.id(), hood);
        const auto poolBefore = b.engine.pool().size();
        b.run(b.engine.moreLike(pick.id()));
        // Five songs are offered and one is added: a new artist gives one of its three, and
        // artists already on the list give none. All five still join the pool, ready for later
        // picks.
        QCOMPARE(b.engine.statusText(), u"Added 1 like "_s + pick.song.title);
        QCOMPARE(b.engine.list().size(), 4);
        // The new pick stands right behind the chosen one and carries its own reason.
        QCOMPARE(b.engine.list()[1].reasons, QStringList{u"More like "_s + pick.song.title});
        QCOMPARE(b.engine.pool().size(), poolBefore + 5);
        QVERIFY(b.engine.libraryArtists().size() >= 1);
    }

    // A More Like This that the catalogue answers leaves no failure of an earlier search
    // behind for the window to tell as its own.
    void moreLikeForgetsAnEarlierTrouble()
    {
        GuruBench b;
        discoverSongs(b, songsBy(3));
        // Makes the search further out fail, to leave a trouble behind for the next call.
        b.catalog.furtherFailure = [] {
            throw CatalogError(CatalogError::Kind::transport, 0, WebReply::ErrorKind::timeout);
        };
        b.run(b.engine.discoverFurther());
        QCOMPARE(b.engine.trouble(), std::optional(GuruDiscover::Trouble::timeout));
        // An empty function switches the failure off again, so that More Like This gets an answer.
        b.catalog.furtherFailure = {};
        const DiscoverCandidate pick = b.engine.list().first();
        DiscoverCatalog::Neighbourhood hood;
        hood.seed = pick.song;
        hood.similar = {{u"New"_s, {GuruBench::song(u"50"_s, u"N1"_s, u"New"_s)}, 1, {}}};
        b.catalog.neighbourhoods.insert(pick.id(), hood);
        b.run(b.engine.moreLike(pick.id()));
        QCOMPARE(b.engine.statusText(), u"Added 1 like "_s + pick.song.title);
        QVERIFY(!b.engine.trouble());
    }

    // With the window filled by 16, More Like This puts its picks after the chosen one and
    // the list still holds 16: the last unpinned picks wait at the front of the reserve.
    void moreLikeKeepsTheLength_data()
    {
        // The index of the chosen pick among 16, so 15 is the last one.
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("lastPinned");
        QTest::newRow("first pick") << 0 << false;
        QTest::newRow("last pick") << 15 << false;
        QTest::newRow("last pick pinned") << 15 << true;
        QTest::newRow("pick in the middle, last pinned") << 7 << true;
    }
    void moreLikeKeepsTheLength()
    {
        QFETCH(int, at);
        QFETCH(bool, lastPinned);
        GuruBench b;
        // 24 songs with 16 on show: the reserve is not empty, so the displaced picks have to go in
        // front of others.
        discoverSongs(b, songsBy(24));
        b.engine.fitToWindow(16);
        QCOMPARE(b.engine.effectiveLength(), 16);
        QCOMPARE(b.engine.list().size(), 16);
        if (lastPinned)
            b.engine.togglePin(b.engine.list().last().id());
        const QStringList before = idsOf(b.engine.list());
        const DiscoverCandidate pick = b.engine.list()[at];
        DiscoverCatalog::Neighbourhood hood;
        hood.seed = pick.song;
        // Three artists with one song each, so a limit per artist does not stop any of the three.
        for (int i = 0; i < 3; ++i)
            hood.similar.append({u"New %1"_s.arg(i), {GuruBench::song(u"5%1"_s.arg(i), u"N%1"_s.arg(i), u"New %1"_s.arg(i))}, 1, {}});
        b.catalog.neighbourhoods.insert(pick.id(), hood);
        b.run(b.engine.moreLike(pick.id()));
        QCOMPARE(b.engine.statusText(), u"Added 3 like "_s + pick.song.title);
        const QStringList after = idsOf(b.engine.list());
        QCOMPARE(after.size(), 16);
        // The place is looked up again because the pick can move: chosen at 15, it needs three
        // places behind it within 16, so three picks before it leave and it ends at 12. It must
        // stay on the list even when it is not pinned.
        const qsizetype now = after.indexOf(pick.id());
        QVERIFY(now >= 0);
        QCOMPARE(after.mid(now + 1, 3), (QStringList{u"50"_s, u"51"_s, u"52"_s}));
        if (lastPinned)
            QVERIFY(after.contains(before.last()));
        // What left the list waits first in the reserve, in its order.
        QStringList left;
        for (const QString &id : before)
            if (!after.contains(id))
                left.append(id);
        QCOMPARE(left.size(), 3);
        QCOMPARE(idsOf(b.engine.reserve()).mid(0, 3), left);
    }

    void searchFurther()
    {
        GuruBench b;
        discoverSongs(b, songsBy(3));
        b.similar.reply = {};
        // Offers 100 suggestions in falling order of match, more than one press takes.
        for (int i = 0; i < 100; ++i)
            b.similar.reply.tracks.append(lastfm(u"Far %1"_s.arg(i), u"Far song %1"_s.arg(i), 1.0 - i / 200.0, 1000 - i));
        b.catalog.searcher = [](const QString &term) {
            // The term reads like "Far song 7 Far 7", so the number is the third word.
            const QString n = term.section(u' ', 2, 2);
            return QList<CatalogCandidate>{GuruBench::song(u"9"_s + n, u"Far song "_s + n, u"Far "_s + n)};
        };
        b.catalog.further = {{u"Hop"_s, songsBy(12, 700), 1, {}}};
        b.run(b.engine.discoverFurther());
        QCOMPARE(b.engine.ring(), 1);
        // The first press outwards asks Last.fm for 160 songs similar to the seed.
        QCOMPARE(b.similar.asked.last(), (std::pair<QString, int>{u"Tide"_s, 160}));
        QVERIFY(b.host.queue.log().last().contains(u"Guru Discover further (ring 1): Last.fm: 40 more"_s));
        // 40 Last.fm songs and 10 of the Apple group's 12 joined the pool.
        QCOMPARE(b.engine.pool().size(), 3 + 40 + 10);
        const auto apple = std::find_if(b.engine.pool().cbegin(), b.engine.pool().cend(),
                                        [](const DiscoverCandidate &c) { return c.id() == u"700"; });
        // An Apple find from this first ring enters with a similarity of 0.65.
        QVERIFY(qFuzzyCompare(apple->similarity, 0.65));
        // There are enough new songs, so none of the three on show before remains.
        for (const DiscoverCandidate &c : b.engine.list())
            QVERIFY(!QStringList({u"1"_s, u"2"_s, u"3"_s}).contains(c.id()));

        // Nothing new and nothing waiting: says so, list kept.
        b.similar.reply.tracks.clear();
        b.catalog.further.clear();
        b.engine.newPicks();
        // New Picks draws on the reserve, so repeating it empties the reserve; otherwise songs
        // still waiting there would be offered instead of the message.
        while (!b.engine.reserve().isEmpty())
            b.engine.newPicks();
        const QStringList shown = idsOf(b.engine.list());
        b.run(b.engine.discoverFurther());
        QCOMPARE(b.engine.statusText(), u"Nothing further out for these settings"_s);
        QVERIFY(b.engine.nothingFurther());
        QCOMPARE(idsOf(b.engine.list()), shown);
    }

    // Each press that finds only a few new songs puts them in and keeps as many of the
    // songs on show as the list held: pressed again and again, the list never shrinks.
    void searchFurtherKeepsTheListFull()
    {
        GuruBench b;
        discoverSongs(b, songsBy(10));
        QCOMPARE(b.engine.list().size(), 10);
        b.similar.reply = {};
        // Without Last.fm the two catalogue songs of each press are the only new ones, far fewer
        // than the 10 on show.
        b.similar.reply.noKey = true;
        for (int press = 1; press <= 3; ++press) {
            const QStringList before = idsOf(b.engine.list());
            // The starting number changes with the press (100, 200, 300), so the songs found are
            // new each time.
            const QList<CatalogCandidate> found = songsBy(2, 100 * press);
            b.catalog.further = {{found[0].artist, {found[0]}, 1, {}}, {found[1].artist, {found[1]}, 1, {}}};
            b.run(b.engine.discoverFurther());
            QCOMPARE(b.engine.ring(), press);
            const QStringList after = idsOf(b.engine.list());
            QCOMPARE(after.size(), 10);
            QVERIFY2(after.contains(found[0].id) && after.contains(found[1].id), qPrintable(after.join(u' ')));
            QCOMPARE(QSet<QString>(after.cbegin(), after.cend()).size(), 10);
            // The places left over go to songs that were on show just before; nothing else may
            // slip in.
            for (const QString &id : after)
                QVERIFY(before.contains(id) || id == found[0].id || id == found[1].id);
            QVERIFY(!b.engine.nothingFurther());
        }
    }

    void growLibrary()
    {
        QHash<QString, Track> tracks;
        QVERIFY(!GuruDiscover::growSeed({}, {}, tracks));
        Track a = libraryTrack(u"B000000000000001"_s, u"Alpha"_s, u"X"_s, 80);
        Track z = libraryTrack(u"B000000000000002"_s, u"Zulu"_s, u"Y"_s, 80);
        Track computed = libraryTrack(u"B000000000000003"_s, u"Zz"_s, u"Y"_s, 100);
        // A computed rating is not the user's own, so its 100 must not win against a real 80.
        computed.ratingIsComputed = true;
        for (const Track &t : {a, z, computed})
            tracks.insert(t.id, t);
        // Alpha and Zulu both have 80; the tie goes to Zulu.
        QCOMPARE(GuruDiscover::growSeed({}, {}, tracks)->title, u"Zulu"_s);
        // The second argument comes before the library's best song, and the first before both,
        // even with a computed rating.
        QCOMPARE(GuruDiscover::growSeed({}, a, tracks)->title, u"Alpha"_s);
        QCOMPARE(GuruDiscover::growSeed(computed, a, tracks)->title, u"Zz"_s);
        // A library counts as small up to 999 songs. An empty one gives 0, which is a count and
        // not the same as no value; either flag alone gives none.
        QCOMPARE(GuruDiscover::smallLibraryCount(false, false, 999), 999);
        QVERIFY(!GuruDiscover::smallLibraryCount(false, false, 1000));
        QCOMPARE(GuruDiscover::smallLibraryCount(false, false, 0), 0);
        QVERIFY(!GuruDiscover::smallLibraryCount(true, false, 5));
        QVERIFY(!GuruDiscover::smallLibraryCount(false, true, 5));

        // Grow with Guru leaves the seeds alone when the first one already is the song.
        GuruBench b;
        b.engine.setSeeds({a, z});
        b.engine.growWithGuru(a);
        QCOMPARE(b.engine.seeds().size(), 2);
        // Being among the seeds is not enough: Zulu is second, so it replaces both and becomes the
        // only seed.
        b.engine.growWithGuru(z);
        QCOMPARE(b.engine.seeds().size(), 1);
        QCOMPARE(b.engine.seeds().first().trackID, z.id);
        // Same title and artist as the library song, but a catalogue pick without a track ID, so
        // it must not pass for the same seed.
        b.engine.discoverFrom(DiscoverCandidate(GuruBench::song(u"55"_s, u"Zulu"_s, u"Y"_s), DiscoverSource::lastfm,
                                                0.5, std::nullopt, u"x"_s));
        b.engine.growWithGuru(z); // a catalogue seed has no library song
        QCOMPARE(b.engine.seeds().first().trackID, z.id);

        // Not Now holds after a restart.
        QVERIFY(!GuruDiscover::growLibraryDismissed());
        b.engine.setGrowLibraryDismissed(true);
        // A second engine reads the stored choice, as after a restart.
        GuruDiscover later(&b.music.clock);
        QVERIFY(later.growLibraryDismissed());
    }

    void breakdownAndStrength()
    {
        GuruBench b;
        QList<CatalogCandidate> songs = songsBy(4);
        // The live marker makes this the one song that is found but does not fit.
        songs[3].title = u"Song 4 (Live)"_s;
        discoverSongs(b, songs);
        const auto bd = b.engine.breakdown();
        QCOMPARE(bd.found, 4);
        QCOMPARE(bd.fit, 3);
        QCOMPARE(bd.leftOut.value(0), (std::pair<QString, int>{u"version"_s, 1}));
        QCOMPARE(bd.shown, 3);
        QCOMPARE(bd.shownNew, 3);
        // The sources are counted over what was found, including the live version, hence 4 and not
        // 3.
        QCOMPARE(bd.bySource.value(0), (std::pair<DiscoverSource, int>{DiscoverSource::appleSimilar, 4}));
        QCOMPARE(b.engine.resultsSummary(), u"4 found · left out: 1 version"_s);
        // Equal scores everywhere: every pick is 99%.
        const DiscoverCandidate pick = b.engine.list().first();
        // The strongest pick is shown as 99%, not 100%; with equal scores that goes for each of
        // them.
        QCOMPARE(b.engine.strength(pick), 0.99);
        // The 4 counts the songs in the pool, so the one left out is part of it.
        QVERIFY(b.engine.explanation(pick).startsWith(u"99%: how strong a pick this is among the 4 songs found for this seed.\n"_s));
        QVERIFY(b.engine.explanation(pick).endsWith(u"Popularity 100% within its source."_s));
    }
};

// A core application is enough for the engine's signals and tasks, so the test needs no display.
QTEST_GUILESS_MAIN(TestGuruEngine)
#include "tst_guruengine.moc"
