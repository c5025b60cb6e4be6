/*
 * Checks the rules behind Discover as plain function calls on hand-built candidates, with no
 * engine and no catalogue. The tests follow the way of a song: options are read from JSON,
 * findings of several sources are merged, unsuitable ones are left out with a reason, the rest are
 * scored, and rank splits them into a list and a reserve. DiscoverOptions holds the user's
 * settings and DiscoverContext what is known of seeds, library and dislikes; both are passed in by
 * the test. The tests share no state, so they can run alone or in another order.
 */
#include "discoverfixture.h"
#include "discoverkeys.h"
#include "discoveroptions.h"
#include "discoverranking.h"
#include "catalogmatcher.h"

#include <QTest>

#include <random>

using namespace Qt::StringLiterals;
using namespace DiscoverFixture;

namespace {
// Keeps order and repeats, so that a test can compare the exact sequence of artists.
QStringList artistsOf(const QList<DiscoverCandidate> &list)
{
    QStringList artists;
    for (const DiscoverCandidate &c : list)
        artists.append(c.song.artist);
    return artists;
}
// Keeps the order of the list; a test that cares just about membership has to sort the result
// first.
QStringList idsOf(const QList<DiscoverCandidate> &list)
{
    QStringList ids;
    for (const DiscoverCandidate &c : list)
        ids.append(c.id());
    return ids;
}
} // namespace

class TestDiscoverCore : public QObject
{
    Q_OBJECT
private slots:
    void optionsJson()
    {
        // The stored word for the enum value familiar is "known", and "new" further down stands
        // for fresh. The JSON words and the enum names are therefore not interchangeable.
        const auto known = DiscoverOptions::fromJson(R"({"familiarity":"known","popularity":"deep","length":50})");
        QVERIFY(known);
        QCOMPARE(known->familiarity, DiscoverOptions::Familiarity::familiar);
        QCOMPARE(known->popularity, DiscoverOptions::Popularity::deep);
        QCOMPARE(known->length, 50);
        QVERIFY(!known->eraYears && !known->minStars);

        // The enum's own name is not a stored word, so the whole text is refused rather than read
        // with a default.
        QVERIFY(!DiscoverOptions::fromJson(R"({"familiarity":"familiar","popularity":"deep","length":50})"));
        // The length is required and must be a number: leaving it out or giving it as text fails
        // the parse.
        QVERIFY(!DiscoverOptions::fromJson(R"({"familiarity":"mix","popularity":"deep"})"));
        QVERIFY(!DiscoverOptions::fromJson(R"({"familiarity":"mix","popularity":"deep","length":"50"})"));
        // An optional field may be absent, but one of the wrong type refuses the whole text
        // instead of being dropped quietly.
        QVERIFY(!DiscoverOptions::fromJson(R"({"familiarity":"mix","popularity":"deep","length":5,"eraYears":"3"})"));
        // An explicit null counts as absent, unlike the text value above.
        const auto nullEra = DiscoverOptions::fromJson(R"({"familiarity":"new","popularity":"hits","length":10,"eraYears":null,"minStars":3})");
        QVERIFY(nullEra);
        QCOMPARE(nullEra->familiarity, DiscoverOptions::Familiarity::fresh);
        QVERIFY(!nullEra->eraYears);
        QCOMPARE(nullEra->minStars, 3);

        // Unset optional fields are left out of the JSON altogether, not written as null.
        const QByteArray plain = DiscoverOptions().toJson();
        QVERIFY(!plain.contains("eraYears") && !plain.contains("minStars"));
        DiscoverOptions full;
        full.eraYears = 5;
        full.minStars = 3;
        // The round trip compares an optional with a value, so a failed parse fails here too.
        QCOMPARE(DiscoverOptions::fromJson(full.toJson()), full);
        DiscoverOptions other = full;
        // Resetting one optional field must make the options unequal, or a change of the star
        // limit could pass unnoticed.
        other.minStars.reset();
        QVERIFY(!(other == full));
    }

    void sourcesAndFormulas()
    {
        // A candidate keeps its sources in a set, which has no order of its own; sorting gives
        // them a fixed one.
        QCOMPARE(sortedSources({DiscoverSource::library, DiscoverSource::seedArtist, DiscoverSource::appleSimilar,
                                DiscoverSource::lastfm}),
                 (QList<DiscoverSource>{DiscoverSource::appleSimilar, DiscoverSource::lastfm, DiscoverSource::library,
                                        DiscoverSource::seedArtist}));
        // The three values fit 0.45 + 0.4 × share, where the share is the first number over the
        // second: 0.5 of 1 gives 0.45 + 0.2 = 0.65. A best value of 0 counts as share 0 instead of
        // dividing by it, and a share above 1 is cut to 1, so 2 of 1 gives 0.85.
        QCOMPARE(Discover::lastFMSimilarity(0.3, 0), 0.45);
        QCOMPARE(Discover::lastFMSimilarity(0.5, 1), 0.65);
        QCOMPARE(Discover::lastFMSimilarity(2, 1), 0.85);
        // No plays gives no popularity rather than 0, and so does a maximum of 1, whose logarithm
        // is 0 and could not be divided by.
        QVERIFY(!Discover::popularity(0, 1000));
        QVERIFY(!Discover::popularity(5, 1));
        QCOMPARE(*Discover::popularity(1, 1000), 0.0);
        // The scale is logarithmic: log 1000 / log 1000000 = 3 / 6 = 0.5. One play gives 0, and
        // plays above the maximum are held at 1.
        QVERIFY(qFuzzyCompare(*Discover::popularity(1000, 1000000), 0.5));
        QCOMPARE(*Discover::popularity(5000000, 1000000), 1.0);
    }

    void versionLabels()
    {
        // Markers are read from round and square brackets alike and come back as fixed labels, so
        // "Remastered" gives "Remaster".
        QCOMPARE(Discover::versionMarkers(u"Tide (Live) [Remastered]"_s, QString()),
                 (QStringList{u"Live"_s, u"Remaster"_s}));
        QVERIFY(Discover::versionMarkers(u"Tide"_s, u"Tide"_s).isEmpty());
    }

    void merge()
    {
        DiscoverCandidate a = candidate(u"1"_s, u"Tide"_s, u"Ada"_s, DiscoverSource::lastfm, 0.6);
        DiscoverCandidate b = candidate(u"1"_s, u"Tide"_s, u"Ada"_s, DiscoverSource::appleSimilar, 0.8, 0.3, u"apple"_s);
        // The two findings share an ID and become one: the higher similarity wins (0.8 over 0.6),
        // the popularity comes from the finding that has one, the reasons are joined in the order
        // of the groups, and both sources are kept.
        auto merged = Discover::merge({{a}, {b}});
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged[0].similarity, 0.8);
        QCOMPARE(merged[0].popularity, 0.3);
        QCOMPARE(merged[0].reasons, (QStringList{u"found"_s, u"apple"_s}));
        QCOMPARE(merged[0].sources.size(), 2);
        // A finding without popularity leaves none.
        b.popularity.reset();
        QVERIFY(!Discover::merge({{a}, {b}})[0].popularity);

        // A library-only entry takes the catalogue song and keeps its copy.
        DiscoverCandidate lib = candidate(u"lib:AAAAAAAAAAAAAAAA"_s, u"Tide"_s, u"Ada"_s, DiscoverSource::library);
        lib.libraryID = u"AAAAAAAAAAAAAAAA"_s;
        lib.libraryStars = 4;
        merged = Discover::merge({{lib}, {a}});
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged[0].id(), u"1"_s);
        QCOMPARE(merged[0].libraryID, u"AAAAAAAAAAAAAAAA"_s);
        QCOMPARE(merged[0].libraryStars, 4);
        // The same pair in the other order: the catalogue ID must win and the library stars
        // survive whichever finding comes first.
        merged = Discover::merge({{a}, {lib}});
        QCOMPARE(merged[0].id(), u"1"_s);
        QCOMPARE(merged[0].libraryStars, 4);

        // Same key, other IDs; same ID, other keys; a remaster gives way.
        const DiscoverCandidate other = candidate(u"2"_s, u"Tide"_s, u"ada"_s);
        const DiscoverCandidate renamed = candidate(u"1"_s, u"Another"_s, u"Bo"_s);
        // The first candidate links the other two: it shares its key with "2", where "Ada" and
        // "ada" count as the same, and its ID with "Another". Those two have nothing in common
        // with each other, so the merge has to follow both links to end with one.
        QCOMPARE(Discover::merge({{a, other, renamed}}).size(), 1);
        DiscoverCandidate remaster = candidate(u"3"_s, u"Tide (Remastered)"_s, u"Ada"_s);
        // The remaster stands first on purpose: keeping whichever came first would give "3" here.
        merged = Discover::merge({{remaster, a}});
        QCOMPARE(merged.size(), 1);
        QCOMPARE(merged[0].id(), u"1"_s);
        QCOMPARE(merged[0].song.title, u"Tide"_s);
    }

    // The rows vary one candidate against fixed surroundings: the seed is from 1990 and the era is
    // 5 years either way. An empty expected text means that the song stays.
    void leftOut_data()
    {
        QTest::addColumn<QString>("familiarity");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("stars");     // -1: not owned
        QTest::addColumn<bool>("libraryOnly");
        QTest::addColumn<int>("minStars");  // 0: none
        QTest::addColumn<double>("popularity"); // -1: none
        QTest::addColumn<int>("year");      // 0: none
        QTest::addColumn<QString>("expected");

        QTest::newRow("fits") << "mix" << "Tide" << -1 << false << 0 << -1.0 << 0 << "";
        // The song is also rated 2, yet the reason reported under "new" is that it is owned.
        QTest::newRow("owned under new") << "new" << "Tide" << 2 << false << 0 << -1.0 << 0 << "owned";
        // A song known from the library alone is left out under "mix"; the next but one row has
        // the same song found by a web source, and it stays.
        QTest::newRow("your other songs") << "mix" << "Tide" << 4 << true << 0 << -1.0 << 0 << "your other songs";
        QTest::newRow("found by the web too stays") << "mix" << "Tide" << 4 << false << 0 << -1.0 << 0 << "";
        QTest::newRow("rated 2") << "library" << "Tide" << 2 << false << 0 << -1.0 << 0 << "rated 1–2★";
        QTest::newRow("below 4") << "known" << "Tide" << 3 << false << 4 << -1.0 << 0 << "below 4★";
        // An owned song without stars counts as 0, so even a limit of one star leaves it out.
        QTest::newRow("unrated below 1") << "known" << "Tide" << 0 << false << 1 << -1.0 << 0 << "below 1★";
        QTest::newRow("not in library") << "library" << "Tide" << -1 << false << 0 << -1.0 << 0 << "not in library";
        QTest::newRow("new artist") << "known" << "Tide" << -1 << false << 0 << -1.0 << 0 << "new artist";
        QTest::newRow("live") << "mix" << "Tide (Live)" << -1 << false << 0 << -1.0 << 0 << "version";
        QTest::newRow("remaster stays") << "mix" << "Tide (Remastered)" << -1 << false << 0 << -1.0 << 0 << "";
        QTest::newRow("radio edit stays") << "mix" << "Tide (Radio Edit)" << -1 << false << 0 << -1.0 << 0 << "";
        QTest::newRow("cover") << "mix" << "Ada Sings the Hits in the Style of Bo" << -1 << false << 0 << -1.0 << 0 << "cover";
        // "Discovery" contains the letters of "cover", so a plain substring search would wrongly
        // take it for a cover version.
        QTest::newRow("whole words only") << "mix" << "Discovery" << -1 << false << 0 << -1.0 << 0 << "";
        // 1990 - 5 = 1985 is still inside the era; 1984 in the next row is the first year outside.
        QTest::newRow("era edge in") << "mix" << "Tide" << -1 << false << 0 << -1.0 << 1985 << "";
        QTest::newRow("era out") << "mix" << "Tide" << -1 << false << 0 << -1.0 << 1984 << "era";
        // The limit is 0.08 and belongs to the songs that stay: 0.0799 is left out, 0.08 is not.
        QTest::newRow("obscure") << "mix" << "Tide" << -1 << false << 0 << 0.0799 << 0 << "too obscure";
        QTest::newRow("0.08 is not obscure") << "mix" << "Tide" << -1 << false << 0 << 0.08 << 0 << "";
    }

    void leftOut()
    {
        QFETCH(QString, familiarity);
        QFETCH(QString, title);
        QFETCH(int, stars);
        QFETCH(bool, libraryOnly);
        QFETCH(int, minStars);
        QFETCH(double, popularity);
        QFETCH(int, year);
        QFETCH(QString, expected);

        DiscoverOptions options;
        // The result is dereferenced unchecked, so a row must use one of the known words: new,
        // mix, known or library.
        options.familiarity = *familiarityFromRaw(familiarity);
        options.eraYears = 5;
        if (minStars)
            options.minStars = minStars;
        DiscoverContext context;
        context.seedYear = 1990;
        DiscoverCandidate c = candidate(u"9"_s, title, u"Ada"_s, libraryOnly ? DiscoverSource::library : DiscoverSource::lastfm);
        if (popularity >= 0)
            c.popularity = popularity;
        if (year)
            c.song.releaseYear = year;
        // 0 stars means owned but unrated, so ownership is tested with >= 0; a plain test for
        // non-zero would turn such a song into one not owned.
        if (stars >= 0) {
            c.libraryID = u"AAAAAAAAAAAAAAAA"_s;
            c.libraryStars = stars;
        }
        QCOMPARE(Discover::leftOutReason(c, options, context).value_or(QString()), expected);
    }

    // Adds one more reason at a time to the same candidate and expects the newest to be reported.
    // This fixes the precedence: excluded, then seed, then disliked artist, then version.
    void leftOutOrderAndContext()
    {
        DiscoverContext context;
        DiscoverOptions options;
        DiscoverCandidate c = candidate(u"9"_s, u"Tide (Live)"_s, u"Ada & Bo"_s);
        context.seedMarkers.insert(VersionMarker::live);
        QVERIFY(!Discover::leftOutReason(c, options, context)); // a live take of a live seed
        // The song is credited to "Ada & Bo"; disliking one of the two names is enough.
        context.dislikedArtists.insert(u"ada"_s);
        QCOMPARE(*Discover::leftOutReason(c, options, context), u"disliked artist"_s);
        // The key is made from the plain title and still matches "Tide (Live)", so a live take of
        // a seed counts as the seed itself.
        context.seedSongKeys.insert(CatalogMatcher::key(u"Ada & Bo"_s, u"Tide"_s));
        QCOMPARE(*Discover::leftOutReason(c, options, context), u"seed"_s);
        context.excludedIDs.insert(u"9"_s);
        QCOMPARE(*Discover::leftOutReason(c, options, context), u"excluded"_s);
        // Owned by ISRC; known artist under "new".
        DiscoverContext owned;
        // The candidate carries no library ID; the recording code alone makes it owned.
        owned.ownedISRCs.insert(u"X1"_s);
        DiscoverCandidate withISRC = candidate(u"8"_s, u"Sea"_s, u"Cy"_s);
        withISRC.song.isrc = u"X1"_s;
        options.familiarity = DiscoverOptions::Familiarity::fresh;
        QCOMPARE(*Discover::leftOutReason(withISRC, options, owned), u"owned"_s);
        owned.seedArtists.insert(u"cy"_s);
        // Without the code the song is no longer owned, and the next reason shows: under "new" an
        // artist of the seeds counts as known.
        withISRC.song.isrc.reset();
        QCOMPARE(*Discover::leftOutReason(withISRC, options, owned), u"known artist"_s);
    }

    void score()
    {
        DiscoverOptions options;
        DiscoverContext context;
        DiscoverCandidate one = candidate(u"1"_s, u"Tide"_s, u"Ada"_s, DiscoverSource::lastfm, 0.5);
        DiscoverCandidate three = one;
        three.sources = {DiscoverSource::lastfm, DiscoverSource::appleSimilar, DiscoverSource::library};
        // Two sources more are worth 0.2 in total, with everything else equal.
        QVERIFY(qFuzzyCompare(Discover::score(three, options, context) - Discover::score(one, options, context), 0.2));
        QVERIFY(qFuzzyCompare(Discover::score(one, options, context), 0.4)); // 0.3 + 0.1
        // A popularity of 0.65 lifts the score from 0.4 to 0.5 under the default options.
        one.popularity = 0.65;
        QVERIFY(qFuzzyCompare(Discover::score(one, options, context), 0.5));
        context.pushedDownArtists.insert(u"ada"_s);
        // Pushing the artist down takes 0.5 off, which leaves 0. qFuzzyCompare works relative to
        // the values and is no use near zero, hence the absolute tolerance.
        QVERIFY(std::abs(Discover::score(one, options, context)) < 1e-9);
    }

    void spread()
    {
        // IDs and titles come from the position, so songs by the same artist stay distinct.
        const auto list = [](const QStringList &artists) {
            QList<DiscoverCandidate> result;
            for (const QString &a : artists)
                result.append(candidate(QString::number(result.size()), u"T"_s + QString::number(result.size()), a));
            return result;
        };
        QCOMPARE(artistsOf(Discover::spreadArtists(list({u"A"_s, u"A"_s, u"B"_s, u"B"_s}))),
                 (QStringList{u"A"_s, u"B"_s, u"A"_s, u"B"_s}));
        // Once the other artists are used up, the remaining songs follow one another; none is
        // dropped to avoid neighbours.
        QCOMPARE(artistsOf(Discover::spreadArtists(list({u"A"_s, u"A"_s, u"A"_s, u"B"_s}))),
                 (QStringList{u"A"_s, u"B"_s, u"A"_s, u"A"_s}));
        QVERIFY(Discover::spreadArtists({}).isEmpty());
    }

    void rankCapAndRelax()
    {
        // Five artists with five songs each, length 10: two per artist in the first pass.
        QList<DiscoverCandidate> pool;
        // Similarity falls by 0.01 from song to song within an artist, while the artists tie with
        // each other. That gives a clear order within an artist and equal scores across them.
        for (int a = 0; a < 5; ++a)
            for (int s = 0; s < 5; ++s)
                pool.append(candidate(QString::number(a * 10 + s), u"Song "_s + QString::number(a * 10 + s),
                                      u"Artist "_s + QChar(u'A' + a), DiscoverSource::lastfm, 0.9 - 0.01 * s));
        DiscoverOptions options;
        options.length = 10;
        std::mt19937 generator(3);
        auto ranking = Discover::rank(pool, options, {}, {}, 0, generator);
        QCOMPARE(ranking.list.size(), 10);
        // 25 - 10 = 15: what does not make the list goes to the reserve, nothing is lost.
        QCOMPARE(ranking.reserve.size(), 15);
        QHash<QString, int> perArtist;
        for (const auto &c : ranking.list)
            ++perArtist[c.song.artist];
        for (int n : perArtist)
            QCOMPARE(n, 2);
        // Equal scores keep pool order in the reserve; the same pool ranks to the same sets.
        std::mt19937 again(99);
        // Another random seed may change the order of the list but not its members, so the lists
        // are compared sorted and the reserves as they are.
        auto second = Discover::rank(pool, options, {}, {}, 0, again);
        QCOMPARE(idsOf(second.reserve), idsOf(ranking.reserve));
        QStringList a = idsOf(ranking.list), b = idsOf(second.list);
        a.sort();
        b.sort();
        QCOMPARE(a, b);

        // One artist only: the relaxing pass fills the list.
        QList<DiscoverCandidate> single;
        for (int s = 0; s < 12; ++s)
            single.append(candidate(QString::number(s), u"S"_s + QString::number(s), u"Solo"_s));
        // Two songs per artist would leave this list at 2; with no other artist to choose from, it
        // must still reach 10 of the 12.
        QCOMPARE(Discover::rank(single, options, {}, {}, 0, generator).list.size(), 10);
    }

    void rankPinnedAndHalves()
    {
        DiscoverOptions options;
        options.length = 10;
        options.familiarity = DiscoverOptions::Familiarity::familiar;
        DiscoverContext context;
        QList<DiscoverCandidate> pool;
        // Ten owned songs at 0.9 could fill the list by strength alone. The two songs not owned
        // score far lower at 0.1, so they get in just if places are kept for them.
        for (int s = 0; s < 10; ++s) {
            DiscoverCandidate c = candidate(u"l"_s + QString::number(s), u"Lib "_s + QString::number(s),
                                            u"Art "_s + QString::number(s), DiscoverSource::lastfm, 0.9);
            // Makes a 16-character library ID from one digit: 3 gives sixteen 3s.
            c.libraryID = QString::number(s).repeated(16).left(16);
            c.libraryStars = 4;
            pool.append(c);
        }
        for (int s = 0; s < 2; ++s) {
            pool.append(candidate(u"n"_s + QString::number(s), u"New "_s + QString::number(s), u"Art "_s + QString::number(s),
                                  DiscoverSource::lastfm, 0.1));
            // Without this the two songs would be left out as "new artist", since this familiarity
            // wants artists already known.
            context.knownArtists.insert(Discover::artistKey(u"Art "_s + QString::number(s)));
        }
        std::mt19937 generator(5);
        auto ranking = Discover::rank(pool, options, context, {}, 0, generator);
        QCOMPARE(ranking.list.size(), 10);
        int news = 0;
        for (const auto &c : ranking.list)
            news += c.inLibrary() ? 0 : 1;
        // Both songs not owned are in, and owned songs take the eight places that remain.
        QCOMPARE(news, 2);

        // A pinned pick is kept although now left out, and counts against the length.
        DiscoverCandidate pinned = candidate(u"p"_s, u"Pinned"_s, u"Gone"_s);
        context.dislikedArtists.insert(u"gone"_s);
        ranking = Discover::rank(pool, options, context, {pinned}, 0.15, generator);
        QCOMPARE(ranking.list.size(), 10);
        QVERIFY(idsOf(ranking.list).contains(u"p"_s));
        // More pinned than the length: nothing else is taken.
        QList<DiscoverCandidate> many;
        // Eleven picks by one artist: neither the length nor the limit per artist cuts pinned
        // songs. The whole pool, 10 + 2 songs, then waits in the reserve.
        for (int i = 0; i < 11; ++i)
            many.append(candidate(u"m"_s + QString::number(i), u"M"_s + QString::number(i), u"Z"_s));
        ranking = Discover::rank(pool, options, context, many, 0, generator);
        QCOMPARE(ranking.list.size(), 11);
        QCOMPARE(ranking.reserve.size(), 12);
    }
};

// Runs without a GUI application, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestDiscoverCore)
#include "tst_discovercore.moc"
