/*
 * Checks how Guru::matches chooses and scores library songs for a seed song, how GuruOptions reads
 * and writes JSON, and how many random numbers Guru::pickWeighted uses up. The matching tests
 * build songs with song(), which puts tags into the track's comment, and send them through
 * matchesFor, which adds a fixed section map and the callbacks for names and stars. Each test
 * makes its own songs, options and generators, and the shared section map is constant, so no test
 * depends on another.
 */
#include "guru.h"
#include "guruoptions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <random>

using namespace Qt::StringLiterals;

namespace {

IndexedTrack song(const QString &id, const QString &artist, const QString &genre, const QString &tags,
                  std::optional<int> year = std::nullopt, qint64 rating = 0)
{
    Track t;
    t.id = id;
    t.title = u"Title "_s + id;
    t.artist = artist;
    t.genre = genre;
    t.year = year;
    t.rating = rating;
    if (!tags.isEmpty())
        t.comment = u"[tags: "_s + tags + u"]"_s;
    return IndexedTrack(t);
}

const QHash<NameKey, QString> sections{{NameKey(u"Rock"_s), u"Genre"_s},
                                       {NameKey(u"Dreamy"_s), u"Vibe"_s},
                                       {NameKey(u"Upbeat"_s), u"Vibe"_s},
                                       {NameKey(u"British"_s), u"Origin"_s}};

QList<GuruMatch> matchesFor(const IndexedTrack &seed, const QList<IndexedTrack> &library,
                            const GuruOptions &options, const QSet<NameKey> &avoiding = {})
{
    // Upper-casing makes the name callback visible: a reason such as "ROCK" shows that the wording
    // came through it.
    return Guru::matches(
        seed, library, sections, options, avoiding, [](const NameKey &key) { return key.rawValue().toUpper(); },
        [](const IndexedTrack &t) { return t.track().stars(); });
}

QStringList idsOf(const QList<GuruMatch> &list)
{
    QStringList ids;
    for (const GuruMatch &m : list)
        ids.append(m.song.id());
    return ids;
}

} // namespace

class TestGuruMatch : public QObject
{
    Q_OBJECT
private slots:
    void workedExample()
    {
        const IndexedTrack seed = song(u"S"_s, u"Seed"_s, u"Rock"_s, u"+Dreamy; +Upbeat;"_s, 1990);
        GuruOptions options;
        options.era = true;
        // The candidate lacks the seed's Upbeat yet matches through Dreamy, and its year, two off,
        // lies within the default era window.
        const auto result = matchesFor(seed, {song(u"A"_s, u"Other"_s, u"Rock"_s, u"+Dreamy;"_s, 1992, 80)}, options);
        QCOMPARE(result.size(), 1);
        QVERIFY(qFuzzyCompare(result[0].score, 7.2));
        QCOMPARE(result[0].reasons, (QStringList{u"ROCK"_s, u"DREAMY"_s, u"1992"_s}));
    }

    void tests_data()
    {
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("artist");
        QTest::addColumn<int>("year"); // 0: none
        QTest::addColumn<int>("rating");
        QTest::addColumn<bool>("matches");

        // The seed in tests() has Rock and Dreamy, is marked not Sad and dates from 1990. Upbeat,
        // on which it says nothing, does not count against a song, while Sad below does.
        QTest::newRow("shares genre and a vibe") << "Rock" << "+Upbeat; +Dreamy;" << "B" << 1990 << 0 << true;
        QTest::newRow("no vibe") << "Rock" << "" << "B" << 1990 << 0 << false;
        QTest::newRow("vibe through its genre") << "Dreamy" << "+Rock;" << "B" << 1990 << 0 << true;
        QTest::newRow("marked not its genre") << "Rock" << "~Rock; +Dreamy;" << "B" << 1990 << 0 << false;
        QTest::newRow("carries what the seed is not") << "Rock" << "+Dreamy; +Sad;" << "B" << 1990 << 0 << false;
        QTest::newRow("same artist, other case") << "Rock" << "+Dreamy;" << "seed" << 1990 << 0 << false;
        QTest::newRow("artist with a guest is another") << "Rock" << "+Dreamy;" << "Seed feat. X" << 1990 << 0 << true;
        QTest::newRow("avoided name") << "Rock" << "+Dreamy; +Loud;" << "B" << 1990 << 0 << false;
        QTest::newRow("outside the era") << "Rock" << "+Dreamy;" << "B" << 1996 << 0 << false;
        QTest::newRow("no year under an era") << "Rock" << "+Dreamy;" << "B" << 0 << 0 << false;
        QTest::newRow("below the stars") << "Rock" << "+Dreamy;" << "B" << 1990 << 20 << false;
    }

    void tests()
    {
        QFETCH(QString, genre);
        QFETCH(QString, tags);
        QFETCH(QString, artist);
        QFETCH(int, year);
        QFETCH(int, rating);
        QFETCH(bool, matches);
        const IndexedTrack seed = song(u"S"_s, u"Seed"_s, u"Rock"_s, u"+Dreamy; ~Sad;"_s, 1990);
        GuruOptions options;
        options.era = true;
        // Only a row with a rating sets a minimum, so the unrated songs of the other rows are not
        // turned down for their stars.
        options.minStars = rating ? 2 : 0;
        const IndexedTrack candidate = song(u"C"_s, artist, genre, tags, year ? std::optional(year) : std::nullopt, rating);
        // The seed is in the library too, so the count also shows that it is not matched with
        // itself.
        QCOMPARE(matchesFor(seed, {candidate, seed}, options, {NameKey(u"Loud"_s)}).size(), matches ? 1 : 0);
    }

    void orderAndPlainSeed()
    {
        // A seed without names: stars and the era decide; ties go by persistent ID.
        const IndexedTrack seed = song(u"S"_s, u"Seed"_s, QString(), QString());
        GuruOptions options;
        options.minStars = 1;
        // D has no rating and falls below one star. C leads with 100; B and A tie at 60 and come
        // out as A, B although given the other way round.
        const auto result = matchesFor(seed,
                                       {song(u"B"_s, u"X"_s, u"Pop"_s, {}, {}, 60), song(u"A"_s, u"Y"_s, u"Jazz"_s, {}, {}, 60),
                                        song(u"C"_s, u"Z"_s, QString(), {}, {}, 100), song(u"D"_s, u"W"_s, QString(), {})},
                                       options);
        QCOMPARE(idsOf(result), (QStringList{u"C"_s, u"A"_s, u"B"_s}));
        QVERIFY(qFuzzyCompare(result[0].score, 1.5));
        // A negative era window lets nothing through.
        options = {};
        options.era = true;
        // Even the same year is a difference of 0, which is more than -1.
        options.eraYears = -1;
        QVERIFY(matchesFor(song(u"S"_s, u"Seed"_s, QString(), QString(), 2000), {song(u"A"_s, u"Y"_s, {}, {}, 2000)}, options).isEmpty());
    }

    void optionsJson()
    {
        QCOMPARE(GuruOptions::fromJson(QJsonObject()), GuruOptions());
        // A value of the wrong type keeps its default without spoiling the rest: "no" for vibe is
        // passed over, 3 for eraYears is taken.
        const auto mixed = GuruOptions::fromJson(QJsonObject{{u"vibe"_s, u"no"_s}, {u"eraYears"_s, 3}});
        GuruOptions expected;
        expected.eraYears = 3;
        QCOMPARE(mixed, expected);
        QVERIFY(!GuruOptions::fromJson(QJsonValue(3)));
        // Filled by position, so a field added or moved in GuruOptions can change what these
        // values set.
        GuruOptions all{false, false, true, true, 2, 4, true};
        QCOMPARE(GuruOptions::fromJson(all.toJson()), all);
    }

    void pickDrawsEvenForNoCount()
    {
        QList<GuruMatch> pool{{song(u"A"_s, u"X"_s, {}, {}), 1.0, {}}, {song(u"B"_s, u"Y"_s, {}, {}), 1.0, {}}};
        std::mt19937 used(4), fresh(4);
        QVERIFY(Guru::pickWeighted(0, pool, {}, used).isEmpty());
        // With two songs and a count of 0 the generator still moves on by 2 * 2 = 4 words; the
        // equal next outputs check that number.
        fresh.discard(2 * 2); // two 64-bit-precision draws of two words each
        QCOMPARE(used(), fresh());
        std::mt19937 untouched(4), reference(4);
        // Both songs are left out by ID, and nothing is drawn though three are asked for: draws go
        // with the songs still eligible, not with the pool's size or the count.
        QVERIFY(Guru::pickWeighted(3, pool, {u"A"_s, u"B"_s}, untouched).isEmpty());
        QCOMPARE(untouched(), reference());
    }
};

QTEST_GUILESS_MAIN(TestGuruMatch)
#include "tst_gurumatch.moc"
