/*
 * Drives the app model's crowd features from the outside and checks what the user would see:
 * records, rating proposals, status titles, log lines and the fetching row. Before each test init
 * starts a local web server, puts its address in the environment, loads a model with eight songs
 * and gives the server modules that know the same songs. A test then calls a hook such as
 * fetchCrowd and waits until the look-ups are idle and the record is there. Key handling goes
 * through the keyring, so its answer arrives after the call that asked for it, and several tests
 * check the state in between.
 */
#include "crowdmodelsteps.h"
#include "crowdrowsview.h"
#include "lastfmmodule.h"
#include "itunesmodule.h"
#include "secretstore.h"
#include "serviceendpoints.h"
#include "servicekeys.h"
#include "webstandin.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QUndoStack>

// The model's crowd hooks against the web stand-in; needs the session wrapper's keyring.
class TestCrowdHooks : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<WebStandIn> web;
    std::unique_ptr<ModelHarness> h;
    // Set anew by init and handed to web; the copy is kept so that tests can change the reply
    // delay.
    LastFmModule *lastfm = nullptr;

    // As the QVERIFY sits in a helper, a condition that is not met marks the test as failed but
    // does not stop the calling function.
    void waitFor(const std::function<bool()> &done) { QVERIFY(CrowdModelSteps::waitFor(*h, done)); }
    void storeKey(bool stored) { CrowdModelSteps::storeKey(*h, stored); }
    // Gives the matching messages without their ten-character prefix, so tests can check both
    // their number and their endings.
    QStringList logLines(const QString &start) const
    {
        QStringList lines;
        for (const QString &line : h->model->engine()->log()) {
            if (line.mid(10).startsWith(start))
                lines.append(line.mid(10));
        }
        return lines;
    }

private slots:
    // QtTest runs this once before the first init, so the suffix is in the environment before any
    // key is stored.
    void initTestCase() { qputenv(SecretStore::suffixVariable, "-crowdhooks"); }

    void init()
    {
        web = std::make_unique<WebStandIn>();
        // The server has to listen before its base URL is published, and the variable has to be
        // set before the harness is built.
        QVERIFY(web->listen() != 0);
        qputenv(ServiceEndpoints::standInVariable, web->baseUrl().toString().toUtf8());
        QList<ModelSong> songs;
        for (int i = 0; i < 8; ++i) {
            ModelSong song;
            song.title = QStringLiteral("Song %1").arg(i);
            song.artist = QStringLiteral("Artist %1").arg(i % 3);
            song.album = QStringLiteral("Album %1").arg(i % 2);
            // Songs 0 to 3 are unrated. Songs 4 to 7 get 40, 60, 80 and 100, at 20 points a star
            // two to five stars.
            song.rating = i < 4 ? 0 : 20 * (i - 2);
            songs.append(song);
        }
        h = std::make_unique<ModelHarness>(songs);
        h->load();
        WebLibrary library;
        // The library is copied from the loaded tracks and not from the list above, so the web
        // modules know the very ids the model uses.
        for (const Track &track : h->model->tracks())
            library.songs.append({track.id, track.title, track.artist, track.albumArtist, track.album, track.genre, 2001, 200});
        lastfm = new LastFmModule(library);
        web->addModule(lastfm);
        web->addModule(new ItunesModule(library));
        // Settings outlast a test: the proposals test turns the rating table off, and without this
        // the next test would start with it off.
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).clear();
        storeKey(true);
    }
    void cleanup()
    {
        // The model goes before the server it talks to, and the variable is removed last.
        h.reset();
        web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    void aSingleSongFetchProposesItsRatingAndOffersTheSetting()
    {
        const QString id = ModelHarness::idOf(0);
        // The second argument chooses between this song alone, with false, and its whole album,
        // with true.
        h->model->fetchCrowd(id, false);
        // Both conditions are needed: being idle does not prove that a record was stored, and a
        // stored record does not prove that the work has ended.
        waitFor([&] { return h->model->crowdAhead()->isIdle() && h->model->crowd()->records().contains(id); });
        QVERIFY(h->model->crowd()->records().value(id).isLastfmChecked());
        QCOMPARE(h->model->crowdAhead()->offerFor(), std::optional<QString>(id)); // the setting is off
        QCOMPARE(logLines(QStringLiteral("Crowd: ")).size(), 1);
        QVERIFY(logLines(QStringLiteral("Crowd: "))[0].endsWith(QStringLiteral(": found")));
        QVERIFY(h->model->crowd()->scores().contains(id));
        QCOMPARE(h->model->ratingProposals().size(), 1);
        QCOMPARE(h->model->ratingProposals()[0].id, id);
    }

    // Fetch Now on the this-song panel shows the fetching row at the click, before the
    // keyring has answered and before the look-up runs: on its own, and behind another
    // song's look-up whose answer Last.fm holds back.
    void fetchNowShowsTheFetchingRowAtTheClick_data()
    {
        QTest::addColumn<bool>("behindAnother");
        QTest::newRow("nothing under way") << false;
        QTest::newRow("behind another song's look-up") << true;
    }
    void fetchNowShowsTheFetchingRowAtTheClick()
    {
        QFETCH(bool, behindAnother);
        const QString id = ModelHarness::idOf(0);
        const QString other = ModelHarness::idOf(1);
        if (behindAnother) {
            // The long delay keeps the first look-up open, so the click further down happens while
            // another song is being fetched.
            lastfm->setReplyDelayMs(1000);
            h->model->fetchCrowd(other, false);
            waitFor([&] { return h->model->crowdAhead()->isRunning(); });
        }
        ServiceKeys::shared().setLastFMKeyStored(true); // as the keyring said at start
        h->model->setSelectedID(id);
        // The view is local, so it is gone before cleanup resets the model it points to.
        CrowdRowsView view;
        view.setAppModel(h->model.get());
        QCOMPARE(view.row(), QStringLiteral("empty"));
        QCOMPARE(view.button(), QStringLiteral("Fetch Now"));

        view.act();
        // No event has run since the click: neither the keyring's answer nor Last.fm's.
        QVERIFY(h->model->crowdAhead()->inFlight().contains(id));
        QCOMPARE(view.row(), QStringLiteral("fetching"));
        QCOMPARE(view.message(), QStringLiteral("Fetching from Last.fm\u2026"));
        QVERIFY(!h->model->crowdAhead()->isIdle());
        // With the delay lifted, the clicked song's own look-up need not wait another second for
        // its answer.
        lastfm->setReplyDelayMs(0);

        waitFor([&] {
            return h->model->crowdAhead()->isIdle() && h->model->crowd()->records().contains(id)
                && (!behindAnother || h->model->crowd()->records().contains(other));
        });
        QVERIFY(h->model->crowdAhead()->inFlight().isEmpty());
        view.refresh();
        QCOMPARE(view.row(), QStringLiteral("data"));
        // The shared object is not rebuilt with the harness, so the flag is put back for the tests
        // that follow.
        ServiceKeys::shared().setLastFMKeyStored(false);
    }

    void withoutAKeyTheKeySheetOpensInstead()
    {
        storeKey(false);
        h->model->fetchCrowd(ModelHarness::idOf(0), false);
        // Asked for by hand, the song shows as fetching until the keyring says there is no key.
        QVERIFY(h->model->crowdAhead()->inFlight().contains(ModelHarness::idOf(0)));
        waitFor([&] { return h->model->showingLastFMKey(); });
        // Once the key sheet opens, the song must have left the in-flight set; otherwise its row
        // would go on showing a fetch that is not running.
        QVERIFY(h->model->crowdAhead()->inFlight().isEmpty());
        QVERIFY(h->model->crowdAhead()->isIdle());
        QVERIFY(h->model->crowd()->records().isEmpty());
        // Without a key the setting cannot be switched on either: once events have settled, it
        // reads as off.
        h->model->setCrowdAsSongsPlay(true);
        h->settle();
        QVERIFY(!h->model->crowdAhead()->isOn());
    }

    void songsAboutToPlayAreLookedUpOncePerSong()
    {
        h->model->setCrowdAsSongsPlay(true);
        waitFor([&] { return h->model->crowdAhead()->isOn(); });
        QList<Track> five;
        for (int i = 0; i < 5; ++i)
            five.append(h->model->tracks().value(ModelHarness::idOf(i)));
        h->run(h->model->engine()->start(five, true));
        h->model->crowdAhead()->songChanged(*h->model);
        // The expected songs are read from the engine: the one playing and up to three that
        // follow. The test thus does not depend on the order in which the engine plays the five.
        QSet<QString> expected;
        if (h->model->nowPlaying())
            expected.insert(h->model->nowPlaying()->id);
        for (qsizetype i = 0; i < 3 && i < h->model->engine()->upcoming().size(); ++i)
            expected.insert(h->model->engine()->upcoming()[i].id);
        // Guards against an empty or tiny set, with which the checks below would pass without
        // proving much.
        QVERIFY(expected.size() >= 3);
        waitFor([&] {
            return h->model->crowdAhead()->isIdle()
                && std::all_of(expected.cbegin(), expected.cend(), [&](const QString &id) { return h->model->crowd()->records().contains(id); });
        });
        // Comparing the whole key set also shows that no song beyond the look-ahead was fetched.
        QCOMPARE(QSet<QString>(h->model->crowd()->records().keyBegin(), h->model->crowd()->records().keyEnd()), expected);
        QCOMPARE(logLines(QStringLiteral("Crowd as songs play: ")).size(), expected.size());
        h->model->crowdAhead()->songChanged(*h->model); // all of them have data: nothing is queued
        waitFor([&] { return h->model->crowdAhead()->isIdle(); });
        QCOMPARE(logLines(QStringLiteral("Crowd as songs play: ")).size(), expected.size());
    }

    void proposalsFollowTheFloorRuleAndApplyWithUndo()
    {
        // Crowd data for every song, then proposals for the unrated ones.
        for (int i = 0; i < 8; ++i) {
            const QString id = ModelHarness::idOf(i);
            h->model->fetchCrowd(id, false);
            waitFor([&] { return h->model->crowdAhead()->isIdle() && h->model->crowd()->records().contains(id); });
        }
        // Each single fetch proposes a rating on its own, so the list is emptied first to count
        // only what proposeRatingsForUnrated adds.
        h->model->setRatingProposals({});
        h->model->proposeRatingsForUnrated();
        // This is a copy, so its ids stay usable while the model's own list shrinks below.
        const QList<AppModel::RatingProposal> proposals = h->model->ratingProposals();
        QCOMPARE(proposals.size(), 4);
        for (const auto &proposal : proposals)
            QCOMPARE(proposal.stars, std::clamp(int(std::floor(proposal.score)), 1, 5));
        h->model->addRatingProposals({proposals[0].id}, true); // no second proposal for a song
        QCOMPARE(h->model->ratingProposals().size(), 4);

        h->model->dropRatingProposals({proposals[0].id});
        QCOMPARE(h->model->ratingProposals().size(), 3);
        const int undoBefore = h->model->undoManager()->count();
        h->model->applyRatingProposals({{proposals[1].id, 5}, {proposals[2].id, 9}});
        QCOMPARE(h->model->status()->title, QStringLiteral("Rated 2 songs"));
        h->settle();
        // Three proposals were left and both applied ones are gone, also the one whose star count
        // was refused.
        QCOMPARE(h->model->ratingProposals().size(), 1);
        QCOMPARE(h->model->tracks().value(proposals[1].id).rating, 100);
        QCOMPARE(h->model->tracks().value(proposals[2].id).rating, 0); // 9 is no star count
        // The whole batch is a single undo step, so one undo brings the rating back to 0.
        QCOMPARE(h->model->undoManager()->count(), undoBefore + 1);
        QCOMPARE(h->model->undoManager()->undoText(), QStringLiteral("Rating"));
        h->model->undoManager()->undo();
        h->settle();
        QCOMPARE(h->model->tracks().value(proposals[1].id).rating, 0);

        // The table can be turned off; a forced proposal still comes.
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).setValue(QStringLiteral("crowdShowsRatingTable"), false);
        h->model->setRatingProposals({});
        h->model->addRatingProposals({proposals[3].id}, false);
        QVERIFY(h->model->ratingProposals().isEmpty());
        // The last argument forces the proposal past the setting; the same call with false has
        // just added nothing.
        h->model->addRatingProposals({proposals[3].id}, true);
        QCOMPARE(h->model->ratingProposals().size(), 1);
    }

    void anAlbumFetchSaysWhenItsDataIsReady()
    {
        h->model->fetchCrowd(ModelHarness::idOf(0), true);
        // This first wait also makes sure that a status exists, because the next one reads its
        // title without checking.
        waitFor([&] { return h->model->fetcher()->state() == CrowdFetcher::State::finished && h->model->status(); });
        waitFor([&] { return h->model->status()->title.startsWith(QStringLiteral("Crowd data ready for Album 0")); });
        QCOMPARE(h->model->fetcher()->total(), 2); // Song 0 and Song 6: Artist 0's Album 0
        // A second album while nothing runs is fine; while paused it is refused.
        h->model->fetcher()->start({h->model->tracks().value(ModelHarness::idOf(1))}, {}, false, h->model->crowd(), {});
        // Pausing straight after the start, before events are served, leaves the batch unfinished,
        // so the album fetch that follows meets a paused fetcher.
        h->model->fetcher()->pause();
        h->model->fetchCrowd(ModelHarness::idOf(1), true);
        QVERIFY(h->model->status()->title.startsWith(QStringLiteral("Crowd data is already being fetched")));
    }
};

QTEST_GUILESS_MAIN(TestCrowdHooks)
#include "tst_crowdhooks.moc"
