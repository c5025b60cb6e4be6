/*
 * Tests how QueueSelector chooses songs: pickRandom draws from the freshest songs available and
 * spaces out artists, while pickInOrder walks the pool in album order from a given song. The
 * helpers build pools with known IDs, so results can be compared as ID lists or sets. Random picks
 * that should find songs go through pick(), which starts a new generator from a given seed on each
 * call and so makes each result repeatable. The data-driven tests read their rows from the
 * matching _data method, which Qt Test runs first.
 */
#include "queueselector.h"
#include "selectionfixture.h"

#include <QTest>

#include <random>

using namespace Qt::StringLiterals;
using namespace SelectionFixture;

namespace {

// `perArtist` songs by each of `artists` artists, IDs "<prefix><n>".
QList<IndexedTrack> library(int artists, int perArtist, const QString &prefix = u"s"_s)
{
    QList<IndexedTrack> songs;
    for (int a = 0; a < artists; ++a) {
        for (int n = 0; n < perArtist; ++n) {
            // The number in an ID is the song's position in the list and runs on across artists:
            // library(3, 3) gives s0 to s8, with s3 to s5 by "Artist 1".
            songs.append(indexed(song(prefix + QString::number(songs.size()), [a](Track &t) {
                t.artist = u"Artist %1"_s.arg(a);
            })));
        }
    }
    return songs;
}

QSet<QString> idsOf(const QList<IndexedTrack> &songs)
{
    QSet<QString> ids;
    for (const IndexedTrack &song : songs)
        ids.insert(song.id());
    return ids;
}

QStringList idsOf(const QList<Track> &tracks)
{
    QStringList ids;
    for (const Track &track : tracks)
        ids.append(track.id);
    return ids;
}

QList<Track> pick(qsizetype count, const QList<IndexedTrack> &pool, const QueueSelector::Avoiding &avoiding = {},
                  const QStringList &recent = {}, qsizetype window = 3, quint64 seed = 7)
{
    std::mt19937_64 generator(seed);
    return QueueSelector::pickRandom(count, pool, avoiding, recent, window, generator);
}

Track albumSong(const QString &id, const QString &artist, const QString &albumArtist, const QString &album,
                qint64 disc, qint64 number, const QString &title = {})
{
    return song(id, [&](Track &t) {
        t.artist = artist;
        t.albumArtist = albumArtist;
        t.album = album;
        t.discNumber = disc;
        t.trackNumber = number;
        t.title = title;
    });
}

// Album order of this pool: Abba (no album artist), then Beta's album over two discs.
QList<IndexedTrack> albums()
{
    // Listed out of order, with names differing only in case, so the sort has to ignore case and
    // compare numbers as numbers: track 2 comes before 10, although "b10" precedes "b2" as text.
    // Disc counts before track, which puts disc 2 track 1 last.
    return {
        indexed(albumSong(u"b10"_s, u"x"_s, u"beta"_s, u"One"_s, 1, 10)),
        indexed(albumSong(u"b2-1"_s, u"x"_s, u"Beta"_s, u"one"_s, 2, 1)),
        indexed(albumSong(u"a1"_s, u"ABBA"_s, QString(), u"Gold"_s, 1, 1)),
        indexed(albumSong(u"b2"_s, u"y"_s, u"BETA"_s, u"One"_s, 1, 2)),
        indexed(albumSong(u"b12"_s, u"x"_s, u"Beta"_s, u"One"_s, 1, 12)),
    };
}

const QStringList albumOrder{u"a1"_s, u"b2"_s, u"b10"_s, u"b12"_s, u"b2-1"_s};

} // namespace

class TestQueueSelector : public QObject
{
    Q_OBJECT
private slots:
    void emptyPoolOrCount()
    {
        const auto pool = library(3, 3);
        std::mt19937_64 generator(1);
        QVERIFY(QueueSelector::pickRandom(10, {}, {}, {}, 3, generator).isEmpty());
        QVERIFY(QueueSelector::pickRandom(0, pool, {}, {}, 3, generator).isEmpty());
        QVERIFY(QueueSelector::pickRandom(-4, pool, {}, {}, 3, generator).isEmpty());
        QVERIFY(QueueSelector::pickInOrder(10, {}, {}, std::nullopt).isEmpty());
        QVERIFY(QueueSelector::pickInOrder(0, pool, {}, std::nullopt).isEmpty());
    }

    // Which tier the pick draws from: the freshest one with songs, never beyond it.
    void freshnessTiers_data()
    {
        QTest::addColumn<int>("inA"); // songs s0.. in A, then B, then C, in pool order
        QTest::addColumn<int>("inB");
        QTest::addColumn<int>("inC");
        QTest::addColumn<QStringList>("expected"); // as a set
        // A pool of 20 songs, s0...s19.
        QTest::newRow("every song in A") << 20 << 0 << 0 << QStringList();
        // Songs s0 and s1 are in A, s2 to s9 in B and s10 to s17 in C. Only s18 and s19 are in no
        // set, and they are all that is returned although 100 are asked for.
        QTest::newRow("two fresh songs, many looser ones") << 2 << 8 << 8 << QStringList{u"s18"_s, u"s19"_s};
        // A holds s0 to s14, B s15 and s16, C s17 to s19. With nothing fresh, C is the first set
        // let back in; B stays out.
        QTest::newRow("none fresh: heard recently") << 15 << 2 << 3 << QStringList{u"s17"_s, u"s18"_s, u"s19"_s};
        // Here C is empty, so B is the last resort. Songs in A are not let back in even then, as
        // the first row shows with its empty result.
        QTest::newRow("only played this session left") << 18 << 2 << 0 << QStringList{u"s18"_s, u"s19"_s};
    }
    void freshnessTiers()
    {
        QFETCH(int, inA);
        QFETCH(int, inB);
        QFETCH(int, inC);
        QFETCH(QStringList, expected);
        const auto pool = library(20, 1);
        QueueSelector::Avoiding avoiding;
        // Runs on across the three sets, so no song is in two of them.
        int n = 0;
        for (int set = 0; set < 3; ++set) {
            for (int i = 0; i < std::array{inA, inB, inC}[set]; ++i)
                avoiding[set].insert(pool.at(n++).id());
        }
        const QStringList picked = idsOf(pick(100, pool, avoiding));
        QCOMPARE(QSet<QString>(picked.cbegin(), picked.cend()), QSet<QString>(expected.cbegin(), expected.cend()));
        // The sizes are compared as well, since a set alone would hide a song picked twice.
        QCOMPARE(picked.size(), expected.size());
    }

    void seededPickRepeats()
    {
        const auto pool = library(40, 5);
        const auto first = idsOf(pick(100, pool, {}, {}, 3, 42));
        QCOMPARE(first.size(), 100);
        QCOMPARE(idsOf(pick(100, pool, {}, {}, 3, 42)), first);
        QVERIFY(idsOf(pick(100, pool, {}, {}, 3, 43)) != first);
        QCOMPARE(QSet<QString>(first.cbegin(), first.cend()).size(), 100); // no song twice
    }

    void shuffleReachesEveryOrder()
    {
        // Four songs by four artists with no spacing: over many seeds every one of the
        // 24 orders turns up, so the shuffle is not restricted to some of them.
        const auto pool = library(4, 1);
        QSet<QString> orders;
        // Window 0 turns artist spacing off. Fixed seeds give the same outcome on each run; 2000
        // draws over 24 orders are about 83 per order, so a missing one points at the shuffle
        // rather than at chance.
        for (quint64 seed = 0; seed < 2000; ++seed)
            orders.insert(idsOf(pick(4, pool, {}, {}, 0, seed)).join(u','));
        QCOMPARE(orders.size(), 24);
    }

    void artistSpacing_data()
    {
        QTest::addColumn<int>("artists");
        QTest::addColumn<int>("perArtist");
        QTest::addColumn<int>("window");
        QTest::newRow("window 3, plenty of artists") << 30 << 10 << 3;
        // With 4 artists and window 3, the three songs before each one rule out all but one
        // artist.
        QTest::newRow("window 3, just enough artists") << 4 << 25 << 3;
        QTest::newRow("window 1") << 2 << 50 << 1;
    }
    void artistSpacing()
    {
        QFETCH(int, artists);
        QFETCH(int, perArtist);
        QFETCH(int, window);
        const auto pool = library(artists, perArtist);
        const QList<Track> picked = pick(artists * perArtist, pool, {}, {}, window);
        QCOMPARE(picked.size(), artists * perArtist);
        // No artist twice within window + 1 consecutive songs, while others remain.
        for (qsizetype i = 0; i + window < picked.size() - window * artists; ++i) {
            // The loop's bound leaves out the end of the list, where the remaining songs may be by
            // too few artists. For 4 artists with 25 songs each and window 3 it is 100 - 3 * 4 =
            // 88, so i stops at 84.
            for (int j = 1; j <= window; ++j)
                QVERIFY2(picked.at(i).artist != picked.at(i + j).artist, qPrintable(u"at %1"_s.arg(i)));
        }
    }

    void spacingGivesWayWhenNoOtherArtist()
    {
        const auto pool = library(1, 12);
        const QList<Track> picked = pick(10, pool);
        QCOMPARE(picked.size(), 10);
        for (const Track &track : picked)
            QCOMPARE(track.artist, u"Artist 0"_s);
    }

    void recentArtistsAvoidedInAnyCase()
    {
        // Two artists; the last heard is the first artist in capitals.
        QList<IndexedTrack> pool;
        for (int i = 0; i < 20; ++i) {
            pool.append(indexed(song(u"s%1"_s.arg(i), [i](Track &t) {
                t.artist = i % 2 ? u"Blur"_s : u"Oasis"_s;
                t.albumArtist = u"Oasis"_s; // album artist plays no part
            })));
        }
        for (quint64 seed = 0; seed < 20; ++seed) {
            // The last entry of the recent list is the latest. With window 1 only "OASIS" is
            // avoided; reading the list from the front would avoid "blur" instead and let Oasis
            // through.
            const QList<Track> picked = pick(1, pool, {}, {u"blur"_s, u"OASIS"_s}, 1, seed);
            QCOMPARE(picked.size(), 1);
            QCOMPARE(picked.front().artist, u"Blur"_s);
        }
        // Window 0: the recent artists do not matter.
        QSet<QString> firstArtists;
        for (quint64 seed = 0; seed < 20; ++seed)
            firstArtists.insert(pick(1, pool, {}, {u"OASIS"_s}, 0, seed).front().artist);
        QCOMPARE(firstArtists.size(), 2);
    }

    void duplicatePoolEntriesPickedOnce()
    {
        auto pool = library(3, 1);
        // Each ID is now in the pool twice, so the 6 entries must still give 3 songs.
        pool += pool;
        const QStringList picked = idsOf(pick(10, pool));
        QCOMPARE(picked.size(), 3);
        QCOMPARE(QSet<QString>(picked.cbegin(), picked.cend()), idsOf(library(3, 1)));
    }

    void inAlbumOrderSorts()
    {
        QCOMPARE(idsOf(QueueSelector::pickInOrder(100, albums(), {}, std::nullopt)), albumOrder);

        // Everything except the title is equal, so the title decides.
        const auto text = [](const QString &title) { return albumSong(u"t"_s, u"a"_s, {}, u"x"_s, 1, 1, title); };
        // Canonically equivalent titles are equal; code points, not UTF-16 units, order.
        QVERIFY(!QueueSelector::inAlbumOrder(text(u"caf\u00e9"_s), text(u"cafe\u0301"_s)));
        // Neither comes before the other, which is how a strict ordering expresses equality; both
        // directions have to be checked.
        QVERIFY(!QueueSelector::inAlbumOrder(text(u"cafe\u0301"_s), text(u"caf\u00e9"_s)));
        // U+FF21 is below U+1F600 as a code point, but the emoji's first UTF-16 unit is 0xD83D,
        // which is below 0xFF21, so comparing units would reverse the pair.
        QVERIFY(QueueSelector::inAlbumOrder(text(u"\uff21"_s), text(u"\U0001F600"_s)));
        // By plain code point "B" (0x42) would come before "a" (0x61); ignoring case puts "apple"
        // first.
        QVERIFY(QueueSelector::inAlbumOrder(text(u"apple"_s), text(u"Banana"_s)));
    }

    void inOrderWalk_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("excluded");
        QTest::addColumn<Track>("after"); // empty id: no after song
        QTest::addColumn<QStringList>("expected");
        const Track none;
        // The pool index is not the album position: at(0) is b10, third in album order, and at(1)
        // is b2-1, the last.
        const Track b10 = albums().at(0).track();
        QTest::newRow("from the start") << 2 << QStringList() << none << QStringList{u"a1"_s, u"b2"_s};
        QTest::newRow("after a song, wrapping round, never the song itself")
            << 100 << QStringList() << b10 << QStringList{u"b12"_s, u"b2-1"_s, u"a1"_s, u"b2"_s};
        QTest::newRow("after the last song: from the first")
            << 2 << QStringList() << albums().at(1).track() << QStringList{u"a1"_s, u"b2"_s};
        QTest::newRow("excluded songs are skipped")
            << 100 << QStringList{u"b12"_s, u"a1"_s} << b10 << QStringList{u"b2-1"_s, u"b2"_s};
        // Track 11 is not in the pool; its tags place it between b10 (track 10) and b12, so the
        // walk starts at b12.
        QTest::newRow("after a song no longer in the pool")
            << 2 << QStringList() << albumSong(u"gone"_s, u"x"_s, u"Beta"_s, u"One"_s, 1, 11)
            << QStringList{u"b12"_s, u"b2-1"_s};
        QTest::newRow("after a song sorting past the end")
            << 1 << QStringList() << albumSong(u"gone"_s, u"Zed"_s, {}, u"Z"_s, 1, 1) << QStringList{u"a1"_s};
        // The tags given here would place the song past the end and make a1 the answer; its ID
        // finds the pool's own a1, so the walk goes on at b2.
        QTest::newRow("after is matched by ID, not by place")
            << 1 << QStringList() << albumSong(u"a1"_s, u"Zed"_s, {}, u"Z"_s, 1, 1) << QStringList{u"b2"_s};
    }
    void inOrderWalk()
    {
        QFETCH(int, count);
        QFETCH(QStringList, excluded);
        QFETCH(Track, after);
        QFETCH(QStringList, expected);
        const auto afterSong = after.id.isEmpty() ? std::nullopt : std::optional<Track>(after);
        const QSet<QString> excluding(excluded.cbegin(), excluded.cend());
        QCOMPARE(idsOf(QueueSelector::pickInOrder(count, albums(), excluding, afterSong)), expected);
    }
};

QTEST_GUILESS_MAIN(TestQueueSelector)
#include "tst_queueselector.moc"
