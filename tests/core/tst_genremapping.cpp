/*
 * Exercises GenreMapping: how it learns counts per Apple genre from songs, how it turns those
 * counts, the user's choices and the user's own genres into one fit with a confidence, and how it
 * is stored as JSON. Most checks are table driven: a slot ending in _data declares typed columns
 * and rows, and Qt Test runs the slot of the same name once per row, fetching the columns by name.
 * Column names and types must therefore agree between the two slots. The expected numbers pin the
 * rules for confidence, so a change to a threshold or factor shows up here.
 */
#include "genremapping.h"

#include <QJsonDocument>
#include <QTest>

using Fit = GenreMapping::Fit;
using Basis = GenreMapping::Basis;
using Counts = GenreMapping::Counts;
using Learned = GenreMapping::Learned;
using OptionalFit = std::optional<Fit>;
using Overrides = QMap<QString, QString>;
using Triples = QList<GenreMapping::Triple>;
using Words = QSet<QString>;

// Table columns are stored as QVariant, so their types must be known to Qt's meta-type system
// before addColumn or QFETCH uses them.
Q_DECLARE_METATYPE(OptionalFit)
Q_DECLARE_METATYPE(Triples)

// The fit lives in std::optional, where argument-dependent lookup would not find a plain
// overload.
namespace QTest {
// QCOMPARE calls this to print both sides of a failed comparison and releases the result with
// delete[], so the text has to come from qstrdup.
template<>
char *toString(const OptionalFit &fit)
{
    // An empty optional must be handled first, because the lines below dereference it.
    if (!fit)
        return qstrdup("no fit");
    // The QByteArray made by toUtf8() lives only until the end of this statement; qstrdup copies
    // its bytes before they go.
    return qstrdup(QStringLiteral("(%1, %2, %3)")
                       .arg(fit->genre)
                       .arg(fit->confidence)
                       .arg(toRaw(fit->basis))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestGenreMapping : public QObject
{
    Q_OBJECT
private slots:
    void learnFromTriples_data()
    {
        QTest::addColumn<Triples>("triples");
        QTest::addColumn<Learned>("learned");

        // Artists are compared without regard to case, so three songs give a count of 1, and the
        // Apple genre becomes a lowercase key.
        QTest::newRow("one artist in any letter case counts once")
            << Triples{{"Electronic", "Synthpop", "Moby"},
                       {"ELECTRONIC", "Synthpop", "MOBY"},
                       {"electronic", "Synthpop", "moby"}}
            << Learned{{"electronic", {{"Synthpop", 1}}}};
        QTest::newRow("a second artist counts twice")
            << Triples{{"Electronic", "Synthpop", "Moby"}, {"Electronic", "Synthpop", "Air"}}
            << Learned{{"electronic", {{"Synthpop", 2}}}};
        // Only the Apple genre is folded to lowercase. "Synthpop" and "synthpop" stay two entries,
        // each with its own count for artist A.
        QTest::newRow("library genres are kept as written")
            << Triples{{"Pop", "Synthpop", "A"}, {"Pop", "synthpop", "A"}}
            << Learned{{"pop", {{"Synthpop", 1}, {"synthpop", 1}}}};
        // An empty genre on either side drops the whole triple; not even an empty "pop" entry may
        // be left behind.
        QTest::newRow("empty genres add nothing")
            << Triples{{"", "Synthpop", "A"}, {"Pop", "", "A"}} << Learned{};
        // The two songs without an artist share one count and B adds the second, giving 2.
        QTest::newRow("an empty artist is one artist")
            << Triples{{"Pop", "Synthpop", ""}, {"Pop", "Synthpop", ""}, {"Pop", "Synthpop", "B"}}
            << Learned{{"pop", {{"Synthpop", 2}}}};
    }
    void learnFromTriples()
    {
        QFETCH(Triples, triples);
        QFETCH(Learned, learned);
        QCOMPARE(GenreMapping::learn(triples), learned);
    }

    void learnFromPairs()
    {
        // Pairs carry no artist, so nothing is merged: "Pop" and "POP" both add to "pop" and give
        // 2. The two pairs with an empty side are skipped.
        const QList<std::pair<QString, QString>> pairs{
            {"Pop", "Synthpop"}, {"POP", "Synthpop"}, {"Pop", ""}, {"", "Rock"}, {"Rock", "Rock"}};
        const Learned expected{{"pop", {{"Synthpop", 2}}}, {"rock", {{"Rock", 1}}}};
        QCOMPARE(GenreMapping::learn(pairs), expected);
    }

    void fit_data()
    {
        QTest::addColumn<Learned>("learned");
        QTest::addColumn<Overrides>("overrides");
        QTest::addColumn<QString>("appleGenre");
        QTest::addColumn<QString>("currentGenre");
        QTest::addColumn<Counts>("userGenres");
        QTest::addColumn<OptionalFit>("expected");

        // These tables fix the share of Synthpop: 1/1, 1/2, 1/4 and 1/5. The last two lie on and
        // just below the quarter at which a song's current genre is kept.
        const Learned oneOfOne{{"electronic", {{"Synthpop", 1}}}};
        const Learned twoOfOne{{"electronic", {{"Synthpop", 1}, {"House", 1}}}};
        const Learned oneOfFour{{"electronic", {{"Synthpop", 1}, {"House", 3}}}};
        const Learned oneOfFive{{"electronic", {{"Synthpop", 1}, {"House", 4}}}};

        // The share is 1/1, but a winner counted just once is scaled by 0.6. Winners with higher
        // counts in the rows below keep their plain share.
        QTest::newRow("one learned genre counted once: 1 x 0.6")
            << oneOfOne << Overrides{} << "Electronic" << "" << Counts{}
            << OptionalFit(Fit{"Synthpop", 0.6, Basis::yourLibrary});
        // The tie at 1 goes to House, which sorts before Synthpop. Rock has nine songs but no
        // relation to the Apple genre, so it has no say.
        QTest::newRow("two learned genres counted once: first by name, 0.5 x 0.6")
            << twoOfOne << Overrides{} << "Electronic" << "" << Counts{{"Rock", 9}}
            << OptionalFit(Fit{"House", 0.3, Basis::yourLibrary});
        // The library offers only 0.5 x 0.6 = 0.3, less than the 0.6 of an equal name. The result
        // uses the user's spelling, not Apple's.
        QTest::newRow("a weak majority gives way to a genre named like the Apple genre")
            << twoOfOne << Overrides{} << "Electronic" << "" << Counts{{"ELECTRONIC", 1}}
            << OptionalFit(Fit{"ELECTRONIC", 0.6, Basis::similarName});
        // House ties with Techno and wins by name at 0.3. As it is also the genre with the equal
        // name, it is not raised to 0.6 or given another basis.
        QTest::newRow("the same-named genre that is the majority keeps its share")
            << Learned{{"house", {{"House", 1}, {"Techno", 1}}}} << Overrides{} << "HOUSE" << ""
            << Counts{{"House", 3}} << OptionalFit(Fit{"House", 0.3, Basis::yourLibrary});
        // Synthpop has 3 of 4 counts, and 0.75 is above the 0.6 an equal name would earn.
        QTest::newRow("a clear majority beats a same-named genre")
            << Learned{{"electronic", {{"Synthpop", 3}, {"Electronic", 1}}}} << Overrides{}
            << "Electronic" << "" << Counts{{"Electronic", 1}}
            << OptionalFit(Fit{"Synthpop", 0.75, Basis::yourLibrary});
        QTest::newRow("the user's choice beats the song's other genre")
            << oneOfFour << Overrides{{"electronic", "Dance"}} << "Electronic" << "Synthpop"
            << Counts{} << OptionalFit(Fit{"Dance", 1.0, Basis::yourChoice});
        // An override that matches what the song already has changes nothing, so the result is
        // reported with its library share of 1/4 and not as a choice with 1.0.
        QTest::newRow("a choice equal to the song's genre keeps the song's genre")
            << oneOfFour << Overrides{{"electronic", "Synthpop"}} << "Electronic" << "Synthpop"
            << Counts{} << OptionalFit(Fit{"Synthpop", 0.25, Basis::yourLibrary});
        // Blanks around the current genre are trimmed before the lookup, and the limit is
        // inclusive: 1/4 is enough to stay. The 0.6 factor for a single count is not applied here.
        QTest::newRow("a current genre with exactly a quarter of the counts stays")
            << oneOfFour << Overrides{} << "Electronic" << " \tSynthpop\t " << Counts{}
            << OptionalFit(Fit{"Synthpop", 0.25, Basis::yourLibrary});
        // Synthpop has 1/5 = 0.2, below the limit, so House wins with 4/5 = 0.8.
        QTest::newRow("a current genre below a quarter gives way to the majority")
            << oneOfFive << Overrides{} << "Electronic" << "Synthpop" << Counts{}
            << OptionalFit(Fit{"House", 0.8, Basis::yourLibrary});
        // An equal name on the song itself gives 1.0, against 0.6 when the name is found among the
        // user's genres. It needs no learned count.
        QTest::newRow("a current genre named like the Apple genre is sure")
            << oneOfFive << Overrides{} << "Electronic" << "electronic" << Counts{}
            << OptionalFit(Fit{"electronic", 1.0, Basis::similarName});
        QTest::newRow("a current genre that is only blanks counts as none")
            << Learned{} << Overrides{} << "Pop" << " \t " << Counts{{"Pop", 2}}
            << OptionalFit(Fit{"Pop", 0.6, Basis::similarName});
        // The override, the current genre and the user's genres could all supply an answer here;
        // the empty Apple genre has to be ruled out before any of them is consulted.
        QTest::newRow("an empty Apple genre has no fit, whatever the song's genre")
            << oneOfOne << Overrides{{"", "Pop"}} << "" << "Pop" << Counts{{"Pop", 3}}
            << OptionalFit();
        // "R&B" yields no words at all, and an empty set of words must not pass as one that is
        // fully contained in every genre.
        QTest::newRow("only short words and no same-named genre: no fit")
            << Learned{} << Overrides{} << "R&B" << "" << Counts{{"Rhythm & Blues", 4}}
            << OptionalFit();
        QTest::newRow("a same-named genre beats shared words")
            << Learned{} << Overrides{} << "Dance" << "" << Counts{{"dance", 1}, {"Dance Pop", 50}}
            << OptionalFit(Fit{"dance", 0.6, Basis::similarName});
        // Both Alternative genres contain the one word of the Apple genre, and 5 songs beat 2.
        // Rock has more songs but shares no word.
        QTest::newRow("the most used genre with all the words")
            << Learned{} << Overrides{} << "Alternative" << ""
            << Counts{{"Alternative Rock", 5}, {"Alternative Folk", 2}, {"Rock", 9}}
            << OptionalFit(Fit{"Alternative Rock", 0.45, Basis::similarName});
        // No genre holds all of hip, hop and rap. Among partial matches the song count decides,
        // not the number of shared words: Rap with 10 songs beats Hip Hop with 4, at a lower
        // confidence than a full match.
        QTest::newRow("the most used genre with some of the words")
            << Learned{} << Overrides{} << "Hip-Hop/Rap" << ""
            << Counts{{"Hip Hop", 4}, {"Rap", 10}, {"Pop", 20}}
            << OptionalFit(Fit{"Rap", 0.3, Basis::similarName});
        // Uppercase letters sort before lowercase ones, so "Soft Rock" precedes "soft rock".
        QTest::newRow("equal song counts go to the name that sorts first")
            << Learned{} << Overrides{} << "Rock" << "" << Counts{{"soft rock", 3}, {"Soft Rock", 3}}
            << OptionalFit(Fit{"Soft Rock", 0.45, Basis::similarName});
        QTest::newRow("no shared word: no fit")
            << Learned{} << Overrides{} << "Classical" << "" << Counts{{"Jazz", 3}}
            << OptionalFit();
        // The counts sum to zero, so there is no total to take a share of.
        QTest::newRow("counts that add up to nothing teach nothing")
            << Learned{{"jazz", {{"Bebop", 0}}}} << Overrides{} << "Jazz" << "" << Counts{}
            << OptionalFit();
    }
    void fit()
    {
        QFETCH(Learned, learned);
        QFETCH(Overrides, overrides);
        QFETCH(QString, appleGenre);
        QFETCH(QString, currentGenre);
        QFETCH(Counts, userGenres);
        QFETCH(OptionalFit, expected);

        const GenreMapping mapping{learned, overrides};
        QCOMPARE(mapping.fit(appleGenre, currentGenre, userGenres), expected);
    }

    // The best fit is the fit of a song without a genre of its own.
    void bestFitIgnoresTheSongsGenre()
    {
        const GenreMapping mapping{{{"electronic", {{"Synthpop", 1}, {"House", 3}}}}, {}};
        QCOMPARE(mapping.bestFit("Electronic", {}), OptionalFit(Fit{"House", 0.75, Basis::yourLibrary}));
        QCOMPARE(mapping.bestFit("Electronic", {}), mapping.fit("Electronic", "", {}));
    }

    void words_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Words>("words");

        QTest::newRow("split at punctuation, lowercased") << "Hip-Hop/Rap" << Words{"hip", "hop", "rap"};
        QTest::newRow("short words dropped") << "R&B" << Words{};
        QTest::newRow("runs of separators") << "Drum  &  Bass" << Words{"drum", "bass"};
        QTest::newRow("digits belong to words") << "90s Pop" << Words{"90s", "pop"};
        QTest::newRow("letters beyond ASCII") << "Música Popular" << Words{"música", "popular"};
        // The mark keeps "cafe" from being split, and length is measured in letters: "xe" with its
        // accent is three code units but two letters, so it is dropped.
        QTest::newRow("a combining mark is part of its letter")
            << "Cafe\u0301 xe\u0301" << Words{"cafe\u0301"};
        QTest::newRow("nothing") << "" << Words{};
    }
    void words()
    {
        QFETCH(QString, name);
        QFETCH(Words, words);
        QCOMPARE(GenreMapping::words(name), words);
    }

    void mostCounted()
    {
        QCOMPARE(GenreMapping::mostCounted({}), std::nullopt);
        // b and C tie at 2, and C wins because uppercase sorts first.
        const auto best = GenreMapping::mostCounted({{"b", 2}, {"a", 1}, {"C", 2}});
        QCOMPARE(best, std::optional(std::pair(QString("C"), 2)));
    }

    void basisRawValues()
    {
        for (const Basis basis : {Basis::yourChoice, Basis::yourLibrary, Basis::similarName})
            QCOMPARE(basisFromRaw(toRaw(basis)), basis);
        // The strings are spelled out because the round trip above would still pass if both
        // directions changed together.
        QCOMPARE(toRaw(Basis::yourChoice), QString("yourChoice"));
        QCOMPARE(toRaw(Basis::yourLibrary), QString("yourLibrary"));
        QCOMPARE(toRaw(Basis::similarName), QString("similarName"));
        QCOMPARE(basisFromRaw("YourChoice"), std::nullopt);
    }

    void codedForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");

        QTest::newRow("empty maps") << QByteArray(R"({"learned":{},"overrides":{}})") << true;
        QTest::newRow("counts and choices")
            << QByteArray(R"({"learned":{"pop":{"Synthpop":2,"Pop":1}},"overrides":{"rock":"Rock"}})")
            << true;
        QTest::newRow("overrides missing") << QByteArray(R"({"learned":{}})") << false;
        QTest::newRow("learned missing") << QByteArray(R"({"overrides":{}})") << false;
        QTest::newRow("a fractional count") << QByteArray(R"({"learned":{"pop":{"A":1.5}},"overrides":{}})") << false;
        QTest::newRow("a count as text") << QByteArray(R"({"learned":{"pop":{"A":"1"}},"overrides":{}})") << false;
        QTest::newRow("a choice that is no text") << QByteArray(R"({"learned":{},"overrides":{"pop":1}})") << false;
    }
    void codedForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);

        // Text that is not valid JSON would become an empty object here and be refused for that
        // reason, so a row expected to fail must still be well-formed JSON.
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        const std::optional<GenreMapping> mapping = GenreMapping::fromJson(object);
        QCOMPARE(mapping.has_value(), decodes);
        // Encoding must give back exactly the object that was read; refused input has no mapping
        // to encode.
        if (mapping)
            QCOMPARE(mapping->toJson(), object);
    }
};

// This defines main() with a QCoreApplication, so the test needs no display. The .moc include
// below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestGenreMapping)
#include "tst_genremapping.moc"
