/*
 * Checks Guru::pickWeighted, which draws up to a given number of songs at random from scored
 * matches, favouring high scores and keeping songs by one artist apart. As the order is random,
 * the tests assert properties that must hold for each seed, that equal seeds give equal picks, and
 * that leads over many draws stay within bounds. Pools are written as short text specs, which
 * matches() turns into songs, and results are compared by id through idsOf().
 */
#include "guru.h"
#include "selectionfixture.h"

#include <QTest>

#include <random>

using namespace Qt::StringLiterals;

namespace {

// "id:artist:score" per match.
QList<GuruMatch> matches(const QStringList &specs)
{
    QList<GuruMatch> result;
    for (const QString &spec : specs) {
        // A spec must have all three parts, as they are read by index without a check, and an id
        // or artist cannot contain a colon.
        const QStringList parts = spec.split(u':');
        result.append({SelectionFixture::indexed(SelectionFixture::song(
                           parts[0], [&parts](Track &t) { t.artist = parts[1]; })),
                       parts[2].toDouble(),
                       {u"because "_s + parts[0]}});
    }
    return result;
}

// Keeps the order of the picks, so comparing two results also compares their sequence.
QStringList idsOf(const QList<GuruMatch> &picked)
{
    QStringList ids;
    for (const GuruMatch &match : picked)
        ids.append(match.song.id());
    return ids;
}

// Two songs each by four artists: spacing by 3 is always possible.
const QStringList twoEachByFour = {u"a1:A:1"_s, u"a2:A:5"_s, u"b1:B:1"_s, u"b2:B:2"_s,
                                   u"c1:C:3"_s, u"c2:C:1"_s, u"d1:d:1"_s, u"d2:D:4"_s};

} // namespace

class TestGuru : public QObject
{
    Q_OBJECT
private slots:
    void pickWeighted_data()
    {
        QTest::addColumn<QStringList>("pool");
        QTest::addColumn<QStringList>("excluding");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expectedSize");
        QTest::addColumn<bool>("spaced"); // no artist twice within 3 picks

        // Artists "d" and "D" must count as one for the spacing to hold here.
        QTest::newRow("all of a spaceable pool, artists compared lowercased")
            << twoEachByFour << QStringList() << 8 << 8 << true;
        QTest::newRow("fewer asked than eligible")
            << twoEachByFour << QStringList() << 3 << 3 << true;
        // Two of the eight songs are excluded and "x" is not in the pool, so six remain although
        // ten are asked for.
        QTest::newRow("excluded songs are never chosen, so fewer come back")
            << twoEachByFour << QStringList{u"a2"_s, u"c1"_s, u"x"_s} << 10 << 6 << false;
        // Duplicates are judged by id, so the differing scores of "a" do not make it two songs.
        QTest::newRow("a song matched twice comes once")
            << QStringList{u"a:A:1"_s, u"a:A:9"_s, u"b:B:1"_s} << QStringList() << 5 << 2 << false;
        // Spacing is a preference: when no other artist is left, the pick goes on with the same
        // one and does not stop short.
        QTest::newRow("one artist only: the pick still fills")
            << QStringList{u"a:A:1"_s, u"b:A:2"_s, u"c:A:3"_s} << QStringList() << 3 << 3 << false;
        QTest::newRow("count zero") << twoEachByFour << QStringList() << 0 << 0 << true;
        QTest::newRow("negative count") << twoEachByFour << QStringList() << -2 << 0 << true;
        QTest::newRow("empty pool") << QStringList() << QStringList() << 4 << 0 << true;
        // Odd scores affect the odds only, not whether a song is eligible: all five come back,
        // even those with NaN and infinity.
        QTest::newRow("scores below the floor, zero, negative and NaN")
            << QStringList{u"a:A:0"_s, u"b:B:-3"_s, u"c:C:nan"_s, u"d:D:0.05"_s, u"e:E:inf"_s}
            << QStringList() << 5 << 5 << true;
    }

    void pickWeighted()
    {
        QFETCH(QStringList, pool);
        QFETCH(QStringList, excluding);
        QFETCH(int, count);
        QFETCH(int, expectedSize);
        QFETCH(bool, spaced);

        const QList<GuruMatch> all = matches(pool);
        const QSet<QString> excluded(excluding.cbegin(), excluding.cend());
        const QStringList poolIDs = idsOf(all);
        // Fixed seeds try many orders while keeping a failure repeatable.
        for (unsigned seed = 1; seed <= 50; ++seed) {
            std::mt19937 generator(seed);
            const QList<GuruMatch> picked = Guru::pickWeighted(count, all, excluded, generator);
            const QStringList ids = idsOf(picked);
            QCOMPARE(ids.size(), expectedSize);
            // A set drops repeats, so equal sizes mean that no song was picked twice.
            QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
            for (const GuruMatch &match : picked) {
                QVERIFY(!excluded.contains(match.song.id()));
                QVERIFY(poolIDs.contains(match.song.id()));
            }
            if (spaced) {
                for (qsizetype i = 0; i < picked.size(); ++i) {
                    // Looks at up to three earlier picks; back <= i stops the index from going
                    // below zero near the start.
                    for (qsizetype back = 1; back <= 3 && back <= i; ++back) {
                        QVERIFY2(picked[i].song.track().artist.toLower()
                                     != picked[i - back].song.track().artist.toLower(),
                                 qPrintable(ids.join(u' ')));
                    }
                }
            }
        }
    }

    void sameSeedSamePick()
    {
        const QList<GuruMatch> all = matches(twoEachByFour);
        // Two generators are needed, because a shared one would have advanced during the first
        // call.
        std::mt19937 first(7), second(7);
        QCOMPARE(idsOf(Guru::pickWeighted(8, all, {}, first)),
                 idsOf(Guru::pickWeighted(8, all, {}, second)));
    }

    // How often the first song leads a two-song pick over 1000 seeded draws: the odds of
    // the weighted order are score against score.
    void weighting_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("minimumLeads");
        QTest::addColumn<int>("maximumLeads");

        // The expected leads are 1000 x first / (first + second): 10 / 10.1 gives about 990, 3 / 4
        // gives 750 and equal scores give 500. The bounds leave room for chance.
        QTest::newRow("10 against 0.1 leads almost always") << u"a:A:10"_s << u"b:B:0.1"_s << 970 << 1000;
        QTest::newRow("3 against 1 leads about three times in four") << u"a:A:3"_s << u"b:B:1"_s << 700 << 800;
        QTest::newRow("equal scores lead half the time") << u"a:A:2"_s << u"b:B:2"_s << 450 << 550;
        // With a floor of 0.1, a score of 0 weighs the same as the other song's 0.1, hence an even
        // split.
        QTest::newRow("zero weighs as the floor") << u"a:A:0"_s << u"b:B:0.1"_s << 450 << 550;
        QTest::newRow("negative weighs as the floor") << u"a:A:-4"_s << u"b:B:0.1"_s << 450 << 550;
    }

    void weighting()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, minimumLeads);
        QFETCH(int, maximumLeads);

        const QList<GuruMatch> pair = matches({first, second});
        // One generator serves all draws. Seeding it inside the loop would repeat a single draw
        // 1000 times and give 0 or 1000 leads.
        std::mt19937 generator(2024);
        int leads = 0;
        for (int i = 0; i < 1000; ++i) {
            // The first spec of each row must use the id "a", as that is what is counted.
            if (Guru::pickWeighted(1, pair, {}, generator).constFirst().song.id() == u"a")
                ++leads;
        }
        QVERIFY2(leads >= minimumLeads && leads <= maximumLeads, qPrintable(QString::number(leads)));
    }
};

QTEST_GUILESS_MAIN(TestGuru)
#include "tst_guru.moc"
