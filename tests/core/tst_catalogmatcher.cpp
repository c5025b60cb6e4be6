/*
 * Checks how CatalogMatcher compares a library track with catalogue candidates, from cleaned-up
 * text to the choice of one candidate. Table tests fix the text forms and word similarities first,
 * then the version markers, then the score and confidence, and last the ranking that rests on
 * them. A data slot puts inputs and expected results into named columns, and the slot of the same
 * name fetches them and calls the matcher. Small builders make the tracks and candidates, so a row
 * states little more than texts, length and year. No state passes from one test to another.
 */
#include "catalogmatcher.h"
#include "track.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The ID is the same for each track built here: results are told apart by the candidate's ID, not
// by the track's.
Track song(const QString &title, const QString &artist, const QString &album, double duration)
{
    Track t;
    t.id = u"00000000000000AA"_s;
    t.title = title;
    t.artist = artist;
    t.album = album;
    t.duration = duration;
    return t;
}

// A length or year of nullopt means unknown, which is not the same as a wrong value: an unknown
// length costs part of the score, one too far off rejects the candidate. The braces fill the
// members by position, so a change in the member order of CatalogCandidate must be followed here.
CatalogCandidate candidate(const QString &id, const QString &title, const QString &artist, const QString &album,
                           std::optional<double> duration, std::optional<int> year = std::nullopt)
{
    return CatalogCandidate{id, title, artist, album, duration, year, std::nullopt, std::nullopt, std::nullopt};
}

// Turns the marker set into its raw texts in the order toList() gives. The expected lists in
// markers_data() must be written in that same order, for the comparison there is order-sensitive.
QStringList names(VersionMarkers markers)
{
    QStringList list;
    for (VersionMarker m : markers.toList())
        list.append(toRaw(m));
    return list;
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot ending in _data first to fill the table
// for its partner. A test without such a slot, like the tie-break case at the end, runs once.
class TstCatalogMatcher : public QObject
{
    Q_OBJECT

private slots:
    void texts_data()
    {
        // The operation text picks the function under test, and input holds its arguments in call
        // order. The number of entries differs: one for normalize and strip, two for key and
        // searchTerm, three for libraryKey.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QString>("expected");
        // Three rules in one text: apostrophes vanish without leaving a gap, the ampersand becomes
        // a word, and the slash becomes a space.
        QTest::newRow("normalise punctuation and ampersand")
            << u"normalize"_s << QStringList{u"Rock’n’Roll & Blues/Soul"_s} << u"rocknroll and blues soul"_s;
        QTest::newRow("strip remaster note") << u"strip"_s << QStringList{u"Song Title (2011 Remaster)"_s}
                                             << u"song title"_s;
        QTest::newRow("strip dash tail") << u"strip"_s << QStringList{u"Song Title - Live"_s} << u"song title"_s;
        QTest::newRow("strip featuring") << u"strip"_s << QStringList{u"Song Title feat. Somebody"_s}
                                         << u"song title"_s;
        QTest::newRow("strip brackets only") << u"strip"_s << QStringList{u"(Intro) [Live]"_s} << QString();
        // makeKey takes the artist first. "The" and the "and" made from the ampersand drop out,
        // and the bracketed "(Mono)" goes with the title's decorations.
        QTest::newRow("key drops stop words and sorts")
            << u"key"_s << QStringList{u"The Band & Friends"_s, u"Song Title (Mono)"_s} << u"band friends|song title"_s;
        // libraryKey takes the title first, unlike makeKey, and keeps both "live" and "the". An
        // empty album still leaves its bar at the end, so the key has three parts whatever is
        // missing.
        QTest::newRow("library key keeps every part")
            << u"libraryKey"_s << QStringList{u"Song (Live)"_s, u"The Band"_s, u""_s} << u"song live|the band|"_s;
        QTest::newRow("search term keeps the artist's stop words")
            << u"searchTerm"_s << QStringList{u"Song Title (Live)"_s, u"The Band"_s} << u"song title the band"_s;
    }
    void texts()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, input);
        QFETCH(QString, expected);
        QString actual;
        // An operation not named in this chain ends in the searchTerm branch, which reads two
        // inputs, so a new operation needs its own branch before the last one.
        if (operation == u"normalize")
            actual = CatalogMatcher::normalize(input.at(0));
        else if (operation == u"strip")
            actual = CatalogMatcher::stripDecorations(input.at(0));
        else if (operation == u"key")
            actual = CatalogMatcher::makeKey(input.at(0), input.at(1));
        else if (operation == u"libraryKey")
            actual = CatalogMatcher::libraryKey(input.at(0), input.at(1), input.at(2));
        else
            actual = CatalogMatcher::searchTerm(song(input.at(0), input.at(1), {}, 0));
        QCOMPARE(actual, expected);
    }

    void similarities_data()
    {
        QTest::addColumn<bool>("artist");
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("similarity");
        QTest::newRow("title without spaces") << false << u"Break Even"_s << u"Breakeven"_s << 1.0;
        QTest::newRow("title with a dash tail") << false << u"Song Title"_s << u"Song Title - Remastered 2015"_s << 1.0;
        // Both titles lose everything with their brackets. Two empty remainders count as equal,
        // although A and B differ.
        QTest::newRow("titles of brackets only") << false << u"(A)"_s << u"[B]"_s << 1.0;
        // Two shared words out of three different ones give 2/3.
        QTest::newRow("title words") << false << u"Blue Sky Morning"_s << u"Blue Sky"_s << 2.0 / 3.0;
        QTest::newRow("artist stop word") << true << u"The Band"_s << u"Band"_s << 1.0;
        // Plain word overlap would give 2/3 here, from some and artist shared out of some, artist
        // and other. An artist wholly contained in the longer credit gets 0.9 instead.
        QTest::newRow("artist subset") << true << u"Some Artist"_s << u"Some Artist & Other Artist"_s << 0.9;
        // With the stop words gone nothing is left of the first artist, and that matches nobody.
        // Empty titles, by contrast, match each other.
        QTest::newRow("artist of stop words only") << true << u"The And"_s << u"Band"_s << 0.0;
        QTest::newRow("artists apart") << true << u"Ada Bo"_s << u"Ada Cy"_s << 1.0 / 3.0;
    }
    void similarities()
    {
        QFETCH(bool, artist);
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, similarity);
        const double actual = artist ? CatalogMatcher::artistSimilarity(a, b) : CatalogMatcher::titleSimilarity(a, b);
        // The fractions are not exact in binary, so the comparison allows a tiny difference, and a
        // failure prints the value that came out.
        QVERIFY2(qAbs(actual - similarity) < 1e-9, qPrintable(QString::number(actual)));
    }

    void markers_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QStringList>("markers");
        // Two bracketed parts give two markers, one from each.
        QTest::newRow("club mix remastered") << u"Song (Club Mix) [Remastered]"_s << QString()
                                             << QStringList{u"mix"_s, u"remaster"_s};
        QTest::newRow("dash live") << u"Song - Live"_s << QString() << QStringList{u"live"_s};
        QTest::newRow("album live at") << u"Song"_s << u"Live at The Hall"_s << QStringList{u"live"_s};
        // An album called just "Live", or starting with "Live at", marks its song as live. "Live
        // Wire" in the next row does not, so the word alone is not enough.
        QTest::newRow("album live") << u"Song"_s << u"Live"_s << QStringList{u"live"_s};
        QTest::newRow("album live wire") << u"Song"_s << u"Live Wire"_s << QStringList{};
        // Without brackets or a dash before it, "Live" is part of the title proper and gives no
        // marker.
        QTest::newRow("title live forever") << u"Live Forever"_s << QString() << QStringList{};
        QTest::newRow("seven inch and radio edit") << u"Song (7\" Radio Edit)"_s << QString() << QStringList{u"edit"_s};
        QTest::newRow("unplugged demo") << u"Song [Unplugged Demo]"_s << QString()
                                        << QStringList{u"acoustic"_s, u"demo"_s};
    }
    void markers()
    {
        QFETCH(QString, title);
        QFETCH(QString, album);
        QFETCH(QStringList, markers);
        QCOMPARE(names(CatalogMatcher::versionMarkers(title, album)), markers);
    }

    void scoreAndConfidence_data()
    {
        QTest::addColumn<Track>("track");
        QTest::addColumn<CatalogCandidate>("candidate");
        QTest::addColumn<double>("score"); // negative: rejected
        QTest::addColumn<int>("confidence"); // -1: none
        const Track plain = song(u"Song"_s, u"Ada"_s, u"Album"_s, 200);
        QTest::newRow("identical") << plain << candidate(u"1"_s, u"Song"_s, u"Ada"_s, u"Album"_s, 201.0) << 1.0
                                   << int(MatchConfidence::sure);
        // Two missing albums prove nothing, so the score stays 0.1 below that of the identical
        // pair, yet it still counts as sure.
        QTest::newRow("both albums empty") << song(u"Song"_s, u"Ada"_s, {}, 200)
                                           << candidate(u"1"_s, u"Song"_s, u"Ada"_s, {}, 200.0) << 0.9
                                           << int(MatchConfidence::sure);
        QTest::newRow("31 s apart") << plain << candidate(u"1"_s, u"Song"_s, u"Ada"_s, u"Album"_s, 231.0) << -1.0
                                    << -1;
        // A version mismatch takes 0.25 off an otherwise perfect match and brings the confidence
        // down to unverified.
        QTest::newRow("live against studio") << song(u"Song (Live)"_s, u"Ada"_s, u"Album"_s, 200)
                                             << candidate(u"1"_s, u"Song"_s, u"Ada"_s, u"Album"_s, 200.0) << 0.75
                                             << int(MatchConfidence::unverified);
        QTest::newRow("remaster not counted") << plain
                                              << candidate(u"1"_s, u"Song (Remastered 2009)"_s, u"Ada"_s,
                                                           u"Album"_s, 199.0)
                                              << 1.0 << int(MatchConfidence::sure);
        // The score of 0.925 is higher than the 0.9 that is sure in the row with empty albums. So
        // it is the missing length, not the score, that holds the confidence at likely.
        QTest::newRow("unknown length is likely at best") << plain
                                                          << candidate(u"1"_s, u"Song"_s, u"Ada"_s, u"Album"_s,
                                                                       std::nullopt)
                                                          << 0.925 << int(MatchConfidence::likely);
        QTest::newRow("other artist") << plain << candidate(u"1"_s, u"Song"_s, u"Cy"_s, u"Other"_s, 200.0) << 0.6
                                      << int(MatchConfidence::unverified);
        // A very low score is still a score: the candidate is not rejected as in the 31 s row, it
        // merely earns no confidence. Title, artist and album all differ, and 0.15 is what the
        // equal length leaves.
        QTest::newRow("nothing alike") << plain << candidate(u"1"_s, u"Tune"_s, u"Cy"_s, u"Other"_s, 200.0) << 0.15
                                       << -1;
    }
    void scoreAndConfidence()
    {
        QFETCH(Track, track);
        QFETCH(CatalogCandidate, candidate);
        QFETCH(double, score);
        QFETCH(int, confidence);
        const auto actual = CatalogMatcher::score(candidate, track);
        // A rejected candidate has no score at all, and rank() must not bring it back even when it
        // is the sole one offered. The return matters, because the code below reads the optional.
        if (score < 0) {
            QVERIFY(!actual);
            QVERIFY(!CatalogMatcher::rank({candidate}, track));
            return;
        }
        QVERIFY(actual);
        QVERIFY2(qAbs(*actual - score) < 1e-9, qPrintable(QString::number(*actual)));
        const auto sureness = CatalogMatcher::confidence(candidate, track, *actual);
        QCOMPARE(sureness ? int(*sureness) : -1, confidence);
    }

    void rank_data()
    {
        QTest::addColumn<QList<CatalogCandidate>>("candidates");
        QTest::addColumn<QString>("chosen"); // empty: none
        const auto c = [](const QString &id, const QString &title, double length, std::optional<int> year) {
            return candidate(id, title, u"Ada"_s, u"Album"_s, length, year);
        };
        QTest::newRow("empty") << QList<CatalogCandidate>{} << QString();
        // Both have the same year, and the remaster comes first in the list, so neither the year
        // nor the input order can put the plain version ahead. The marker has to decide.
        QTest::newRow("original before a higher remaster")
            << QList<CatalogCandidate>{c(u"1"_s, u"Song (Remastered)"_s, 200, 2009), c(u"2"_s, u"Song"_s, 201, 2009)}
            << u"2"_s;
        QTest::newRow("earlier year wins near the top")
            << QList<CatalogCandidate>{c(u"1"_s, u"Song"_s, 200, 1999), c(u"2"_s, u"Song"_s, 200, 1985)} << u"2"_s;
        // An unknown year must not beat a known one, so 2001 wins although the other candidate
        // comes first.
        QTest::newRow("missing year counts as later")
            << QList<CatalogCandidate>{c(u"1"_s, u"Song"_s, 200, std::nullopt), c(u"2"_s, u"Song"_s, 200, 2001)}
            << u"2"_s;
        QTest::newRow("full tie keeps the first")
            << QList<CatalogCandidate>{c(u"1"_s, u"Song"_s, 200, 2001), c(u"2"_s, u"Song"_s, 200, 2001)} << u"1"_s;
        // The year decides between close scores alone. A length 20 s off costs the 1970 release so
        // much that its earlier year no longer helps.
        QTest::newRow("outside the band the best wins")
            << QList<CatalogCandidate>{c(u"1"_s, u"Song"_s, 220, 1970), c(u"2"_s, u"Song"_s, 200, 2001)} << u"2"_s;
        QTest::newRow("rejected candidates drop out")
            << QList<CatalogCandidate>{c(u"1"_s, u"Song"_s, 400, 1970)} << QString();
    }
    void rank()
    {
        QFETCH(QList<CatalogCandidate>, candidates);
        QFETCH(QString, chosen);
        const auto result = CatalogMatcher::rank(candidates, song(u"Song"_s, u"Ada"_s, u"Album"_s, 200));
        QCOMPARE(result ? result->candidate.id : QString(), chosen);
    }

    void tieBreakBelowThresholdGivesNothing()
    {
        // Both near the top; the earlier release scores below 0.55 and is still the choice.
        const Track t = song(u"Blue Song"_s, u"Ada"_s, u"Album"_s, 200);
        // The candidates differ in album and year only. "Album W X Y" shares a word with the
        // track's album and "Other" shares none, which puts the first slightly higher, while 1990
        // makes the second the preferred release.
        const QList<CatalogCandidate> list{candidate(u"1"_s, u"Blue"_s, u"Ada Bo"_s, u"Album W X Y"_s, 210.0, 2001),
                                           candidate(u"2"_s, u"Blue"_s, u"Ada Bo"_s, u"Other"_s, 210.0, 1990)};
        // These two checks guard the setup: one score must lie just above 0.55 and the other below
        // it. If the weights change and they fail, the texts need new values before the last check
        // means anything.
        const double top = *CatalogMatcher::score(list.at(0), t);
        QVERIFY(top >= 0.55 && top < 0.58);
        QVERIFY(*CatalogMatcher::score(list.at(1), t) < 0.55);
        // The threshold applies to the candidate the tie-break chose. rank() does not fall back to
        // the first one, though that would have passed.
        QVERIFY(!CatalogMatcher::rank(list, t));
    }
};

// Starts the tests with a QCoreApplication and no GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstCatalogMatcher)
#include "tst_catalogmatcher.moc"
