// The library read again: the engine keeps the index entries, the selection index and
// the songs by ID of what did not change, and must end exactly where an engine given the
// same songs for the first time ends; it announces only what changed.
#include "clock.h"
#include "queueengine.h"
#include "testfolders.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Change = std::function<void(QList<Track> &)>;

// Genres, tag blocks, ratings, years, last-heard moments and albums vary, so that every
// part of the selection index and the album order has something to hold.
QList<Track> library(int count = 140)
{
    static const QStringList genres{u"Pop"_s, u"Rock"_s, u"Jazz"_s, u"Synth-Pop"_s};
    static const QStringList blocks{QString(), u"[tags: +Chill; ~Pop]"_s, u"live take [tags: +Chill]"_s,
                                    u"[tags: ~Rock; +Loud]"_s};
    QList<Track> songs;
    for (int i = 0; i < count; ++i) {
        Track song;
        // The ID is C0FFEE followed by the index as ten hex digits, so song 30 is C0FFEE000000001E
        // and no two songs share one.
        song.id = u"C0FFEE%1"_s.arg(i, 10, 16, QLatin1Char('0')).toUpper();
        // One title holds a composed character, so that a reload can give it decomposed.
        song.title = u"Song %1"_s.arg(i) + (i == 3 ? u"\u00e9"_s : QString());
        song.artist = u"Artist %1"_s.arg(i % 9);
        song.album = u"Album %1"_s.arg(i % 13);
        song.genre = genres.at(i % genres.size());
        // The genre changes with every song, the tag block with every third, so a genre meets
        // several blocks. Were both taken from i % 4, each genre would be tied to one block.
        song.comment = blocks.at((i / 3) % blocks.size());
        song.rating = (i % 6) * 20;
        song.ratingIsComputed = i % 11 == 0;
        if (i % 7 != 0)
            song.year = 1940 + i % 80;
        song.dateAdded = QDateTime(QDate(2010 + i % 15, 1 + i % 12, 1 + i % 28), QTime(8, 0), Qt::UTC);
        if (i % 4 == 0)
            song.lastHeard = QDateTime(QDate(2026, 5, 31), QTime(i % 24, 0), Qt::UTC);
        song.trackNumber = i % 12 + 1;
        // Song 0 is both favorited and disliked, the only such song below 170, so the selection of
        // favorites without disliked ones has one to turn away.
        song.favorited = i % 10 == 0;
        song.disliked = i % 17 == 0;
        song.duration = 200.0;
        songs.append(song);
    }
    return songs;
}

// Four filters that reach different parts of the index. Both engines answer each of them, and the
// answers are compared with each other, not with fixed lists.
QList<FilterState> selections()
{
    QList<FilterState> states;
    FilterState pop;
    pop.names.insert(NameKey(u"pop"_s), TriState::include);
    states.append(pop);
    FilterState chill;
    chill.names.insert(NameKey(u"chill"_s), TriState::include);
    chill.names.insert(NameKey(u"rock"_s), TriState::exclude);
    states.append(chill);
    FilterState rated;
    rated.ratings.insert(Stars::four, TriState::include);
    rated.released = YearRange{1960, 1990};
    rated.includeNoYear = false;
    states.append(rated);
    FilterState loved;
    loved.favorite = TriState::include;
    loved.disliked = TriState::exclude;
    states.append(loved);
    return states;
}

// Copies the order out rank by rank, so that the result taken before a reload can't change with
// the index afterwards.
QList<qsizetype> albumOrder(const QueueEngine &engine)
{
    const AlbumOrder &order = engine.selectionIndex().albumOrder(engine.library());
    QList<qsizetype> positions;
    for (qsizetype rank = 0; rank < order.size(); ++rank)
        positions.append(order.at(rank));
    return positions;
}

QList<qsizetype> positions(const SongBits &bits)
{
    QList<qsizetype> list;
    bits.forEach([&list](qsizetype position) { list.append(position); });
    return list;
}

} // namespace

// Each test loads one list of songs, changes a copy and loads that into the same engine. One test
// compares the outcome with a second engine that saw the changed list alone; the other counts the
// signals of the second load.
class TestLibraryReload : public QObject
{
    Q_OBJECT

private slots:
    void reloadEndsLikeAFirstLoad_data();
    void reloadEndsLikeAFirstLoad();
    void reloadAnnouncesOnlyWhatChanged_data();
    void reloadAnnouncesOnlyWhatChanged();

private:
    // Kept out of the private slots, because Qt Test would run it there as a test of its own.
    void addCases();
};

void TestLibraryReload::addCases()
{
    // The lambdas in the rows are wrapped in Change because Qt Test checks a value against its
    // column's exact type, and a bare lambda has a type of its own.
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("songs");
    QTest::newRow("unchanged") << Change([](QList<Track> &) {}) << 140;
    QTest::newRow("one rating") << Change([](QList<Track> &songs) { songs[4].rating = 100; }) << 140;
    // Song 8 goes from Pop to Jazz, and from +Chill (block 8 / 3 = 2) to +Loud and ~Chill.
    QTest::newRow("genre and tags of one") << Change([](QList<Track> &songs) {
        songs[8].genre = u"Jazz"_s;
        songs[8].comment = u"[tags: +Loud; ~Chill]"_s;
    }) << 140;
    QTest::newRow("album and title of one") << Change([](QList<Track> &songs) {
        songs[12].album = u"Album 0"_s;
        songs[12].title = u"A first song"_s;
    }) << 140;
    QTest::newRow("a title only canonically equal")
        << Change([](QList<Track> &songs) { songs[3].title = u"Song 3e\u0301"_s; }) << 140;
    // Song 20 was last heard at 20:00 the day before, 16 hours before the test clock's noon; now
    // it is one hour before it. Its year, 1960, is dropped.
    QTest::newRow("last heard and year of one") << Change([](QList<Track> &songs) {
        songs[20].lastHeard = QDateTime(QDate(2026, 6, 1), QTime(11, 0), Qt::UTC);
        songs[20].year.reset();
    }) << 140;
    QTest::newRow("every rating") << Change([](QList<Track> &songs) {
        for (Track &song : songs)
            song.rating = (song.rating + 20) % 120;
    }) << 140;
    // The songs after position 30 each move up one place, so their index entries change although
    // the songs do not.
    QTest::newRow("one removed") << Change([](QList<Track> &songs) { songs.removeAt(30); }) << 140;
    // The new ID ends in FF, which is 255 and beyond the 140 generated songs, so it repeats none
    // of theirs.
    QTest::newRow("one added") << Change([](QList<Track> &songs) {
        Track added = songs.at(0);
        added.id = u"C0FFEE00000000FF"_s;
        added.title = u"New song"_s;
        songs.insert(10, added);
    }) << 140;
    QTest::newRow("two swapped") << Change([](QList<Track> &songs) { songs.swapItemsAt(2, 40); }) << 140;
    // The copy lands at position 140 under song 7's ID, which gives 141 songs but 140 different
    // IDs.
    QTest::newRow("an ID read twice") << Change([](QList<Track> &songs) {
        Track copy = songs.at(7);
        copy.title = u"Second copy"_s;
        songs.append(copy);
    }) << 140;
    // A library large enough for its index entries to be made in several runs at once.
    QTest::newRow("many songs, some changed") << Change([](QList<Track> &songs) {
        // Steps of 997 reach 41 songs, the last at 39880, spread over the whole list.
        for (qsizetype i = 0; i < songs.size(); i += 997)
            songs[i].comment = u"[tags: +Found]"_s;
    }) << 40000;
    QTest::newRow("many songs, one removed")
        << Change([](QList<Track> &songs) { songs.removeAt(20000); }) << 40000;
}

void TestLibraryReload::reloadEndsLikeAFirstLoad_data()
{
    addCases();
}

void TestLibraryReload::reloadEndsLikeAFirstLoad()
{
    QFETCH(Change, change);
    QFETCH(int, songs);
    TestFolders folders;
    // Both engines get the address of this clock; declared before them, it is destroyed after
    // them. Nothing advances it, so both judge what was heard recently from the same moment.
    VirtualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
    const QList<Track> before = library(songs);
    QList<Track> after = before;
    change(after);

    QueueEngine reloaded(&clock);
    reloaded.loadLibrary(before);
    const QList<qsizetype> orderBefore = albumOrder(reloaded); // kept up to date from here on
    QVERIFY(!orderBefore.isEmpty());
    reloaded.loadLibrary(after);
    QueueEngine fresh(&clock);
    fresh.loadLibrary(after);

    QVERIFY(reloaded.library() == fresh.library());
    // The loop below asks just for the IDs of the new list. A removed song left behind in the
    // index shows here instead, as a larger size.
    QCOMPARE(reloaded.libraryIndex().size(), fresh.libraryIndex().size());
    for (const Track &song : std::as_const(after)) {
        QVERIFY(reloaded.libraryIndex().find(song.id) == fresh.libraryIndex().find(song.id));
        QCOMPARE(reloaded.byID().value(song.id), fresh.byID().value(song.id));
        // Checked apart from the song, because songs take canonically equal texts as equal while
        // QString compares code units: the title of song 3 has 7 when composed and 8 when
        // decomposed.
        QCOMPARE(reloaded.byID().value(song.id).title, fresh.byID().value(song.id).title);
    }
    QCOMPARE(reloaded.libraryTracks().size(), fresh.libraryTracks().size());
    for (const FilterState &state : selections()) {
        QCOMPARE(positions(reloaded.selectionIndex().select(state, {})),
                 positions(fresh.selectionIndex().select(state, {})));
    }
    QCOMPARE(reloaded.matchCount(), fresh.matchCount());
    QVERIFY(reloaded.recentlyHeard() == fresh.recentlyHeard());
    // The fresh engine is asked for its order for the first time here; the reloaded one was asked
    // before its second load and had to carry the order across.
    QCOMPARE(albumOrder(reloaded), albumOrder(fresh));
    QCOMPARE(reloaded.selectionIndex().hasDuplicateIDs(), fresh.selectionIndex().hasDuplicateIDs());
}

void TestLibraryReload::reloadAnnouncesOnlyWhatChanged_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("indexChanges");
    QTest::addColumn<int>("songChanges");
    QTest::newRow("unchanged") << Change([](QList<Track> &) {}) << 0 << 0;
    QTest::newRow("one rating") << Change([](QList<Track> &songs) { songs[4].rating = 100; }) << 0 << 1;
    // The songs by ID compare texts by canonical equivalence: nothing changed for them.
    QTest::newRow("a title only canonically equal")
        << Change([](QList<Track> &songs) { songs[3].title = u"Song 3e\u0301"_s; }) << 0 << 0;
    // The index leads from an ID to a position, so it changes; the songs found by ID are the same
    // ones.
    QTest::newRow("two swapped") << Change([](QList<Track> &songs) { songs.swapItemsAt(2, 40); }) << 1 << 0;
    QTest::newRow("one removed") << Change([](QList<Track> &songs) { songs.removeAt(30); }) << 1 << 1;
}

void TestLibraryReload::reloadAnnouncesOnlyWhatChanged()
{
    QFETCH(Change, change);
    QFETCH(int, indexChanges);
    QFETCH(int, songChanges);
    TestFolders folders;
    VirtualClock clock(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
    const QList<Track> before = library();
    QList<Track> after = before;
    change(after);

    QueueEngine engine(&clock);
    engine.loadLibrary(before);
    // The spies are made after the first load, so its signals are not counted.
    QSignalSpy entries(&engine, &QueueEngine::libraryChanged);
    QSignalSpy index(&engine, &QueueEngine::libraryIndexChanged);
    QSignalSpy songs(&engine, &QueueEngine::byIDChanged);
    engine.loadLibrary(after);
    // The library itself is announced once for the load, in the unchanged case too.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(index.size(), indexChanges);
    QCOMPARE(songs.size(), songChanges);
    // Announced or not, the songs by ID are the songs as read, texts exactly.
    for (const Track &song : std::as_const(after))
        QVERIFY(engine.byID().value(song.id).title == song.title);
}

// Makes a main() with a QCoreApplication and no GUI. The moc output is included after it because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLibraryReload)
#include "tst_libraryreload.moc"
