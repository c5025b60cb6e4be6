/*
 * Checks the text keys that group recordings of one song, and the index built from them.
 * Normalised text is the base: artist keys and base titles cut a credit or title down, a song key
 * joins the two with a bar, and the version index maps song keys to song IDs. The tables follow
 * that order, so when several fail the earliest one is the best place to look. For the index,
 * songs go in as plain string lists and the result comes back as sorted lines, which lets QCOMPARE
 * show a difference as text.
 */
#include "catalogmatcher.h"
#include "discoverkeys.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One song per entry: ID, artist, title.
using Songs = QList<QStringList>;

// The index as sorted lines "key: id id ...", so a failure shows the whole of it.
QStringList lines(const QHash<QString, QStringList> &index)
{
    // A QHash has no fixed iteration order, so the lines are sorted before they are compared. The
    // IDs inside a line stay as they came, because their order is part of what is tested.
    QStringList result;
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        result.append(it.key() + u": "_s + it.value().join(u' '));
    // The space sorts before the colon, so "ada|tide 2004: ..." stands ahead of "ada|tide: ..." in
    // the expected lists.
    result.sort();
    return result;
}

// The three texts go in by position as ID, artist and title. An entry with fewer than three breaks
// the precondition of at().
QList<Discover::VersionSource> sources(const Songs &songs)
{
    QList<Discover::VersionSource> result;
    for (const QStringList &song : songs)
        result.append({song.at(0), song.at(1), song.at(2)});
    return result;
}

} // namespace

// Apart from songKey, the tests here are tables: the _data slot fills the rows and its partner
// runs once for each of them.
class TstDiscoverKeys : public QObject
{
    Q_OBJECT

private slots:
    void normalize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normal");
        QTest::newRow("case") << u"Tide POOL"_s << u"tide pool"_s;
        QTest::newRow("diacritics") << u"Café Olé Ångström"_s << u"cafe ole angstrom"_s;
        // The accent is a separate combining character here, yet the result must equal that of the
        // precomposed letter in the row above.
        QTest::newRow("decomposed diacritic") << u"Cafe\u0301"_s << u"cafe"_s;
        // Unicode lower-casing turns this letter into an i followed by a combining dot. The dot
        // has to go as other accents do, or the word would differ from a plain "istanbul".
        QTest::newRow("capital with a dot above") << u"\u0130stanbul"_s << u"istanbul"_s;
        // Lower-casing alone would leave the sharp s as it is, so this row needs real case
        // folding.
        QTest::newRow("sharp s folds to ss") << u"Straße"_s << u"strasse"_s;
        QTest::newRow("ligature folds to its letters") << u"\uFB01re"_s << u"fire"_s;
        QTest::newRow("apostrophes dropped inside words") << u"Don't Stop, Won\u2019t Stop"_s
                                                          << u"dont stop wont stop"_s;
        // The added word gets its own spaces, so "Rock&Roll" and "Rock & Roll" come out the same.
        QTest::newRow("ampersand read as and") << u"Rock&Roll & Soul"_s << u"rock and roll and soul"_s;
        // Tab, newline and no-break space count as separators like punctuation, and none of them
        // leaves a space at either end.
        QTest::newRow("runs of anything else are one space") << u"  a--b\t\n c!?d\u00A0e  "_s << u"a b c d e"_s;
        QTest::newRow("brackets stay as words") << u"Tide (Live)"_s << u"tide live"_s;
        QTest::newRow("other scripts and symbols separate") << u"Кино \U0001F389 Pop日本"_s << u"pop"_s;
        QTest::newRow("nothing left") << u" -- ' "_s << QString();
        QTest::newRow("unpaired surrogate separates") << u"a"_s + QChar(0xD800) + u"b"_s << u"a b"_s;
    }
    void normalize()
    {
        QFETCH(QString, text);
        QFETCH(QString, normal);
        QCOMPARE(CatalogMatcher::normalize(text), normal);
    }

    void artistKey_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("key");
        QTest::newRow("stop word the") << u"The Lumens"_s << u"lumens"_s;
        QTest::newRow("ampersand") << u"Ada & Bo"_s << u"ada"_s;
        QTest::newRow("vs.") << u"Ada vs. Bo"_s << u"ada"_s;
        QTest::newRow("Vs without a dot") << u"Ada Vs Bo"_s << u"ada"_s;
        QTest::newRow("With, any case") << u"Ada With Bo"_s << u"ada"_s;
        QTest::newRow("and") << u"Ada and the Bos"_s << u"ada"_s;
        QTest::newRow("plus") << u"Ada + Bo"_s << u"ada"_s;
        QTest::newRow("x between names") << u"Ada x Bo"_s << u"ada"_s;
        // The comma comes before the ampersand, so the cut falls there and "Sleet" is lost as
        // well.
        QTest::newRow("the first separator cuts") << u"Rain, Sleet & Snow"_s << u"rain"_s;
        QTest::newRow("feat. and a diacritic") << u"Zoë feat. Max Orr"_s << u"zoe"_s;
        QTest::newRow("FEAT without a dot") << u"Zoë FEAT Max Orr"_s << u"zoe"_s;
        QTest::newRow("featuring") << u"Zoë featuring Max"_s << u"zoe"_s;
        QTest::newRow("slash without spaces") << u"North/South"_s << u"north"_s;
        // A hyphen becomes a space and does not cut. The words are then sorted, so this key equals
        // the one for "Rocket Kid" in the next row.
        QTest::newRow("hyphen joins no artists") << u"Kid-Rocket"_s << u"kid rocket"_s;
        QTest::newRow("word order does not count") << u"Rocket Kid"_s << u"kid rocket"_s;
        QTest::newRow("accents and apostrophe") << u"Sigur Rós"_s << u"ros sigur"_s;
        QTest::newRow("ft. with its dot cuts") << u"Mira ft. Tom"_s << u"mira"_s;
        // Without its dot "ft" does not cut the credit, so Tom stays in the key and just the "ft"
        // itself is dropped.
        QTest::newRow("ft without a dot is only a stop word") << u"Mira ft Tom"_s << u"mira tom"_s;
        // The cut looks at how a word begins, not at the whole word, so "Feathers" is taken for a
        // featuring credit and "big" is left.
        QTest::newRow("a word beginning with feat cuts") << u"Big Feathers"_s << u"big"_s;
        QTest::newRow("a word beginning with vs cuts") << u"Ada Vsevolod"_s << u"ada"_s;
        // These two separators must be whole words, so "Withers" and "Anderson" survive and the
        // three words are sorted.
        QTest::newRow("with and and cut only as whole words") << u"Bill Withers Anderson"_s
                                                              << u"anderson bill withers"_s;
        // The cut falls at the very start and would leave an empty key. The whole credit is used
        // instead, so the artist can still be told from others.
        QTest::newRow("cut to nothing: the whole credit") << u"Featherlight"_s << u"featherlight"_s;
        QTest::newRow("cut to nothing, stop word dropped") << u"X Vibe"_s << u"vibe"_s;
        // The cut leaves "The", which is a stop word and so gives nothing. The key then comes from
        // the whole credit, where "bo" is what remains after the stop words.
        QTest::newRow("only stop words left: the whole credit") << u"The & Bo"_s << u"bo"_s;
        // Here even the whole credit has nothing but stop words, so the key is empty. versionIndex
        // has to cope with such keys.
        QTest::newRow("only stop words") << u"The And"_s << QString();
        QTest::newRow("no Latin letter") << u"Кино"_s << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("repeated word once") << u"Duran Duran"_s << u"duran"_s;
        QTest::newRow("unpaired surrogate") << u"Ada"_s + QChar(0xDC00) + u" & Bo"_s << u"ada"_s;
    }
    void artistKey()
    {
        QFETCH(QString, artist);
        QFETCH(QString, key);
        QCOMPARE(Discover::artistKey(artist), key);
    }

    void baseTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("base");
        QTest::newRow("round brackets") << u"Tide (Live)"_s << u"tide"_s;
        QTest::newRow("square brackets") << u"Tide [2011 Remaster]"_s << u"tide"_s;
        QTest::newRow("several parts") << u"Tide (Live) [Remastered] Again"_s << u"tide again"_s;
        // Without a closing bracket there is no part to remove, so the word stays and the bracket
        // alone becomes a space.
        QTest::newRow("unclosed bracket stays") << u"Tide (Live"_s << u"tide live"_s;
        // The part opens at the square bracket and closes at the next closing one. The round
        // bracket inside it is removed too, and the last one is plain punctuation.
        QTest::newRow("a part ends at its first closing bracket") << u"Tide [Live (2011] Mix)"_s << u"tide mix"_s;
        QTest::newRow("bracketed featuring") << u"Tide (feat. Bo)"_s << u"tide"_s;
        QTest::newRow("feat. tail") << u"Tide feat. Bo & Cy"_s << u"tide"_s;
        QTest::newRow("Feat tail without a dot") << u"Tide Feat Bo"_s << u"tide"_s;
        QTest::newRow("ft. tail") << u"Tide ft. Bo"_s << u"tide"_s;
        QTest::newRow("ft without a dot stays") << u"Tide ft Bo"_s << u"tide ft bo"_s;
        QTest::newRow("featuring tail") << u"Tide featuring Bo"_s << u"tide"_s;
        QTest::newRow("feat inside a word stays") << u"Defeat Me"_s << u"defeat me"_s;
        // Titles are stricter than artist credits: "feat" needs a space or dot after it, so this
        // word is kept whole while "Big Feathers" is cut as an artist.
        QTest::newRow("feat not followed by a space stays") << u"Featherweight"_s << u"featherweight"_s;
        QTest::newRow("dash tail") << u"Tide - Live at the Dome"_s << u"tide"_s;
        QTest::newRow("en dash tail") << u"Tide \u2013 2011 Remaster"_s << u"tide"_s;
        QTest::newRow("the first dash starts the tail") << u"Tide - Part 1 - Edit"_s << u"tide"_s;
        QTest::newRow("hyphen inside a word") << u"Tide-Pool"_s << u"tide pool"_s;
        // A dash starts a tail only with a space on both sides. Otherwise it is an ordinary
        // separator, as in "Tide-Pool".
        QTest::newRow("dash without a space after it") << u"Tide -Live"_s << u"tide live"_s;
        QTest::newRow("ampersand") << u"Rock & Roll"_s << u"rock and roll"_s;
        QTest::newRow("apostrophe and diacritic") << u"Don’t Say Olé (Radio Edit)"_s << u"dont say ole"_s;
        QTest::newRow("only decoration") << u"(Intro)"_s << QString();
        QTest::newRow("unpaired surrogate") << QChar(0xD800) + u"Tide (Live)"_s << u"tide"_s;
    }
    void baseTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, base);
        QCOMPARE(CatalogMatcher::baseTitle(title), base);
    }

    void songKey()
    {
        QCOMPARE(Discover::songKey(u"Ada & Bo"_s, u"Tide (Live)"_s), u"ada|tide"_s);
        // Both halves come out empty and the bar stays, so a song key has the same shape for any
        // input.
        QCOMPARE(Discover::songKey(u"The"_s, u"(Intro)"_s), u"|"_s);
    }

    void versionIndex_data()
    {
        QTest::addColumn<Songs>("songs");
        QTest::addColumn<QStringList>("index");
        // The first two share the key "ada|tide" once the second artist and the brackets are gone.
        // The third has the key "ada|tide 2004".
        const QStringList live{u"1"_s, u"Ada & Bo"_s, u"Tide (Live)"_s};
        const QStringList plain{u"2"_s, u"Ada"_s, u"Tide"_s};
        const QStringList year{u"3"_s, u"Ada"_s, u"Tide 2004"_s};

        // Taking the year off the third key gives "ada|tide", which exists, so the groups join.
        // Each of the two keys then lists all three songs.
        QTest::newRow("versions share a key, a year joins it")
            << Songs{live, plain, year} << QStringList{u"ada|tide 2004: 1 2 3"_s, u"ada|tide: 1 2 3"_s};
        QTest::newRow("input order within a key") << Songs{plain, live} << QStringList{u"ada|tide: 2 1"_s};
        // Nobody has the key "ada|tide" here, so there is nothing to join, and the shortened key
        // is not added to the index.
        QTest::newRow("no key without the year: alone") << Songs{year} << QStringList{u"ada|tide 2004: 3"_s};
        QTest::newRow("another artist is another key")
            << Songs{plain, {u"4"_s, u"Bo"_s, u"Tide 2004"_s}} << QStringList{u"ada|tide: 2"_s, u"bo|tide 2004: 4"_s};
        QTest::newRow("two digits join")
            << Songs{plain, {u"4"_s, u"Ada"_s, u"Tide 99"_s}} << QStringList{u"ada|tide 99: 2 4"_s, u"ada|tide: 2 4"_s};
        // The songs under the key without a year come first, then those of the year keys in key
        // order: 2, then 6 for 1999, 3 for 2004 and 5 for 2011. The input order, which starts with
        // 5, does not carry over between keys.
        QTest::newRow("several years, in key order")
            << Songs{{u"5"_s, u"Ada"_s, u"Tide 2011"_s}, plain, year, {u"6"_s, u"Ada"_s, u"Tide 1999"_s}}
            << QStringList{u"ada|tide 1999: 2 6 3 5"_s, u"ada|tide 2004: 2 6 3 5"_s, u"ada|tide 2011: 2 6 3 5"_s,
                           u"ada|tide: 2 6 3 5"_s};
        // "Tide 19 99" loses 99 and then 19, so the shortening has to go on until it reaches
        // "ada|tide". Stopping after one step would split the group.
        QTest::newRow("a year of a year joins the year-less key")
            << Songs{plain, {u"4"_s, u"Ada"_s, u"Tide 19"_s}, {u"5"_s, u"Ada"_s, u"Tide 19 99"_s}}
            << QStringList{u"ada|tide 19 99: 2 4 5"_s, u"ada|tide 19: 2 4 5"_s, u"ada|tide: 2 4 5"_s};
        // One and three digits are no year, and 1899 and 2100 lie just outside the four-digit
        // years that join.
        QTest::newRow("other numbers are no year")
            << Songs{plain, {u"4"_s, u"Ada"_s, u"Tide 123"_s}, {u"5"_s, u"Ada"_s, u"Tide 1899"_s},
                     {u"6"_s, u"Ada"_s, u"Tide 2100"_s}, {u"7"_s, u"Ada"_s, u"Tide 7"_s}}
            << QStringList{u"ada|tide 123: 4"_s, u"ada|tide 1899: 5"_s, u"ada|tide 2100: 6"_s, u"ada|tide 7: 7"_s,
                           u"ada|tide: 2"_s};
        // Without its year the first title would be empty, and "ada|" does exist because of
        // "(Intro)". They must not join, for an empty title says nothing about the song.
        QTest::newRow("a title that is only a year")
            << Songs{{u"4"_s, u"Ada"_s, u"1999"_s}, {u"5"_s, u"Ada"_s, u"(Intro)"_s}}
            << QStringList{u"ada|1999: 4"_s, u"ada|: 5"_s};
        // Both artists give an empty key although they have nothing in common. Joining on it would
        // mix unrelated artists, so each song stays under its own key.
        QTest::newRow("an empty artist key is never joined")
            << Songs{{u"4"_s, u"The"_s, u"Tide"_s}, {u"5"_s, u"Кино"_s, u"Tide 2004"_s}}
            << QStringList{u"|tide 2004: 5"_s, u"|tide: 4"_s};
        QTest::newRow("empty library") << Songs{} << QStringList{};
    }
    void versionIndex()
    {
        QFETCH(Songs, songs);
        QFETCH(QStringList, index);
        // Compares whole lists, so a surplus key fails as much as a missing one.
        QCOMPARE(lines(Discover::versionIndex(sources(songs))), index);
    }
};

// No test here needs a window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TstDiscoverKeys)
#include "tst_discoverkeys.moc"
