// The library's entries by ID: the first song of every ID wins, iteration follows the
// list, a replaced or added entry is found at once, and a list without repeated IDs is
// handed out as it is.
#include "libraryentries.h"
#include "selectionfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using SelectionFixture::indexed;
using SelectionFixture::song;

namespace {

// Builds small lists of songs whose titles record their place in the list, so a test can tell
// which of several songs with one ID was kept. The lists pass through SongPositions into
// LibraryEntries and are read back by lookup and by iteration, which must agree. Songs are also
// inserted one at a time, and that must lead to the same lookups as laying out a whole list. Each
// test builds its own entries, so none depends on another.
QList<IndexedTrack> entries(const QStringList &ids)
{
    QList<IndexedTrack> list;
    for (qsizetype i = 0; i < ids.size(); ++i)
        list.append(indexed(song(ids.at(i), [i](Track &track) { track.title = u"Copy %1"_s.arg(i); })));
    return list;
}

// The positions are worked out from the same list they are paired with; positions taken from
// another list would not match its songs.
LibraryEntries byID(const QList<IndexedTrack> &list)
{
    return LibraryEntries(list, SongPositions(list));
}

QStringList titles(const LibraryEntries &songs)
{
    QStringList list;
    for (const IndexedTrack &entry : songs)
        list.append(entry.track().title);
    return list;
}

} // namespace

class TestLibraryEntries : public QObject
{
    Q_OBJECT

private slots:
    void firstSongOfAnIDWins_data();
    void firstSongOfAnIDWins();
    void manyIDsAreAllFound();
    void insertReplacesOrAppends();
    void listWithoutRepeatsIsShared();
    void copiesKeepTheirOwnSongs();
};

void TestLibraryEntries::firstSongOfAnIDWins_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("expected"); // titles in iteration order
    QTest::newRow("empty") << QStringList() << QStringList();
    QTest::newRow("all different") << QStringList{u"A"_s, u"B"_s, u"C"_s}
                                   << QStringList{u"Copy 0"_s, u"Copy 1"_s, u"Copy 2"_s};
    // "Copy 2" is the second A and is dropped, so the titles jump from 1 to 3: the number is the
    // place in the input, not in the result.
    QTest::newRow("repeat later") << QStringList{u"A"_s, u"B"_s, u"A"_s, u"C"_s}
                                  << QStringList{u"Copy 0"_s, u"Copy 1"_s, u"Copy 3"_s};
    QTest::newRow("repeat at once") << QStringList{u"A"_s, u"A"_s, u"A"_s, u"B"_s}
                                    << QStringList{u"Copy 0"_s, u"Copy 3"_s};
    // A null ID is a key like any other, so the later song without an ID gives way to the first.
    QTest::newRow("empty ID") << QStringList{QString(), u"A"_s, QString()}
                              << QStringList{u"Copy 0"_s, u"Copy 1"_s};
}

void TestLibraryEntries::firstSongOfAnIDWins()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, expected);
    const LibraryEntries songs = byID(entries(ids));
    QCOMPARE(songs.size(), expected.size());
    QCOMPARE(titles(songs), expected);
    // Titles are compared because copies share an ID: a lookup that landed on a later copy would
    // still show the right ID.
    for (auto it = songs.cbegin(); it != songs.cend(); ++it) {
        QVERIFY(songs.contains(it.key()));
        QCOMPARE(songs.value(it.key()).track().title, it->track().title);
        QVERIFY(songs.constFind(it.key()) == it);
    }
    QVERIFY(!songs.contains(u"Z"_s));
    QVERIFY(songs.constFind(u"Z"_s) == songs.constEnd());
    // A missing ID yields an entry whose own ID is empty.
    QCOMPARE(songs.value(u"Z"_s).id(), QString());
    QCOMPARE(songs.values().size(), expected.size());
}

void TestLibraryEntries::manyIDsAreAllFound()
{
    // Enough songs for the table to grow while songs are added one by one.
    QStringList ids;
    // Multiplying by 7919 spreads the IDs out and keeps them distinct; 1 becomes 0000000000001EEF.
    // The largest product, 2999 * 7919, still fits an int.
    for (int i = 0; i < 3000; ++i)
        ids.append(u"%1"_s.arg(i * 7919, 16, 16, QLatin1Char('0')).toUpper());
    LibraryEntries songs;
    for (const QString &id : std::as_const(ids))
        songs.insert(id, indexed(song(id)));
    const LibraryEntries laidOut = byID(entries(ids));
    QCOMPARE(songs.size(), ids.size());
    QCOMPARE(laidOut.size(), ids.size());
    for (const QString &id : std::as_const(ids)) {
        QCOMPARE(songs.value(id).id(), id);
        QCOMPARE(laidOut.value(id).id(), id);
    }
}

void TestLibraryEntries::insertReplacesOrAppends()
{
    // The second A is dropped here, so the inserts start from two entries: A is replaced where it
    // stands and C goes to the end, giving three.
    LibraryEntries songs = byID(entries({u"A"_s, u"B"_s, u"A"_s}));
    songs.insert(u"A"_s, indexed(song(u"A"_s, [](Track &track) { track.title = u"Changed"_s; })));
    songs.insert(u"C"_s, indexed(song(u"C"_s, [](Track &track) { track.title = u"Added"_s; })));
    QCOMPARE(titles(songs), (QStringList{u"Changed"_s, u"Copy 1"_s, u"Added"_s}));
    QCOMPARE(songs.constFind(u"C"_s).value().track().title, u"Added"_s);
    QCOMPARE(songs.size(), 3);
}

void TestLibraryEntries::listWithoutRepeatsIsShared()
{
    const QList<IndexedTrack> list = entries({u"A"_s, u"B"_s});
    // isSharedWith holds only while both lists use the same storage, so a copy with equal songs
    // would not pass.
    QVERIFY(byID(list).values().isSharedWith(list));
    const QList<IndexedTrack> repeated = entries({u"A"_s, u"B"_s, u"A"_s});
    QCOMPARE(byID(repeated).values().size(), 2);
}

void TestLibraryEntries::copiesKeepTheirOwnSongs()
{
    // Copies share one table of positions until one takes in a song; enough songs for
    // the copy's table to grow on the way.
    const LibraryEntries original = byID(entries({u"A"_s, u"B"_s}));
    LibraryEntries copy = original;
    QStringList added;
    for (int i = 0; i < 40; ++i) {
        const QString id = u"N%1"_s.arg(i);
        copy.insert(id, indexed(song(id)));
        added.append(id);
    }
    // The original must still hold its 2 songs, while the copy holds 2 + 40 = 42.
    QCOMPARE(original.size(), 2);
    QCOMPARE(titles(original), (QStringList{u"Copy 0"_s, u"Copy 1"_s}));
    QCOMPARE(copy.size(), 42);
    for (const QString &id : std::as_const(added)) {
        QVERIFY(!original.contains(id));
        QCOMPARE(copy.value(id).id(), id);
    }
    QCOMPARE(original.value(u"B"_s).track().title, u"Copy 1"_s);
    QCOMPARE(copy.value(u"B"_s).track().title, u"Copy 1"_s);

    // A table moved from reads as empty rather than failing.
    SongPositions positions(entries({u"A"_s}));
    const SongPositions taken = std::move(positions);
    QCOMPARE(taken.size(), 1);
    QCOMPARE(positions.size(), 0); // NOLINT(bugprone-use-after-move)
    // The lookup is given an empty list, so a position left behind by the move would have no song
    // to refer to.
    QVERIFY(!positions.find({}, u"A"_s));
}

QTEST_GUILESS_MAIN(TestLibraryEntries)
#include "tst_libraryentries.moc"
