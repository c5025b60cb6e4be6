// Review lists and Guru matches: lists that replace the What-to-play filter for a while,
// how they start, what every build draws from them, and how they end.
#include "queueharness.h"
#include "queueselector.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Library songs by index, in the given order.
QList<Track> songs(const QueueHarness &h, const QList<int> &indexes)
{
    // Looks the songs up in the engine, not in the harness's library, so loadLibrary() has to come
    // first. The order of the indexes is kept, which the tests rely on when they compare whole
    // lists.
    QList<Track> tracks;
    for (const int index : indexes)
        tracks.append(h.engine.byID().value(QueueHarness::idOf(index)));
    return tracks;
}

} // namespace

// Each test builds its own harness, so no queue state carries over. Checks made right after an
// engine call, with no settle() between, pin down what changes at once; those after settle() or
// advanceSeconds() cover what the player has to take part in.
class TestGuruLists : public QObject
{
    Q_OBJECT

private slots:
    void emptyReviewListChangesNothing();
    void reviewListWhileIdleStartsTheQueue();
    void reviewListPlaysWhenNothingMatchesTheFilter();
    void reviewListWhileRunningReplacesUpNextWithoutACut();
    void secondReviewListReplacesTheFirst();
    void reviewListPlayedThroughGivesAnEmptyUpNext();
    // Qt Test runs a slot ending in _data first and then calls the slot of the same name once for
    // each row.
    void startAfterAReviewListEndedPlaysTheFilters_data();
    void startAfterAReviewListEndedPlaysTheFilters();
    void endGuru_data();
    void endGuru();
    void filterChangeEndsTheList_data();
    void filterChangeEndsTheList();
    void orderChangeWaitsForTheListToEnd();
    void reshuffleRebuildsFromTheReviewList();
    void guruMatchesDrawFreshSongsFirstWithReasons();
};

void TestGuruLists::emptyReviewListChangesNothing()
{
    QueueHarness h;
    h.loadLibrary();
    // Counted after the load, so that lines the load may log are not taken for lines of the empty
    // list.
    const qsizetype lines = h.engine.log().size();
    h.engine.startReviewList(u"Nothing"_s, {});
    // Asked before settle(), which would wait for any operation to finish: the empty list must not
    // even put one on the chain.
    QVERIFY(!h.engine.isBusy());
    h.settle();
    QCOMPARE(h.engine.log().size(), lines);
    QVERIFY(!h.engine.guruLabel());
    QVERIFY(!h.engine.reviewTracks());
    QCOMPARE(h.engine.status(), QueueEngine::Status::idle());
}

void TestGuruLists::reviewListWhileIdleStartsTheQueue()
{
    QueueHarness h;
    h.loadLibrary();
    // Out of library order on purpose: song 12 must play first and 3, 25, 7, 30 follow, which
    // shows that the list is played as given and not shuffled.
    const QList<Track> review = songs(h, {12, 3, 25, 7, 30});
    h.engine.startReviewList(u"Crowd batch"_s, review);
    h.settle();
    QCOMPARE(h.logLines(u"Review list: Crowd batch."_s).size(), 1);
    // The two numbers have different sources: 5 is the length of the review list, 40 is still the
    // filter's match count.
    QCOMPARE(h.logLines(u"Started Tavorin 1 with 5 songs from 40 matches."_s).size(), 1);
    QCOMPARE(h.engine.current()->id, review.first().id);
    QCOMPARE(h.engine.upcoming(), review.mid(1));
    QCOMPARE(h.engine.guruLabel().value_or(QString()), u"Crowd batch"_s);
    QVERIFY(h.engine.isReviewList());
    QCOMPARE(h.engine.reviewTracks().value_or(QList<Track>()), review);
    QCOMPARE(h.player().playlist, u"Tavorin 1"_s);
    QCOMPARE(h.player().currentID, review.first().id);
}

// The review list replaces the filter, so an empty filter result does not stop it.
void TestGuruLists::reviewListPlaysWhenNothingMatchesTheFilter()
{
    QueueHarness h;
    h.loadLibrary();
    // The harness's default songs are Pop or Rock only, so including Polka leaves no match.
    FilterState polka;
    polka.names.insert(NameKey(u"Polka"_s), TriState::include);
    h.engine.setFilter(polka);
    QCOMPARE(h.engine.matchCount(), 0);
    const QList<Track> review = songs(h, {1, 2, 3});
    h.engine.startReviewList(u"Original years"_s, review);
    h.settle();
    QVERIFY(h.logLines(u"No songs match"_s).isEmpty());
    QCOMPARE(h.logLines(u"Started Tavorin 1 with 3 songs from 0 matches."_s).size(), 1);
    QCOMPARE(h.player().currentID, review.first().id);
}

// The list that plays is not cut: the review songs follow it through the idle twin.
void TestGuruLists::reviewListWhileRunningReplacesUpNextWithoutACut()
{
    QueueHarness h;
    h.startRunning();
    const QStringList live = h.engine.liveList();
    // Half a second past the end is enough, because the harness wakes the player 1 ms after a song
    // ends.
    h.advanceSeconds(h.remaining() + 0.5); // live[0] played, live[1] plays
    const Track removed = h.engine.upcoming().at(4);
    h.engine.remove(removed.id);
    h.settle();

    // The playing song, a song played in this run and a removed song are left out.
    QList<Track> review{h.engine.byID().value(live.at(1)), h.engine.byID().value(live.at(0)), removed};
    // Read after the removal and after the move to live[1], so the fresh songs picked from it
    // cannot be one of the three that must drop out.
    const QList<Track> upNext = h.engine.upcoming();
    // Places 10, 2, 30, 17 are not in rising order, so an Up Next equal to this list proves that
    // the review order is kept.
    const QList<Track> fresh{upNext.at(10), upNext.at(2), upNext.at(30), upNext.at(17)};
    review += fresh;
    const qsizetype lines = h.engine.log().size();
    h.engine.startReviewList(u"Vibe look-up"_s, review);
    // No settle() since the call: while the queue runs, the log line and the new Up Next are there
    // at once, and only the player's side waits. Of the seven songs given, four remain.
    QCOMPARE(h.engine.log().size(), lines + 1);
    // mid(10) skips the ten characters in front of the message, so the comparison does not depend
    // on them.
    QCOMPARE(h.engine.log().last().mid(10), u"Review list: Vibe look-up."_s);
    QCOMPARE(h.engine.upcoming(), fresh);
    // The new songs are not in the playing playlist yet. Until the switch, the player stays on
    // live[1] in the first twin.
    QVERIFY(h.engine.switchPending());
    QCOMPARE(h.player().currentID, live.at(1));
    QCOMPARE(h.player().playlist, u"Tavorin 1"_s);

    // Gives the engine time to fill the twin that is not playing (slot 1) well before the song
    // ends.
    h.advanceSeconds(1.5);
    QCOMPARE(h.twin(1), QueueHarness::idsOf(fresh));
    // No extra time is added: the change to the second twin must be done by the time the playing
    // song would have run out.
    h.advanceSeconds(h.remaining());
    QCOMPARE(h.player().playlist, u"Tavorin 2"_s);
    QCOMPARE(h.player().currentID, fresh.first().id);
    QCOMPARE(h.engine.upcoming(), fresh.mid(1));
}

void TestGuruLists::secondReviewListReplacesTheFirst()
{
    QueueHarness h;
    h.startRunning();
    const QString playing = h.engine.current()->id;
    QList<Track> first = songs(h, {1, 2, 3, 4});
    QList<Track> second = songs(h, {20, 21, 22});
    // The playing song never enters Up Next, so it is taken out of both lists first. Otherwise the
    // comparison of Up Next with the whole second list would fail whenever the shuffle had started
    // one of these songs.
    first.removeIf([&playing](const Track &song) { return song.id == playing; });
    second.removeIf([&playing](const Track &song) { return song.id == playing; });
    h.engine.startReviewList(u"First"_s, first);
    // Follows the first list without settling, so it replaces a list that has not reached the
    // player. Nothing of the first may remain in label, tracks or Up Next.
    h.engine.startReviewList(u"Second"_s, second);
    QCOMPARE(h.engine.guruLabel().value_or(QString()), u"Second"_s);
    QCOMPARE(h.engine.reviewTracks().value_or(QList<Track>()), second);
    QCOMPARE(h.engine.upcoming(), second);
}

void TestGuruLists::reviewListPlayedThroughGivesAnEmptyUpNext()
{
    QueueHarness h;
    h.startRunning();
    // The list's one song is already playing, so nothing is left to come. An empty Up Next must
    // not arm a switch, or the player would be sent to a twin with no songs.
    h.engine.startReviewList(u"Just this one"_s, {*h.engine.current()});
    QVERIFY(h.engine.upcoming().isEmpty());
    QVERIFY(!h.engine.switchPending());
    h.advanceSeconds(3);
    // Counts the scripts that reached the host, so a switch that was tried and failed would show
    // up too.
    QCOMPARE(h.host->count(QueueHarness::switchScript), 0);
    QVERIFY(h.logLines(u"Error"_s).isEmpty());
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
}

// A one-song review list started while idle plays that song with nothing after it. Once
// it is over (Music stopped at its end, or went on to a song of its own), the review list
// ends, and Start plays a list from the filters.
void TestGuruLists::startAfterAReviewListEndedPlaysTheFilters_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::newRow("Music stopped at its end") << true;
    QTest::newRow("Music went on to a song of its own") << false;
}

void TestGuruLists::startAfterAReviewListEndedPlaysTheFilters()
{
    QFETCH(bool, stopped);
    QueueHarness h;
    h.loadLibrary();
    const QList<Track> review = songs(h, {12});
    h.engine.startReviewList(u"no vibes found (1 songs)"_s, review);
    h.settle();
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.engine.current().value_or(Track()).id, review.first().id);
    QVERIFY(h.engine.upcoming().isEmpty());

    // Holds only if the end was logged exactly once and label, tracks and review flag are all
    // cleared. It is asked again after Start, so a second announcement of the same end would make
    // it false.
    const auto ended = [&] {
        return h.logLines(u"Review list played through: back to your filters."_s).size() == 1 && !h.engine.guruLabel()
            && !h.engine.reviewTracks() && !h.engine.isReviewList();
    };
    if (stopped) {
        // One second past the end: the twin held a single song, so the player stops, and the
        // engine ends the list by itself before Start is pressed.
        h.advanceSeconds(h.remaining() + 1);
        QCOMPARE(h.player().currentID, QString());
        QCOMPARE(h.engine.status(), QueueEngine::Status::idle());
        QVERIFY(ended());
    } else {
        // Here the engine only stands by when the other song begins. That the list has ended is
        // checked after Start, not before.
        h.playForeign(30);
        QCOMPARE(h.engine.status(), QueueEngine::Status::standingBy());
    }

    h.start();
    QVERIFY(ended());
    QVERIFY(h.logLines(u"No songs match"_s).isEmpty());
    if (!stopped) {
        // It waits for the song Music chose, with a list from the filters.
        QVERIFY(h.engine.waitingToStart());
        // At least 30 of the 40 songs tells a list from the filters apart from the one-song review
        // list without fixing its exact length.
        QVERIFY(h.engine.pendingStart()->list.size() >= 30);
        return;
    }
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QVERIFY(h.engine.upcoming().size() >= 30); // the filters' matches, not the review list
    QVERIFY(!h.player().currentID.isEmpty());
    QCOMPARE(h.player().currentID, h.engine.current().value_or(Track()).id);
    QVERIFY(h.player().currentID != review.first().id); // played in this run: it comes last
}

void TestGuruLists::endGuru_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("no list: nothing happens") << "noList";
    QTest::newRow("waiting to start: the state is cleared, Up Next untouched") << "waiting";
    QTest::newRow("running: back to the filter matches") << "running";
}

void TestGuruLists::endGuru()
{
    QFETCH(QString, state);
    QueueHarness h;
    h.loadLibrary();
    const QList<Track> review = songs(h, {5, 6, 7});
    // A song the player chose itself is already 10 seconds in, so the review list cannot start at
    // once and has to wait for that song's end.
    if (state == u"waiting")
        h.playForeign(1, 10.0);
    // The row without a list starts the queue normally, so endGuru() is tried on a running queue
    // and not on an idle one. In the running row, the review list itself starts the queue.
    if (state == u"noList")
        h.start();
    else
        h.engine.startReviewList(u"Guru Discover: Song 5"_s, review);
    h.settle();
    if (state == u"waiting")
        QVERIFY(h.engine.waitingToStart());
    const QList<Track> before = h.engine.upcoming();
    const qsizetype lines = h.engine.log().size();

    h.engine.endGuru();
    h.settle();
    QVERIFY(!h.engine.guruLabel());
    QVERIFY(!h.engine.reviewTracks());
    QVERIFY(!h.engine.isReviewList());
    // Without a list the call must leave no trace: no log line, and the same Up Next in the same
    // order.
    if (state == u"noList") {
        QCOMPARE(h.engine.log().size(), lines);
        QCOMPARE(h.engine.upcoming(), before);
        return;
    }
    QCOMPARE(h.engine.log().size(), lines + 1);
    QCOMPARE(h.engine.log().last().mid(10), u"Guru ended: back to your filters."_s);
    if (state == u"waiting") {
        // Only the list's state goes; the start that was waiting stays pending.
        QCOMPARE(h.engine.upcoming(), before);
        QVERIFY(h.engine.waitingToStart());
        return;
    }
    // The filter's 40 matches less the playing song.
    QCOMPARE(h.engine.upcoming().size(), 39);
    // Up Next has grown from the two review songs left to 39, which the playing twin does not
    // hold, so a switch must be due.
    QVERIFY(h.engine.switchPending());
}

void TestGuruLists::filterChangeEndsTheList_data()
{
    QTest::addColumn<bool>("running");
    QTest::newRow("running: the list ends and Up Next comes from the new filter") << true;
    QTest::newRow("waiting to start: the list ends, the start is made again") << false;
}

void TestGuruLists::filterChangeEndsTheList()
{
    QFETCH(bool, running);
    QueueHarness h;
    h.loadLibrary();
    if (!running)
        h.playForeign(1, 10.0);
    h.engine.startReviewList(u"Original years"_s, songs(h, {4, 8, 12}));
    h.settle();
    // One comparison serves both rows: the status must be running exactly when the row says so,
    // and the waiting row must not have started.
    QCOMPARE(h.engine.status() == QueueEngine::Status::running(), running);
    // Also the index of the next log line: with 12 lines so far, the first one written by the
    // filter change is at(12).
    const qsizetype lines = h.engine.log().size();

    FilterState rock;
    rock.names.insert(NameKey(u"Rock"_s), TriState::include);
    h.engine.setFilter(rock);
    h.settle();
    QVERIFY(!h.engine.reviewTracks());
    QCOMPARE(h.engine.log().at(lines).mid(10), u"Filters changed: Guru or review ended."_s);
    if (running) {
        // Up Next: the 20 Rock songs (the playing song is Pop).
        QCOMPARE(h.engine.log().size(), lines + 2);
        // Rock songs have the odd indexes, 20 of 40. The playing song is index 4, a Pop song, so
        // none is taken off.
        QCOMPARE(h.engine.log().last().mid(10), u"Filters changed: new list of 20 songs."_s);
        for (const Track &song : h.engine.upcoming())
            QCOMPARE(song.genre, u"Rock"_s);
        return;
    }
    // The waiting list is built again from the Rock songs.
    QVERIFY(h.engine.waitingToStart());
    // While a start is waiting, its songs are kept in pendingStart() and Up Next stays empty.
    QVERIFY(h.engine.upcoming().isEmpty());
    // All 20 Rock songs, among them song 1, which the player is playing now: a song the player
    // chose itself is not left out of the waiting list.
    QCOMPARE(h.engine.pendingStart()->list.size(), 20);
    // One line from the review list's own start, one from the start made again with the new
    // filter.
    QCOMPARE(h.logLines(u"Starts after this song"_s).size(), 2);
}

void TestGuruLists::orderChangeWaitsForTheListToEnd()
{
    QueueHarness h;
    h.startRunning();
    QList<Track> review = songs(h, {30, 31, 32, 33});
    review.removeIf([&h](const Track &song) { return song.id == h.engine.current()->id; });
    h.engine.startReviewList(u"Crowd batch"_s, review);
    const qsizetype lines = h.engine.log().size();

    // The order is stored at once, but the review list keeps its own order, so nothing is logged
    // and Up Next does not move.
    h.engine.setOrder(PlayOrder::inOrder);
    QCOMPARE(h.engine.order(), PlayOrder::inOrder);
    QCOMPARE(h.engine.log().size(), lines);
    QCOMPARE(h.engine.upcoming(), review);

    // Once the list ends, Up Next continues in album order after the playing song: one
    // pass through the album order, so it turns back to the start at most once.
    h.engine.endGuru();
    const QList<Track> upNext = h.engine.upcoming();
    QCOMPARE(upNext.size(), 39);
    // Counts neighbours that are out of album order. With the playing song tenth of 40, Up Next is
    // 11 to 40 and then 1 to 9, which gives one turn, at 40 to 1.
    int turns = 0;
    for (qsizetype i = 1; i < upNext.size(); ++i)
        turns += QueueSelector::inAlbumOrder(upNext.at(i - 1), upNext.at(i)) ? 0 : 1;
    QVERIFY(turns <= 1);
    // Up Next must begin after the playing song. The exception is a playing song that is last in
    // album order: Up Next is then 1 to 39, with no turn, and its first song comes before the
    // playing one.
    QVERIFY(QueueSelector::inAlbumOrder(*h.engine.current(), upNext.first()) || turns == 0);
}

void TestGuruLists::reshuffleRebuildsFromTheReviewList()
{
    QueueHarness h;
    h.startRunning();
    QList<Track> review = songs(h, {30, 31, 32, 33});
    review.removeIf([&h](const Track &song) { return song.id == h.engine.current()->id; });
    h.engine.startReviewList(u"Crowd batch"_s, review);
    // Needs a song outside the review list that is not playing: song 0, or song 1 if 0 is the one
    // playing.
    Track other = songs(h, {0}).first();
    if (other.id == h.engine.current()->id)
        other = songs(h, {1}).first();
    h.engine.playNext(other);
    QCOMPARE(h.engine.upcoming().first(), other);

    h.engine.reshuffle();
    QCOMPARE(h.engine.log().last().mid(10), u"Reshuffled."_s);
    // The rebuild drops the song put in front by playNext() and restores the review order, so even
    // a reshuffle does not shuffle a review list.
    QCOMPARE(h.engine.upcoming(), review);
}

// Guru matches come back only with a saved session; every build then draws from them,
// fresh songs first, recently heard ones after, and notes why each was chosen.
void TestGuruLists::guruMatchesDrawFreshSongsFirstWithReasons()
{
    QList<SongSpec> specs = QueueHarness::defaultSongs(40);
    // The harness clock starts at 12:00 UTC on this day, so songs 6 and 7 were heard one hour
    // before the test begins.
    const QDateTime anHourAgo = QDateTime(QDate(2026, 6, 1), QTime(11, 0), Qt::UTC);
    specs[6].playedDate = anHourAgo;
    specs[7].playedDate = anHourAgo;
    // The song count of 0 has no effect, since the harness uses it only when no specs are given.
    QueueHarness h(0, specs);
    h.loadLibrary();
    QVERIFY(h.engine.recentlyHeard().contains(QueueHarness::idOf(6)));

    QueueSession session;
    // Saved ten minutes before the harness's present time, taken from the virtual clock because
    // the real date would not fit it.
    session.savedAt = h.clock.now().addSecs(-600);
    session.filter = h.engine.filter();
    session.guruLabel = u"Guru: Song 3"_s;
    session.currentID = QueueHarness::idOf(10);
    QList<QueueSession::Match> matches;
    for (int i = 0; i < 8; ++i)
        matches.append({QueueHarness::idOf(i), 1.0 + i, {u"close in sound"_s, u"same era"_s}});
    session.guruMatches = matches;
    // Song 10 leads and is also the session's current song. It is not among matches 0 to 7, so all
    // eight can still appear in Up Next.
    const QList<Track> lead = songs(h, {10});
    // Resuming works on the player, so it goes through the chain like a button press, and chain()
    // returns only once it has settled.
    h.chain([&h, session, lead] { return h.engine.resumeSession(session, lead); });

    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.engine.current()->id, QueueHarness::idOf(10));
    QCOMPARE(h.engine.guruLabel().value_or(QString()), u"Guru: Song 3"_s);
    QVERIFY(h.engine.guruMatches());
    // A label alone does not make a review list: Guru matches set one as well, but the review flag
    // stays off.
    QVERIFY(!h.engine.isReviewList());
    const QStringList upNext = QueueHarness::idsOf(h.engine.upcoming());
    // Checked before the split below, which steps six entries in: a failed QCOMPARE leaves the
    // test, so a shorter list is never read past its end.
    QCOMPARE(upNext.size(), 8);
    // Compared as sets, because only the grouping is fixed: the six fresh songs fill the first six
    // places in some order, the two heard an hour ago the last two.
    QCOMPARE(QSet<QString>(upNext.cbegin(), upNext.cbegin() + 6),
             QSet<QString>({QueueHarness::idOf(0), QueueHarness::idOf(1), QueueHarness::idOf(2),
                            QueueHarness::idOf(3), QueueHarness::idOf(4), QueueHarness::idOf(5)}));
    QCOMPARE(QSet<QString>(upNext.cbegin() + 6, upNext.cend()),
             QSet<QString>({QueueHarness::idOf(6), QueueHarness::idOf(7)}));
    // The reasons of a match are joined in their given order with a middle dot between them.
    for (const QString &id : upNext)
        QCOMPARE(h.engine.reasons().value(id), u"close in sound \u00B7 same era"_s);

    // Ending Guru empties the reasons and goes back to the filter.
    h.engine.endGuru();
    QVERIFY(!h.engine.guruMatches());
    QVERIFY(h.engine.reasons().isEmpty());
    // More than the eight matches can only come from the filter, which lets the whole library
    // through here.
    QVERIFY(h.engine.upcoming().size() > 8);
}

// Creates a QCoreApplication without a GUI. The harness needs one, since settle() runs the events
// of the thread's dispatcher.
QTEST_GUILESS_MAIN(TestGuruLists)
#include "tst_gurulists.moc"
