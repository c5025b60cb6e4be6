// Starting the queue: at once, or after a song the player chose itself, and the ways a
// waiting start ends.
#include "queueharness.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Presses Next Song when the clock reaches `at` (ms), as the model's skip does: what the
// press finds then goes with it into the chain.
void pressNextAt(QueueHarness &h, qint64 at)
{
    [](QueueHarness &h, qint64 ms) -> QCoro::Task<> {
        co_await h.clock.sleep(ms);
        const QueueEngine::NextPress press = h.engine.nextPress();
        h.engine.runChained([&h, press] { return h.engine.next(press); });
    }(h, at - h.clock.monotonicMs());
}

} // namespace

class TestQueueStart : public QObject
{
    Q_OBJECT

private slots:
    void startsAtOnceUnlessAForeignSongHasTimeLeft_data();
    void startsAtOnceUnlessAForeignSongHasTimeLeft();
    void waitingStartTakesOverAtTheFadePoint();
    void waitingStartEnds_data();
    void waitingStartEnds();
    void nextWhileAStartWaitsPlaysTheListFromItsFirstSong_data();
    void nextWhileAStartWaitsPlaysTheListFromItsFirstSong();
    void pausedForeignSongKeepsTheWaitWithoutATime();
    void secondStartReplacesTheWait();
    void startWithGivenSongsLeadsWithThem();
    void noMatchesOnlyLogs();
    void playerFailureSetsFailed();
    void filterChangeWhileWaitingRestartsWithTheLead();
    void songChangedWhileWaitingGoesLiveChanged_data();
    void songChangedWhileWaitingGoesLiveChanged();
    void startOrResumeWhileRunningLeadsWithUpNextInTheIdleTwin();
    void emptyListGoesLiveWithoutASong();
    void startWithEveryMatchRemovedKeepsTheQueue();
};

void TestQueueStart::startsAtOnceUnlessAForeignSongHasTimeLeft_data()
{
    QTest::addColumn<QString>("player");
    QTest::addColumn<double>("left");
    QTest::addColumn<bool>("waits");
    QTest::addColumn<int>("songs");
    QTest::newRow("player stopped") << "stopped" << 0.0 << false << 40;
    QTest::newRow("foreign song paused") << "paused" << 100.0 << false << 40;
    QTest::newRow("15.0 s left: too little to wait") << "playing" << 15.0 << false << 40;
    QTest::newRow("15.1 s left: waits") << "playing" << 15.1 << true << 40;
    // The tick at the player's notification has already followed "Tavorin 2" and noted its
    // song as played, which holds it back from the new list: 39 fresh songs, in the idle twin.
    QTest::newRow("a twin plays") << "twin" << 100.0 << false << 39;
}

void TestQueueStart::startsAtOnceUnlessAForeignSongHasTimeLeft()
{
    QFETCH(QString, player);
    QFETCH(double, left);
    QFETCH(bool, waits);
    QFETCH(int, songs);
    QueueHarness h;
    h.loadLibrary();
    const double duration = 180.0; // song 0
    if (player == u"playing" || player == u"paused")
        h.playForeign(0, duration - left);
    if (player == u"paused")
        h.inPlayer([](PlayerModel &model) { model.pause(); });
    if (player == u"twin") {
        h.chain([&h] { return TwinQueue::ensurePlaylists(); });
        h.inPlayer([](PlayerModel &model) {
            UserPlaylist *twin = model.playlistByName(QStringLiteral("Tavorin 2"));
            model.appendToPlaylist(twin->id, model.libraryTrackIDs().at(5));
            model.playPlaylist(twin->id);
        });
        QCOMPARE(h.engine.liveSlot(), 1); // followed at the player's notification
    }
    h.start();

    QCOMPARE(h.engine.waitingToStart(), waits);
    QCOMPARE(h.engine.pendingStart().has_value(), waits);
    if (waits) {
        QCOMPARE(h.player().playlist, QString()); // still the library
        QCOMPARE(h.logLines(QStringLiteral("Starts after this song (in 15 s): 40 songs from 40 matches.")).size(), 1);
        QCOMPARE(h.engine.startsAt(), h.clock.now().addMSecs(15100));
        QVERIFY(h.engine.upcoming().isEmpty());
        QCOMPARE(h.twin(0).size(), 40); // filled, waiting
        return;
    }
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.engine.liveSlot(), 0);
    QCOMPARE(h.logLines(QStringLiteral("Started Tavorin 1 with %1 songs from 40 matches.").arg(songs)).size(), 1);
    // The twin is what the engine thinks it is, and the player plays its first song.
    QCOMPARE(h.twin(0), h.engine.liveList());
    QCOMPARE(h.player().currentID, h.engine.current()->id);
    QCOMPARE(h.player().playlist, QStringLiteral("Tavorin 1"));
    QCOMPARE(h.engine.upcoming().size(), songs - 1);
    QVERIFY(h.engine.playedThisSession().contains(h.engine.current()->id));
    QVERIFY(!h.standIn->withModel([](PlayerModel &model) { return model.shuffleEnabled(); }));
}

void TestQueueStart::waitingStartTakesOverAtTheFadePoint()
{
    QueueHarness h;
    h.loadLibrary();
    h.playForeign(1, 100.0); // song 1 lasts 217 s: 117 s left
    const QString foreign = h.player().currentID;
    h.start();
    QVERIFY(h.engine.waitingToStart());
    QCOMPARE(h.logLines(QStringLiteral("Starts after this song (in 117 s)")).size(), 1);

    // Polls every 10 s while more than 13 s remain to the fade point, 13 s before the end.
    h.advanceSeconds(103.0);
    QVERIFY(h.engine.waitingToStart());
    QCOMPARE(h.player().currentID, foreign);
    QCOMPARE(h.engine.startsAt(), h.clock.now().addSecs(14));

    h.advanceSeconds(1.5);
    QVERIFY(!h.engine.waitingToStart());
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.logLines(QStringLiteral("End of song: started Tavorin 1 with 40 songs.")).size(), 1);
    QCOMPARE(h.player().playlist, QStringLiteral("Tavorin 1"));
    QCOMPARE(h.player().currentID, h.engine.current()->id);
    // The fade came back to the user's level.
    QCOMPARE(h.player().volume, 70);
    QVERIFY(!h.engine.startsAt().isValid());
}

void TestQueueStart::waitingStartEnds_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("line");
    QTest::newRow("the user skips in the player") << "skip" << "Song changed: started Tavorin 1 with 40 songs.";
    QTest::newRow("the player stops") << "stop" << "Music stopped: started Tavorin 1 with 40 songs.";
    QTest::newRow("start now") << "now" << "Start now: started Tavorin 1 with 40 songs.";
    QTest::newRow("cancelled") << "cancel" << "";
}

void TestQueueStart::waitingStartEnds()
{
    QFETCH(QString, how);
    QFETCH(QString, line);
    QueueHarness h;
    h.loadLibrary();
    h.playForeign(2, 10.0);
    h.start();
    QVERIFY(h.engine.waitingToStart());
    if (how == u"skip")
        h.inPlayer([](PlayerModel &model) { model.nextTrack(); });
    else if (how == u"stop")
        h.inPlayer([](PlayerModel &model) { model.stop(); });
    else if (how == u"now")
        h.engine.startWaitingNow();
    else
        h.engine.cancelStart();
    h.advanceSeconds(11); // the next poll

    if (line.isEmpty()) {
        // The filled twin stays as it is, never played; a take-over appended late does nothing.
        h.chain([&h] { return h.engine.takeOverAtEndOfSong(); });
        QCOMPARE(h.engine.status(), QueueEngine::Status::idle());
        QVERIFY(!h.engine.waitingToStart());
        QCOMPARE(h.twin(0).size(), 40);
        QCOMPARE(h.player().playlist, QString());
        return;
    }
    QCOMPARE(h.logLines(line).size(), 1);
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.player().playlist, QStringLiteral("Tavorin 1"));
    QCOMPARE(h.player().state, PlayerState::Playing);
    QCOMPARE(h.player().volume, 70);
}

void TestQueueStart::nextWhileAStartWaitsPlaysTheListFromItsFirstSong_data()
{
    // Seconds left in the player's song when Next Song is pressed; its fade point is 13 s
    // before its end.
    QTest::addColumn<double>("left");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("line");
    const QString byNext = QStringLiteral("Next: started Tavorin 1 with 40 songs.");
    const QString atEnd = QStringLiteral("End of song: started Tavorin 1 with 40 songs.");
    QTest::newRow("long before the end") << 105.0 << 1 << byNext;
    QTest::newRow("shortly before the fade point") << 14.0 << 1 << byNext;
    QTest::newRow("as the wait takes over") << 13.0 << 1 << byNext;
    // The take-over fades the song out when the press comes: the press asked for what it does.
    QTest::newRow("while the take-over fades") << 12.0 << 1 << atEnd;
    // A burst: the first press leaves the player's song, the second the list's first song.
    QTest::newRow("two presses long before the end") << 105.0 << 2 << byNext;
    QTest::newRow("two presses while the take-over fades") << 12.0 << 2 << atEnd;
}

// The user's last word is the start: Next Song leaves the player's song for the started
// list's first song at once, and no song of the list is passed unheard. Each further
// press of a burst moves one song on.
void TestQueueStart::nextWhileAStartWaitsPlaysTheListFromItsFirstSong()
{
    QFETCH(double, left);
    QFETCH(int, presses);
    QFETCH(QString, line);
    QueueHarness h;
    h.loadLibrary();
    h.playForeign(1, 100.0); // song 1 lasts 217 s: 117 s left
    h.start();
    QVERIFY(h.engine.waitingToStart());
    const QStringList list = h.twin(0);
    const qint64 pressAt = h.clock.monotonicMs() + qint64((117.0 - left) * QueueHarness::second);
    for (int press = 0; press < presses; ++press)
        pressNextAt(h, pressAt);
    h.advanceTo(pressAt + 3 * QueueHarness::second);

    const int playing = presses - 1; // the list's song that plays
    QCOMPARE(h.player().playlist, QStringLiteral("Tavorin 1"));
    QCOMPARE(h.player().currentID, list.at(playing));
    QVERIFY(h.player().position < 3.0);
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.engine.current()->id, list.at(playing));
    QCOMPARE(h.engine.upcoming().first().id, list.at(playing + 1));
    QCOMPARE(h.logLines(QStringLiteral("started Tavorin 1")), h.logLines(line));
    QCOMPARE(h.logLines(line).size(), 1);
    QVERIFY(!h.engine.waitingToStart());
}

void TestQueueStart::pausedForeignSongKeepsTheWaitWithoutATime()
{
    QueueHarness h;
    h.loadLibrary();
    h.playForeign(3, 10.0);
    h.start();
    QVERIFY(h.engine.startsAt().isValid());
    h.inPlayer([](PlayerModel &model) { model.pause(); });
    h.advanceSeconds(10);
    QVERIFY(h.engine.waitingToStart());
    QVERIFY(!h.engine.startsAt().isValid());
    h.advanceSeconds(60); // polled every 2 s meanwhile
    QVERIFY(h.engine.waitingToStart());
    h.inPlayer([](PlayerModel &model) { model.play(); });
    h.advanceSeconds(2);
    QVERIFY(h.engine.startsAt().isValid());
}

void TestQueueStart::secondStartReplacesTheWait()
{
    QueueHarness h;
    h.loadLibrary();
    h.playForeign(1, 100.0);
    h.start();
    h.advanceSeconds(5);
    h.start(); // a new wait; the first wait task is cancelled and must do nothing
    QCOMPARE(h.logLines(QStringLiteral("Starts after this song")).size(), 2);
    h.advanceSeconds(120);
    QCOMPARE(h.logLines(QStringLiteral("started Tavorin 1")).size(), 1);
    QCOMPARE(h.host->count(QueueHarness::switchScript), 1);
}

void TestQueueStart::startWithGivenSongsLeadsWithThem()
{
    QueueHarness h;
    h.loadLibrary();
    Track disabled = h.library.at(7);
    disabled.isEnabled = false;
    const QList<Track> given{h.library.at(5), disabled, h.library.at(3)};
    h.chain([&h, given] { return h.engine.start(given, false); });
    QCOMPARE(h.engine.current()->id, h.library.at(5).id);
    QCOMPARE(h.engine.upcoming().first().id, h.library.at(3).id);
    // 2 leading songs + up to 98 built ones, none of them twice: the 40 songs once each.
    QCOMPARE(h.engine.liveList().size(), 40);
    QCOMPARE(QSet<QString>(h.engine.liveList().cbegin(), h.engine.liveList().cend()).size(), 40);
}

void TestQueueStart::noMatchesOnlyLogs()
{
    QueueHarness h;
    h.loadLibrary();
    FilterState nothing;
    nothing.names.insert(NameKey(QStringLiteral("Polka")), TriState::include);
    h.engine.setFilter(nothing);
    h.start();
    QCOMPARE(h.engine.log().last().mid(10), QStringLiteral("No songs match the filters."));
    QCOMPARE(h.engine.status(), QueueEngine::Status::idle());
    QCOMPARE(h.host->count(QStringLiteral("Tavorin")), 0);
}

void TestQueueStart::playerFailureSetsFailed()
{
    QueueHarness h;
    h.loadLibrary();
    h.standIn->setAutomationAllowed(false);
    h.start();
    QCOMPARE(h.engine.status().kind, QueueEngine::StatusKind::failed);
    QVERIFY(!h.engine.status().message.isEmpty());
    QCOMPARE(h.engine.log().last().mid(10), QStringLiteral("Error: ") + h.engine.status().message);
    // The next successful start leaves the failed state.
    h.standIn->setAutomationAllowed(true);
    h.start();
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
}

void TestQueueStart::filterChangeWhileWaitingRestartsWithTheLead()
{
    QueueHarness h;
    h.loadLibrary();
    h.playForeign(1, 10.0);
    const QList<Track> lead{h.library.at(4)};
    h.chain([&h, lead] { return h.engine.start(lead, false); });
    QVERIFY(h.engine.waitingToStart());
    FilterState rock;
    rock.names.insert(NameKey(QStringLiteral("Rock")), TriState::include);
    h.engine.setFilter(rock);
    h.settle();
    QVERIFY(h.engine.waitingToStart());
    QCOMPARE(h.engine.pendingStart()->lead.first().id, h.library.at(4).id);
    // The lead song (Pop) stays in front of the 20 Rock songs.
    QCOMPARE(h.engine.pendingStart()->list.size(), 21);
    QCOMPARE(h.twin(0).first(), h.library.at(4).id);
    QVERIFY(h.engine.upcoming().isEmpty());
}

void TestQueueStart::songChangedWhileWaitingGoesLiveChanged_data()
{
    QTest::addColumn<bool>("lead");
    QTest::newRow("a song of the filled list") << false;
    QTest::newRow("the song the start was given to lead") << true;
}

// A song rated while the start waits: the waiting list shows the new rating at once, and
// the song goes live with it.
void TestQueueStart::songChangedWhileWaitingGoesLiveChanged()
{
    QFETCH(bool, lead);
    QueueHarness h;
    h.loadLibrary();
    h.playForeign(1, 10.0);
    h.chain([&h] { return h.engine.start({h.library.at(4)}, false); });
    QVERIFY(h.engine.waitingToStart());
    Track rated = lead ? h.library.at(4) : h.engine.pendingStart()->list.at(5);
    QVERIFY(rated.stars() != Stars::four);
    rated.rating = 80;
    rated.ratingIsComputed = false;
    QSignalSpy pendingChanged(&h.engine, &QueueEngine::pendingStartChanged);
    h.engine.replace(rated);

    QCOMPARE(pendingChanged.size(), 1);
    const auto holds = [&rated](const QList<Track> &songs) {
        return std::any_of(songs.cbegin(), songs.cend(), [&rated](const Track &t) { return t.id == rated.id; })
            && std::all_of(songs.cbegin(), songs.cend(), [&rated](const Track &t) { return t.id != rated.id || t == rated; });
    };
    QVERIFY(holds(h.engine.pendingStart()->list));
    QCOMPARE(holds(h.engine.pendingStart()->lead), lead);

    h.engine.startWaitingNow();
    h.settle();
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QList<Track> live = h.engine.upcoming();
    live.prepend(*h.engine.current());
    QVERIFY(holds(live));
}

void TestQueueStart::startOrResumeWhileRunningLeadsWithUpNextInTheIdleTwin()
{
    QueueHarness h;
    h.startRunning();
    h.engine.startWaitingNow(); // nothing waits: nothing is chained
    QVERIFY(!h.engine.isBusy());
    h.playNextEdit();
    const QStringList upNext = QueueHarness::idsOf(h.engine.upcoming());

    h.engine.startOrResume();
    h.settle();
    // The songs built after them were all in Up Next already, so the list is Up Next.
    QCOMPARE(h.logLines(QStringLiteral("Started Tavorin 2 with 39 songs from 40 matches.")).size(), 1);
    QCOMPARE(h.engine.liveSlot(), 1);
    QCOMPARE(h.engine.liveList(), upNext);
    QCOMPARE(h.twin(1), upNext);
    QCOMPARE(h.player().playlist, QStringLiteral("Tavorin 2"));
    QCOMPARE(h.player().currentID, upNext.first());
}

void TestQueueStart::emptyListGoesLiveWithoutASong()
{
    QueueHarness h;
    h.engine.becameLive(1, {});
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.engine.liveSlot(), 1);
    QVERIFY(!h.engine.current());
    QVERIFY(h.engine.upcoming().isEmpty());
    QVERIFY(h.engine.playedThisSession().isEmpty());
}

// Songs removed from Up Next never come back in this run; when they are all the filter
// matches, a new start has nothing to play and must not play an empty twin.
void TestQueueStart::startWithEveryMatchRemovedKeepsTheQueue()
{
    QueueHarness h(4); // Pop, Rock, Pop, Rock
    h.startRunning();
    const QString other = h.engine.current()->genre == u"Pop" ? QStringLiteral("Rock") : QStringLiteral("Pop");
    for (const Track &song : QList<Track>(h.engine.upcoming())) {
        if (song.genre == other)
            h.engine.remove(song.id);
    }
    FilterState only;
    only.names.insert(NameKey(other), TriState::include);
    h.engine.setFilter(only);
    QCOMPARE(h.engine.matchCount(), 2);
    const QList<Track> upNext = h.engine.upcoming();
    const Track current = *h.engine.current();
    const int fills = h.host->count(QueueHarness::fillScript);

    h.start();
    QCOMPARE(h.engine.log().last().mid(10), QStringLiteral("No songs match the filters."));
    QCOMPARE(h.host->count(QueueHarness::fillScript), fills);
    QCOMPARE(h.engine.upcoming(), upNext);
    QCOMPARE(*h.engine.current(), current);
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.player().currentID, current.id);
}

QTEST_GUILESS_MAIN(TestQueueStart)
#include "tst_queuestart.moc"
