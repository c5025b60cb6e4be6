// What the engine is handed (library, filter, order, crowd data, changed songs), the
// songs that match, the recently heard songs, the lists built from them, the activity
// log, which changes are announced to the views, and the chain that runs the operations
// on the player.
#include "queueharness.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Track outsideSong(const QString &id, const QString &title = u"Streamed"_s)
{
    Track song;
    song.id = id;
    song.title = title;
    song.artist = u"Someone Else"_s;
    song.duration = 200.0;
    return song;
}

} // namespace

// Each test, and each row of a data-driven one, builds its own harness and with it a new engine.
// The harness's default library holds 40 songs, which is where a size of 41 or an index of 40
// comes from below.
class TestQueueInputs : public QObject
{
    Q_OBJECT

private slots:
    void freshEngine();
    void recentlyHeard_data();
    void recentlyHeard();
    void recentlyHeardSongsWaitWhileFreshOnesRemain_data();
    void recentlyHeardSongsWaitWhileFreshOnesRemain();
    void logKeepsTheLast300TimedLines();
    void changesAreAnnouncedOnlyWhenTheyChange();
    void sameFilterTwiceDoesNothing();
    void libraryWithARepeatedIDKeepsTheFirst();
    void outsideSongFoundInTheLibraryBecomesALibrarySong();
    void outsideSongsAreRememberedOnce();
    void replaceKeepsTheSongCurrentEverywhere();
    void replaceOfASongOutsideTheLibraryChangesNothing();
    void upsertAddsANewSong();
    void chainRunsOneAfterAnotherEvenAfterAFailure();
};

// Checks the state before a library, a filter or playback is handed over, as the harness loads
// nothing by itself. Reading through a const reference rules out calls to members that could
// change the engine.
void TestQueueInputs::freshEngine()
{
    QueueHarness h;
    const QueueEngine &e = h.engine;
    QCOMPARE(e.status(), QueueEngine::Status::idle());
    QCOMPARE(e.matchCount(), 0);
    QVERIFY(!e.current());
    QVERIFY(e.upcoming().isEmpty());
    QVERIFY(e.log().isEmpty());
    QCOMPARE(e.order(), PlayOrder::random);
    QVERIFY(e.filter().includeNoYear);
    QVERIFY(!e.liveSlot());
    QVERIFY(!e.libraryLoaded());
    QCOMPARE(e.listSize(), 100);
    QCOMPARE(e.refillBelow(), 10);
    QCOMPARE(e.musicCrossfade(), 10.0);
    QCOMPARE(e.switchFade(), 2.0);
    QVERIFY(!e.isBusy());
}

// Songs 0 to 3 were last heard 1 h, exactly 12 h, 13 h and 30 min before now.
void TestQueueInputs::recentlyHeard_data()
{
    QTest::addColumn<QVariant>("hours"); // invalid: not set
    QTest::addColumn<QList<int>>("heard");
    QTest::addColumn<QString>("line");
    const QList<int> twelve{0, 3};
    // The cutoff is midnight, 12 hours before noon. Song 1 was heard at exactly that moment and
    // stays out; songs 0 (11:00) and 3 (11:30) are in.
    QTest::newRow("not set: 12 h; the cutoff itself is not within")
        << QVariant() << twelve << u"Recently heard (last 12 h): 2 songs go to the back of the queue."_s;
    QTest::newRow("24 h") << QVariant(24) << QList<int>{0, 1, 2, 3}
                          << u"Recently heard (last 24 h): 4 songs go to the back of the queue."_s;
    // A text that is no number falls back to 12 hours. QVariant alone would convert it to 0, which
    // switches the feature off as in the next row. The expected text is just the beginning of the
    // line.
    QTest::newRow("not a number: 12 h") << QVariant(u"abc"_s) << twelve << u"Recently heard (last 12 h): 2"_s;
    QTest::newRow("0: off, no line") << QVariant(0) << QList<int>{} << QString();
    QTest::newRow("negative: off, no line") << QVariant(-5) << QList<int>{} << QString();
}

void TestQueueInputs::recentlyHeard()
{
    QFETCH(QVariant, hours);
    QFETCH(QList<int>, heard);
    QFETCH(QString, line);
    QList<SongSpec> specs = QueueHarness::defaultSongs(10);
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
    specs[0].playedDate = now.addSecs(-3600);
    specs[1].playedDate = now.addSecs(-12 * 3600);
    specs[2].playedDate = now.addSecs(-13 * 3600);
    specs[3].playedDate = now.addSecs(-1800);
    QueueHarness h(0, specs);
    QSettings settings(u"velstrad"_s, u"Tavorin"_s);
    // The setting is written or removed before the load, because the load works out the set and
    // logs the line. Removing it keeps a value left from elsewhere out of the row for a setting
    // that is not set.
    if (hours.isValid())
        settings.setValue(u"recentlyHeardHours"_s, hours);
    else
        settings.remove(u"recentlyHeardHours"_s);
    settings.sync();

    h.loadLibrary();
    QSet<QString> expected;
    for (const int index : heard)
        expected.insert(QueueHarness::idOf(index));
    QCOMPARE(h.engine.recentlyHeard(), expected);
    if (line.isEmpty())
        QVERIFY(h.logLines(u"Recently heard"_s).isEmpty());
    else
        QCOMPARE(h.logLines(line).size(), 1);
}

// Asked for 20 songs, random order gives the 5 fresh ones and stops short instead of filling up
// with heard ones. Library order and a review list take heard songs too, and the review list ends
// after its own 8. A count of 0 must give an empty list on each of these paths.
void TestQueueInputs::recentlyHeardSongsWaitWhileFreshOnesRemain_data()
{
    QTest::addColumn<PlayOrder>("order");
    QTest::addColumn<bool>("review");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("built");
    QTest::newRow("random: only the 5 fresh songs") << PlayOrder::random << false << 20 << 5;
    QTest::newRow("in order: nothing is held back") << PlayOrder::inOrder << false << 20 << 20;
    QTest::newRow("review list: in its order, heard or not") << PlayOrder::random << true << 20 << 8;
    QTest::newRow("random, none asked") << PlayOrder::random << false << 0 << 0;
    QTest::newRow("in order, none asked") << PlayOrder::inOrder << false << 0 << 0;
    QTest::newRow("review list, none asked") << PlayOrder::random << true << 0 << 0;
}

// 55 songs, of which 50 were heard an hour ago.
void TestQueueInputs::recentlyHeardSongsWaitWhileFreshOnesRemain()
{
    QFETCH(PlayOrder, order);
    QFETCH(bool, review);
    QFETCH(int, count);
    QFETCH(int, built);
    QList<SongSpec> specs = QueueHarness::defaultSongs(55);
    for (int i = 5; i < 55; ++i)
        specs[i].playedDate = QDateTime(QDate(2026, 6, 1), QTime(11, 0), Qt::UTC);
    QueueHarness h(0, specs);
    h.loadLibrary();
    h.engine.setOrder(order);
    QList<Track> reviewSongs;
    if (review) {
        // Song 3 is the one fresh song here and stands second, after song 50, so a list that put
        // fresh songs first or followed the library's order would differ. The songs come from
        // byID(), so the library has to be loaded before.
        for (const int index : {50, 3, 40, 41, 42, 43, 44, 45})
            reviewSongs.append(h.engine.byID().value(QueueHarness::idOf(index)));
        h.host->failScriptsContaining(u"Tavorin"_s); // the review list must not start here
        h.engine.startReviewList(u"Crowd batch"_s, reviewSongs);
        h.settle();
    }
    const QList<Track> list = h.engine.buildList(count, std::nullopt);
    QCOMPARE(list.size(), built);
    if (review) {
        // mid() stops at the end of the list, so a count of 20 expects all 8 songs and a count of
        // 0 expects none.
        QCOMPARE(list, reviewSongs.mid(0, count));
        return;
    }
    if (order == PlayOrder::random) {
        for (const Track &song : list)
            QVERIFY(!h.engine.recentlyHeard().contains(song.id));
    }
}

void TestQueueInputs::logKeepsTheLast300TimedLines()
{
    QueueHarness h;
    for (int i = 1; i <= 301; ++i)
        h.engine.log(u"line %1"_s.arg(i));
    QCOMPARE(h.engine.log().size(), 300);
    // mid(10) cuts off the time in front: eight characters of hh:mm:ss and two spaces.
    QCOMPARE(h.engine.log().first().mid(10), u"line 2"_s);
    QCOMPARE(h.engine.log().last().mid(10), u"line 301"_s);
    static const QRegularExpression timed(u"^\\d\\d:\\d\\d:\\d\\d  line 301$"_s);
    QVERIFY2(timed.match(h.engine.log().last()).hasMatch(), qPrintable(h.engine.log().last()));
}

void TestQueueInputs::changesAreAnnouncedOnlyWhenTheyChange()
{
    QueueHarness h;
    h.loadLibrary();
    QSignalSpy matching(&h.engine, &QueueEngine::matchingChanged);
    QSignalSpy count(&h.engine, &QueueEngine::matchCountChanged);
    h.engine.recomputeMatches(); // same result: the list is announced, the count is not
    QCOMPARE(matching.size(), 1);
    QCOMPARE(count.size(), 0);

    h.start();
    QSignalSpy status(&h.engine, &QueueEngine::statusChanged);
    QSignalSpy upcoming(&h.engine, &QueueEngine::upcomingChanged);
    h.tick(); // running again, the same song: nothing changes
    QCOMPARE(status.size(), 0);
    QCOMPARE(upcoming.size(), 0);

    QSignalSpy restore(&h.engine, &QueueEngine::pendingRestoreChanged);
    // Setting the same empty value twice gives two signals, unlike the status above, so a listener
    // can't take this signal to mean that the value changed.
    h.engine.setPendingRestore(std::nullopt);
    h.engine.setPendingRestore(std::nullopt); // always announced
    QCOMPARE(restore.size(), 2);
}

void TestQueueInputs::sameFilterTwiceDoesNothing()
{
    QueueHarness h;
    h.startRunning();
    FilterState rock;
    rock.names.insert(NameKey(u"Rock"_s), TriState::include);
    h.engine.setFilter(rock);
    // A review list begun between the two calls helps to show whether the second one did anything:
    // it must still be there afterwards. Its own log lines are written before the lines are
    // counted.
    h.engine.startReviewList(u"Crowd batch"_s, {h.engine.upcoming().at(3)});
    QSignalSpy matching(&h.engine, &QueueEngine::matchingChanged);
    const qsizetype lines = h.engine.log().size();
    h.engine.setFilter(rock);
    QCOMPARE(matching.size(), 0);
    QCOMPARE(h.engine.log().size(), lines);
    QVERIFY(h.engine.reviewTracks());
    QCOMPARE(h.engine.matchCount(), 20);
}

void TestQueueInputs::libraryWithARepeatedIDKeepsTheFirst()
{
    QueueHarness h;
    Track copy = h.library.at(3);
    copy.title = u"A second copy"_s;
    h.engine.loadLibrary(h.library + QList<Track>{copy});
    // Both copies stay in the library, 40 + 1 songs, but the ID leads to position 3 and not to the
    // copy at 40, and byID() gives the first copy's title.
    QCOMPARE(h.engine.library().size(), 41);
    QCOMPARE(h.engine.libraryIndex().value(copy.id), 3);
    QCOMPARE(h.engine.byID().value(copy.id).title, h.library.at(3).title);
}

void TestQueueInputs::outsideSongFoundInTheLibraryBecomesALibrarySong()
{
    QueueHarness h;
    const Track song = h.library.at(5);
    QList<Track> without = h.library;
    // Song 5 is missing from the first load so that it can be noted as outside; a song already in
    // the library would not be taken in.
    without.removeAt(5);
    h.engine.loadLibrary(without);
    h.engine.noteOutsideLibrary({outsideSong(song.id, u"Streamed copy"_s)});
    QVERIFY(h.engine.outsideLibrary().contains(song.id));
    QCOMPARE(h.engine.byID().value(song.id).title, u"Streamed copy"_s);

    // The full library brings the same ID. Its copy takes over from the streamed one in byID(),
    // and the entry among the outside songs goes.
    h.engine.loadLibrary(h.library);
    QCOMPARE(h.engine.byID().value(song.id), song);
    QVERIFY(!h.engine.outsideLibrary().contains(song.id));

    // A song still outside the library stays known across the load.
    const Track streamed = outsideSong(u"FEEDC0DE00000002"_s);
    h.engine.noteOutsideLibrary({streamed});
    h.engine.loadLibrary(h.library);
    QCOMPARE(h.engine.byID().value(streamed.id), streamed);
    QVERIFY(h.engine.outsideLibrary().contains(streamed.id));
}

void TestQueueInputs::outsideSongsAreRememberedOnce()
{
    QueueHarness h;
    h.loadLibrary();
    const Track streamed = outsideSong(u"FEEDC0DE00000003"_s);
    Track changed = streamed;
    changed.title = u"Later copy"_s;
    // Of these two, the library song is skipped. The next call brings a known ID with a new title
    // and is skipped too, so one entry remains.
    h.engine.noteOutsideLibrary({streamed, h.library.at(2)});
    h.engine.noteOutsideLibrary({changed});
    QCOMPARE(h.engine.outsideLibrary().size(), 1);
    QCOMPARE(h.engine.outsideLibrary().value(streamed.id), streamed); // the first copy stays
    QVERIFY(!h.engine.outsideLibrary().contains(h.library.at(2).id));
}

void TestQueueInputs::replaceKeepsTheSongCurrentEverywhere()
{
    QueueHarness h;
    h.startRunning();
    FilterState rock;
    rock.names.insert(NameKey(u"Rock"_s), TriState::include);
    h.engine.setFilter(rock);
    const int matches = h.engine.matchCount();
    Track playing = *h.engine.current();
    Track next = h.engine.upcoming().at(4);
    playing.rating = 80;
    next.genre = u"Polka"_s; // no longer passes the filter
    const QStringList upNext = QueueHarness::idsOf(h.engine.upcoming());

    h.engine.replace(playing);
    h.engine.replace(next);
    QCOMPARE(*h.engine.current(), playing);
    QCOMPARE(h.engine.byID().value(next.id), next);
    QCOMPARE(h.engine.upcoming().at(upNext.indexOf(next.id)), next);
    // The songs that match fall from 20 to 19: the genre counts for the filter, the playing song's
    // new rating does not.
    QCOMPARE(h.engine.matchCount(), matches - 1);
    // Nothing is rebuilt: the song stays in Up Next until the next build.
    QCOMPARE(QueueHarness::idsOf(h.engine.upcoming()), upNext);
}

void TestQueueInputs::replaceOfASongOutsideTheLibraryChangesNothing()
{
    QueueHarness h;
    h.startRunning();
    const Track streamed = outsideSong(u"FEEDC0DE00000004"_s);
    // This puts the streamed song first in Up Next and makes it known by ID, so there are two
    // copies that replace() has to leave as they are.
    h.engine.playNext(streamed);
    Track changed = streamed;
    changed.title = u"Changed"_s;
    QSignalSpy matching(&h.engine, &QueueEngine::matchingChanged);
    h.engine.replace(changed);
    QCOMPARE(h.engine.upcoming().first(), streamed);
    QCOMPARE(h.engine.byID().value(streamed.id), streamed);
    QCOMPARE(matching.size(), 0);
}

void TestQueueInputs::upsertAddsANewSong()
{
    QueueHarness h;
    h.loadLibrary();
    Track added = outsideSong(u"FEEDC0DE00000005"_s, u"Added to the library"_s);
    added.genre = u"Pop"_s;
    h.engine.noteOutsideLibrary({added});
    // The library has no position for this ID, so the song is appended at index 40. No filter is
    // set, so it also joins the matches, as their last.
    h.engine.upsert(added);
    QCOMPARE(h.engine.library().size(), 41);
    QCOMPARE(h.engine.libraryIndex().value(added.id), 40);
    QCOMPARE(h.engine.matchCount(), 41);
    QCOMPARE(h.engine.matchingTracks().last(), added);
    QVERIFY(h.engine.outsideLibrary().contains(added.id)); // until the next library load
}

// Queues two operations, the first of which waits on the virtual clock and then throws. The
// lambdas capture locals by reference and go on after runChained() has returned, so the chain has
// to be settled before the test ends.
void TestQueueInputs::chainRunsOneAfterAnotherEvenAfterAFailure()
{
    QueueHarness h;
    QStringList ran;
    h.engine.runChained([&]() -> QCoro::Task<> {
        ran.append(u"long: begins"_s);
        co_await h.clock.sleep(5000);
        ran.append(u"long: ends"_s);
        throw AppleScriptError::unexpectedResult(u"twin queue state"_s);
    });
    h.engine.runChained([&]() -> QCoro::Task<> {
        ran.append(u"second"_s);
        co_return;
    });
    QCoreApplication::processEvents(); // settle() would wait for the sleep forever
    QCOMPARE(ran, QStringList{u"long: begins"_s});
    // The chain counts as busy while its operation merely sleeps.
    QVERIFY(h.engine.isBusy());

    h.clock.advance(5000);
    h.settle();
    QCOMPARE(ran, (QStringList{u"long: begins"_s, u"long: ends"_s, u"second"_s}));
    QVERIFY(!h.engine.isBusy());
    // The failure is the engine's to report; it held nothing up.
    QCOMPARE(h.engine.status().kind, QueueEngine::StatusKind::failed);
    // The second operation ran through after the failure, yet the status and the last log line
    // still tell of the first.
    QCOMPARE(h.engine.log().last().mid(10), u"Error: "_s + h.engine.status().message);
}

QTEST_GUILESS_MAIN(TestQueueInputs)
#include "tst_queueinputs.moc"
