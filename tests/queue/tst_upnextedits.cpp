// The user's edits of Up Next: play next, move to the front, remove, drag, reshuffle and
// Play now. An edit changes Up Next at once; the player gets it through the idle twin a
// second after the last edit, or at once with Play now.
#include "featureusage.h"
#include "queueharness.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The counts sit in a shared object, so the tests read a value first and compare with that plus
// the expected steps, not with a fixed number.
int uses(FeatureID feature)
{
    return FeatureUsage::shared().uses(feature);
}

// Only these four fields are set. The test that uses it relies on the ID being absent from the
// harness's library; otherwise the outside-library and size checks would not hold.
Track streamedSong()
{
    Track song;
    song.id = u"FEEDC0DE00000001"_s;
    song.title = u"Streamed"_s;
    song.artist = u"Someone Else"_s;
    song.duration = 200.0;
    return song;
}

} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data supplies the rows
// for the slot of the same name. The class lives in a .cpp file, so the .moc include at the end is
// what makes the slots known. Each test builds its own QueueHarness, so queue state does not carry
// over from one to the next.
class TestUpNextEdits : public QObject
{
    Q_OBJECT

private slots:
    void playNextOfOneSong_data();
    void playNextOfOneSong();
    void playNextOfSeveralSongs_data();
    void playNextOfSeveralSongs();
    void moveToTheFront();
    void removeTopsUpAndTheSongNeverComesBack();
    void removeOfAnUnknownIDOnlyCounts();
    void move_data();
    void move();
    void burstOfEditsFillsTheIdleTwinOnce();
    void playNowWithoutEditsDoesNothing();
    void playNowSwitchesAtOnce();
    void switchLogsTheVolume_data();
    void switchLogsTheVolume();
    void editDuringTheSwitchIsKeptForTheNext();
    void songRemovedDuringTheSwitchIsSkipped();
    void reshuffle();
};

void TestUpNextEdits::playNextOfOneSong_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("a song further down Up Next") << false;
    QTest::newRow("a song outside the library") << true;
}

// Runs once for each row. The library song is already in Up Next and must move, while the streamed
// one is new and must be added, so the two rows differ in the expected size and in outsideLibrary.
void TestUpNextEdits::playNextOfOneSong()
{
    QFETCH(bool, streamed);
    QueueHarness h;
    h.startRunning();
    const int before = uses(FeatureID::playNext);
    // A copy, taken before the edit changes the positions in Up Next.
    const Track song = streamed ? streamedSong() : h.engine.upcoming().at(10);
    const qsizetype size = h.engine.upcoming().size();

    h.engine.playNext(song);
    QCOMPARE(h.engine.upcoming().first(), song);
    QCOMPARE(QueueHarness::idsOf(h.engine.upcoming()).count(song.id), 1);
    QCOMPARE(h.engine.upcoming().size(), size + (streamed ? 1 : 0));
    // mid(10) drops the first ten characters of the log line, so only the message after them is
    // compared.
    QCOMPARE(h.engine.log().last().mid(10), u"Play next: %1 \u00B7 %2."_s.arg(song.title, song.artist));
    QCOMPARE(h.logLines(u"Play next"_s).size(), 1);
    QCOMPARE(uses(FeatureID::playNext), before + 1);
    QCOMPARE(h.engine.outsideLibrary().contains(song.id), streamed);
    QVERIFY(h.engine.byID().contains(song.id));
    QVERIFY(h.engine.isEdited());
    // The edit has changed Up Next, but the player still has to be switched to it, so a switch
    // stays pending.
    QVERIFY(h.engine.switchPending());
    // The song playing is not cut.
    QCOMPARE(h.player().currentID, h.engine.current()->id);
}

void TestUpNextEdits::playNextOfSeveralSongs_data()
{
    QTest::addColumn<QList<int>>("disabled"); // positions among the given songs
    QTest::addColumn<int>("kept");
    QTest::newRow("none playable: nothing happens") << QList<int>{0, 1, 2} << 0;
    QTest::newRow("disabled ones dropped, order kept") << QList<int>{1} << 2;
    QTest::newRow("all kept") << QList<int>{} << 3;
}

// The songs handed in are copies with altered titles and, in some rows, switched off. That shows
// which data the engine takes from the caller (the choice of songs, their order, the enabled flag)
// and which from its own records.
void TestUpNextEdits::playNextOfSeveralSongs()
{
    QFETCH(QList<int>, disabled);
    QFETCH(int, kept);
    QueueHarness h;
    h.startRunning();
    // Positions 20, 3, 30 are deliberately out of queue order, so a result in Up Next's own order
    // would fail the comparison.
    QList<Track> given{h.engine.upcoming().at(20), h.engine.upcoming().at(3), h.engine.upcoming().at(30)};
    for (Track &song : given)
        song.title += u" (as handed in)"_s;
    // Only the handed-in copy is disabled. The engine's own song is left as it was, so the drop
    // has to follow the flag on the argument.
    for (const int position : disabled)
        given[position].isEnabled = false;
    const QList<Track> before = h.engine.upcoming();
    const qsizetype lines = h.engine.log().size();

    h.engine.playNext(given, u"Album of Artist 1"_s);
    if (kept == 0) {
        QCOMPARE(h.engine.upcoming(), before);
        QCOMPARE(h.engine.log().size(), lines);
        QVERIFY(!h.engine.isEdited());
        return;
    }
    // The IDs expected at the front, in the order given. With disabled {1} these are the songs
    // that stood at 20 and 30, so kept is 2.
    QStringList expected;
    for (qsizetype i = 0; i < given.size(); ++i) {
        if (!disabled.contains(int(i)))
            expected.append(given.at(i).id);
    }
    const QStringList upNext = QueueHarness::idsOf(h.engine.upcoming());
    QCOMPARE(upNext.mid(0, kept), expected);
    QCOMPARE(upNext.size(), before.size()); // moved, not doubled
    QCOMPARE(QSet<QString>(upNext.cbegin(), upNext.cend()).size(), upNext.size());
    // The engine's own copies go in, not the copies handed in.
    QVERIFY(!h.engine.upcoming().first().title.contains(u"as handed in"_s));
    // The number logged is that of the songs kept, not of those given: with one of three disabled
    // it reads "(2 songs)".
    QCOMPARE(h.engine.log().last().mid(10), u"Play next: Album of Artist 1 (%1 songs)."_s.arg(kept));
}

void TestUpNextEdits::moveToTheFront()
{
    QueueHarness h;
    h.startRunning();
    const int before = uses(FeatureID::playNext);
    const qsizetype lines = h.engine.log().size();
    const int fills = h.host->count(QueueHarness::fillScript);

    // Already first: counted, but nothing else.
    h.engine.playNext(h.engine.upcoming().first().id);
    QCOMPARE(uses(FeatureID::playNext), before + 1);
    QCOMPARE(h.engine.log().size(), lines);
    // Two seconds is longer than the one-second wait after an edit, so a fill wrongly scheduled by
    // the call above would have run by now.
    h.advanceSeconds(2);
    QCOMPARE(h.host->count(QueueHarness::fillScript), fills);
    QVERIFY(!h.engine.isEdited());

    const Track song = h.engine.upcoming().at(7);
    h.engine.playNext(song.id);
    QCOMPARE(h.engine.upcoming().first(), song);
    QCOMPARE(h.engine.log().last().mid(10), u"Play next: %1 \u00B7 %2."_s.arg(song.title, song.artist));
    QCOMPARE(uses(FeatureID::playNext), before + 2);
}

void TestUpNextEdits::removeTopsUpAndTheSongNeverComesBack()
{
    QueueHarness h(120);
    h.startRunning();
    // The starting size matters below: a removal alone would leave 98, so finding 99 again shows
    // that another song was brought in.
    QCOMPARE(h.engine.upcoming().size(), 99);
    const int before = uses(FeatureID::removeUpNext);
    const Track song = h.engine.upcoming().at(3);

    h.engine.remove(song.id);
    QCOMPARE(uses(FeatureID::removeUpNext), before + 1);
    QCOMPARE(h.engine.upcoming().size(), 99); // topped up again
    QVERIFY(!QueueHarness::idsOf(h.engine.upcoming()).contains(song.id));
    QVERIFY(h.engine.removedThisSession().contains(song.id));
    QCOMPARE(h.engine.log().last().mid(10), u"Removed %1 \u00B7 %2."_s.arg(song.title, song.artist));

    // No later build of this run picks it: a reshuffle, a filter change, in order.
    const auto absent = [&h, &song] { return !QueueHarness::idsOf(h.engine.upcoming()).contains(song.id); };
    h.engine.reshuffle();
    QVERIFY(absent());
    FilterState genre;
    // The filter includes the removed song's own genre. The song therefore matches it, and its
    // absence can only come from the removal.
    genre.names.insert(NameKey(song.genre), TriState::include);
    h.engine.setFilter(genre);
    QVERIFY(absent());
    h.engine.setOrder(PlayOrder::inOrder);
    QVERIFY(absent());
    // Only an explicit play next brings it back.
    h.engine.playNext(song);
    QCOMPARE(h.engine.upcoming().first().id, song.id);
}

void TestUpNextEdits::removeOfAnUnknownIDOnlyCounts()
{
    QueueHarness h;
    h.startRunning();
    const int before = uses(FeatureID::removeUpNext);
    const QList<Track> upNext = h.engine.upcoming();
    const qsizetype lines = h.engine.log().size();
    // The ID belongs to a real song, but not to one in Up Next. The use is counted, yet the song
    // must not land in removedThisSession, which would keep it out of later builds.
    h.engine.remove(h.engine.current()->id); // playing, not in Up Next
    QCOMPARE(uses(FeatureID::removeUpNext), before + 1);
    QCOMPARE(h.engine.upcoming(), upNext);
    QCOMPARE(h.engine.log().size(), lines);
    QVERIFY(h.engine.removedThisSession().isEmpty());
}

// The target is a gap, counted in the list as it was before the move: songs go in before the one
// that stood at that position. Moving 0 to 3 gives 1, 2, 0, 3, 4, and moving 2 to 3 changes
// nothing because that gap directly follows the song.
void TestUpNextEdits::move_data()
{
    QTest::addColumn<QList<int>>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("expected"); // the first five positions afterwards
    QTest::newRow("second to the front") << QList<int>{1} << 0 << QList<int>{1, 0, 2, 3, 4};
    QTest::newRow("first down, before the fourth") << QList<int>{0} << 3 << QList<int>{1, 2, 0, 3, 4};
    QTest::newRow("two apart, kept in order") << QList<int>{0, 2} << 4 << QList<int>{1, 3, 0, 2, 4};
    QTest::newRow("up over its neighbour") << QList<int>{3} << 1 << QList<int>{0, 3, 1, 2, 4};
    QTest::newRow("onto itself: unchanged") << QList<int>{2} << 3 << QList<int>{0, 1, 2, 3, 4};
}

void TestUpNextEdits::move()
{
    QFETCH(QList<int>, from);
    QFETCH(int, to);
    QFETCH(QList<int>, expected);
    QueueHarness h;
    h.startRunning();
    const QStringList before = QueueHarness::idsOf(h.engine.upcoming());

    // A set carries no order, so several moved songs keep the order they had in Up Next.
    h.engine.move(QSet<int>(from.cbegin(), from.cend()), to);
    const QStringList after = QueueHarness::idsOf(h.engine.upcoming());
    QStringList wanted;
    // Turns the expected old positions into IDs. All rows stay within the first five places, so
    // the rest of the list must be untouched.
    for (const int position : expected)
        wanted.append(before.at(position));
    QCOMPARE(after.mid(0, 5), wanted);
    QCOMPARE(after.mid(5), before.mid(5));
    // A move that leaves the order as it was must not count as an edit, or it would cause a
    // needless switch.
    QCOMPARE(h.engine.isEdited(), after != before);
}

// The edits fall at 0, 0.4 and 0.8 seconds. At 1.7 there is still no fill, although more than a
// second has passed since the first two, so each edit restarts the wait. At 1.9 the single fill
// has run.
void TestUpNextEdits::burstOfEditsFillsTheIdleTwinOnce()
{
    QueueHarness h;
    h.startRunning();
    const int fills = h.host->count(QueueHarness::fillScript);
    h.engine.playNext(h.engine.upcoming().at(10).id);
    h.advanceSeconds(0.4);
    h.engine.move({5}, 0);
    h.advanceSeconds(0.4);
    h.engine.remove(h.engine.upcoming().at(2).id);
    h.advanceSeconds(0.9);
    QCOMPARE(h.host->count(QueueHarness::fillScript), fills);
    h.advanceSeconds(0.2); // one second after the third edit
    QCOMPARE(h.host->count(QueueHarness::fillScript), fills + 1);
    QCOMPARE(h.twin(1), QueueHarness::idsOf(h.engine.upcoming()));
    // An unset value becomes an empty list here, which fails the comparison with the filled twin.
    QCOMPARE(h.engine.idleBuiltFor().value_or(QStringList()), h.twin(1));
    h.advanceSeconds(5);
    QCOMPARE(h.host->count(QueueHarness::fillScript), fills + 1);
}

void TestUpNextEdits::playNowWithoutEditsDoesNothing()
{
    QueueHarness h;
    h.startRunning();
    const int before = uses(FeatureID::playNow);
    const QString playing = h.player().currentID;
    // With no edit waiting the call returns without a switch, and the use is not counted either.
    h.engine.applyEditsNow();
    h.settle();
    QCOMPARE(uses(FeatureID::playNow), before);
    QCOMPARE(h.host->count(QueueHarness::switchScript), 0);
    QCOMPARE(h.player().currentID, playing);
}

// Slots count from 0 and playlist names from 1, so slot 1 is "Tavorin 2". The first switch goes
// from slot 0 to 1 and the second back to 0.
void TestUpNextEdits::playNowSwitchesAtOnce()
{
    QueueHarness h;
    h.startRunning();
    const int before = uses(FeatureID::playNow);
    const Track first = h.playNextEdit();

    h.engine.applyEditsNow();
    // The call only starts the work, as scripts run one after the other. Settling first lets them
    // finish before the player is checked.
    h.settle();
    QCOMPARE(uses(FeatureID::playNow), before + 1);
    QCOMPARE(h.logLines(u"Play now: now playing your list from Tavorin 2. Volume 70 \u2192 70, playing"_s).size(), 1);
    QCOMPARE(h.player().playlist, u"Tavorin 2"_s);
    QCOMPARE(h.player().currentID, first.id);
    QCOMPARE(h.engine.current()->id, first.id);
    QCOMPARE(h.engine.liveSlot(), 1);
    // The live list holds the whole playlist, including the song now playing, which Up Next no
    // longer contains.
    QCOMPARE(h.engine.liveList(), h.twin(1));
    QVERIFY(!h.engine.isEdited());
    QVERIFY(!h.engine.switchPending());

    // Play now again after another edit: the idle twin (now "Tavorin 1") holds the old
    // list, so it is filled before the switch.
    const int fills = h.host->count(QueueHarness::fillScript);
    const Track second = h.playNextEdit();
    h.engine.applyEditsNow();
    h.settle();
    QCOMPARE(h.host->count(QueueHarness::fillScript), fills + 1);
    QCOMPARE(h.logLines(u"Play now: now playing your list from Tavorin 1."_s).size(), 1);
    QCOMPARE(h.player().currentID, second.id);
    QCOMPARE(h.engine.liveList(), h.twin(0));
}

void TestUpNextEdits::switchLogsTheVolume_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("line");
    QTest::newRow("near silent: brought back to a usable level")
        << 0 << u"Volume 0 \u2192 80, playing (volume was near silent: restored)"_s;
    QTest::newRow("5 is not near silent") << 5 << u"Volume 5 \u2192 5, playing"_s;
}

void TestUpNextEdits::switchLogsTheVolume()
{
    QFETCH(int, before);
    QFETCH(QString, line);
    QueueHarness h;
    h.startRunning();
    h.playNextEdit();
    // Changes the volume in the player itself before the switch, so the engine has to read it from
    // there.
    h.inPlayer([before](PlayerModel &model) { model.setSoundVolume(before); });
    h.engine.applyEditsNow();
    h.settle();
    QCOMPARE(h.engine.log().last().mid(10), u"Play now: now playing your list from Tavorin 2. "_s + line);
    // Starting from 0 the player must end at 80; starting from 5 it must end at 5, the same values
    // as in the log line.
    QCOMPARE(h.player().volume, before == 0 ? 80 : before);
}

// An edit made while the switch fills and fades is not lost, and the engine's idea of
// the live list stays what the player holds.
void TestUpNextEdits::editDuringTheSwitchIsKeptForTheNext()
{
    QueueHarness h;
    h.startRunning();
    const Track first = h.playNextEdit();
    // What the twin is being filled with, recorded before the late edit. The live list must match
    // this and not the newer Up Next.
    const QStringList switched = QueueHarness::idsOf(h.engine.upcoming());
    h.engine.applyEditsNow(); // the switch is under way: the fill script runs
    QVERIFY(h.engine.isBusy());
    const Track late = h.engine.upcoming().at(20);
    h.engine.playNext(late.id);
    h.settle();

    QCOMPARE(h.player().currentID, first.id);
    QCOMPARE(h.engine.liveList(), switched);
    QCOMPARE(h.engine.liveList(), h.twin(1));
    QCOMPARE(h.engine.upcoming().first().id, late.id);
    // The switched song is playing now, so it has left Up Next, while the late edit stays at the
    // front.
    QVERIFY(!QueueHarness::idsOf(h.engine.upcoming()).contains(first.id));
    QVERIFY(h.engine.isEdited());
    QVERIFY(h.engine.switchPending());
    // Long enough for the one-second wait to pass. Slot 1 is live after the switch, so the late
    // edit goes into slot 0.
    h.advanceSeconds(1.5);
    QCOMPARE(h.twin(0), QueueHarness::idsOf(h.engine.upcoming()));
}

// The song about to go live is removed while the switch fills the twin: it must not
// stay on.
void TestUpNextEdits::songRemovedDuringTheSwitchIsSkipped()
{
    QueueHarness h;
    h.startRunning();
    const Track first = h.playNextEdit();
    h.engine.applyEditsNow(); // the fill script runs
    QVERIFY(h.engine.isBusy());
    h.engine.remove(first.id);
    // Up Next after the removal. Its first song is the one that must end up playing, although the
    // twin was being filled from the list before it.
    const QStringList edited = QueueHarness::idsOf(h.engine.upcoming());
    h.settle();

    QVERIFY(h.player().currentID != first.id);
    // Engine and player have to agree on the song after the skip, since the engine works from its
    // own idea of what is playing.
    QCOMPARE(h.engine.current()->id, h.player().currentID);
    QCOMPARE(h.player().currentID, edited.first());
    QVERIFY(!QueueHarness::idsOf(h.engine.upcoming()).contains(first.id));
    QVERIFY(h.logLines(u"Error"_s).isEmpty());
}

void TestUpNextEdits::reshuffle()
{
    QueueHarness h;
    // The library is loaded but playback has not started, so there is no Up Next to reshuffle yet.
    h.loadLibrary();
    h.engine.reshuffle(); // idle: nothing
    QVERIFY(h.engine.log().filter(u"Reshuffled."_s).isEmpty());
    QVERIFY(h.engine.upcoming().isEmpty());

    h.start();
    const QStringList before = QueueHarness::idsOf(h.engine.upcoming());
    h.engine.reshuffle();
    const QStringList after = QueueHarness::idsOf(h.engine.upcoming());
    QCOMPARE(h.engine.log().last().mid(10), u"Reshuffled."_s);
    // Compared as sets, so order is ignored: the reshuffle must keep the same songs and not draw
    // new ones.
    QCOMPARE(QSet<QString>(after.cbegin(), after.cend()), QSet<QString>(before.cbegin(), before.cend()));
    QVERIFY(after != before);
    QVERIFY(!after.contains(h.engine.current()->id));
    QVERIFY(h.engine.switchPending());
    // The player keeps its song; the new order goes in before it ends.
    QCOMPARE(h.player().currentID, h.engine.current()->id);
    // Runs to the end of the current song without Play now. The pending switch must have happened
    // by then, with the first song of the new order playing from the other twin.
    h.advanceSeconds(h.remaining());
    QCOMPARE(h.player().playlist, u"Tavorin 2"_s);
    QCOMPARE(h.player().currentID, after.first());
}

// Starts the test with a core application and no GUI, which is enough for an event loop.
QTEST_GUILESS_MAIN(TestUpNextEdits)
#include "tst_upnextedits.moc"
