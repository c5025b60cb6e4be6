#include "applemusicaccess.h"
#include "applemusicoffer.h"
#include "catalogerror.h"
#include "catalogfixture.h"
#include "discoverkeys.h"
#include "webclient.h"

#include <QJsonDocument>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Keeps the order of the songs, so a comparison with a list of IDs also checks their order.
QStringList idsOf(const QList<CatalogSong> &songs)
{
    QStringList ids;
    for (const CatalogSong &song : songs)
        ids.append(song.candidate.id);
    return ids;
}

// The sizes of the songs requests, in order.
QList<int> batchSizes(const QList<WebRequest> &requests)
{
    // Counts the comma-separated parts of the ids value: "1,2,3" gives 3. An empty value would
    // give 1, not 0, because split returns one empty part.
    QList<int> sizes;
    for (const WebRequest &r : requests)
        sizes.append(int(r.queryValue(u"ids"_s).split(u',').size()));
    return sizes;
}

// Qt's warnings about a POST without a content type, from whichever thread sends it.
QMutex untypedLock;
// Read and written only with untypedLock held, since the warning may come from another thread than
// the test's.
QStringList untypedPosts;
// Stays null until qInstallMessageHandler has returned, hence the null check in the handler: a
// message may arrive before that.
QtMessageHandler previousHandler = nullptr;

void recordUntypedPost(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(u"content-type missing"_s)) {
        // Held for the append only and released before the message is passed on, so the previous
        // handler never runs under this lock.
        const QMutexLocker lock(&untypedLock);
        untypedPosts.append(message);
    }
    // Every message goes on to the handler that was there before, the recorded ones too, so the
    // test's log stays complete.
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

class TstCatalogClient : public QObject
{
    Q_OBJECT

private slots:
    // Adding a song to the library (a POST without a body) and saving a playlist each say
    // what they send: Qt then has no content type to guess and warns of none.
    void everyPostStatesItsContentType()
    {
        CatalogFixture f;
        {
            // The block releases the lock before any request goes out. QMutex is not recursive: a
            // warning raised on this thread while it is held would wait for itself.
            const QMutexLocker lock(&untypedLock);
            untypedPosts.clear();
        }
        previousHandler = qInstallMessageHandler(recordUntypedPost);
        // A failing QVERIFY or QCOMPARE returns from the test at once; the guard puts the old
        // handler back on that way out too.
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previousHandler); });
        const QString song = f.twin(u"00000000000000A1"_s);
        f.run(f.catalog->addToLibrary(song));
        f.run(f.catalog->createPlaylist(u"Evening"_s, u"For later"_s, {song}));
        // A body whose caller names no type still goes out typed.
        WebClient plain;
        // Goes to a path outside me/library, so it does not count among the two posts checked
        // below. Only an answer is needed here, whatever it says; the point is whether Qt warned
        // while sending.
        const WebReply reply = f.run(plain.post(f.standIn->baseUrl().resolved(QUrl(u"nowhere"_s)), "bytes"));
        QVERIFY(reply.hasAnswer());
        const QList<WebRequest> posts = f.requests(u"me/library"_s);
        QCOMPARE(posts.size(), 2);
        for (const WebRequest &post : posts) {
            QCOMPARE(post.method, QByteArray("POST"));
            QVERIFY2(!post.header("content-type").isEmpty(), qPrintable(post.path));
        }
        const QMutexLocker lock(&untypedLock);
        QVERIFY2(untypedPosts.isEmpty(), qPrintable(untypedPosts.join(u'\n')));
    }

    void searchFindsTheTwinAndEncodesPlus()
    {
        CatalogFixture f;
        const auto songs = f.run(f.catalog->search(u"salt salt + light"_s, 10));
        QVERIFY(!songs.isEmpty());
        QCOMPARE(songs.first().candidate.id, f.twin(u"00000000000000A4"_s));
        const WebRequest request = f.requests(u"search"_s).last();
        QCOMPARE(request.queryValue(u"term"_s), u"salt salt + light"_s);
        // Form decoding reads a bare plus in a query as a space. Checking the raw query as well as
        // the decoded term shows that the plus was escaped and not merely decoded leniently.
        QVERIFY(request.rawQuery.contains("%2B"));
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer developer"));
        QVERIFY(request.header("Music-User-Token").isEmpty()); // the catalogue needs no user
    }

    void searchFailureIsPassedOn()
    {
        CatalogFixture f;
        f.module->failNext(u"search"_s, 1);
        try {
            f.run(f.catalog->search(u"blue hour"_s, 10));
            QFAIL("no error");
        } catch (const CatalogError &error) {
            QCOMPARE(error.kind(), CatalogError::Kind::refused);
            // The error's text must not name the host the request went to, which is the loopback
            // address here.
            QVERIFY(!error.description().contains(u"127.0.0.1"_s));
        }
    }

    void songsInBatches()
    {
        CatalogFixture f(CatalogFixture::library(120));
        // Starts with an entry so that the checks can tell appending from clearing: the list must
        // come back unchanged both from the empty call and from the one where every batch
        // succeeds.
        QStringList failures{u"earlier: kept"_s};
        // No IDs means no request at all, not a request with an empty ids value.
        QCOMPARE(f.run(f.catalog->songs({}, &failures)).size(), 0);
        QVERIFY(f.module->requests().isEmpty());
        QStringList ids;
        for (const WebSong &song : f.webLibrary.songs.mid(0, 101))
            ids.append(f.twin(song.persistentID));
        const auto songs = f.run(f.catalog->songs(ids, &failures));
        // A request takes at most 100 IDs, so 101 of them go out as 100 and 1, in that order.
        QCOMPARE(batchSizes(f.requests(u"songs"_s)), (QList<int>{100, 1}));
        QCOMPARE(songs.size(), 101);
        QCOMPARE(failures, QStringList{u"earlier: kept"_s});
    }

    void failingBatchIsHalved_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("bad"); // position of the refused ID
        QTest::addColumn<QList<int>>("sizes");
        // IDs 0 to 3 with 2 refused: the four fail, 0 and 1 pass together, 2 and 3 fail together,
        // then 2 fails alone and 3 passes. The first half is finished before the second is sent.
        QTest::newRow("4, third bad") << 4 << 2 << QList<int>{4, 2, 2, 1, 1};
        // An odd batch splits with the smaller half first: three fail, ID 0 fails alone, then 1
        // and 2 pass together.
        QTest::newRow("3, first bad") << 3 << 0 << QList<int>{3, 1, 2};
    }
    void failingBatchIsHalved()
    {
        QFETCH(int, size);
        QFETCH(int, bad);
        QFETCH(QList<int>, sizes);
        CatalogFixture f;
        QStringList ids;
        for (const WebSong &song : f.webLibrary.songs.mid(0, size))
            ids.append(f.twin(song.persistentID));
        f.module->refuseSongIDs({ids.at(bad)});
        QStringList failures;
        const auto songs = f.run(f.catalog->fetchSongs(ids, &failures));
        const auto requests = f.requests(u"songs"_s);
        QCOMPARE(batchSizes(requests), sizes);
        QStringList expected = ids;
        expected.removeAt(bad);
        QCOMPARE(idsOf(songs), expected);
        // Only the single ID that could not be split further is reported, not the larger batches
        // that failed on the way to it.
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().startsWith(ids.at(bad) + u": "_s));
        // 0.3 s after the whole batch failed, the halves follow.
        QCOMPARE(requests.at(1).atMs - requests.at(0).atMs, 300);
    }

    void idsThatAreNotDigitsNeverGoOut()
    {
        CatalogFixture f;
        QStringList failures;
        const QString good = f.twin(u"00000000000000A1"_s);
        // Put into the address as it stands, "1&ids=2" would add a second ids parameter and "../x"
        // would change the path. Each bad ID is left out and reported on its own, while the good
        // one between them is still fetched.
        const auto songs = f.run(f.catalog->songs({u"1&ids=2"_s, good, u"../x"_s}, &failures));
        QCOMPARE(idsOf(songs), QStringList{good});
        QCOMPARE(f.requests(u"songs"_s).size(), 1);
        QCOMPARE(f.requests(u"songs"_s).first().queryValue(u"ids"_s), good);
        QCOMPARE(failures.size(), 2);
        try {
            // With a single ID there is nothing left to fetch, so the call throws instead of
            // filling a list of failures.
            f.run(f.catalog->addToLibrary(u"12/../34"_s));
            QFAIL("no error");
        } catch (const CatalogError &error) {
            QCOMPARE(error.kind(), CatalogError::Kind::badID);
        }
    }

    void songFromResource_data()
    {
        QTest::addColumn<QJsonObject>("attributes");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QStringList>("genres");
        QTest::addColumn<int>("year"); // 0: none
        // One flag for all the optional fields: the full resource must fill each of them and the
        // bare one must leave each empty, rather than at zero or as an empty string.
        QTest::addColumn<bool>("hasDetails"); // duration, ISRC, artwork, preview
        const QJsonObject full{{u"name"_s, u"T"_s}, {u"albumName"_s, u"A"_s}, {u"durationInMillis"_s, 200500},
                               {u"releaseDate"_s, u"1999-01-01"_s}, {u"isrc"_s, u"X"_s},
                               {u"genreNames"_s, QJsonArray{u"Pop"_s, u"Music"_s, u"Synthpop"_s}},
                               {u"artwork"_s, QJsonObject{{u"url"_s, u"https://a/{w}x{h}.jpg"_s}}},
                               {u"previews"_s, QJsonArray{QJsonObject{{u"url"_s, u"https://p"_s}}}}};
        // "Music" is dropped from the genres and the others keep their order.
        QTest::newRow("full, new year's day stays in its year") << full << u"A"_s << QStringList{u"Pop"_s, u"Synthpop"_s}
                                                                << 1999 << true;
        QTest::newRow("bare") << QJsonObject{{u"name"_s, u"T"_s}, {u"genreNames"_s, QJsonArray{u"Music"_s}}} << QString()
                              << QStringList{} << 0 << false;
        QTest::newRow("music in another case stays")
            << QJsonObject{{u"genreNames"_s, QJsonArray{u"music"_s}}} << QString() << QStringList{u"music"_s} << 0 << false;
    }
    void songFromResource()
    {
        QFETCH(QJsonObject, attributes);
        QFETCH(QString, album);
        QFETCH(QStringList, genres);
        QFETCH(int, year);
        QFETCH(bool, hasDetails);
        // West of Greenwich the first of January would fall in the year before.
        const QByteArray zone = qgetenv("TZ");
        // Midnight UTC on 1 January 1999 is 16:00 on 31 December 1998 in this zone, so reading the
        // date as a moment in time would give 1998.
        qputenv("TZ", "America/Los_Angeles");
        const CatalogSong song = CatalogSong::fromResource({{u"id"_s, u"42"_s}, {u"attributes"_s, attributes}});
        // Set back before the first check, because a failing QCOMPARE returns at once and would
        // leave the later tests in the other zone.
        qputenv("TZ", zone);
        QCOMPARE(song.candidate.album, album);
        QVERIFY(!song.candidate.album.isNull() || album.isNull());
        QCOMPARE(song.genres, genres);
        QCOMPARE(song.candidate.releaseYear.value_or(0), year);
        QCOMPARE(song.candidate.duration.has_value(), hasDetails);
        QCOMPARE(song.candidate.isrc.has_value(), hasDetails);
        QCOMPARE(song.candidate.previewURL.has_value(), hasDetails);
        // The address is a template: {w} and {h} are both filled in with 400.
        if (hasDetails)
            QCOMPARE(*song.candidate.artworkURL, u"https://a/400x400.jpg"_s);
    }

    void neighbourhoodWithPagingAndRings()
    {
        CatalogFixture f(CatalogFixture::library(200));
        const QString seed = f.twin(u"00000000000000A1"_s);
        const auto around = f.run(f.catalog->neighbourhood(seed, 20));
        QVERIFY(around);
        QCOMPARE(around->seed.candidate.id, seed);
        QVERIFY(around->artistTop);
        QCOMPARE(around->artistTop->artist, u"The Night Owls"_s);
        QCOMPARE(around->artistTop->hop, 1);
        // 20 direct artists over two pages of ten, then at most 15 found through the first three.
        const auto &similar = around->similar;
        const auto direct = std::ranges::count_if(similar, [](const auto &a) { return a.hop == 1; });
        const auto ring = std::ranges::count_if(similar, [](const auto &a) { return a.hop == 2; });
        QCOMPARE(direct, 20);
        QVERIFY(ring > 0 && ring <= 15);
        // The first ten similar artists come with a request to another path, so this one is asked
        // only for the second page and for the three artists the ring starts from.
        QCOMPARE(f.requests(u"view/similar-artists"_s).size(), 1 + 3); // next page, then three rings
        QSet<QString> names{around->artistTop->artist};
        for (const auto &a : similar) {
            // Direct artists come before those of the ring, so by the time a hop 2 artist is
            // reached the set holds every direct one. An artist already known must not come back
            // as a find of the ring.
            QVERIFY2(!names.contains(a.artist) || a.hop == 1, qPrintable(a.artist));
            QCOMPARE(a.via.has_value(), a.hop == 2);
            names.insert(a.artist);
        }
        QVERIFY(std::ranges::is_sorted(similar, {}, &AppleMusicCatalog::ArtistSongs::hop));
    }

    void neighbourhoodFailures()
    {
        CatalogFixture f(CatalogFixture::library(60));
        // A seed the catalogue does not know gives an empty result after one request, not an
        // exception.
        QVERIFY(!f.run(f.catalog->neighbourhood(u"999"_s, 20)));
        QCOMPARE(f.module->requests().size(), 1);
        const QString seed = f.twin(u"00000000000000A2"_s);
        const auto first = f.run(f.catalog->neighbourhood(seed, 20));
        QVERIFY(first);
        // The first similar artist of the seed's own artist is one of those the ring is built
        // from, and its top songs are wanted too, so it can fail in both roles.
        const QString ringSource = f.module->data().artist(f.module->data().song(seed)->artistID)->similar.at(0);
        f.module->failArtistView(ringSource, u"similar-artists"_s); // one ring source fails: no harm
        QVERIFY(f.run(f.catalog->neighbourhood(seed, 20)));
        f.module->failArtistView(ringSource, u"top-songs"_s); // one artist's songs fail: the call fails
        QVERIFY_THROWS_EXCEPTION(CatalogError, f.run(f.catalog->neighbourhood(seed, 20)));
        f.module->clearFailures();
        // Asking for no similar artists still brings the top songs of the seed's own artist.
        const auto none = f.run(f.catalog->neighbourhood(seed, 0));
        QVERIFY(none && none->artistTop && none->similar.isEmpty());
    }

    void similarArtistSongsRings()
    {
        CatalogFixture f(CatalogFixture::library(200));
        const QString seed = f.twin(u"00000000000000A1"_s);
        // Ring 0 gives nothing and sends nothing.
        QVERIFY(f.run(f.catalog->similarArtistSongs(seed, 0, {}, 30)).isEmpty());
        QVERIFY(f.module->requests().isEmpty());
        const auto first = f.run(f.catalog->similarArtistSongs(seed, 1, {}, 30));
        QVERIFY(!first.isEmpty());
        // The seed's artist has one page of top songs only: ring 1 (its second page) leaves it out.
        QVERIFY(f.module->data().artist(f.module->data().song(seed)->artistID)->topSongs.size() <= CatalogModule::pageSize);
        QVERIFY(std::ranges::none_of(first, [](const auto &a) { return a.hop == 0; }));
        QVERIFY(std::ranges::is_sorted(first, {}, &AppleMusicCatalog::ArtistSongs::hop));
        // Collected as artist keys, not names, because that is the form in which the next call
        // takes its exclusions.
        QSet<QString> outer;
        for (const auto &a : first) {
            if (a.hop == 2)
                outer.insert(Discover::artistKey(a.artist));
        }
        QVERIFY(!outer.isEmpty() && outer.size() <= 30);
        // Excluded keys are never brought in through the window.
        const auto again = f.run(f.catalog->similarArtistSongs(seed, 1, outer, 30));
        for (const auto &a : again)
            QVERIFY(a.hop != 2 || !outer.contains(Discover::artistKey(a.artist)));
    }

    void accessWithoutTokensOrSubscription()
    {
        CatalogFixture f;
        f.catalog->setTokens(std::nullopt);
        QVERIFY(!f.run(f.catalog->isAuthorized()));
        try {
            f.run(f.catalog->search(u"x"_s, 1));
            QFAIL("no error");
        } catch (const CatalogError &error) {
            QCOMPARE(error.kind(), CatalogError::Kind::notAuthorised);
        }
        // The refused search and isAuthorized() both decide from the missing tokens alone.
        QVERIFY(f.module->requests().isEmpty()); // nothing goes out without tokens
        f.catalog->setTokens(AppleMusicCatalog::Tokens{u"d"_s, u"u"_s});
        f.module->setAcceptedTokens(u"other"_s, u"u"_s);
        QVERIFY_THROWS_EXCEPTION(CatalogError, f.run(f.catalog->search(u"x"_s, 1)));
        f.module->setAcceptedTokens({}, {});
        f.catalog->setTokens(AppleMusicCatalog::Tokens{u"d"_s, u"u"_s});
        f.module->setSubscribed(false);
        const auto subscription = f.run(f.catalog->subscription());
        QVERIFY(!subscription.canPlayCatalogContent);
        QVERIFY(subscription.canBecomeSubscriber);
    }

    void accessStateFollowsTheSubscription()
    {
        CatalogFixture f;
        AppleMusicAccess &access = AppleMusicAccess::shared();
        f.catalog->setTokens(std::nullopt);
        access.use(f.catalog.get(), &f.clock);
        // Refreshes are awaited without moving the clock, so the watch's sleep stays put.
        awaitTask(access.refresh(false));
        QVERIFY(!access.isAuthorized());
        // An empty optional, which means not known; a subscription that cannot play gives false,
        // as at the end of this test.
        QVERIFY(!access.canPlayCatalog());
        QVERIFY(!access.watching());
        f.catalog->setTokens(AppleMusicCatalog::Tokens{u"d"_s, u"u"_s});
        awaitTask(access.refresh(false));
        QCOMPARE(access.canPlayCatalog(), std::optional(true));
        QVERIFY(access.watching());
        awaitTask(access.refresh(false)); // a second refresh starts no second watch
        QCOMPARE(f.clock.sleeperCount(), 1);
        // The subscription lapses: the watch sees it at its next look.
        f.module->setSubscribed(false);
        QSignalSpy changed(&access, &AppleMusicAccess::canPlayCatalogChanged);
        // Wakes the watch, but its request then travels over the real socket. The result is
        // therefore waited for in real time with QTRY_COMPARE.
        f.clock.advance(AppleMusicAccess::watchIntervalMs);
        QTRY_COMPARE(access.canPlayCatalog(), std::optional(false));
        QCOMPARE(changed.size(), 1);
        // The shared object outlives this test, while the catalogue and the clock end with the
        // fixture, so it must let go of both first.
        access.use(nullptr, nullptr);
    }

    void offerAddress()
    {
        QCOMPARE(AppleMusicOffer::webPage(AppleMusicOffer::Place::smallLibrary).query(),
                 u"ct=tavorin-small-library"_s);
        QCOMPARE(AppleMusicOffer::webPage(AppleMusicOffer::Place::guru).path(), u"/apple-music/"_s);
        // The raw form is hyphenated; the enumerator's own spelling is not accepted.
        QCOMPARE(AppleMusicOffer::placeFromRaw(u"empty-library"_s), std::optional(AppleMusicOffer::Place::emptyLibrary));
        QVERIFY(!AppleMusicOffer::placeFromRaw(u"emptyLibrary"_s));
    }

    void libraryLinksWalk()
    {
        // The library has four named songs besides the extra ones, 10,304 in all.
        CatalogFixture f(CatalogFixture::library(10'300));
        QList<int> progress;
        const auto links = f.run(f.catalog->libraryLinks([&progress](int n) { progress.append(n); }));
        // A first page of 10,000, then pages of the service's 100.
        QCOMPARE(progress.first(), 10'000);
        QCOMPARE(progress.last(), 10'304);
        // Progress is a running total, reported once a page: 10,000 first, then the other 304 as
        // 100, 100, 100 and 4.
        QCOMPARE(progress.size(), 1 + 4);
        QVERIFY(f.requests(u"library/songs"_s).first().queryValue(u"limit"_s) == u"10000"_s);
        qsizetype withID = 0;
        for (const auto &link : links) {
            QVERIFY(CatalogSong::isCatalogID(link.catalogID));
            if (link.persistentID) {
                ++withID;
                QCOMPARE(link.catalogID, f.twin(*link.persistentID));
            }
        }
        QVERIFY(withID > 0 && withID < links.size()); // some are tied by their names only
        QVERIFY(links.size() < 10'304); // some songs carry no link
        // A failing page makes the whole walk throw; no shortened list is returned.
        f.module->failNext(u"library"_s, 1);
        QVERIFY_THROWS_EXCEPTION(CatalogError, f.run(f.catalog->libraryLinks()));
    }

    void catalogIDsFromLinks_data()
    {
        QTest::addColumn<double>("linkLength"); // negative: none
        QTest::addColumn<double>("trackLength");
        QTest::addColumn<bool>("tied");
        // The limit itself still counts as a match: 2 s apart ties the link, 2.5 s does not.
        QTest::newRow("2 s apart") << 200.0 << 202.0 << true;
        QTest::newRow("2.5 s apart") << 200.0 << 202.5 << false;
        // A length of 0 means unknown, and an unknown length on either side rules nothing out.
        QTest::newRow("track without length") << 200.0 << 0.0 << true;
        QTest::newRow("link without length") << -1.0 << 333.0 << true;
    }
    void catalogIDsFromLinks()
    {
        QFETCH(double, linkLength);
        QFETCH(double, trackLength);
        QFETCH(bool, tied);
        Track copy1;
        copy1.id = u"00000000000000C1"_s;
        copy1.title = u"Song"_s;
        copy1.artist = u"The Band"_s;
        copy1.duration = trackLength;
        Track copy2 = copy1;
        copy2.id = u"00000000000000C2"_s;
        Track byID = copy1;
        byID.id = u"00000000000000C3"_s;
        const std::optional<double> length = linkLength < 0 ? std::nullopt : std::optional(linkLength);
        // The first link has no persistent ID and can only match by title and artist, whose case
        // differs from the tracks'. The second has names that match no track, so only its
        // persistent ID can tie it.
        const QList<AppleMusicCatalog::LibraryLink> links{
            {std::nullopt, u"111"_s, u"song"_s, u"THE BAND"_s, {}, length},
            {byID.id, u"333"_s, u"Other"_s, u"Other"_s, {}, std::nullopt},
        };
        const auto ids = AppleMusicCatalog::catalogIDs(links, TracksByID(QList<Track>{copy1, copy2, byID}));
        // This track has the same title and artist as the two copies, so the first link could fit
        // it as well; the link with its persistent ID wins.
        QCOMPARE(ids.value(byID.id), u"333"_s); // by its persistent ID, whatever its key
        QCOMPARE(ids.contains(copy1.id), tied);
        QCOMPARE(ids.contains(copy2.id), tied); // both library copies take the link
    }
};

// Needs only a core application: sockets and timers use its event loop, and no window is opened.
QTEST_GUILESS_MAIN(TstCatalogClient)
#include "tst_catalogclient.moc"
