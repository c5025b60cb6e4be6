#include "applecatalog.h"
#include "crowdfixture.h"
#include "weberror.h"

class TestAppleCatalog : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<CrowdFixture> f;
    std::unique_ptr<AppleCatalog> catalog;

    template<class T>
    T run(QCoro::Task<T> task) { return awaitTask(std::move(task), f->clock); }

private slots:
    void init()
    {
        f = std::make_unique<CrowdFixture>();
        catalog = std::make_unique<AppleCatalog>(f->endpoints.itunes(), &f->clock);
    }
    void cleanup()
    {
        // The catalog holds a pointer to the fixture's clock, so it has to go before the fixture.
        catalog.reset();
        f.reset();
    }

    void findsGenresDetailsAndLinks()
    {
        const WebSong &song = f->song(0); // Harbour Lights by The Night Owls on Night Songs
        const auto album = run(catalog->albumGenre(song.album, song.artist));
        QVERIFY(album);
        // A genre comes paired with the name of the album or song it was found under, which shows
        // which result was matched.
        QCOMPARE(*album, AppleCatalog::Genre(ItunesModule::appleGenre(song), song.album));
        const auto genre = run(catalog->songGenre(song.name, song.artist));
        QVERIFY(genre && genre->second == song.name);
        const auto details = run(catalog->songDetails(song.name, song.artist));
        QVERIFY(details && details->link && details->artwork);
        QCOMPARE(details->year, 1999);
        QVERIFY(!details->link->query().contains(QStringLiteral("uo=")));
        QVERIFY(details->artwork->path().endsWith(QStringLiteral("/600x600bb.png")));
        QCOMPARE(run(catalog->songLink(song.name, song.artist)), details->link);
        QCOMPARE(run(catalog->songLink(QStringLiteral("No Such Song"), song.artist)), std::nullopt);
        // The list runs from oldest to newest, so first() is the album look-up made at the top of
        // this test; that is why the entity is album and not song.
        const WebRequest &last = f->itunesModule->requests().first();
        QCOMPARE(last.queryValue(QStringLiteral("country")), QStringLiteral("za"));
        QCOMPARE(last.queryValue(QStringLiteral("limit")), QStringLiteral("10"));
        QCOMPARE(last.queryValue(QStringLiteral("entity")), QStringLiteral("album"));
    }

    void requestsAreSpacedAndThrottlingIsWaitedOutThenReported()
    {
        const WebSong &song = f->song(0);
        run(catalog->songGenre(song.name, song.artist));
        f->clock.advance(1000);
        run(catalog->songGenre(song.name, song.artist));
        const auto &seen = f->itunesModule->requests();
        // The second request waits only for what is left of the spacing after the 1000 ms already
        // passed. This equality can hold only while spacingMs is at least 1000. It also shows that
        // a repeated question is sent again, not answered from memory.
        QCOMPARE(seen[1].atMs - seen[0].atMs, AppleCatalog::spacingMs);

        // The count is the number of requests that fail: with 1 the repeat succeeds after the
        // pause, while the -1 used further down keeps failing.
        f->itunesModule->setFailure(ItunesModule::Failure::tooManyRequests, 1);
        const qint64 before = f->clock.monotonicMs();
        QVERIFY(run(catalog->songGenre(song.name, song.artist)));
        QVERIFY(f->clock.monotonicMs() - before >= AppleCatalog::throttlePauseMs);

        f->itunesModule->setFailure(ItunesModule::Failure::forbidden, -1);
        // Earlier requests must be dropped, because the count below is the first try plus its
        // repeats and nothing else.
        f->itunesModule->clearRequests();
        QVERIFY_THROWS_EXCEPTION(WebError, run(catalog->songGenre(song.name, song.artist)));
        QCOMPARE(f->itunesModule->requests().size(), AppleCatalog::throttleRepeats + 1);
    }

    void unusableAnswers()
    {
        // Valid JSON without results counts as nothing found, whereas an answer that cannot be
        // parsed is an error.
        f->itunesModule->setFailure(ItunesModule::Failure::emptyObject, 1);
        QVERIFY(run(catalog->search(QStringLiteral("x"), QStringLiteral("song"))).isEmpty());
        f->itunesModule->setFailure(ItunesModule::Failure::notJson, 1);
        QVERIFY_THROWS_EXCEPTION(WebError, run(catalog->search(QStringLiteral("x"), QStringLiteral("song"))));
    }

    void normalizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("remaster and single") << QStringLiteral("Can't Stop (Remastered 2004) - Single") << QStringLiteral("can t stop");
        QTest::newRow("ampersand") << QStringLiteral("Salt & Pepper") << QStringLiteral("salt and pepper");
        QTest::newRow("slash") << QStringLiteral("Up/Down") << QStringLiteral("up down");
        QTest::newRow("brackets and ep") << QStringLiteral("Live [Deluxe] - EP") << QStringLiteral("live");
        // The cut runs from the first opening bracket to the first closing one: "(b (c)" goes, "d)
        // e" is left, and the stray bracket becomes a space. With no closing bracket, as in the
        // next row, the words stay.
        QTest::newRow("nested brackets") << QStringLiteral("a (b (c) d) e") << QStringLiteral("a d e");
        QTest::newRow("open bracket alone") << QStringLiteral("a (b") << QStringLiteral("a b");
        QTest::newRow("accents stay") << QStringLiteral("Café Noël") << QStringLiteral("café noël");
    }
    void normalizes()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalized);
        QCOMPARE(AppleCatalog::normalize(text), normalized);
    }

    void artistsAgree_data()
    {
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("agrees");
        QTest::newRow("featured guests") << QStringLiteral("Night Owls") << QStringLiteral("The Night Owls feat. Friends") << true;
        QTest::newRow("the other way") << QStringLiteral("Night Owls & Friends") << QStringLiteral("Night Owls") << true;
        QTest::newRow("no wanted artist") << QString() << QStringLiteral("Anyone") << true;
        // An empty text is contained in any other, so a plain containment check would accept this
        // row; a missing result artist has to be refused separately.
        QTest::newRow("no result artist") << QStringLiteral("A") << QString() << false;
        QTest::newRow("someone else") << QStringLiteral("Mara") << QStringLiteral("Theo") << false;
    }
    void artistsAgree()
    {
        QFETCH(QString, wanted);
        QFETCH(QString, result);
        QFETCH(bool, agrees);
        QJsonObject object;
        if (!result.isEmpty())
            object.insert(QStringLiteral("artistName"), result);
        // The wanted name is normalized by the caller, the result's name is passed raw.
        QCOMPARE(AppleCatalog::artistAgrees(object, AppleCatalog::normalize(wanted)), agrees);
    }

    void detailsOfAResult()
    {
        // Only the uo parameter leaves the link, i=123 stays. The image size changes from 100 to
        // 600 but the jpg ending is kept, and a genre of the wrong type leaves the other fields
        // usable.
        const AppleCatalog::SongDetails details = AppleCatalog::details(
            {{QStringLiteral("trackViewUrl"), QStringLiteral("https://music.apple.com/za/album/x/1?i=123&uo=4")},
             {QStringLiteral("artworkUrl100"), QStringLiteral("https://is1.example/a/100x100bb.jpg")},
             {QStringLiteral("releaseDate"), QStringLiteral("2008-11-24T08:00:00Z")},
             {QStringLiteral("primaryGenreName"), 7}});
        QCOMPARE(details.link, QUrl(QStringLiteral("https://music.apple.com/za/album/x/1?i=123")));
        QCOMPARE(details.artwork, QUrl(QStringLiteral("https://is1.example/a/600x600bb.jpg")));
        QCOMPARE(details.year, 2008);
        QCOMPARE(details.genre, std::nullopt); // not text
    }
};

QTEST_GUILESS_MAIN(TestAppleCatalog)
#include "tst_applecatalog.moc"
