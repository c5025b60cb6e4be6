/*
 * Checks the Track value and its star ratings: how a stored rating becomes stars, how stars pass
 * through raw, JSON and key forms, how make() treats the year, when two tracks are equal, and what
 * JSON decoding accepts. The equality and JSON tests start from sampleTrack() and change a copy,
 * so the JSON tests rest on the equality that equalityAndHash() pins down. A slot whose name ends
 * in _data fills a table first; Qt Test then calls the slot of the plain name once for each row.
 */
#include "stars.h"
#include "track.h"

#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The year and both dates, which may be absent in a track, are set here so that the JSON holds
// their keys too. The dates are whole seconds; a fraction would be lost in the text form and break
// the round trip in jsonRoundTrip().
Track sampleTrack()
{
    return Track::make(u"0123456789ABCDEF"_s, u"Song"_s, u"Artist"_s, u"Album Artist"_s,
                       u"Album"_s, u"Synth-Pop"_s, 1983, 80, false,
                       u"Nice [tags: +Pop;] [rel: 1979]"_s,
                       QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC), 1, 7, 215.5, true,
                       true, 4242, true, false, false,
                       QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC));
}

} // namespace

class TstTrack : public QObject
{
    Q_OBJECT

private slots:
    void starsFromRating_data()
    {
        // The rows describe rounding to the nearest 20 with halves going up, held between one and
        // five: 49 / 20 is 2.45 and gives two, 50 / 20 is 2.5 and gives three.
        QTest::addColumn<qint64>("rating");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<Stars>("stars");
        QTest::newRow("zero is unrated") << qint64(0) << false << Stars::unrated;
        QTest::newRow("negative is unrated") << qint64(-20) << false << Stars::unrated;
        QTest::newRow("computed is unrated") << qint64(100) << true << Stars::unrated;
        // Plain rounding would make this zero stars, so the result has to be lifted to one.
        QTest::newRow("1 is one star, never unrated") << qint64(1) << false << Stars::one;
        QTest::newRow("half star 10 rounds up to one") << qint64(10) << false << Stars::one;
        QTest::newRow("29") << qint64(29) << false << Stars::one;
        QTest::newRow("half star 30 rounds up to two") << qint64(30) << false << Stars::two;
        QTest::newRow("49") << qint64(49) << false << Stars::two;
        QTest::newRow("half star 50 rounds up to three") << qint64(50) << false << Stars::three;
        QTest::newRow("69") << qint64(69) << false << Stars::three;
        QTest::newRow("70") << qint64(70) << false << Stars::four;
        QTest::newRow("89") << qint64(89) << false << Stars::four;
        QTest::newRow("half star 90 rounds up to five") << qint64(90) << false << Stars::five;
        QTest::newRow("100") << qint64(100) << false << Stars::five;
        QTest::newRow("above 100 clamps to five") << qint64(150) << false << Stars::five;
    }

    void starsFromRating()
    {
        QFETCH(qint64, rating);
        QFETCH(bool, computed);
        QFETCH(Stars, stars);
        // The leading :: is needed because this slot has the same name and hides the free function
        // inside the class.
        QCOMPARE(::starsFromRating(rating, computed), stars);
        Track track = sampleTrack();
        track.rating = rating;
        track.ratingIsComputed = computed;
        QCOMPARE(track.stars(), stars);
    }

    void starsForms()
    {
        QCOMPARE(allStars.size(), size_t(6));
        // The position in allStars doubles as the raw value, the key text and, times 20, the
        // rating: position 3 must give raw 3, key "3" and rating 60. Reordering the list breaks
        // this loop.
        for (qsizetype i = 0; i < qsizetype(allStars.size()); ++i) {
            const Stars stars = allStars.at(size_t(i));
            QCOMPARE(toRaw(stars), i);
            QCOMPARE(toRating(stars), i * 20);
            QCOMPARE(::starsFromRating(toRating(stars), false), stars);
            QCOMPARE(starsFromRaw(i), stars);
            QCOMPARE(starsFromJson(starsToJson(stars)), stars);
            QCOMPARE(starsToKey(stars), QString::number(i));
            QCOMPARE(starsFromKey(starsToKey(stars)), stars);
        }
        QVERIFY(Stars::unrated < Stars::one && Stars::four < Stars::five);
        QCOMPARE(starsFromRaw(6), std::nullopt);
        QCOMPARE(starsFromRaw(-1), std::nullopt);
        // A fraction is refused rather than cut to 2, and text is refused even when it reads as a
        // number.
        QCOMPARE(starsFromJson(QJsonValue(2.5)), std::nullopt);
        QCOMPARE(starsFromJson(QJsonValue(u"3"_s)), std::nullopt);
        QCOMPARE(starsFromKey(u"6"_s), std::nullopt);
        // This would parse as 3, but starsToKey() writes "3", and only that spelling is read back.
        QCOMPARE(starsFromKey(u"03"_s), std::nullopt);
        QCOMPARE(starsFromKey(u"-1"_s), std::nullopt);
    }

    void yearRuleOfMake_data()
    {
        QTest::addColumn<std::optional<int>>("given");
        QTest::addColumn<std::optional<int>>("stored");
        QTest::newRow("absent") << std::optional<int>() << std::optional<int>();
        QTest::newRow("zero") << std::optional<int>(0) << std::optional<int>();
        QTest::newRow("negative") << std::optional<int>(-5) << std::optional<int>();
        QTest::newRow("one") << std::optional<int>(1) << std::optional<int>(1);
        QTest::newRow("ordinary") << std::optional<int>(1983) << std::optional<int>(1983);
    }

    void yearRuleOfMake()
    {
        QFETCH(std::optional<int>, given);
        QFETCH(std::optional<int>, stored);
        // A year of zero or below becomes no year, while the rating goes in as given; it is the
        // conversion to stars that limits 150 to five.
        const Track track = Track::make(u"0123456789ABCDEF"_s, {}, {}, {}, {}, {}, given, 150,
                                        false, {}, {}, 0, 0, 0.0, true, true, 0, false, false,
                                        false, {});
        QCOMPARE(track.year, stored);
        QCOMPARE(track.rating, qint64(150)); // nothing else is clamped
    }

    void equalityAndHash()
    {
        const Track base = sampleTrack();

        Track heard = base;
        heard.lastHeard = heard.lastHeard->addSecs(60);
        QVERIFY(heard != base);
        QCOMPARE(heard.id, base.id);

        Track commented = base;
        commented.comment += u" more"_s;
        QVERIFY(commented != base);

        // Canonically equivalent texts are equal and hash alike.
        Track composed = base;
        composed.title = u"Caf\u00E9"_s;
        Track decomposed = base;
        // This spelling has five code units against four, so a plain QString comparison would tell
        // the titles apart. Equal tracks must also hash alike, or a QHash could miss one when
        // asked for the other.
        decomposed.title = u"Cafe\u0301"_s;
        QCOMPARE(composed, decomposed);
        QCOMPARE(qHash(composed), qHash(decomposed));

        Track positiveZero = base;
        positiveZero.duration = 0.0;
        Track negativeZero = base;
        // The two zeros compare equal but differ in their sign bit, so a hash over the raw bytes
        // would break the rule.
        negativeZero.duration = -0.0;
        QCOMPARE(positiveZero, negativeZero);
        QCOMPARE(qHash(positiveZero), qHash(negativeZero));

        // The same instant in another zone is the same date.
        Track otherZone = base;
        otherZone.dateAdded = base.dateAdded->toOffsetFromUtc(3600);
        QCOMPARE(otherZone, base);
        QCOMPARE(qHash(otherZone), qHash(base));
    }

    void jsonRoundTrip()
    {
        Track track = sampleTrack();
        const QJsonObject json = track.toJson();
        // One key for each of the 21 arguments sampleTrack() gives to make(); a field added to the
        // JSON changes this number.
        QCOMPARE(json.size(), 21);
        QCOMPARE(json.value(u"dateAdded").toString(), u"2021-03-04T05:06:07Z"_s);
        QCOMPARE(Track::fromJson(json), track);

        // Only whole seconds are kept.
        track.lastHeard = track.lastHeard->addMSecs(750);
        // The fraction is cut, not rounded: 5.750 seconds stays 05 and does not become 06.
        QCOMPARE(track.toJson().value(u"lastHeard").toString(), u"2025-01-02T03:04:05Z"_s);
    }

    void jsonDecode_data()
    {
        QTest::addColumn<QStringList>("removedKeys");
        QTest::addColumn<QString>("changedKey");
        QTest::addColumn<QJsonValue>("changedValue");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("optional keys missing")
            << QStringList{u"year"_s, u"dateAdded"_s, u"lastHeard"_s} << QString()
            << QJsonValue() << true;
        QTest::newRow("rating missing") << QStringList{u"rating"_s} << QString() << QJsonValue()
                                        << false;
        QTest::newRow("albumArtist missing")
            << QStringList{u"albumArtist"_s} << QString() << QJsonValue() << false;
        QTest::newRow("rating as text") << QStringList() << u"rating"_s << QJsonValue(u"80"_s)
                                        << false;
        QTest::newRow("fractional track number")
            << QStringList() << u"trackNumber"_s << QJsonValue(7.5) << false;
        QTest::newRow("flag as number") << QStringList() << u"favorited"_s << QJsonValue(1)
                                        << false;
        QTest::newRow("date not ISO 8601")
            << QStringList() << u"dateAdded"_s << QJsonValue(u"yesterday"_s) << false;
        // 07:06:07 at +02:00 is 05:06:07 UTC, the sample's own instant, so the expected track
        // needs no change.
        QTest::newRow("date with an offset")
            << QStringList() << u"dateAdded"_s << QJsonValue(u"2021-03-04T07:06:07+02:00"_s)
            << true;
        QTest::newRow("stored year 0 stays") << QStringList() << u"year"_s << QJsonValue(0)
                                             << true;
    }

    void jsonDecode()
    {
        QFETCH(QStringList, removedKeys);
        QFETCH(QString, changedKey);
        QFETCH(QJsonValue, changedValue);
        QFETCH(bool, decodes);

        QJsonObject json = sampleTrack().toJson();
        for (const QString &key : removedKeys)
            json.remove(key);
        if (!changedKey.isEmpty())
            json.insert(changedKey, changedValue);

        const std::optional<Track> track = Track::fromJson(json);
        QCOMPARE(track.has_value(), decodes);
        if (!track)
            return;
        Track expected = sampleTrack();
        // Only one row removes the year, and it removes both dates too, so this check stands for
        // all three keys. A row that removed the year alone would need its own expectation.
        if (removedKeys.contains(u"year"_s)) {
            expected.year.reset();
            expected.dateAdded.reset();
            expected.lastHeard.reset();
        }
        if (changedKey == u"year")
            expected.year = 0; // decoding does not apply the year rule of make()
        QCOMPARE(*track, expected);
    }
};

QTEST_GUILESS_MAIN(TstTrack)
#include "tst_track.moc"
