// The library search: which songs match the typed words, their ranking and the caps,
// and the model's search following changes of the library.

#include "hooksfixture.h"

#include "librarysearch.h"

using namespace HooksFixture;

namespace {

// Small libraries are built in memory, indexed by LibrarySearch and queried, and the titles found
// are compared in order with the expected ones. The helpers make songs with unique ids, key them
// by id and reduce results to titles. The last test goes through a loaded AppModel instead, where
// a song is renamed and searched for again without any explicit call to index.
Track song(const QString &title, const QString &artist, const QString &album, int rating = 0)
{
    // The counter lives as long as the program, so ids stay unique across data rows too. Songs
    // with equal titles, such as the three named Believe, would otherwise replace one another in
    // the hash.
    static int next = 0;
    Track track;
    // The number becomes 16 uppercase hexadecimal digits padded with zeros: the tenth song gets
    // 000000000000000A.
    track.id = QStringLiteral("%1").arg(++next, 16, 16, QLatin1Char('0')).toUpper();
    track.title = title;
    track.artist = artist;
    track.album = album;
    track.rating = rating;
    return track;
}

QHash<QString, Track> libraryOf(const QList<Track> &songs)
{
    QHash<QString, Track> tracks;
    for (const Track &track : songs)
        tracks.insert(track.id, track);
    return tracks;
}

// Keeps the order of the results, so comparing the titles also checks the ranking.
QStringList titlesOf(const QList<Track> &tracks)
{
    QStringList titles;
    for (const Track &track : tracks)
        titles.append(track.title);
    return titles;
}

} // namespace

class TstLibrarySearch : public QObject
{
    Q_OBJECT

private slots:
    void matchesAndRanking_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        // Titles that begin with the first word lead, then more stars, then titles in
        // plain order (capitals first); words match inside words and in any field.
        QTest::newRow("two letters") << QStringLiteral("be")
                                     << QStringList{"Believe", "belong", "Believe", "Be My Baby", "Believe", "Maybe",
                                                    "Let It Be", "Alpha"};
        QTest::newRow("typed in capitals, tabs trimmed") << QStringLiteral("\tBELIEVE ")
                                                         << QStringList{"Believe", "Believe", "Believe"};
        // The words may come from different fields: one song has Cher as artist, the other has it
        // in the album name. The third Believe contains no "cher" and stays out.
        QTest::newRow("every word, in any field")
            << QStringLiteral("cher believe") << QStringList{"Believe", "Believe"};
        // Many titles contain a b, so the empty result comes from the length of the trimmed text
        // and not from a lack of matches.
        QTest::newRow("one letter after trimming") << QStringLiteral("  b  ") << QStringList();
        QTest::newRow("accents are not folded") << QStringLiteral("cafe") << QStringList{"Cafe Society"};
        QTest::newRow("nothing matches") << QStringLiteral("zzz") << QStringList();
    }
    void matchesAndRanking()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        // The hash has no fixed order, so the expected order can come only from the ranking. For
        // "be", the titles starting with it run by rating 100, 100, 40, 0, 0, and Maybe follows
        // them despite its 100.
        const QHash<QString, Track> library = libraryOf({
            song(QStringLiteral("Be My Baby"), QStringLiteral("The Ronettes"), QStringLiteral("Presenting")),
            song(QStringLiteral("Believe"), QStringLiteral("Cher"), QStringLiteral("Believe"), 100),
            song(QStringLiteral("Believe"), QStringLiteral("Other"), QStringLiteral("Cher Tribute"), 40),
            song(QStringLiteral("Believe"), QStringLiteral("Other"), QStringLiteral("Hits")),
            song(QStringLiteral("belong"), QStringLiteral("Someone"), QStringLiteral("X"), 100),
            song(QStringLiteral("Maybe"), QStringLiteral("Someone"), QStringLiteral("X"), 100),
            song(QStringLiteral("Let It Be"), QStringLiteral("The Beatles"), QStringLiteral("Let It"), 60),
            song(QStringLiteral("Alpha"), QStringLiteral("Bebop Band"), QStringLiteral("Y")),
            song(QStringLiteral("Café"), QStringLiteral("Duo"), QStringLiteral("Z")),
            song(QStringLiteral("Cafe Society"), QStringLiteral("Trio"), QStringLiteral("Z")),
            song(QStringLiteral("Zed"), QStringLiteral("Nobody"), QStringLiteral("Sub")),
        });
        LibrarySearch search;
        search.index(library);
        QCOMPARE(titlesOf(search.search(text, library)), titles);
    }

    // "İzmir İzmir" grows from 11 to 13 characters in lowercase. Positions computed from the
    // original lengths would be two short for songs stored after it.
    void capitalsThatLowercaseLonger()
    {
        // "İ" lowercases to two characters: the songs after it must still be found whole.
        const QHash<QString, Track> library = libraryOf({
            song(QStringLiteral("İzmir İzmir"), QStringLiteral("A"), QStringLiteral("B")),
            song(QStringLiteral("Berlin"), QStringLiteral("C"), QStringLiteral("D")),
            song(QStringLiteral("Paris"), QStringLiteral("E"), QStringLiteral("Fİ")),
        });
        LibrarySearch search;
        search.index(library);
        QCOMPARE(titlesOf(search.search(QStringLiteral("berlin"), library)), QStringList{"Berlin"});
        QCOMPARE(titlesOf(search.search(QStringLiteral("zmir"), library)), QStringList{"İzmir İzmir"});
        // The words sit in the title and the artist of one song, so a match must cover the fields
        // of that song together.
        QCOMPARE(titlesOf(search.search(QStringLiteral("paris e"), library)), QStringList{"Paris"});
        // No song contains an x, so finding "berlin" alone must not be enough.
        QCOMPARE(titlesOf(search.search(QStringLiteral("berlin x"), library)), QStringList());
    }

    void atMostSixtyResults_data()
    {
        QTest::addColumn<int>("matching");
        QTest::addColumn<int>("results");
        QTest::newRow("fewer than the cap") << 59 << 59;
        // Far more songs match than may be returned, so the list must be cut to 60 and still be in
        // order of stars.
        QTest::newRow("more than the scan keeps") << 500 << 60;
    }
    void atMostSixtyResults()
    {
        QFETCH(int, matching);
        QFETCH(int, results);
        QList<Track> songs;
        // Ratings cycle through 0, 20, 40, 60, 80 and 100, which mixes them in the input and
        // leaves the sorting to the search.
        for (int i = 0; i < matching; ++i)
            songs.append(song(QStringLiteral("Tune %1").arg(i), QStringLiteral("A"), QStringLiteral("B"), (i % 6) * 20));
        // This song does not contain "tune". With 59 matches the library holds 60 songs, so
        // returning the whole library would fail the count.
        songs.append(song(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("B")));
        const QHash<QString, Track> library = libraryOf(songs);
        LibrarySearch search;
        search.index(library);
        const QList<Track> found = search.search(QStringLiteral("tune"), library);
        QCOMPARE(found.size(), results);
        // Compares each result with the one before it; equal stars are allowed, since many songs
        // share a rating.
        for (qsizetype i = 1; i < found.size(); ++i)
            QVERIFY(found.at(i - 1).stars() >= found.at(i).stars());
    }

    void theModelSearchFollowsTheLibrary()
    {
        ModelHarness h;
        h.load();
        AppModel &model = *h.model;
        // Searching before the edit proves the old title is found at first, so its later absence
        // can be put down to the rename.
        QCOMPARE(titlesOf(model.searchLibrary(QStringLiteral("song 5"))), QStringList{"Song 5"});
        // The tags as loaded serve as the starting point, and saveSongInfo gets them beside the
        // edited copy, which differs only in its title.
        SongMetadata::SongEdit original = h.run(SongMetadata::load(ModelHarness::idOf(5))).edit;
        SongMetadata::SongEdit edited = original;
        edited.title = QStringLiteral("Renamed");
        h.run(model.saveSongInfo(edited, original, ModelHarness::idOf(5)));
        // The old title must be gone as well as the new one found; an index that only added the
        // renamed song would fail here.
        QCOMPARE(titlesOf(model.searchLibrary(QStringLiteral("song 5"))), QStringList());
        QCOMPARE(titlesOf(model.searchLibrary(QStringLiteral("renamed"))), QStringList{"Renamed"});
        QCOMPARE(model.searchLibraryList(QStringLiteral("renamed")).size(), 1);
    }
};

QTEST_MAIN(TstLibrarySearch)
#include "tst_librarysearch.moc"
