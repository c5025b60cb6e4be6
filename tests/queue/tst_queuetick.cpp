// Following the player: the tick at every notification, the refill, the correction of a
// play from the old list, standing by, the user's skip and the timed switch before a
// song's end.
#include "queueharness.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
const QString stateScript = u"set pState to player state as text"_s;
}

class TestQueueTick : public QObject
{
    Q_OBJECT

private slots:
    void tickBeforeTheLibraryDoesNothing();
    void followsATwinThePlayerPlaysAtLaunch();
    void refillsBelowTheThresholdAndSwitchesAtTheListsEnd();
    void previousInThePlayerPutsTheSongBack();
    void skippingAheadInThePlayerKeepsTheSkippedSongs();
    void standsByWhileThePlayerPlaysSomethingElse();
    void statusFollowsAStoppedPlayer_data();
    void statusFollowsAStoppedPlayer();
    void correctsAPlayFromTheOldList();
    void followsTheOtherTwinPickedInThePlayer();
    void failedStateReadSetsFailedUntilTheNextTick();
    void timedSwitch_data();
    void timedSwitch();
    void skip_data();
    void skip();
    void timedTasksEndQuietlyWhenTheEngineIsGone();
    void operationsEndQuietlyWhenTheEngineGoesWhileThePlayerAnswers_data();
    void operationsEndQuietlyWhenTheEngineGoesWhileThePlayerAnswers();
};

void TestQueueTick::tickBeforeTheLibraryDoesNothing()
{
    QueueHarness h;
    h.makeTwin(0, {0, 1, 2});
    h.playTwinInPlayer(0);
    h.tick();
    QVERIFY(h.engine.log().isEmpty());
    QCOMPARE(h.host->count(stateScript), 0);
    QCOMPARE(h.engine.status(), QueueEngine::Status::idle());
    QVERIFY(!h.engine.liveSlot());
}

void TestQueueTick::followsATwinThePlayerPlaysAtLaunch()
{
    QueueHarness h;
    // Song 38 is unknown to the engine: it is dropped from Up Next.
    QList<Track> known = h.library;
    known.removeIf([](const Track &track) { return track.id == QueueHarness::idOf(38); });
    h.engine.loadLibrary(known);
    h.makeTwin(0, {0, 1, 2, 3, 38, 4, 5});
    h.playTwinInPlayer(0, QueueHarness::idOf(2)); // the notification appends the tick

    QCOMPARE(h.engine.liveSlot(), 0);
    QCOMPARE(h.engine.liveList(), h.twin(0));
    QCOMPARE(h.logLines(u"Feeding Tavorin 1."_s).size(), 1);
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.engine.current()->id, QueueHarness::idOf(2));
    // The rest of the playlist leads Up Next; with only three songs it runs low and is
    // topped up from the other 35 matches.
    QCOMPARE(QueueHarness::idsOf(h.engine.upcoming()).mid(0, 3),
             (QStringList{QueueHarness::idOf(3), QueueHarness::idOf(4), QueueHarness::idOf(5)}));
    QCOMPARE(h.logLines(u"List running low: refilled to 38."_s).size(), 1);
    QVERIFY(h.engine.playedThisSession().contains(QueueHarness::idOf(2)));
    QCOMPARE(h.engine.recentArtists(), QStringList{h.engine.byID().value(QueueHarness::idOf(2)).artist});

    // Later notifications of the same song change nothing and log nothing.
    const int lines = int(h.engine.log().size());
    h.tick();
    QCOMPARE(h.engine.log().size(), lines);
}

// A small library runs out: the refill brings back the songs played in this run, last,
// and the songs appended beyond the live playlist's end reach the player through the
// idle twin, switched to before the last song of the live list ends.
void TestQueueTick::refillsBelowTheThresholdAndSwitchesAtTheListsEnd()
{
    QueueHarness h(12);
    h.startRunning();
    const QStringList live = h.engine.liveList();
    QCOMPARE(live.size(), 12);
    QCOMPARE(h.engine.upcoming().size(), 11);

    // The player moves on as planned: the song leaves Up Next.
    h.advanceSeconds(h.remaining() + 0.5);
    QCOMPARE(h.engine.current()->id, live.at(1));
    QCOMPARE(h.engine.upcoming().size(), 10);
    QVERIFY(h.logLines(u"List running low"_s).isEmpty());

    // Nine left: topped up with the two songs already played, after the rest.
    h.advanceSeconds(h.remaining() + 0.5);
    QCOMPARE(h.engine.current()->id, live.at(2));
    QCOMPARE(h.logLines(u"List running low: refilled to 11."_s).size(), 1);
    const QStringList upNext = QueueHarness::idsOf(h.engine.upcoming());
    QCOMPARE(upNext.mid(0, 9), live.mid(3));
    QCOMPARE(QSet<QString>(upNext.cbegin() + 9, upNext.cend()), (QSet<QString>{live.at(0), live.at(1)}));
    // Appended only: Music plays on from the live list, the idle twin is rebuilt a
    // second later for later.
    QVERIFY(h.engine.isEdited());
    QVERIFY(!h.engine.switchPending());
    h.advanceSeconds(1.5);
    QCOMPARE(h.twin(1), upNext);
    QCOMPARE(h.engine.idleBuiltFor().value_or(QStringList()), upNext);
    QCOMPARE(h.host->count(QueueHarness::switchScript), 0);

    // Play on to the live list's last song: then the switch is due before it ends.
    for (int guard = 0; guard < 400 && h.logLines(u"End of song: now playing"_s).isEmpty(); ++guard)
        h.advanceSeconds(10);
    QCOMPARE(h.logLines(u"End of song: now playing your list from Tavorin 2. Volume 70 \u2192 70, playing"_s).size(), 1);
    QCOMPARE(h.engine.liveSlot(), 1);
    QCOMPARE(h.player().playlist, u"Tavorin 2"_s);
    QCOMPARE(h.player().currentID, h.engine.current()->id);
    QCOMPARE(h.engine.liveList(), h.twin(1));
    QVERIFY(h.logLines(u"Music played"_s).isEmpty()); // no correction was needed
    QVERIFY(h.logLines(u"Error"_s).isEmpty());
}

void TestQueueTick::previousInThePlayerPutsTheSongBack()
{
    QueueHarness h;
    h.startRunning();
    const QStringList live = h.engine.liveList();
    h.advanceSeconds(h.remaining() + 0.5);
    QCOMPARE(h.engine.current()->id, live.at(1));

    h.inPlayer([](PlayerModel &model) { model.previousTrack(); });
    QCOMPARE(h.engine.current()->id, live.at(0));
    QCOMPARE(QueueHarness::idsOf(h.engine.upcoming()), live.mid(1));
    QVERIFY(!h.engine.isEdited());
    QVERIFY(!h.engine.switchPending());
}

void TestQueueTick::skippingAheadInThePlayerKeepsTheSkippedSongs()
{
    QueueHarness h;
    h.startRunning();
    const QStringList live = h.engine.liveList();
    h.inPlayer([](PlayerModel &model) {
        model.nextTrack();
        model.nextTrack();
    });
    QCOMPARE(h.engine.current()->id, live.at(2));
    // The playing song is taken out where it stood; the song skipped over stays in front,
    // so the player has to be switched to reach it.
    QStringList expected = live.mid(1);
    expected.removeAt(1);
    QCOMPARE(QueueHarness::idsOf(h.engine.upcoming()), expected);
    QVERIFY(h.engine.switchPending());
    QCOMPARE(h.twin(1), expected); // rebuilt at once by the tick
}

void TestQueueTick::standsByWhileThePlayerPlaysSomethingElse()
{
    QueueHarness h;
    h.startRunning();
    h.playNextEdit();
    const QList<Track> upNext = h.engine.upcoming();
    const Track current = *h.engine.current();

    h.playForeign(20, 30.0);
    QCOMPARE(h.engine.status(), QueueEngine::Status::standingBy());
    QCOMPARE(h.logLines(u"Music is playing something else; standing by."_s).size(), 1);
    h.inPlayer([](PlayerModel &model) { model.nextTrack(); }); // another foreign song
    h.advanceSeconds(120);
    QCOMPARE(h.logLines(u"standing by"_s).size(), 1);
    // The list is kept, and the pending switch never fires into the foreign music.
    QCOMPARE(h.engine.upcoming(), upNext);
    QCOMPARE(*h.engine.current(), current);
    QCOMPARE(h.host->count(QueueHarness::switchScript), 0);
    QCOMPARE(h.player().playlist, QString());

    // Back on the live twin: followed again, without a new feeding line.
    h.playTwinInPlayer(0, current.id);
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.logLines(u"Feeding"_s).size(), 0);
    QCOMPARE(h.engine.liveSlot(), 0);
}

void TestQueueTick::statusFollowsAStoppedPlayer_data()
{
    QTest::addColumn<bool>("foreignFirst");
    QTest::addColumn<QString>("then");
    QTest::newRow("feeding, stopped, the twin again") << false << u"twin"_s;
    QTest::newRow("feeding, stopped, something else") << false << u"foreign"_s;
    QTest::newRow("on hold, stopped, the twin again") << true << u"twin"_s;
    QTest::newRow("on hold, stopped, something else") << true << u"foreign"_s;
}

// Neither Feeding nor On hold while the player has stopped; the list stays, and the status
// follows the player when it plays again.
void TestQueueTick::statusFollowsAStoppedPlayer()
{
    QFETCH(bool, foreignFirst);
    QFETCH(QString, then);
    QueueHarness h;
    h.startRunning();
    const Track current = *h.engine.current();
    const QList<Track> upNext = h.engine.upcoming();
    if (foreignFirst) {
        h.playForeign(20, 30.0);
        QCOMPARE(h.engine.status(), QueueEngine::Status::standingBy());
    }

    h.inPlayer([](PlayerModel &model) { model.stop(); });
    QCOMPARE(h.engine.status(), QueueEngine::Status::idle());
    QCOMPARE(h.logLines(u"Music stopped."_s).size(), 1);
    h.advanceSeconds(60);
    QCOMPARE(h.engine.status(), QueueEngine::Status::idle());
    QCOMPARE(h.engine.upcoming(), upNext);
    QCOMPARE(*h.engine.current(), current);
    QCOMPARE(h.engine.liveSlot(), 0);
    QCOMPARE(h.host->count(QueueHarness::switchScript), 0);

    if (then == u"twin") {
        h.playTwinInPlayer(0, current.id);
        QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    } else {
        h.playForeign(30, 10.0);
        QCOMPARE(h.engine.status(), QueueEngine::Status::standingBy());
    }
    QCOMPARE(h.logLines(u"Music stopped."_s).size(), 1);
}

void TestQueueTick::correctsAPlayFromTheOldList()
{
    QueueHarness h;
    h.startRunning();
    const QStringList live = h.engine.liveList();
    const Track wanted = h.playNextEdit();
    QVERIFY(h.engine.switchPending());
    // Before the rebuild and the timed switch, the user skips in the player: the old
    // list's next song plays instead of the edited Up Next.
    h.inPlayer([](PlayerModel &model) { model.nextTrack(); });
    const QString title = h.engine.byID().value(live.at(1)).title;
    QCOMPARE(h.logLines(u"Music played %1 from the old list; switching to your list."_s.arg(title)).size(), 1);
    QCOMPARE(h.logLines(u"Correction: now playing your list from Tavorin 2. Volume 70 \u2192 70, playing"_s).size(), 1);
    QCOMPARE(h.player().playlist, u"Tavorin 2"_s);
    QCOMPARE(h.player().currentID, wanted.id);
    QCOMPARE(h.engine.current()->id, wanted.id);
    QCOMPARE(h.engine.liveList(), h.twin(1));
    QVERIFY(!h.engine.switchPending());
    QCOMPARE(h.player().volume, 70);
}

void TestQueueTick::followsTheOtherTwinPickedInThePlayer()
{
    QueueHarness h;
    h.startRunning();
    h.playNextEdit();
    h.advanceSeconds(1.5); // the idle twin is rebuilt
    QVERIFY(h.engine.idleBuiltFor());
    const QStringList idle = h.twin(1);

    h.playTwinInPlayer(1);
    QCOMPARE(h.logLines(u"Feeding Tavorin 2."_s).size(), 1);
    QCOMPARE(h.engine.liveSlot(), 1);
    QCOMPARE(h.engine.liveList(), idle);
    QVERIFY(!h.engine.idleBuiltFor());
    QCOMPARE(h.engine.current()->id, idle.first());
    QCOMPARE(QueueHarness::idsOf(h.engine.upcoming()), idle.mid(1));
    QVERIFY(!h.engine.switchPending());
}

void TestQueueTick::failedStateReadSetsFailedUntilTheNextTick()
{
    QueueHarness h;
    h.startRunning();
    h.host->failScriptsContaining(stateScript);
    h.tick();
    QCOMPARE(h.engine.status().kind, QueueEngine::StatusKind::failed);
    QCOMPARE(h.engine.log().last().mid(10), u"Error: "_s + h.engine.status().message);
    h.host->failScriptsContaining({});
    h.tick();
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
}

// The switch before the end of the song, with the defaults: 13 s before the end (the
// player's crossfade 10 s, the fade 2 s and 1 s to spare).
void TestQueueTick::timedSwitch_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<double>("switchAfter"); // < 0: no timed switch
    QTest::addColumn<int>("rechecks");       // fresh reads of the position on the way
    QTest::newRow("60 s left: sleeps, re-checks, switches at 47 s") << 60.0 << false << 47.0 << 1;
    QTest::newRow("20 s left: switches after 7 s") << 20.0 << false << 7.0 << 0;
    QTest::newRow("21 s left: a wait of 8 s is slept whole") << 21.0 << false << 8.0 << 0;
    QTest::newRow("13 s left: switches at once") << 13.0 << false << 0.0 << 0;
    QTest::newRow("12 s left: too late, the tick corrects") << 12.0 << false << -1.0 << 0;
    QTest::newRow("paused: no switch") << 60.0 << true << -1.0 << 0;
}

void TestQueueTick::timedSwitch()
{
    QFETCH(double, left);
    QFETCH(bool, paused);
    QFETCH(double, switchAfter);
    QFETCH(int, rechecks);
    QueueHarness h;
    h.startRunning();
    const int fills = h.host->count(QueueHarness::fillScript);
    const Track wanted = h.playNextEdit();
    h.inPlayer([left, paused](PlayerModel &model) {
        model.setPlayerPosition(model.currentTrack()->duration - left);
        if (paused)
            model.pause();
    });
    h.chain([&h] { return h.engine.recheckSwitch(); });

    if (switchAfter > 2) {
        // Past the one-second rebuild, which reads the position once more.
        h.advanceSeconds(1.5);
        const int reads = h.host->count(stateScript);
        h.advanceSeconds(switchAfter - 1.8);
        QCOMPARE(h.host->count(QueueHarness::switchScript), 0);
        QCOMPARE(h.host->count(stateScript) - reads, rechecks);
    }
    if (switchAfter >= 0) {
        h.advanceSeconds(switchAfter > 2 ? 0.6 : switchAfter + 0.3);
        QCOMPARE(h.host->count(QueueHarness::switchScript), 1);
        QCOMPARE(h.logLines(u"End of song: now playing your list from Tavorin 2."_s).size(), 1);
        QCOMPARE(h.player().currentID, wanted.id);
        // One fill of the idle twin either way: by the rebuild, or by the switch itself.
        QCOMPARE(h.host->count(QueueHarness::fillScript), fills + 1);
        return;
    }
    h.advanceSeconds(left + 1.0);
    if (paused) {
        QCOMPARE(h.host->count(QueueHarness::switchScript), 0);
        QVERIFY(h.engine.switchPending());
        return;
    }
    QCOMPARE(h.logLines(u"from the old list; switching to your list."_s).size(), 1);
    QCOMPARE(h.logLines(u"Correction: now playing your list from Tavorin 2."_s).size(), 1);
    QCOMPARE(h.player().currentID, wanted.id);
}

// The user's skip: a pending switch lands on Up Next's first song; otherwise the
// player's own next track.
void TestQueueTick::skip_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("switches");
    QTest::newRow("running, nothing edited: the player's next") << "plain" << false;
    QTest::newRow("running, switch pending: switch") << "edited" << true;
    QTest::newRow("standing by: the player's next") << "standingBy" << false;
}

void TestQueueTick::skip()
{
    QFETCH(QString, before);
    QFETCH(bool, switches);
    QueueHarness h;
    h.startRunning();
    const QStringList live = h.engine.liveList();
    std::optional<Track> wanted;
    if (before == u"edited")
        wanted = h.playNextEdit();
    if (before == u"standingBy")
        h.playForeign(20, 30.0);
    const QString playing = h.player().currentID;

    h.chain([&h] { return h.engine.next(); });
    QCOMPARE(h.host->count(QueueHarness::switchScript), switches ? 1 : 0);
    if (switches) {
        QCOMPARE(h.logLines(u"Next: now playing your list from Tavorin 2."_s).size(), 1);
        QCOMPARE(h.player().currentID, wanted->id);
        QCOMPARE(h.engine.current()->id, wanted->id);
        return;
    }
    QVERIFY(h.player().currentID != playing);
    if (before == u"plain") {
        QCOMPARE(h.player().currentID, live.at(1));
        QCOMPARE(h.engine.current()->id, live.at(1));
        QCOMPARE(QueueHarness::idsOf(h.engine.upcoming()), live.mid(2));
    } else {
        QCOMPARE(h.engine.status(), QueueEngine::Status::standingBy());
    }
}

void TestQueueTick::timedTasksEndQuietlyWhenTheEngineIsGone()
{
    QueueHarness h; // its own engine stays unloaded and ignores the player
    h.playForeign(1, 10.0);
    auto *engine = new QueueEngine(&h.clock);
    engine->loadLibrary(h.library);
    engine->runChained([engine] { return engine->start({}, false); });
    awaitTask(engine->settled());
    QVERIFY(engine->waitingToStart()); // the wait for the foreign song sleeps
    engine->playNext(h.library.at(3)); // and so does the one-second rebuild
    QVERIFY(h.clock.sleeperCount() >= 2);

    delete engine;
    h.advanceSeconds(240); // past the foreign song's end: no take-over
    QCOMPARE(h.host->count(QueueHarness::switchScript), 0);
    QVERIFY(h.player().playlist != u"Tavorin 1"_s);
}

// The app shell torn down while an operation of the chain waits for the player's reply:
// the reply arrives after the engine is gone and the operation goes no further.
void TestQueueTick::operationsEndQuietlyWhenTheEngineGoesWhileThePlayerAnswers_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("nextScript"); // what the operation would send after the reply
    QTest::newRow("a tick reading the state, then the twin it follows")
        << true << u"return persistent ID of every track of"_s;
    QTest::newRow("a start making the twins, then filling one") << false << QueueHarness::fillScript;
}

void TestQueueTick::operationsEndQuietlyWhenTheEngineGoesWhileThePlayerAnswers()
{
    QFETCH(bool, tick);
    QFETCH(QString, nextScript);
    QueueHarness h; // its own engine stays unloaded and ignores the player
    h.makeTwin(0, {0, 1, 2});
    h.playTwinInPlayer(0);
    auto engine = std::make_unique<QueueEngine>(&h.clock);
    engine->loadLibrary(h.library);
    QueueEngine *raw = engine.get();
    if (tick)
        engine->runChained([raw] { return raw->tick(); });
    else
        engine->runChained([raw] { return raw->start({}, false); });
    QVERIFY(engine->isBusy()); // its first script is with the player

    engine.reset();
    QTRY_COMPARE(AppleScriptRunner::shared().inFlight(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(h.host->count(nextScript), 0);
}

QTEST_GUILESS_MAIN(TestQueueTick)
#include "tst_queuetick.moc"
