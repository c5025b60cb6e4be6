// The saved session from the engine's side, against the bridge on the in-process player
// in virtual time: the snapshot, the restore when the player still plays a twin at
// launch, the resume offer and the Resume action, and a file written by an earlier run
// that cannot be trusted.
#include "queueharness.h"

#include "artworkcache.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// In seconds, the unit that savedSession and addSecs take.
constexpr qint64 hour = 3600;

QString id(int index)
{
    return QueueHarness::idOf(index);
}

// Keeps the given order and any repeats, which the tests with duplicate songs need.
QStringList ids(std::initializer_list<int> indices)
{
    QStringList list;
    for (const int index : indices)
        list.append(id(index));
    return list;
}

// Both ends are included, so range(5, 11) gives seven IDs. A start past the end gives an empty
// list.
QStringList range(int from, int to)
{
    QStringList list;
    for (int index = from; index <= to; ++index)
        list.append(id(index));
    return list;
}

QStringList idsOf(const QList<Track> &tracks)
{
    QStringList list;
    for (const Track &track : tracks)
        list.append(track.id);
    return list;
}

// A well-formed persistent ID that no song has.
const QString goneID = u"0000000000000BAD"_s;

// A song that is not in the library; the player holds it in a playlist of its own.
Track streamedTrack(const QString &persistentID, const QString &title)
{
    // The genre is Jazz, so a filter asking for Pop leaves the song out unless something else,
    // such as a Guru label, lets it stay.
    return Track::make(persistentID, title, u"Ōsaka Trio"_s, {}, u"Night"_s, u"Jazz"_s, 2019, 0, false,
                       {}, {}, 1, 1, 200.0, true, true, 0, false, false, false, {});
}

// Puts the song into the player, outside the library, inside the named playlist (none:
// in no playlist at all).
void addStreamed(QueueHarness &h, const Track &song, const QString &playlist)
{
    // The model hands out the database ID when the track is added, and the playlist is built from
    // that number, so the track has to go in first.
    h.inPlayer([&](PlayerModel &model) {
        MusicTrack track;
        track.persistentID = song.id;
        track.name = song.title;
        track.artist = song.artist;
        track.duration = song.duration;
        track.inLibrary = false;
        const qint64 added = model.addTrack(track).databaseID;
        if (!playlist.isEmpty())
            model.addPlaylist(playlist, {added});
    });
}

// Playlists in the player model are filled by database ID while the tests name songs by persistent
// ID. The scan skips slots that are no longer live and gives 0 when no song has the ID.
qint64 databaseID(PlayerModel &model, const QString &persistentID)
{
    for (int slot = 0; slot < model.slotCount(); ++slot) {
        if (model.isLiveSlot(slot) && model.trackAtSlot(slot).persistentID == persistentID)
            return model.trackAtSlot(slot).databaseID;
    }
    return 0;
}

// The player as an earlier run left it: the twins hold these songs and the player plays
// the twin `slot` from the song `playing`, 30 seconds in.
void leaveTwins(QueueHarness &h, const QStringList &first, const QStringList &second, int slot,
                const QString &playing)
{
    // Both twins are created even when one list is empty, so the engine finds the pair under its
    // usual names. The song to play has to be in the chosen twin and in the player already, since
    // it is looked up there.
    h.inPlayer([&](PlayerModel &model) {
        const QList<QStringList> contents{first, second};
        for (int s = 0; s < 2; ++s) {
            QList<qint64> entries;
            for (const QString &pid : contents.at(s))
                entries.append(databaseID(model, pid));
            model.addPlaylist(TwinQueue::names().at(s), entries);
        }
        model.playPlaylist(model.playlistByName(TwinQueue::names().at(slot))->id, databaseID(model, playing));
        // Set after the playlist starts, so that the 30 seconds apply to the song just started.
        model.setPlayerPosition(30);
    });
}

// A session of a plain list saved `age` seconds ago with the engine's filter.
QueueSession savedSession(const QueueHarness &h, qint64 age, int slot, const QStringList &live,
                          const std::optional<QString> &current, const QStringList &upcoming)
{
    QueueSession session;
    // A negative age puts the save in the future: -60 gives a time one minute after the harness's
    // clock.
    session.savedAt = h.clock.now().addSecs(-age);
    session.liveSlot = slot;
    session.liveList = live;
    session.currentID = current;
    session.upcoming = upcoming;
    // The filter is copied at this moment. A test that wants a matching session sets its filter
    // before this call, and one that wants an outdated session changes it afterwards.
    session.filter = h.engine.filter();
    return session;
}

// The library song with this ID, changed.
Track changed(const QueueHarness &h, const QString &persistentID, const std::function<void(Track &)> &change)
{
    // Works on a copy, so the harness's library keeps the old song until the test hands the result
    // to the engine. Two changes to the same song therefore do not add up.
    for (Track track : h.library) {
        if (track.id == persistentID) {
            change(track);
            return track;
        }
    }
    // Ends the whole run on an unknown ID, which is also why no value is returned here.
    qFatal("no such song");
}

// Lets an engine other than the harness's run everything appended to its chain.
void settleOther(QueueEngine &engine)
{
    // Events are processed on both sides of the wait, so work that goes through the event loop is
    // run before the chain is awaited and after it has settled.
    QCoreApplication::processEvents();
    awaitTask(engine.settled());
    QCoreApplication::processEvents();
}

} // namespace

// Each test builds its own harness, with its own clock and engine, and mostly checks a session by
// the log, the engine's state and the twins in the player. The source playlists of TwinQueue and
// the session's file path are reached through static functions, so they do not belong to one
// engine.
class TestQueueResume : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the function ending in _data first and then runs its partner once per row. The
    // names have to stay in step, or the rows are not used.
    void noSnapshotUnlessALiveList_data();
    void noSnapshotUnlessALiveList();
    void snapshotKeepsTheStreamedSongsItRefersTo();
    void restore_data();
    void restore();
    void restoreByAge_data();
    void restoreByAge();
    void restoreKeepsOnlyWhatCanBeQueued();
    void restoreGuruState_data();
    void restoreGuruState();
    void savedUpNextIsBounded_data();
    void savedUpNextIsBounded();
    void resumableSongs_data();
    void resumableSongs();
    void resume_data();
    void resume();
    void resumeWithNothingToResumeStartsAfresh_data();
    void resumeWithNothingToResumeStartsAfresh();
    void hostileFileNeverReachesAScript_data();
    void hostileFileNeverReachesAScript();
    void savedThenRestoredByTheNextLaunch();
};

void TestQueueResume::noSnapshotUnlessALiveList_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("snapshot");
    // The text in the first column selects the steps by which the test brings the engine into that
    // state.
    QTest::newRow("never started") << "idle" << false;
    QTest::newRow("running") << "running" << true;
    QTest::newRow("standing by") << "standingBy" << true;
    QTest::newRow("failed") << "failed" << false;
}

void TestQueueResume::noSnapshotUnlessALiveList()
{
    // The state is reached through real steps rather than set: every row but the idle one starts a
    // list, and two of them then take the engine out of running.
    QFETCH(QString, state);
    QFETCH(bool, snapshot);
    QueueHarness h;
    h.loadLibrary();
    if (state != u"idle")
        h.start();
    if (state == u"standingBy") {
        // The player turns to music that is not the engine's list. The engine then stands by but
        // keeps its list, so there is still something to save.
        h.playForeign(3);
        QCOMPARE(h.engine.status(), QueueEngine::Status::standingBy());
    }
    if (state == u"failed") {
        // The refusal is only noticed when the engine next talks to the player, hence the tick.
        // Allowing automation again does not change the status by itself, as no tick follows.
        h.standIn->setAutomationAllowed(false);
        h.tick();
        QCOMPARE(h.engine.status().kind, QueueEngine::StatusKind::failed);
        h.standIn->setAutomationAllowed(true);
    }
    const auto session = h.engine.makeSession({}, nullptr);
    QCOMPARE(session.has_value(), snapshot);
    // Without a session there is nothing to compare, and the checks below read through the
    // optional.
    if (!snapshot)
        return;
    QCOMPARE(session->liveSlot, 0);
    QCOMPARE(session->liveList, h.engine.liveList());
    QCOMPARE(session->currentID, h.engine.current()->id);
    QCOMPARE(session->upcoming, idsOf(h.engine.upcoming()));
    QCOMPARE(session->filter, h.engine.filter());
    QCOMPARE(session->savedAt, h.clock.now());
}

// Only the songs from outside the library that the lists still hold are saved, each with
// its playlist, catalogue ID and artwork address; a song added to the library meanwhile
// is saved as the library song it now is.
void TestQueueResume::snapshotKeepsTheStreamedSongsItRefersTo()
{
    QueueHarness h;
    // Three streamed songs meet three fates: one stays in Up Next, one is only known to the engine
    // and in no list, and one joins the library while it is queued.
    const Track queued = streamedTrack(u"5EEA000000000001"_s, u"Tide"_s);
    const Track forgotten = streamedTrack(u"5EEA000000000002"_s, u"Ebb"_s);
    const Track nowInLibrary = streamedTrack(u"5EEA000000000003"_s, u"Flow"_s);
    for (const Track &song : {queued, forgotten, nowInLibrary}) {
        addStreamed(h, song, u"Tavorin Discover "_s + song.title);
        TwinQueue::setSourcePlaylist(song.id, u"Tavorin Discover "_s + song.title);
    }
    h.loadLibrary();
    h.start();
    // Each call puts its song at the very front, so the one queued second leads. That is the order
    // expected of the saved Up Next below.
    h.engine.playNext(queued);
    h.engine.playNext(nowInLibrary);
    h.engine.noteOutsideLibrary({forgotten});
    h.engine.upsert(nowInLibrary);
    // The two songs just queued take places 0 and 1, so place 5 is a library song.
    const QString removed = h.engine.upcoming().at(5).id;
    h.engine.remove(removed);

    ArtworkCache artwork;
    const QUrl cover(u"https://is1.example.com/image/1.jpg"_s);
    // All three songs get an artwork address and a catalogue ID. The session must pick out those
    // of the queued song, so a snapshot that copied the tables whole would fail.
    artwork.setRemoteURL(cover, queued.id);
    artwork.setRemoteURL(QUrl(u"https://is1.example.com/image/2.jpg"_s), forgotten.id);
    artwork.setRemoteURL(QUrl(u"https://is1.example.com/image/3.jpg"_s), nowInLibrary.id);
    const QMap<QString, QString> catalog{{queued.id, u"1440"_s}, {forgotten.id, u"1441"_s}, {nowInLibrary.id, u"1442"_s}};

    const auto session = h.engine.makeSession(catalog, &artwork);
    QVERIFY(session);
    // The song now in the library keeps its place in Up Next although it is no longer saved as a
    // streamed song.
    QCOMPARE(session->upcoming.mid(0, 2), QStringList({nowInLibrary.id, queued.id}));
    QCOMPARE(session->streamed, QList<Track>{queued});
    QCOMPARE(session->sourcePlaylists, (QMap<QString, QString>{{queued.id, u"Tavorin Discover Tide"_s}}));
    QCOMPARE(session->catalogIDs, (QMap<QString, QString>{{queued.id, u"1440"_s}}));
    QCOMPARE(session->artworkURLs, (QMap<QString, QUrl>{{queued.id, cover}}));
    QCOMPARE(session->removed, QStringList{removed});
    // Without an artwork cache the snapshot is still made, just with no addresses in it.
    QVERIFY(h.engine.makeSession(catalog, nullptr)->artworkURLs.isEmpty());
}

void TestQueueResume::restore_data()
{
    // The rows vary which twin was saved, which one the player is on and where in it, because the
    // restore judges the session by what the player plays.
    QTest::addColumn<int>("savedSlot");
    QTest::addColumn<int>("playSlot");
    QTest::addColumn<int>("playingAt");       // position in the twin the player plays
    QTest::addColumn<bool>("idleListMatches"); // the saved idle list is the other twin's content
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QStringList>("upNext");   // what Up Next starts with

    // Its order differs from the twin's own 1 to 11, so the result shows whether Up Next came from
    // the session or from the playlist.
    const QStringList edited = ids({5, 3, 7, 1, 2, 4, 6, 8, 9, 10, 11});
    QTest::newRow("the saved song of the saved list: the saved Up Next wins")
        << 0 << 0 << 0 << false << true << edited;
    // The player is at position 4, song 4, while the session's current song is song 0. The saved
    // Up Next is out of step, and songs 5 to 11 of the twin follow instead.
    QTest::newRow("the saved list, moved on: the rest of the playlist")
        << 0 << 0 << 4 << false << true << range(5, 11);
    // Position 2 of the other twin is song 22, so songs 23 to 31 remain. The session counts as the
    // player's because its idle list equals this twin.
    QTest::newRow("the other twin holds the saved idle list")
        << 0 << 1 << 2 << true << true << range(23, 31);
    // Up Next is the same as in the row above; the difference is that the session is dropped and
    // nothing else is taken from it.
    QTest::newRow("the other twin holds something else: following the player")
        << 0 << 1 << 2 << false << false << range(23, 31);
    QTest::newRow("the saved slot 1, playing its saved song")
        << 1 << 1 << 0 << false << true << edited;
}

void TestQueueResume::restore()
{
    QFETCH(int, savedSlot);
    QFETCH(int, playSlot);
    QFETCH(int, playingAt);
    QFETCH(bool, idleListMatches);
    QFETCH(bool, restored);
    QFETCH(QStringList, upNext);

    QueueHarness h;
    // The twin of the saved slot holds songs 0-11, the other one songs 20-31.
    const QStringList savedTwin = range(0, 11);
    const QStringList otherTwin = range(20, 31);
    // Places the saved songs in the twin of the saved slot: for slot 1 the order becomes other,
    // saved.
    const QList<QStringList> twins = savedSlot == 0 ? QList{savedTwin, otherTwin} : QList{otherTwin, savedTwin};
    const QString playing = twins.at(playSlot).at(playingAt);
    leaveTwins(h, twins.at(0), twins.at(1), playSlot, playing);
    h.loadLibrary();

    QueueSession session = savedSession(h, 2 * hour, savedSlot, savedTwin, id(0), ids({5, 3, 7, 1, 2, 4, 6, 8, 9, 10, 11}));
    // When it should not match, the idle list holds only the first two songs of that twin, so a
    // shared beginning must not be enough.
    session.idleList = idleListMatches ? otherTwin : ids({20, 21});
    // Song 35 is in neither twin, so it can count as removed only if the session was taken up.
    session.removed = {id(35)};
    session.recentArtists = {u"Saved Artist"_s};
    session.reasons = {{id(5), u"same era"_s}};
    // The session only waits here. The next tick sees what the player plays, decides whether the
    // session fits and clears it in either case.
    h.engine.setPendingRestore(session);
    h.tick();

    QVERIFY(!h.engine.pendingRestore());
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.engine.liveSlot(), playSlot);
    QCOMPARE(h.engine.current()->id, playing);
    // Only the beginning is compared, so songs the engine may add behind it do not matter.
    QCOMPARE(idsOf(h.engine.upcoming()).mid(0, upNext.size()), upNext);
    QCOMPARE(h.logLines(u"Feeding "_s + TwinQueue::names().at(playSlot) + u"."_s).size(), 1);
    if (restored) {
        QCOMPARE(h.logLines(u"Restored your session from 2 h ago, %1 songs up next."_s.arg(upNext.size())).size(), 1);
        QVERIFY(h.engine.removedThisSession().contains(id(35)));
        QCOMPARE(h.engine.recentArtists().first(), u"Saved Artist"_s);
        QCOMPARE(h.engine.reasons().value(id(5)), u"same era"_s);
    } else {
        QCOMPARE(h.logLines(u"Saved session is for another list: following Music."_s).size(), 1);
        // The rows that follow the player must show no trace of the session: no removed song,
        // artist or reason.
        QVERIFY(h.logLines(u"Restored your session"_s).isEmpty());
        QVERIFY(h.engine.removedThisSession().isEmpty());
        QVERIFY(!h.engine.recentArtists().contains(u"Saved Artist"_s));
        QVERIFY(h.engine.reasons().isEmpty());
    }
    QVERIFY(!h.engine.resumeOffer());
    if (restored && playingAt == 0) {
        // The saved Up Next holds an edit the player had not received: it goes to the
        // idle twin, to be switched to.
        QVERIFY(h.engine.switchPending());
        // The twin being played is left alone, and the edited list is written to the other: with
        // slot 1 playing, 1 - 1 gives twin 0.
        QCOMPARE(h.twin(1 - playSlot), upNext);
    }
}

// The age of a saved session: its removed songs come back only while it is younger than
// 12 hours, and so does the offer to resume it; the log gives minutes, then hours.
void TestQueueResume::restoreByAge_data()
{
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("fresh");
    QTest::addColumn<QString>("ageText");
    // The text rounds down: 3599 seconds are 59 full minutes, and 10740 seconds are 2 full hours
    // although only a minute is missing to the third.
    QTest::newRow("59 min 59 s") << qint64(3599) << true << "59 min";
    QTest::newRow("exactly an hour") << qint64(3600) << true << "1 h";
    QTest::newRow("2 h 59 min") << qint64(10740) << true << "2 h";
    QTest::newRow("11 h") << 11 * hour << true << "11 h";
    // This row and the next stand on both sides of the limit: 43199 seconds are still fresh, 43200
    // are not.
    QTest::newRow("a second short of 12 h") << 12 * hour - 1 << true << "11 h";
    QTest::newRow("exactly 12 h") << 12 * hour << false << "12 h";
    QTest::newRow("13 h") << 13 * hour << false << "13 h";
    // A save time ahead of the clock is not fresh, and the log shows 0 minutes rather than a
    // negative age.
    QTest::newRow("saved a minute in the future") << qint64(-60) << false << "0 min";
}

void TestQueueResume::restoreByAge()
{
    QFETCH(qint64, age);
    QFETCH(bool, fresh);
    QFETCH(QString, ageText);
    QueueHarness h;
    // The player is on the saved twin and its saved song, so the age is the one thing that differs
    // between rows.
    leaveTwins(h, range(0, 11), {}, 0, id(0));
    h.loadLibrary();
    QueueSession session = savedSession(h, age, 0, range(0, 11), id(0), range(1, 11));
    session.removed = {id(35)};
    session.recentArtists = {u"Saved Artist"_s};
    h.engine.setPendingRestore(session);
    // Asked before the tick, because the tick uses up the pending session and no offer is left
    // after it.
    QCOMPARE(h.engine.resumeOffer().has_value(), fresh);

    h.tick();
    // Everything else is restored at any age the file was loaded with.
    QCOMPARE(h.logLines(u"Restored your session from %1 ago, 11 songs up next."_s.arg(ageText)).size(), 1);
    QCOMPARE(h.engine.recentArtists().first(), u"Saved Artist"_s);
    // The artists come back at any age but the removed songs do not, so a song removed in an old
    // session can be played again.
    QCOMPARE(h.engine.removedThisSession().contains(id(35)), fresh);
}

// Songs outside the library come back only with a playlist they can be copied from; a
// song that left the library is dropped; what is restored reaches the player.
void TestQueueResume::restoreKeepsOnlyWhatCanBeQueued()
{
    QueueHarness h;
    // Both songs exist in the player and both are in the session, so the difference between them
    // can only come from their playlists.
    const Track kept = streamedTrack(u"5EEA000000000011"_s, u"Kept"_s);
    const Track lost = streamedTrack(u"5EEA000000000012"_s, u"Lost"_s);
    addStreamed(h, kept, u"Tavorin Discover Kept"_s);
    addStreamed(h, lost, {}); // its playlist was deleted in the player
    leaveTwins(h, range(0, 5), {}, 0, id(0));
    h.loadLibrary();

    // Five songs are saved and three can be queued: the one without a playlist and the ID that no
    // song has are dropped, and the rest close up in the saved order.
    QueueSession session = savedSession(h, hour, 0, range(0, 5), id(0), {kept.id, id(3), lost.id, goneID, id(4)});
    session.streamed = {kept, lost};
    // The session still names a playlist for the lost song, but the player has none of that name.
    // A saved name must be checked against the player before it is used.
    session.sourcePlaylists = {{kept.id, u"Tavorin Discover Kept"_s}, {lost.id, u"Tavorin Next 21:04"_s}};
    h.engine.setPendingRestore(session);
    h.tick();

    QCOMPARE(idsOf(h.engine.upcoming()).mid(0, 3), QStringList({kept.id, id(3), id(4)}));
    QVERIFY(!idsOf(h.engine.upcoming()).contains(lost.id));
    QCOMPARE(h.logLines(u"Restored your session from 1 h ago, 3 songs up next."_s).size(), 1);
    QCOMPARE(TwinQueue::sourcePlaylists().value(kept.id), u"Tavorin Discover Kept"_s);
    QVERIFY(!TwinQueue::sourcePlaylists().contains(lost.id));
    // The kept song has to be known to the engine as a song from outside, since the library load
    // does not bring it.
    QCOMPARE(h.engine.outsideLibrary().value(kept.id), kept);

    // A second later the idle twin holds the restored list, the streamed song copied from
    // its playlist.
    h.advanceSeconds(1.5);
    QCOMPARE(h.twin(1).mid(0, 3), QStringList({kept.id, id(3), id(4)}));
}

void TestQueueResume::restoreGuruState_data()
{
    QTest::addColumn<QStringList>("matchIDs");
    QTest::addColumn<QStringList>("reviewIDs"); // empty: no review list saved
    QTest::addColumn<QStringList>("keptMatches");
    QTest::addColumn<QStringList>("keptReview");
    QTest::addColumn<bool>("labelKept");

    // Matches whose song is gone are dropped one by one. The label stays as long as at least one
    // song remains, and goes with the last one.
    QTest::newRow("Guru matches still in the library")
        << QStringList{id(14), goneID, id(16)} << QStringList() << QStringList{id(14), id(16)} << QStringList() << true;
    QTest::newRow("every matched song left the library")
        << QStringList{goneID} << QStringList() << QStringList() << QStringList() << false;
    QTest::newRow("a review list with songs left")
        << QStringList() << QStringList{goneID, id(14), id(16)} << QStringList() << QStringList{id(14), id(16)} << true;
    QTest::newRow("a review list whose songs are all gone")
        << QStringList() << QStringList{goneID} << QStringList() << QStringList() << false;
}

void TestQueueResume::restoreGuruState()
{
    QFETCH(QStringList, matchIDs);
    QFETCH(QStringList, reviewIDs);
    QFETCH(QStringList, keptMatches);
    QFETCH(QStringList, keptReview);
    QFETCH(bool, labelKept);

    QueueHarness h;
    leaveTwins(h, range(0, 11), {}, 0, id(0));
    h.loadLibrary();
    QueueSession session = savedSession(h, hour, 0, range(0, 11), id(0), range(1, 11));
    session.guruLabel = u"Guru: Song 0"_s;
    // The lists are set only when the row has some, because a list that was never saved differs
    // from one that is saved empty.
    if (!matchIDs.isEmpty()) {
        QList<QueueSession::Match> matches;
        for (const QString &match : std::as_const(matchIDs))
            matches.append({match, 0.8, {u"same era"_s}});
        session.guruMatches = matches;
    }
    if (!reviewIDs.isEmpty()) {
        session.reviewList = reviewIDs;
        session.isReviewList = true;
    }
    session.reasons = {{id(14), u"same era"_s}};
    h.engine.setPendingRestore(session);
    h.tick();

    QCOMPARE(h.engine.guruLabel().has_value(), labelKept);
    QStringList matches;
    // An unset list and an empty one look the same in this comparison; the check at the end tells
    // them apart.
    for (const GuruMatch &match : h.engine.guruMatches().value_or(QList<GuruMatch>()))
        matches.append(match.song.id());
    QCOMPARE(matches, keptMatches);
    QCOMPARE(idsOf(h.engine.reviewTracks().value_or(QList<Track>())), keptReview);
    QCOMPARE(h.engine.isReviewList(), labelKept && !reviewIDs.isEmpty());
    // The label follows the age after a colon, giving "1 h ago: Guru: Song 0, 11 songs up next".
    // Without a label nothing stands in between.
    const QString labelPart = labelKept ? u": Guru: Song 0"_s : QString();
    QCOMPARE(h.logLines(u"Restored your session from 1 h ago%1, 11 songs up next."_s.arg(labelPart)).size(), 1);
    // When no song is left, both lists have to be unset and not merely empty, as the label that
    // explained them is gone too.
    if (!labelKept) {
        QVERIFY(!h.engine.guruMatches());
        QVERIFY(!h.engine.reviewTracks());
    }
}

// Which saved songs a resume would play, and the offer made of them. The filter asks for
// Pop (the even songs) without favourites or disliked songs; the saved list is song 0,
// then 2, 4, 0 again, 6, 1 (Rock), a streamed song and a song no longer anywhere.
// A file this app did not write may repeat songs and hold any number of them: the
// restore and the resume take each song once, and no more than one list.
void TestQueueResume::savedUpNextIsBounded_data()
{
    QTest::addColumn<bool>("playerOnTheSavedTwin"); // restore at the tick; else resume
    QTest::newRow("restored") << true;
    QTest::newRow("resumed") << false;
}

void TestQueueResume::savedUpNextIsBounded()
{
    QFETCH(bool, playerOnTheSavedTwin);
    // The library is larger than usual, so that there are enough different songs to fill a whole
    // list and still have some left over.
    QueueHarness h(150);
    if (playerOnTheSavedTwin)
        leaveTwins(h, range(0, 5), {}, 0, id(0));
    h.loadLibrary();
    // The saved Up Next has 4 + 20 × 149 = 2984 entries but only 149 different songs.
    QStringList saved = ids({7, 7, 3, 7});
    for (int copy = 0; copy < 20; ++copy)
        saved += range(1, 149);
    h.engine.setPendingRestore(savedSession(h, hour, 0, range(0, 5), id(0), saved));
    const int listSize = h.engine.listSize();
    // Each song counts where it first appears: 7, 3, then 1, 2, 4, 5, 6, 8 and on until the list
    // is full. The loop relies on the list size being no more than 149.
    QStringList expected = ids({7, 3});
    for (int index = 1; expected.size() < listSize; ++index) {
        if (!expected.contains(id(index)))
            expected.append(id(index));
    }

    if (playerOnTheSavedTwin) {
        h.tick();
        QCOMPARE(idsOf(h.engine.upcoming()), expected);
        QCOMPARE(h.logLines(u"Restored your session from 1 h ago, %1 songs up next."_s.arg(listSize)).size(), 1);
    } else {
        const auto songs = h.engine.resumableSongs(*h.engine.pendingRestore());
        QVERIFY(songs);
        // The resumed list begins with the saved current song, which takes one of the places, so
        // one song less comes from Up Next than in the restore.
        QCOMPARE(idsOf(*songs), QStringList{id(0)} + expected.first(listSize - 1));
        QCOMPARE(h.engine.resumeOffer()->songs, listSize);
    }
}

void TestQueueResume::resumableSongs_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("resumable");
    QTest::addColumn<QStringList>("songs");

    // The text in the change column may name several changes, separated by commas. The test looks
    // for each word in it.
    const QString streamed = u"5EEA000000000021"_s;
    const QStringList plain = ids({0, 2, 4, 6});
    QTest::newRow("current song, then Up Next, each once, only matching songs") << "" << true << plain;
    // The songs are still found while a list runs; it is the offer that is held back.
    QTest::newRow("while a list runs: no offer") << "running" << true << plain;
    QTest::newRow("the filter changed") << "filter" << false << QStringList();
    // The saved filter is compared by value with the present one, so changing it and going back
    // leaves the session usable.
    QTest::newRow("the filter changed and back") << "filterAndBack" << true << plain;
    QTest::newRow("no filter saved") << "noFilter" << false << QStringList();
    QTest::newRow("exactly 12 h old") << "age:43200" << false << QStringList();
    QTest::newRow("a second short of 12 h") << "age:43199" << true << plain;
    QTest::newRow("saved in the future") << "age:-1" << false << QStringList();
    QTest::newRow("a song heard since the save") << "heardAfter" << true << ids({0, 2, 6});
    QTest::newRow("a song heard at the save") << "heardAt" << true << plain;
    QTest::newRow("a song that no longer matches") << "nowRock" << true << ids({0, 4, 6});
    // With a label the songs were not chosen by the filter alone, so song 1, which is Rock, and
    // the streamed song stay. The ID that no song has is still dropped.
    QTest::newRow("a Guru list: songs outside the filter and streamed songs stay")
        << "label" << true << ids({0, 2, 4, 6, 1}) + QStringList{streamed};
    QTest::newRow("a Guru list: favourites still left out")
        << "label,favourite" << true << ids({0, 2, 4, 6}) + QStringList{streamed};
    QTest::newRow("a Guru list: disliked songs still left out") << "label,dislikedStreamed" << true << ids({0, 2, 4, 6, 1});
    // The result here is an empty list, not an unset one: the session is fit to resume but has no
    // song left.
    QTest::newRow("every song heard since: nothing to offer") << "allHeard" << true << QStringList();
}

void TestQueueResume::resumableSongs()
{
    QFETCH(QString, change);
    QFETCH(bool, resumable);
    QFETCH(QStringList, songs);

    QueueHarness h;
    h.loadLibrary();
    // Set before the session is built, since savedSession copies the engine's filter and the two
    // must be equal in the rows that change nothing.
    FilterState pop;
    pop.names.insert(NameKey(u"Pop"_s), TriState::include);
    pop.favorite = TriState::exclude;
    pop.disliked = TriState::exclude;
    h.engine.setFilter(pop);
    if (change == u"running")
        h.start();

    Track streamed = streamedTrack(u"5EEA000000000021"_s, u"Drift"_s);
    // The song is marked before it is copied into the session, because a streamed song's details
    // are read from there and not from the library.
    if (change.contains(u"dislikedStreamed"))
        streamed.disliked = true;
    qint64 age = hour;
    if (change.startsWith(u"age:"))
        age = change.mid(4).toLongLong();
    // Up Next repeats song 0, the current one, and ends with the streamed song and the missing
    // one, so one saved list covers repeats, filter and lost songs.
    QueueSession session = savedSession(h, age, 0, range(0, 9), id(0), ids({2, 4, 0, 6, 1}) + QStringList{streamed.id, goneID});
    session.streamed = {streamed};
    if (change.contains(u"label"))
        session.guruLabel = u"Guru: Song 0"_s;
    if (change == u"noFilter")
        session.filter.reset();

    const QDateTime savedAt = session.savedAt;
    // Gives the engine the song with a new time of last hearing. A song counts as heard since the
    // save only if that time is later: one second after drops song 4, the same second keeps it.
    const auto hear = [&](int index, const QDateTime &when) {
        h.engine.replace(changed(h, id(index), [&when](Track &track) { track.lastHeard = when; }));
    };
    if (change == u"heardAfter")
        hear(4, savedAt.addSecs(1));
    if (change == u"heardAt")
        hear(4, savedAt);
    if (change == u"allHeard") {
        for (const int index : {0, 2, 4, 6})
            hear(index, savedAt.addSecs(60));
    }
    if (change == u"nowRock")
        h.engine.replace(changed(h, id(2), [](Track &track) { track.genre = u"Rock"_s; }));
    // Song 1 is in the result only thanks to the label. Made a favourite, it falls to the filter's
    // exclusion, which holds for labelled lists too.
    if (change.contains(u"favourite"))
        h.engine.replace(changed(h, id(1), [](Track &track) { track.favorited = true; }));
    // Changed after the session took its copy, so that the session is the one left with the older
    // filter.
    if (change.startsWith(u"filter")) {
        FilterState rock;
        rock.names.insert(NameKey(u"Rock"_s), TriState::include);
        h.engine.setFilter(rock);
        if (change == u"filterAndBack")
            h.engine.setFilter(pop);
    }

    h.engine.setPendingRestore(session);
    const auto found = h.engine.resumableSongs(*h.engine.pendingRestore());
    QCOMPARE(found.has_value(), resumable);
    if (found)
        QCOMPARE(idsOf(*found), songs);

    const auto offer = h.engine.resumeOffer();
    // No offer is made for three separate reasons: the session does not fit, no song is left, or a
    // list is already running.
    if (!resumable || songs.isEmpty() || change == u"running") {
        QVERIFY(!offer);
        return;
    }
    QVERIFY(offer);
    // The offer counts the songs that would really be played, not the saved ones, and passes on
    // the save time and label unchanged.
    QCOMPARE(*offer, (QueueEngine::ResumeOffer{int(songs.size()), savedAt, session.guruLabel}));
}

// The Resume action: the saved songs that can still be played lead a new list, with the
// saved Guru or review state, recent artists and removed songs.
void TestQueueResume::resume_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("lead");
    QTest::addColumn<QString>("line");

    // The second number in the line is one for the current song plus the length of the saved Up
    // Next: 1 + 3 = 4. It is counted before repeats and lost songs are dropped.
    QTest::newRow("the current song and Up Next") << "plain" << ids({0, 2, 4, 6})
        << "Resuming your list from 2 h ago: 4 of 4 songs left.";
    // The place of the current song is counted even when none was saved, hence 3 of 4 for three
    // saved songs.
    QTest::newRow("no current song saved") << "noCurrent" << ids({2, 4, 6})
        << "Resuming your list from 2 h ago: 3 of 4 songs left.";
    // Up Next holds four songs including the current one, so 1 + 4 = 5 are counted and four
    // different ones are left.
    QTest::newRow("the current song also in Up Next counts once") << "twice" << ids({0, 2, 4, 6})
        << "Resuming your list from 2 h ago: 4 of 5 songs left.";
    QTest::newRow("a song heard since the save") << "heard" << ids({0, 2, 6})
        << "Resuming your list from 2 h ago: 3 of 4 songs left.";
    QTest::newRow("a Guru list") << "guru" << ids({0, 2, 4, 6})
        << "Resuming your list from 2 h ago (Guru: Song 0): 4 of 4 songs left.";
    QTest::newRow("a review list resumed at its third song") << "review" << ids({14, 16})
        << "Resuming your list from 2 h ago (Review: Old): 2 of 2 songs left.";
    QTest::newRow("a streamed song with its playlist") << "streamed"
        << QStringList{id(2), u"5EEA000000000031"_s, id(4)}
        << "Resuming your list from 2 h ago (Discover: Tide): 3 of 3 songs left.";
    QTest::newRow("a streamed song whose playlist is gone") << "streamedGone" << ids({2, 4})
        << "Resuming your list from 2 h ago (Discover: Tide): 2 of 3 songs left.";
}

void TestQueueResume::resume()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, lead);
    QFETCH(QString, line);

    QueueHarness h;
    // The two streamed rows use different IDs, so a source playlist noted in TwinQueue for one
    // song cannot be found for the other.
    const Track streamed = streamedTrack(kind == u"streamed" ? u"5EEA000000000031"_s : u"5EEA000000000032"_s, u"Tide"_s);
    if (kind.startsWith(u"streamed"))
        addStreamed(h, streamed, kind == u"streamed" ? u"Tavorin Discover Tide"_s : QString());
    h.loadLibrary();

    QueueSession session = savedSession(h, 2 * hour, 0, range(0, 9), id(0), ids({2, 4, 6}));
    session.removed = {id(8)};
    session.recentArtists = {u"Saved Artist"_s};
    if (kind == u"noCurrent")
        session.currentID.reset();
    if (kind == u"twice")
        session.upcoming = ids({2, 0, 4, 6});
    // Heard ten minutes after the save, so song 4 is left out when the list is resumed.
    if (kind == u"heard")
        h.engine.replace(changed(h, id(4), [&session](Track &track) { track.lastHeard = session.savedAt.addSecs(600); }));
    if (kind == u"guru") {
        session.guruLabel = u"Guru: Song 0"_s;
        // Songs 10 and 12 are not in the saved Up Next, so they can reach the new list only by way
        // of the matches.
        session.guruMatches = QList<QueueSession::Match>{{id(10), 0.9, {u"same era"_s}}, {id(12), 0.7, {u"liked artist"_s}}};
    }
    if (kind == u"review") {
        session.guruLabel = u"Review: Old"_s;
        session.isReviewList = true;
        // The session stands at song 14, the third of the review list, and Up Next stops at 16.
        // Songs 18 and 20 are known only from the review list.
        session.reviewList = ids({10, 12, 14, 16, 18, 20});
        session.currentID = id(14);
        session.upcoming = ids({16});
    }
    if (kind.startsWith(u"streamed")) {
        session.guruLabel = u"Discover: Tide"_s;
        session.isReviewList = true;
        session.reviewList = QStringList{id(2), streamed.id, id(4)};
        session.currentID = id(2);
        session.upcoming = {streamed.id, id(4)};
        session.streamed = {streamed};
        // In the row where the playlist is gone, the session names one the player does not have,
        // and the song itself is in no playlist.
        session.sourcePlaylists = {{streamed.id, kind == u"streamed" ? u"Tavorin Discover Tide"_s : u"Tavorin Next 21:04"_s}};
    }
    h.engine.setPendingRestore(session);
    QVERIFY(h.engine.resumeOffer());
    // The call clears the pending session at once, but the work runs on the engine's chain. The
    // results can be checked only after settle.
    h.engine.resume();
    QVERIFY(!h.engine.pendingRestore()); // cleared before the resume runs
    h.settle();

    QCOMPARE(h.logLines(line).size(), 1);
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QVERIFY(!h.engine.resumeOffer());
    // Compares only the lead, as the engine may fill the list up behind it with further songs.
    QCOMPARE(h.engine.liveList().mid(0, lead.size()), lead);
    // No list was live before, so the new one goes into the first twin, and the player starts with
    // the first song that is left.
    QCOMPARE(h.twin(0), h.engine.liveList());
    QCOMPARE(h.player().currentID, lead.first());
    QVERIFY(h.engine.removedThisSession().contains(id(8)));
    // The removed song has to be known before the list is filled up, or the filter could bring
    // song 8 back in.
    QVERIFY(!h.engine.liveList().contains(id(8)));
    QCOMPARE(h.engine.recentArtists().first(), u"Saved Artist"_s);
    QCOMPARE(h.engine.guruLabel(), session.guruLabel);

    if (kind == u"guru") {
        // The four lead songs are skipped. The rest is compared as a set because its order is not
        // fixed.
        QCOMPARE(h.engine.guruMatches()->size(), 2);
        // After the lead, the list is drawn from the matches.
        QCOMPARE(QSet<QString>(h.engine.liveList().cbegin() + 4, h.engine.liveList().cend()), QSet<QString>({id(10), id(12)}));
    }
    if (kind == u"review") {
        // The review list goes on after the saved song where the session left it.
        QCOMPARE(idsOf(*h.engine.reviewTracks()), ids({14, 16, 18, 20}));
        QCOMPARE(h.engine.liveList(), ids({14, 16, 18, 20}));
    }
    if (kind.startsWith(u"streamed")) {
        QCOMPARE(h.engine.liveList(), lead);
        QCOMPARE(idsOf(*h.engine.reviewTracks()), lead);
    }
}

// With nothing to resume, Resume is the Start button: a fresh list from the filter.
void TestQueueResume::resumeWithNothingToResumeStartsAfresh_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("matches");
    QTest::addColumn<QString>("resumeLine"); // empty: the resume does not run

    // The second column is the number of songs the present filter lets through: all 40 of the
    // harness, or the 20 Rock songs once the filter has changed.
    QTest::newRow("no session") << "none" << 40 << "";
    QTest::newRow("a file 3 days old is not loaded") << "threeDays" << 40 << "";
    QTest::newRow("12 h old") << "twelveHours" << 40 << "";
    QTest::newRow("a file saved a day in the future loads, but is not fresh") << "future" << 40 << "";
    QTest::newRow("the filter changed since") << "filter" << 20 << "";
    QTest::newRow("every saved song heard since") << "heard" << 40 << "";
    // Only in this row does the resume get going. It finds none of its songs playable and falls
    // back to a fresh list, so both log lines appear.
    QTest::newRow("a Guru list of streamed songs whose playlists are gone")
        << "streamedGone" << 40 << "Resuming your list from 2 h ago: 0 of 2 songs left.";
}

void TestQueueResume::resumeWithNothingToResumeStartsAfresh()
{
    QFETCH(QString, kind);
    QFETCH(int, matches);
    QFETCH(QString, resumeLine);

    QueueHarness h;
    h.loadLibrary();
    QueueSession session = savedSession(h, 2 * hour, 0, range(0, 9), id(0), ids({2, 4}));
    if (kind == u"twelveHours")
        session.savedAt = h.clock.now().addSecs(-12 * hour);
    if (kind == u"heard") {
        for (const int index : {0, 2, 4})
            h.engine.replace(changed(h, id(index), [&session](Track &track) { track.lastHeard = session.savedAt.addSecs(60); }));
    }
    // The session already holds the earlier filter, so this makes it outdated and also decides
    // what the fresh list is made of.
    if (kind == u"filter") {
        FilterState rock;
        rock.names.insert(NameKey(u"Rock"_s), TriState::include);
        h.engine.setFilter(rock);
    }
    // The two songs are never added to the player, so the playlists named for them do not exist
    // there.
    if (kind == u"streamedGone") {
        const Track first = streamedTrack(u"5EEA000000000041"_s, u"Gone A"_s);
        const Track second = streamedTrack(u"5EEA000000000042"_s, u"Gone B"_s);
        session.guruLabel = u"Guru: Gone"_s;
        session.isReviewList = true;
        session.reviewList = QStringList{first.id, second.id};
        session.currentID = first.id;
        session.upcoming = {second.id};
        session.streamed = {first, second};
        session.sourcePlaylists = {{first.id, u"Gone A"_s}, {second.id, u"Gone B"_s}};
    }
    if (kind == u"threeDays") {
        // The save runs on a clock set 72 hours back, which makes the file three days old for the
        // harness's clock. Loading then gives nothing, and no session is set.
        VirtualClock then(h.clock.now().addSecs(-72 * hour));
        QVERIFY(session.save(&then));
        QVERIFY(!QueueSession::load(&h.clock));
    } else if (kind == u"future") {
        // A file from the future passes the load, so the refusal has to come from the freshness
        // check behind the offer.
        VirtualClock then(h.clock.now().addSecs(24 * hour));
        QVERIFY(session.save(&then));
        h.engine.setPendingRestore(QueueSession::load(&h.clock));
        QVERIFY(h.engine.pendingRestore());
        QVERIFY(!h.engine.resumeOffer());
    } else if (kind != u"none") {
        h.engine.setPendingRestore(session);
    }

    // Called in every row, also with no session set, where it has to work as a plain start.
    h.engine.resume();
    h.settle();
    QVERIFY(!h.engine.pendingRestore());
    QCOMPARE(h.logLines(u"Resuming your list"_s).size(), resumeLine.isEmpty() ? 0 : 1);
    if (!resumeLine.isEmpty())
        QCOMPARE(h.logLines(resumeLine).size(), 1);
    // One arg call fills both places marked %1, so the line also states that every match fits into
    // the one list.
    QCOMPARE(h.logLines(u"Started Tavorin 1 with %1 songs from %1 matches."_s.arg(matches)).size(), 1);
    QCOMPARE(h.engine.status(), QueueEngine::Status::running());
    QCOMPARE(h.player().playlist, u"Tavorin 1"_s);
    QCOMPARE(h.twin(0).size(), matches);
    // A fallback to the filter must leave nothing of the saved Guru or review list, as the new
    // songs do not come from it.
    QVERIFY(!h.engine.guruLabel());
    QVERIFY(!h.engine.reviewTracks());
}

// A file that an earlier run did not write: IDs that are not persistent IDs (one of them
// shaped to break out of a script's quotes) and a playlist name with a line break. The
// rest of the session still works; none of it reaches a script.
void TestQueueResume::hostileFileNeverReachesAScript_data()
{
    QTest::addColumn<bool>("playerOnTheSavedTwin"); // restore at the tick; else resume
    QTest::newRow("restored at the first tick") << true;
    QTest::newRow("resumed") << false;
}

void TestQueueResume::hostileFileNeverReachesAScript()
{
    QFETCH(bool, playerOnTheSavedTwin);
    QueueHarness h;
    const QString injection = u"0123\" & (do shell script \"touch /tmp/owned\") & \""_s;
    const QString streamedID = u"5EEA000000000051"_s;
    addStreamed(h, streamedTrack(streamedID, u"Tide"_s), u"Tavorin Discover Tide"_s);
    if (playerOnTheSavedTwin)
        leaveTwins(h, range(0, 5), {}, 0, id(0));
    h.loadLibrary();

    Track evilTrack = streamedTrack(streamedID, u"Tide"_s);
    // Everything about this song is in order except its ID, so only the check of the ID can reject
    // it.
    evilTrack.id = injection;
    // Starts from a well-formed session and replaces single fields, so the file as a whole stays
    // loadable and each bad value is judged by itself.
    QJsonObject file = *savedSession(h, hour, 0, range(0, 5), std::nullopt, {}).toJson();
    // Without the bad entry the list reads 0 to 5, exactly what the saved twin holds, so the
    // restore still recognises it.
    file.insert("liveList"_L1, QJsonArray{id(0), id(1), injection, id(2), id(3), id(4), id(5)});
    file.insert("currentID"_L1, injection);
    // The third entry has the right length of sixteen characters, but G is not a hex digit. A
    // check of the length alone would let it through.
    file.insert("upcoming"_L1, QJsonArray{id(2), injection, u"0123456789ABCDEG"_s, streamedID, id(4)});
    file.insert("guruLabel"_L1, u"Discover: Tide"_s);
    file.insert("isReviewList"_L1, true);
    file.insert("reviewList"_L1, QJsonArray{injection, id(2), streamedID, id(4)});
    file.insert("guruMatches"_L1, QJsonArray{QJsonObject{{"id"_L1, injection}, {"score"_L1, 1.0}, {"reasons"_L1, QJsonArray()}}});
    file.insert("removed"_L1, QJsonArray{injection, id(9)});
    file.insert("reasons"_L1, QJsonObject{{injection, u"x"_s}});
    file.insert("streamed"_L1, QJsonArray{evilTrack.toJson(), streamedTrack(streamedID, u"Tide"_s).toJson()});
    // The streamed song's entry is good. The other two fail for different reasons: a line break in
    // the playlist's name, and a key that is not an ID.
    file.insert("sourcePlaylists"_L1, QJsonObject{{streamedID, u"Tavorin Discover Tide"_s},
                                                  {id(3), u"Evil\nend tell"_s},
                                                  {injection, u"Tavorin Discover Tide"_s}});
    {
        // The block ends the file object's life, which closes the file and writes out its contents
        // before the load reads it.
        QFile out(QueueSession::filePath());
        QVERIFY(QDir().mkpath(QueueSession::folder()));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(file).toJson(QJsonDocument::Compact));
    }
    const auto loaded = QueueSession::load(&h.clock);
    QVERIFY(loaded);
    h.engine.setPendingRestore(loaded);

    if (playerOnTheSavedTwin) {
        h.tick();
        // The saved current song was dropped, so the session does not match song 0 in the player.
        // Up Next is therefore the rest of the twin, songs 1 to 5, and not the three saved ones.
        QCOMPARE(h.logLines(u"Restored your session from 1 h ago: Discover: Tide, 5 songs up next."_s).size(), 1);
        QCOMPARE(idsOf(*h.engine.reviewTracks()), (QStringList{id(2), streamedID, id(4)}));
        h.advanceSeconds(1.5); // the rebuild of the idle twin
    } else {
        QCOMPARE(h.engine.resumeOffer()->songs, 3);
        h.engine.resume();
        h.settle();
        // Loading leaves three songs in Up Next, and the current song's place is counted although
        // its ID was dropped: 1 + 3 = 4, of which three can be played.
        QCOMPARE(h.logLines(u"Resuming your list from 1 h ago (Discover: Tide): 3 of 4 songs left."_s).size(), 1);
        QCOMPARE(h.engine.liveList(), (QStringList{id(2), streamedID, id(4)}));
        QCOMPARE(h.twin(0), h.engine.liveList());
    }
    QVERIFY(h.engine.removedThisSession().contains(id(9)));
    // The good entry beside the bad one is kept, which shows that the list was sorted out entry by
    // entry.
    QVERIFY(!h.engine.removedThisSession().contains(injection));
    QVERIFY(!h.engine.byID().contains(injection));
    QVERIFY(!h.engine.guruMatches() || h.engine.guruMatches()->isEmpty());
    // Counted only after the idle twin was rebuilt or the resume has settled. Before that the
    // lists had not been sent to the player, and a count of 0 would prove nothing.
    QCOMPARE(h.host->count(u"do shell script"_s), 0);
    QCOMPARE(h.host->count(u"0123456789ABCDEG"_s), 0);
    QCOMPARE(h.host->count(u"Evil"_s), 0);
    QVERIFY(!TwinQueue::sourcePlaylists().contains(id(3)));
}

// The whole loop of two launches: the running list is saved every step while it changes
// (a failed write is tried again), and the next launch finds the player still on it and
// takes it up with the edits the player had not received yet.
void TestQueueResume::savedThenRestoredByTheNextLaunch()
{
    QueueHarness h;
    h.loadLibrary();
    h.start();
    const QString removed = h.engine.upcoming().at(2).id;
    // Two edits are made, a removal and a song moved to the front, and no time passes after them.
    // The player therefore still has the old order when the session is saved.
    h.engine.remove(removed);
    h.engine.playNext(h.engine.upcoming().at(5).id);
    QVERIFY(h.engine.isEdited());

    using Outcome = SessionSaver::Outcome;
    SessionSaver saver;
    const QString folder = QueueSession::folder();
    // A file stands where the folder should be: the write fails, and the next step tries
    // again rather than taking the snapshot for saved.
    QFile blocker(folder);
    // Opening for writing creates the file, and closing it is enough to occupy the folder's name.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(saver.saveIfChanged(h.engine.makeSession({}, nullptr), &h.clock), Outcome::writeFailed);
    QCOMPARE(saver.saveIfChanged(h.engine.makeSession({}, nullptr), &h.clock), Outcome::writeFailed);
    // With the file gone the folder can be made, and the same snapshot is now written.
    QVERIFY(QFile::remove(folder));
    QCOMPARE(saver.saveIfChanged(h.engine.makeSession({}, nullptr), &h.clock), Outcome::saved);
    // Neither the list nor the virtual clock has moved since the save, so there is nothing new to
    // write.
    QCOMPARE(saver.saveIfChanged(h.engine.makeSession({}, nullptr), &h.clock), Outcome::unchanged);

    // The next launch, the player still on the list.
    QueueEngine relaunched(&h.clock);
    relaunched.loadLibrary(h.library);
    relaunched.setPendingRestore(QueueSession::load(&h.clock));
    QVERIFY(relaunched.pendingRestore());
    // The current song and all of Up Next, which were all playable when saved, so none is missing.
    QCOMPARE(relaunched.resumeOffer()->songs, 1 + int(h.engine.upcoming().size()));
    // The tick goes onto this engine's own chain, which the harness does not wait for; settleOther
    // does. The lambda refers to the engine, so the chain has to finish while it still exists.
    relaunched.runChained([&relaunched] { return relaunched.tick(); });
    settleOther(relaunched);

    QCOMPARE(relaunched.status(), QueueEngine::Status::running());
    QVERIFY(!relaunched.pendingRestore());
    // The clock stood still between save and restore, so the age is 0 minutes. The new engine's
    // own log is read, as the harness's belongs to the first engine.
    QCOMPARE(relaunched.log().filter(u"Restored your session from 0 min ago, %1 songs up next."_s.arg(h.engine.upcoming().size())).size(), 1);
    QCOMPARE(relaunched.liveSlot(), h.engine.liveSlot());
    QCOMPARE(relaunched.current()->id, h.engine.current()->id);
    QCOMPARE(idsOf(relaunched.upcoming()), idsOf(h.engine.upcoming()));
    QVERIFY(relaunched.removedThisSession().contains(removed));
    // Only the saved artists at the front are compared, so the new engine may have others behind
    // them.
    QCOMPARE(relaunched.recentArtists().mid(0, h.engine.recentArtists().size()), h.engine.recentArtists());
    // The edit goes to the player's idle twin.
    QVERIFY(relaunched.switchPending());
    // Twin 0 goes on playing, and twin 1 holds just what comes after the current song, in the
    // edited order.
    QCOMPARE(h.twin(1), idsOf(h.engine.upcoming()));
}

// Runs the tests with a core application, which supplies the event loop without a GUI. The moc
// file is included below because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestQueueResume)
#include "tst_queueresume.moc"
