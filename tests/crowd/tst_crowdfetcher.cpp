/*
 * Runs the crowd fetcher against local web modules and a virtual clock, and checks its state, log,
 * request counts and stored records. Before each test init builds the fixture, the catalog, the
 * fetcher and a store on a temporary file, and cleanup takes them down again. A test starts a
 * batch with a counting completion, then hands control to driveUntil, which serves events and
 * moves the clock until a condition holds. Batches report back through that completion whether
 * they pause or finish, so tests tell the two apart by the fetcher's state. The last three tests
 * need no events, as they call static functions over lists and stored records.
 */
#include "applecatalog.h"
#include "crowdfetcher.h"
#include "crowdfixture.h"
#include "crowdstore.h"

#include <QTemporaryDir>

// Needs the session wrapper's keyring (the Last.fm key).
class TestCrowdFetcher : public QObject
{
    Q_OBJECT
private:
    // The catalog and the fetcher keep working with objects taken from f, such as its clock, so f
    // is made first and must go last. Declared in this order, the members are also destroyed in a
    // workable order if cleanup has not run.
    std::unique_ptr<CrowdFixture> f;
    std::unique_ptr<AppleCatalog> catalog;
    std::unique_ptr<CrowdFetcher> fetcher;
    std::unique_ptr<CrowdStore> store;
    // One directory serves the whole run, which is why cleanup has to delete the store's file
    // between tests.
    QTemporaryDir dir;
    // Counts calls of the callback made by counted(). A start and a later resume each bring their
    // own call, so a batch interrupted once ends at 2.
    int completions = 0;

    // The song's persistentID becomes the track id, so tests can find a stored record with
    // f->song(n).persistentID.
    static Track track(const WebSong &song, int rating = 0)
    {
        Track t;
        t.id = song.persistentID;
        t.title = song.name;
        t.artist = song.artist;
        t.album = song.album;
        t.genre = song.genre;
        t.rating = rating;
        return t;
    }
    QList<Track> songs() const
    {
        QList<Track> list;
        for (const WebSong &song : f->webLibrary.songs)
            list.append(track(song));
        return list;
    }
    // Serves events, jumping the virtual clock whenever only sleepers wait, until done.
    void driveUntil(const std::function<bool()> &done)
    {
        // The 20 second limit is real time, not time on the virtual clock, so a fetcher that hangs
        // ends the loop instead of blocking the run.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Events go first, so work that is ready runs before time moves. Without the jump a
            // coroutine sleeping on the virtual clock would never wake.
            if (f->clock.sleeperCount() > 0)
                f->clock.advanceToNextSleeper();
        }
        // A failed QVERIFY returns only from this helper. The test is marked as failed, but the
        // calling function goes on with its next line.
        QVERIFY(done());
    }
    CrowdFetcher::Completion counted() { return [this] { ++completions; }; }
    int linesStarting(const QString &start) const
    {
        // The first ten characters of a log line are a prefix that the tests leave out, so the
        // match starts at the message itself.
        return int(std::count_if(fetcher->log().cbegin(), fetcher->log().cend(), [&](const QString &line) { return line.mid(10).startsWith(start); }));
    }

private slots:
    void init()
    {
        f = std::make_unique<CrowdFixture>();
        // The key is stored before the fetcher exists; tests about a missing key remove it again
        // and also call forgetKey.
        f->storeKey();
        catalog = std::make_unique<AppleCatalog>(f->endpoints.itunes(), &f->clock);
        fetcher = std::make_unique<CrowdFetcher>(f->lastfm.get(), catalog.get(), &f->clock);
        store = std::make_unique<CrowdStore>(dir.filePath(QStringLiteral("crowd.json")));
        completions = 0;
    }
    void cleanup()
    {
        // Users go before what they use: the fetcher was given the catalog, and both were given
        // the fixture's clock.
        fetcher.reset();
        catalog.reset();
        store.reset();
        f.reset();
        // Otherwise the next test's store would be opened on a file that already holds this test's
        // records.
        QFile::remove(dir.filePath(QStringLiteral("crowd.json")));
    }

    void aBatchFetchesEverySongOnceAndSharesAlbumAndArtistLookups()
    {
        // The third argument turns on the Apple look-ups: with true this batch finds four genres,
        // while the batches started with false report none.
        fetcher->start(songs(), {}, true, store.get(), counted());
        QCOMPARE(fetcher->state(), CrowdFetcher::State::running);
        driveUntil([&] { return fetcher->state() == CrowdFetcher::State::finished; });
        QCOMPARE(fetcher->done(), 4);
        QCOMPARE(fetcher->lastfmFound(), 4);
        QCOMPARE(fetcher->appleFound(), 4);
        QCOMPARE(completions, 1);
        QCOMPARE(fetcher->currentLabel(), QString());
        QCOMPARE(fetcher->log().last().mid(10), QStringLiteral("Done: 4 songs · Last.fm found 4 · Apple genre found 4."));
        QCOMPARE(fetcher->log().at(0).mid(10), QStringLiteral("Fetching 4 songs."));
        // Two albums asked once each; the song without an album asked by title.
        int albumRequests = 0;
        // Each comparison adds 0 or 1, so the sum is the number of album searches. Counting
        // requests at the module proves the sharing, which the found totals alone would not show.
        for (const WebRequest &request : f->itunesModule->requests())
            albumRequests += request.queryValue(QStringLiteral("entity")) == u"album";
        QCOMPARE(albumRequests, 2);
        int artistRequests = 0;
        for (const WebRequest &request : f->lastfmModule->requests())
            artistRequests += request.queryValue(QStringLiteral("method")) == u"artist.getTopTracks";
        QCOMPARE(artistRequests, 3); // The Night Owls once for two songs
        const CrowdRecord record = store->records().value(f->song(0).persistentID);
        QVERIFY(record.isLastfmChecked() && record.listeners && record.songTags && record.appleGenre);
        QCOMPARE(record.appleTries, 1);
        QVERIFY(QFile::exists(store->path()));
    }

    void anEmptyBatchFinishesAtOnce()
    {
        fetcher->start({}, {}, true, store.get(), counted());
        driveUntil([&] { return fetcher->state() == CrowdFetcher::State::finished; });
        QCOMPARE(completions, 1);
        // Even with nothing to fetch, the log gets its opening line and its closing line, and the
        // completion is called once.
        QCOMPARE(fetcher->log().size(), 2);
        QCOMPARE(fetcher->log().last().mid(10), QStringLiteral("Done: 0 songs · Last.fm found 0 · Apple genre found 0."));
    }

    void withoutAKeyTheBatchPausesAndResumes()
    {
        f->removeKey();
        f->lastfm->forgetKey();
        fetcher->start(songs(), {}, false, store.get(), counted());
        // The wait is on the completion and not on the state, which shows that a pause for want of
        // a key also reports back.
        driveUntil([&] { return completions == 1; });
        QCOMPARE(fetcher->state(), CrowdFetcher::State::paused);
        QCOMPARE(fetcher->done(), 1);
        QCOMPARE(fetcher->queue().size(), 3);
        QVERIFY(fetcher->log().at(1).mid(10).startsWith(QStringLiteral("Last.fm: Harbour Lights · The Night Owls: No Last.fm API key")));
        QCOMPARE(fetcher->log().at(2).mid(10), QStringLiteral("Paused after 0 of 4."));
        // value() gives a default record for an unknown id, so this holds whether nothing was
        // stored or a record was stored without the check mark.
        QVERIFY(!store->records().value(f->song(0).persistentID).lastfmChecked.has_value());

        f->storeKey();
        fetcher->resume(store.get(), counted());
        driveUntil([&] { return fetcher->state() == CrowdFetcher::State::finished; });
        QCOMPARE(fetcher->done(), 4);
        QCOMPARE(completions, 2);
    }

    // A paused batch shows no song as being fetched, however it was paused; a worker
    // replaced by a resume still leaves the new worker's song showing.
    void aPausedBatchShowsNoSong_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("no key stored") << QStringLiteral("no key");
        QTest::newRow("paused by the user") << QStringLiteral("user");
        QTest::newRow("paused and resumed while on a song") << QStringLiteral("resumed");
    }
    void aPausedBatchShowsNoSong()
    {
        QFETCH(QString, how);
        QStringList labels;
        connect(fetcher.get(), &CrowdFetcher::progressChanged, this, [&] {
            // Repeats of the same label are skipped, so the list holds only the changes and an
            // empty label shows up as its own entry.
            if (labels.isEmpty() || labels.last() != fetcher->currentLabel())
                labels.append(fetcher->currentLabel());
        });
        if (how == u"no key") {
            f->removeKey();
            f->lastfm->forgetKey();
            fetcher->start(songs(), {}, false, store.get(), counted());
            driveUntil([&] { return completions == 1; });
        } else {
            // The delayed reply keeps the worker on its first song, so pause and resume arrive
            // while that request is still open.
            f->lastfmModule->setReplyDelayMs(150);
            fetcher->start(songs(), {}, false, store.get(), counted());
            // Waiting for the request to reach the module makes sure the worker is really on a
            // song before it is paused.
            driveUntil([&] { return !f->lastfmModule->requests().isEmpty(); });
            fetcher->pause();
            if (how == u"resumed") {
                fetcher->resume(store.get(), counted());
                driveUntil([&] { return completions == 1; }); // the replaced worker is done
                QCOMPARE(fetcher->state(), CrowdFetcher::State::running);
                QVERIFY(!fetcher->currentLabel().isEmpty());
                driveUntil([&] { return fetcher->state() == CrowdFetcher::State::finished; });
                QCOMPARE(fetcher->currentLabel(), QString());
                return;
            }
            driveUntil([&] { return completions == 1; });
        }
        QCOMPARE(fetcher->state(), CrowdFetcher::State::paused);
        QVERIFY(labels.contains(QStringLiteral("Harbour Lights · The Night Owls")));
        QCOMPARE(fetcher->currentLabel(), QString());
    }

    // Two workers overlap here. Both call their completion, hence the wait for 2, but only the one
    // started by resume may write the closing line and set the finished state.
    void aReplacedWorkerNeverDeclaresTheBatchFinished()
    {
        f->lastfmModule->setReplyDelayMs(150);
        fetcher->start(songs().mid(0, 2), {}, false, store.get(), counted());
        driveUntil([&] { return !f->lastfmModule->requests().isEmpty(); });
        fetcher->pause();
        fetcher->resume(store.get(), counted()); // the old worker is still on its song
        driveUntil([&] { return completions == 2; });
        QCOMPARE(fetcher->state(), CrowdFetcher::State::finished);
        // Counting the lines catches a second announcement, which a look at the last line alone
        // would miss.
        QCOMPARE(linesStarting(QStringLiteral("Done: ")), 1);
        QCOMPARE(fetcher->log().last().mid(10), QStringLiteral("Done: 2 songs · Last.fm found 2 · Apple genre found 0."));
    }

    void aSingleSongWithoutAKeyLeavesTheBatchRunning()
    {
        f->lastfmModule->setReplyDelayMs(600);
        fetcher->start({track(f->song(0))}, {}, false, store.get(), counted()); // waits for Last.fm
        // The batch must already be waiting on its request before the delay is lifted and the key
        // removed; otherwise the batch itself would run into the missing key and pause.
        driveUntil([&] { return !f->lastfmModule->requests().isEmpty(); });
        f->lastfmModule->setReplyDelayMs(0);
        f->removeKey();
        f->lastfm->forgetKey();
        std::optional<QString> failure;
        bool returned = false;
        auto fetchOne = [&]() -> QCoro::Task<> { // kept: the coroutine reads its captures
            failure = co_await fetcher->fetchOne(track(f->song(2)), store.get());
            returned = true;
        };
        auto one = fetchOne();
        driveUntil([&] { return returned; });
        // The error goes to the caller of fetchOne alone, so the batch stays in its running state
        // and logs no pause.
        QVERIFY(failure && failure->contains(QStringLiteral("key")));
        QCOMPARE(fetcher->state(), CrowdFetcher::State::running);
        QCOMPARE(linesStarting(QStringLiteral("Paused")), 0);
    }

    void aFailedSingleFetchKeepsWhatWasFound()
    {
        const Track song = track(f->song(0));
        // The first fetch succeeds and gives the record that the failing second fetch must leave
        // in place.
        QCOMPARE(awaitTask(fetcher->fetchOne(song, store.get()), f->clock), std::nullopt);
        const CrowdRecord found = store->records().value(song.id);
        QVERIFY(found.isLastfmChecked() && found.listeners);
        f->lastfmModule->setFailure(LastFmModule::Failure::serviceError, -1);
        const auto failure = awaitTask(fetcher->fetchOne(song, store.get()), f->clock);
        QVERIFY(failure && failure->startsWith(QStringLiteral("Last.fm error 8")));
        const CrowdRecord after = store->records().value(song.id);
        QVERIFY(after.isLastfmChecked());
        QCOMPARE(after.listeners, found.listeners);
        QCOMPARE(after.songTags, found.songTags);
    }

    void songsStillToFetch()
    {
        QList<Track> list;
        auto add = [&](const QString &id, bool playable = true) {
            Track t;
            t.id = id;
            t.isPlayable = playable;
            list.append(t);
            return t;
        };
        add(QStringLiteral("NEW"));
        add(QStringLiteral("OFF"), false);
        CrowdRecord done;
        done.lastfmChecked = true;
        done.appleGenre = QStringLiteral("Rock");
        // The records are built from one another: tried is done without a genre after two Apple
        // tries, and once differs from tried only in having one try.
        CrowdRecord tried = done;
        tried.appleGenre.reset();
        tried.appleTries = 2;
        CrowdRecord once = tried;
        once.appleTries = 1;
        for (const auto &[id, record] : {std::pair{QStringLiteral("DONE"), done}, {QStringLiteral("TRIED"), tried}, {QStringLiteral("ONCE"), once}}) {
            add(id);
            store->setRecord(record, id);
        }
        QStringList kept;
        for (const Track &t : CrowdFetcher::unfetched(list, *store))
            kept.append(t.id);
        // NEW has no record and ONCE has one Apple try left. OFF is not playable, DONE has its
        // genre, and TRIED has used both tries. The list's order is kept.
        QCOMPARE(kept, (QStringList{QStringLiteral("NEW"), QStringLiteral("ONCE")}));
    }

    void calibrationTopsUpToTwoHundred()
    {
        QList<Track> rated;
        for (int i = 0; i < 300; ++i) {
            Track t;
            // The id is the index as sixteen upper-case hex digits, so 10 becomes
            // 000000000000000A.
            t.id = QStringLiteral("%1").arg(i, 16, 16, QLatin1Char('0')).toUpper();
            t.rating = 80;
            rated.append(t);
            if (i >= 150) {
                CrowdRecord r;
                r.listeners = 5;
                r.lastfmChecked = true;
                store->setRecord(r, t.id);
            }
        }
        const QList<Track> calibration = CrowdFetcher::calibrationSongs(rated, *store);
        // Songs 150 to 299 already have listeners, which makes 150, so 200 - 150 = 50 more are
        // picked, beginning with the first song of the list.
        QCOMPARE(calibration.size(), 50);
        QCOMPARE(calibration.first().id, rated.first().id);
        QCOMPARE(CrowdFetcher::calibrationSongs(rated + rated.mid(0, 0), *store).size(), 50);
        // These records have listeners but no check mark. They still bring the total to 200, so it
        // is the listener count that matters here.
        for (int i = 0; i < 50; ++i) {
            CrowdRecord r;
            r.listeners = 5;
            store->setRecord(r, rated[i].id);
        }
        QVERIFY(CrowdFetcher::calibrationSongs(rated, *store).isEmpty());
    }

    void estimatesTheBatchDuration()
    {
        QList<Track> album;
        for (int i = 0; i < 10; ++i) {
            Track t;
            t.id = QString::number(i);
            t.artist = QStringLiteral("New Artist");
            t.album = QStringLiteral("New Album");
            album.append(t);
        }
        // Ten songs share one artist and one album. The Apple part adds 8.7 - 5.5 = 3.2 seconds
        // for the whole album.
        QCOMPARE(CrowdFetcher::estimatedSeconds(album, {}, true, *store), 8.7);
        QCOMPARE(CrowdFetcher::estimatedSeconds(album, {}, false, *store), 5.5);
    }
};

// The main made here has a QCoreApplication but no GUI, which is enough for the events driveUntil
// serves. The moc include must follow because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestCrowdFetcher)
#include "tst_crowdfetcher.moc"
