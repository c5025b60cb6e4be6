/*
 * Checks the arithmetic that turns play and listener counts into star estimates, without network
 * or stored data. Counts become signals between 0 and 1, by rank or by a ratio to the artist's top
 * song, and are blended into one value per song. Ranked as a percentile, that value is placed
 * between three thresholds to give a score from 2.0 to 5.0, which is then rounded to stars.
 * CrowdModel::fit runs the whole chain, and the other tests take its steps one at a time with
 * numbers that can be followed by hand.
 */
#include "crowdmodel.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {
// Upper ends of the first three percentile bands. Scores run from 2.0 to 2.5 in the first band,
// then to 3.5, to 4.5, and in the last band to 5.0.
constexpr std::array<double, 3> defaults{0.15, 0.5, 0.85};

// Leaving out the last two arguments means a song with no known top plays for its artist, and the
// only one by that artist in the library.
CrowdInput input(const QString &id, const QString &artist, std::optional<qint64> plays, std::optional<qint64> listeners,
                 std::optional<qint64> top = std::nullopt, int songs = 1)
{
    return CrowdInput(id, artist, plays, listeners, top, songs);
}
} // namespace

// Lets a test data column hold a list of inputs. The macro has to stand at global scope, outside
// the namespace above.
Q_DECLARE_METATYPE(QList<CrowdInput>)

class TestCrowdModel : public QObject
{
    Q_OBJECT
private slots:
    void percentilesShareTiesAndCentreLoneValues()
    {
        // Three values sit at 0, 0.5 and 1. The two tens share the mean of their places, (0 + 0.5)
        // / 2 = 0.25. A lone value has no place to compare, so it gets the middle.
        QCOMPARE(CrowdSignals::percentiles({{"a", 10}, {"b", 10}, {"c", 30}}),
                 (QHash<QString, double>{{"a", 0.25}, {"b", 0.25}, {"c", 1.0}}));
        QCOMPARE(CrowdSignals::percentiles({{"a", 7}}), (QHash<QString, double>{{"a", 0.5}}));
        QVERIFY(CrowdSignals::percentiles({}).isEmpty());
    }

    void estimates_data()
    {
        QTest::addColumn<double>("percentile");
        QTest::addColumn<double>("score");
        QTest::addColumn<int>("stars");
        QTest::newRow("0.1") << 0.1 << 2.333 << 2;
        // A threshold belongs to the band below it. The factor 0.999 keeps its score just under
        // the next half: 2.0 + 0.5 * 0.999 = 2.4995, which still rounds to two stars.
        QTest::newRow("0.15") << 0.15 << 2.4995 << 2;
        // One step into the second band: 2.5 + (0.05 / 0.35) * 0.999 = 2.6427.
        QTest::newRow("0.2") << 0.2 << 2.6427 << 3;
        QTest::newRow("0.5 (one song alone)") << 0.5 << 3.499 << 3;
        QTest::newRow("0.6") << 0.6 << 3.7854 << 4;
        QTest::newRow("0.85") << 0.85 << 4.499 << 4;
        // The top band has no such factor, so 4.5 + 0.5 * (0.05 / 0.15) = 4.6667 and percentile
        // 1.0 reaches exactly 5.0.
        QTest::newRow("0.9") << 0.9 << 4.6667 << 5;
        QTest::newRow("0.0") << 0.0 << 2.0 << 2;
        QTest::newRow("1.0") << 1.0 << 5.0 << 5;
    }
    void estimates()
    {
        QFETCH(double, percentile);
        QFETCH(double, score);
        QFETCH(int, stars);
        const double estimated = CrowdModel::estimate(percentile, defaults);
        QVERIFY2(std::abs(estimated - score) < 0.0001, qPrintable(QString::number(estimated, 'f', 6)));
        QCOMPARE(toRaw(CrowdModel::stars(estimated)), stars);
    }

    void starsOfScores_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<int>("stars");
        // Halves round up, and the result stays within two to five stars: 1.2 gives two and 7.0
        // gives five.
        for (const auto &[score, stars] : {std::pair{1.2, 2}, {2.4995, 2}, {2.5, 3}, {4.4995, 4}, {4.5, 5}, {7.0, 5}})
            QTest::addRow("%g", score) << score << stars;
    }
    void starsOfScores()
    {
        QFETCH(double, score);
        QFETCH(int, stars);
        QCOMPARE(toRaw(CrowdModel::stars(score)), stars);
    }

    void thresholdsFollowTheUserFromTwentyRatedSongs()
    {
        // The five numbers count the user's songs by stars. With 19 rated songs the defaults stay;
        // the twentieth switches to the user's own shares.
        QCOMPARE(CrowdModel::thresholds({0, 0, 0, 0, 19}), defaults);
        QCOMPARE(CrowdModel::thresholds({0, 0, 0, 0, 20}), (std::array<double, 3>{0.0, 0.0, 0.0}));
        // The thresholds are running shares, with one and two stars taken together: 10/20, 15/20
        // and 20/20.
        QCOMPARE(CrowdModel::thresholds({5, 5, 5, 5, 0}), (std::array<double, 3>{0.5, 0.75, 1.0}));
        // Everything five stars: an empty band 0 puts the lowest song in its middle.
        QCOMPARE(CrowdModel::estimate(0.0, {0.0, 0.0, 0.0}), 2.0 + 0.5 * 0.5 * 0.999);
        QCOMPARE(CrowdModel::estimate(0.4, {0.0, 0.0, 0.0}), 4.5 + 0.5 * 0.4);
    }

    void ratiosForArtistsWithFewSongs()
    {
        // The ratio is taken on logarithms of count plus one: log 100 / log 10000 = 0.5.
        QCOMPARE(*CrowdSignals::ratioScore(99, 9999, 2), 0.5);
        // A full ratio of 1 is pulled towards 0.5 when the library has few songs by the artist.
        // With two songs 0.4 of the distance remains: 0.5 + 0.5 * 0.4 = 0.7. With five, as below,
        // nothing is pulled.
        QVERIFY(std::abs(*CrowdSignals::ratioScore(9999, 9999, 2) - 0.7) < 1e-12);
        QCOMPARE(*CrowdSignals::ratioScore(0, 100, 5), 0.0);
        // With no top plays the divisor would be log 1 = 0, so there is no score at all.
        QCOMPARE(CrowdSignals::ratioScore(0, 0, 1), std::nullopt);
    }

    void blendedSignals()
    {
        // Three songs of one artist: ranks 0.25, 0.25, 1.0 pulled by 0.6.
        const auto inArtist = CrowdSignals::combined({input("a", "X", 1, {}), input("b", "x", 1, {}), input("c", "X", 9, {})});
        QVERIFY(std::abs(inArtist["a"] - 0.35) < 1e-12 && std::abs(inArtist["c"] - 0.8) < 1e-12);
        // Two artists' songs interleaved: each artist's plays are ranked apart.
        const auto apart = CrowdSignals::combined({input("a1", "A", 1, {}), input("b1", "B", 100, {}), input("a2", "a", 5, {}),
                                                   input("b2", "B", 50, {}), input("a3", "A", 9, {}), input("b3", "b", 10, {})});
        // Within each artist the ranks 0, 0.5 and 1 become 0.2, 0.5 and 0.8. Ranked together, the
        // plays of B would have pushed those of A down.
        for (const auto &[id, value] : {std::pair{"a1", 0.2}, {"a2", 0.5}, {"a3", 0.8}, {"b1", 0.8}, {"b2", 0.5}, {"b3", 0.2}})
            QVERIFY2(std::abs(apart.value(id) - value) < 1e-12, id);
        // Listeners alone; plays without listeners or a top: no signal.
        const auto mixed = CrowdSignals::combined({input("l", "y", {}, 100), input("p", "z", 50, {}), input("m", "w", {}, 300)});
        QCOMPARE(mixed.value("l"), 0.0);
        QCOMPARE(mixed.value("m"), 1.0);
        QVERIFY(!mixed.contains("p"));
        // Both signals blend 0.6 / 0.4.
        const auto both = CrowdSignals::combined({input("s", "q", 9999, 10, 9999, 2), input("t", "r", {}, 20)});
        QVERIFY(std::abs(both["s"] - (0.6 * 0.7 + 0.4 * 0.0)) < 1e-12);
    }

    // Whatever counts reach the fit, every score is a finite number from 2.0 to 5.0, and a
    // song whose only count is negative has no signal at all.
    void scoresStayFiniteWhateverTheCounts_data()
    {
        QTest::addColumn<QList<CrowdInput>>("inputs");
        QTest::addColumn<QStringList>("unscored");
        const qint64 huge = std::numeric_limits<qint64>::max();
        QTest::newRow("negative plays of a small artist")
            << QList<CrowdInput>{input("a", "x", -5, {}, 100, 2), input("b", "y", 10, {}, 100, 2), input("c", "z", {}, 40)}
            << QStringList{"a"};
        QTest::newRow("plays of minus one")
            << QList<CrowdInput>{input("a", "x", -1, {}, 100, 2), input("b", "y", 10, {}, 100, 2)} << QStringList{"a"};
        QTest::newRow("negative top plays")
            << QList<CrowdInput>{input("a", "x", 5, {}, -100, 2), input("b", "y", 10, {}, 100, 2)} << QStringList{"a"};
        QTest::newRow("negative plays among three of one artist")
            << QList<CrowdInput>{input("a", "x", -7, {}), input("b", "x", 3, {}), input("c", "x", 9, {}), input("d", "x", 1, {})}
            << QStringList{"a"};
        // Here the negative listeners are dropped but the plays still count, so the song keeps a
        // score.
        QTest::newRow("negative listeners beside plays")
            << QList<CrowdInput>{input("a", "x", 5, -10, 100, 2), input("b", "y", {}, 30), input("c", "z", {}, 10)}
            << QStringList{};
        QTest::newRow("negative listeners alone")
            << QList<CrowdInput>{input("a", "x", {}, -10), input("b", "y", {}, 30), input("c", "z", {}, 10)}
            << QStringList{"a"};
        // Adding one to the largest qint64 would overflow in integer arithmetic, and plays far
        // above the top count would give a ratio over 1 if it were not capped.
        QTest::newRow("the largest counts")
            << QList<CrowdInput>{input("a", "x", huge, huge, huge, 2), input("b", "y", huge, 1, 1, 2), input("c", "z", 0, huge)}
            << QStringList{};
    }
    void scoresStayFiniteWhateverTheCounts()
    {
        QFETCH(QList<CrowdInput>, inputs);
        QFETCH(QStringList, unscored);
        QHash<QString, Stars> stars;
        // Every song gets a rating, also the unscored ones, so the fit must cope with ratings that
        // have no score beside them.
        for (const CrowdInput &in : inputs)
            stars.insert(in.id, Stars::three);
        const CrowdModel::Fit fit = CrowdModel::fit(inputs, stars);
        for (const CrowdInput &in : inputs) {
            QCOMPARE(fit.scores.contains(in.id), !unscored.contains(in.id));
            if (!fit.scores.contains(in.id))
                continue;
            const double score = fit.scores.value(in.id);
            QVERIFY2(std::isfinite(score) && score >= 2.0 && score <= 5.0, qPrintable(in.id + u' ' + QString::number(score)));
        }
        // The ratio is also checked by itself, since ranking the blended values would hide one
        // that is out of range.
        for (const CrowdInput &in : inputs) {
            if (in.plays && in.artistTopPlays) {
                const auto ratio = CrowdSignals::ratioScore(*in.plays, *in.artistTopPlays, in.songsInLibrary);
                QVERIFY(!ratio || (std::isfinite(*ratio) && *ratio >= 0.0 && *ratio <= 1.0));
            }
        }
    }

    void fitsAndReports()
    {
        // One song: percentile 0.5 scores 3.499.
        const auto one = CrowdModel::fit({input("a", "x", {}, 10)}, {});
        QVERIFY(std::abs(one.scores["a"] - 3.499) < 1e-9);
        // Without ratings there is nothing to compare with, so no report is made.
        QCOMPARE(one.model.report, std::nullopt);
        // Two songs: 2.0 and 5.0; rated three and four stars: one exact, both within one? 2 vs 3 and 5 vs 4.
        const auto two = CrowdModel::fit({input("a", "x", {}, 10), input("b", "y", {}, 20)}, {{"a", Stars::three}, {"b", Stars::four}});
        QCOMPARE(two.scores["a"], 2.0);
        QCOMPARE(two.scores["b"], 5.0);
        QVERIFY(two.model.report);
        QCOMPARE(two.model.report->samples, 2);
        QCOMPARE(two.model.report->exact, 0.0);
        QCOMPARE(two.model.report->withinOne, 1.0);
        // The report names the same 0.6 weight that the blend uses for plays within the artist.
        QCOMPARE(two.model.report->weights.value("Popularity in artist"), 0.6);
        // Same listeners, no plays: same score.
        const auto tie = CrowdModel::fit({input("a", "x", {}, 10), input("b", "y", {}, 10), input("c", "z", {}, 5)}, {});
        QCOMPARE(tie.scores["a"], tie.scores["b"]);
    }
};

QTEST_GUILESS_MAIN(TestCrowdModel)
#include "tst_crowdmodel.moc"
