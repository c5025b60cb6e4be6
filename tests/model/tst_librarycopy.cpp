// A streamed song found as its library copy through the index of versions built at the
// library load: same artist and base title, same album whatever its case, length within
// 2 seconds, a song with stars first.

#include "hooksfixture.h"

using namespace HooksFixture;
using namespace Qt::StringLiterals;

// Each data row describes one streamed song and the id of the library song it should resolve to,
// with an empty id for no match. For every row the test builds the same five songs, loads them
// into a fresh model and compares what findLibraryCopy returns. The five differ in title suffix,
// album, artist, length and stars, so a row passes only when the right rule decides between them.
class TstLibraryCopy : public QObject
{
    Q_OBJECT

private slots:
    void streamedSongFindsItsLibraryCopy_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("album");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("copy");
        QTest::newRow("the copy with stars") << u"Ada feat. Cy"_s << u"Tide (Live)"_s << u"shore"_s << 200.5
                                             << ModelHarness::idOf(1);
        // At 198.5 s the starred copy of 201 s is 2.5 s away and drops out, while song 0 at 200 s
        // is 1.5 s away. Length therefore rules before stars do.
        QTest::newRow("without stars") << u"Ada"_s << u"Tide"_s << u"Shore"_s << 198.5 << ModelHarness::idOf(0);
        QTest::newRow("another album") << u"ADA"_s << u"Tide - Radio Edit"_s << u"Other"_s << 200.0
                                       << ModelHarness::idOf(2);
        QTest::newRow("another artist") << u"Bo"_s << u"Tide"_s << u"Shore"_s << 200.0 << ModelHarness::idOf(4);
        QTest::newRow("the title with its year") << u"Ada"_s << u"Tide"_s << u"Live 2004"_s << 230.0
                                                  << ModelHarness::idOf(3);
        // The lengths nearest to 215 s are 201 and 230, 14 and 15 s away, so nothing qualifies.
        QTest::newRow("longer than every copy") << u"Ada"_s << u"Tide"_s << u"Shore"_s << 215.0 << QString();
        QTest::newRow("another song") << u"Ada"_s << u"Wave"_s << u"Shore"_s << 200.0 << QString();
        QTest::newRow("another artist of that title") << u"Cy"_s << u"Tide"_s << u"Shore"_s << 200.0 << QString();
    }
    void streamedSongFindsItsLibraryCopy()
    {
        QFETCH(QString, artist);
        QFETCH(QString, title);
        QFETCH(QString, album);
        QFETCH(double, duration);
        QFETCH(QString, copy);
        QList<AlbumSong> songs{albumSong(0, u"Tide"_s, u"Shore"_s, u"Ada"_s),
                               albumSong(1, u"Tide [2011 Remaster]"_s, u"SHORE"_s, u"Ada"_s),
                               albumSong(2, u"Tide"_s, u"Other"_s, u"Ada"_s),
                               albumSong(3, u"Tide 2004"_s, u"Live 2004"_s, u"Ada & Bo"_s),
                               albumSong(4, u"Tide"_s, u"Shore"_s, u"Bo"_s)};
        // Entries pair with songs by index, so both lists must keep the same order and size.
        const QList<double> lengths{200.0, 201.0, 200.0, 230.0, 200.0};
        for (qsizetype i = 0; i < songs.size(); ++i)
            songs[i].duration = lengths.at(i);
        // Stars are set before loadedWith because the index is built during the load. At 200.5 s
        // songs 0 and 1 both fit, and this rating makes song 1 win.
        songs[1].rating = 80;
        const auto h = loadedWith(songs);
        // value_or turns a missing result into an empty string, which equals the empty copy of the
        // rows that expect no match.
        QCOMPARE(h->model->findLibraryCopy(artist, title, album, duration).value_or(QString()), copy);
    }
};

QTEST_MAIN(TstLibraryCopy)
#include "tst_librarycopy.moc"
