// The feature catalogue and the usage log: entries and groups, the filter features a change
// used, day keys, levels, the stored form and what makes it unreadable.

#include "featurecatalog.h"
#include "featureusagelog.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks a feature catalogue and a log of when features were used. The catalogue cases compare its
// list with the enum order, the groups and the exact display texts, then pass pairs of filter
// states to the function that names the features a change used. The log cases record uses at fixed
// instants, read back counts, days and levels, and take the log through its JSON form. The wall
// clock plays no part: instants and zones are passed in with the calls, mostly as this UTC.
const QTimeZone utc = QTimeZone::utc();

// The year is fixed at 2026, which is not a leap year, so February has 28 days and the day
// distances in the window cases hold. The default of noon keeps a use well away from a day
// boundary.
QDateTime at(int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, minute), utc);
}

} // namespace

// Qt Test runs the private slots in the order they stand, and a slot ending in _data fills the
// table for the slot of the same name. Each case that records uses builds its own log, so none
// leans on an earlier one. A failed QCOMPARE or QVERIFY returns from its slot, so a check placed
// before an index or a dereference also guards it.
class TestFeatureCatalog : public QObject
{
    Q_OBJECT
private slots:
    void catalogueHoldsEveryFeatureOnceInOrder()
    {
        const QList<Feature> &all = FeatureCatalog::all();
        QCOMPARE(all.size(), featureIDCount);
        QList<Feature> grouped;
        for (int i = 0; i < featureIDCount; ++i) {
            // An entry's position must equal the number of its enumerator, so a new feature has to
            // go into the enum and the list at the same place.
            QCOMPARE(all.at(i).id, FeatureID(i));
            QCOMPARE(FeatureCatalog::feature(FeatureID(i)), all.at(i));
        }
        // Entries per group in group order, 39 together. A further group needs a further number
        // here, since the loop indexes this list by group.
        const QList<int> sizes{10, 7, 13, 5, 4};
        for (int g = 0; g < featureGroupCount; ++g) {
            const QList<Feature> inGroup = FeatureCatalog::features(FeatureGroup(g));
            QCOMPARE(inGroup.size(), sizes.at(g));
            grouped += inGroup;
        }
        // Joining the groups gives back the whole list only if each group is one unbroken run and
        // the runs follow the order of the group enum.
        QCOMPARE(grouped, all);
        const QList<Feature> discover = FeatureCatalog::features(FeatureGroup::discover);
        QCOMPARE(discover.first().id, FeatureID::guruDiscover);
        QCOMPARE(discover.last().id, FeatureID::originalYears);
    }

    void entriesAsTheDashboardShowsThem()
    {
        const Feature whose = *FeatureCatalog::feature(FeatureID::whoseData);
        QCOMPARE(whose.name, u"Mine \u00b7 Crowd \u00b7 Both"_s);
        QCOMPARE(whose.helpHeading, u"Whose data: Mine \u00b7 Crowd \u00b7 Both"_s);
        const Feature stars = *FeatureCatalog::feature(FeatureID::starRating);
        QCOMPARE(stars.pitch, u"Rate the playing song; stars are saved in Music (Ctrl+1\u2013Ctrl+5)."_s);
        QCOMPARE(FeatureCatalog::feature(FeatureID::deleteOneStar)->name, u"Delete 1\u2605 Songs"_s);
        QCOMPARE(FeatureCatalog::feature(FeatureID::guruDiscover)->helpHeading, std::nullopt);
        QCOMPARE(FeatureCatalog::feature(FeatureID::macVolume)->helpTopic, u"start"_s);
        // The ids come out in catalogue order and QList compares by position, so this pins both
        // which entries carry a need and the order they stand in.
        QList<FeatureID> needing;
        for (const Feature &feature : FeatureCatalog::all()) {
            if (feature.need)
                needing.append(feature.id);
        }
        QCOMPARE(needing, (QList<FeatureID>{FeatureID::crowdOne, FeatureID::crowdBatch, FeatureID::vibesBatch,
                                             FeatureID::vibesAsPlay}));
        QCOMPARE(FeatureCatalog::feature(FeatureID::vibesAsPlay)->need, FeatureNeed::claude);
    }

    // The raw values are the display texts themselves, and reading them back is exact: the
    // enumerator's name "library" is refused where "Your Library" is accepted.
    void rawValues()
    {
        QCOMPARE(toRaw(FeatureGroup::library), u"Your Library"_s);
        QCOMPARE(featureGroupFromRaw(u"Your Library"), FeatureGroup::library);
        QVERIFY(!featureGroupFromRaw(u"library"));
        QCOMPARE(toRaw(FeatureNeed::lastFM), u"Last.fm key"_s);
        QCOMPARE(featureNeedFromRaw(u"Claude key"), FeatureNeed::claude);
        QCOMPARE(toRaw(UsageLevel::nowAndThen), u"Now and then"_s);
        QCOMPARE(usageLevelFromRaw(u"Not lately"), UsageLevel::notLately);
        QVERIFY(!usageLevelFromRaw(u"never"));
    }

    // Each row is a filter before and after one change. The expected list is compared by position,
    // so whatToPlay has to come before redPills.
    void featuresUsed_data()
    {
        QTest::addColumn<FilterState>("from");
        QTest::addColumn<FilterState>("to");
        QTest::addColumn<QList<FeatureID>>("used");
        const FilterState none;
        FilterState green = none;
        green.names.insert(NameKey(u"Pop"_s), TriState::include);
        FilterState red = none;
        red.names.insert(NameKey(u"Pop"_s), TriState::exclude);
        FilterState favourite = none;
        favourite.favorite = TriState::include;
        FilterState notFavourite = none;
        notFavourite.favorite = TriState::exclude;
        FilterState years = none;
        years.released = YearRange{1970, 1980};
        // The value is false on purpose: an absent setting and one set to false count as
        // different, so this alone is a use of the year filter.
        FilterState onlyNoYear = none;
        onlyNoYear.onlyNoYear = false;
        // An absent rating source counts the same as mine, so going from absent to mine uses
        // nothing, while going to both does.
        FilterState mine = none;
        mine.ratingSource = RatingSource::mine;
        FilterState both = none;
        both.ratingSource = RatingSource::both;
        // A map that is present but empty differs from an absent one, and that difference counts
        // as a use of whatToPlay.
        FilterState emptyNone = none;
        emptyNone.none = QMap<QString, TriState>{};
        QTest::newRow("equal") << none << none << QList<FeatureID>{};
        QTest::newRow("grey to green") << none << green << QList<FeatureID>{FeatureID::whatToPlay};
        QTest::newRow("green to red") << green << red << QList<FeatureID>{FeatureID::whatToPlay, FeatureID::redPills};
        // Red pills count as used when a pill turns red, not when it leaves red, so the way back
        // to grey yields whatToPlay alone.
        QTest::newRow("red to grey") << red << none << QList<FeatureID>{FeatureID::whatToPlay};
        QTest::newRow("favourite include to exclude")
            << favourite << notFavourite << QList<FeatureID>{FeatureID::whatToPlay, FeatureID::redPills};
        QTest::newRow("release years") << none << years << QList<FeatureID>{FeatureID::yearFilter};
        QTest::newRow("only no year absent to false") << none << onlyNoYear << QList<FeatureID>{FeatureID::yearFilter};
        QTest::newRow("source absent to mine") << none << mine << QList<FeatureID>{};
        QTest::newRow("source absent to both") << none << both << QList<FeatureID>{FeatureID::whoseData};
        QTest::newRow("no-name map absent to empty") << none << emptyNone << QList<FeatureID>{FeatureID::whatToPlay};
    }
    void featuresUsed()
    {
        QFETCH(FilterState, from);
        QFETCH(FilterState, to);
        QFETCH(QList<FeatureID>, used);
        QCOMPARE(FeatureCatalog::featuresUsed(from, to), used);
    }

    // Counts excludes across the separate parts of the filter: Pop, one star, the vibe entry of
    // the no-name map and favorite make 4. Rock and disliked are includes and add nothing.
    void redPillCount()
    {
        FilterState filter;
        filter.names.insert(NameKey(u"Pop"_s), TriState::exclude);
        filter.names.insert(NameKey(u"Rock"_s), TriState::include);
        filter.ratings.insert(Stars::one, TriState::exclude);
        filter.none = QMap<QString, TriState>{{u"vibe"_s, TriState::exclude}};
        filter.favorite = TriState::exclude;
        filter.disliked = TriState::include;
        QCOMPARE(FeatureCatalog::redPillCount(filter), 4);
    }

    // ---- The usage log.

    void firstAndSecondUse()
    {
        FeatureUsageLog log;
        QCOMPARE(log.level(FeatureID::search, at(3, 1), utc), UsageLevel::never);
        log.record(FeatureID::search, at(3, 1, 18, 2), utc);
        // The fields are first use, last use, total uses, distinct days and the recent day keys. A
        // second use on the same day moves the last use and raises the total to 2, but the days
        // stay at 1 and the key is not repeated.
        QCOMPARE(log.use(FeatureID::search), (FeatureUse{at(3, 1, 18, 2), at(3, 1, 18, 2), 1, 1, {u"2026-03-01"_s}}));
        log.record(FeatureID::search, at(3, 1, 20), utc);
        QCOMPARE(log.use(FeatureID::search), (FeatureUse{at(3, 1, 18, 2), at(3, 1, 20), 2, 1, {u"2026-03-01"_s}}));
        QCOMPARE(log.triedCount(), 1);
    }

    // Day boundaries follow the time zone of the calendar.
    void daysFollowTheZone()
    {
        const QTimeZone berlin("Europe/Berlin");
        FeatureUsageLog log;
        log.record(FeatureID::undo, QDateTime(QDate(2026, 3, 4), QTime(22, 59), utc), berlin); // 23:59 there
        log.record(FeatureID::undo, QDateTime(QDate(2026, 3, 4), QTime(23, 1), utc), berlin); // 00:01 next day
        QCOMPARE(log.use(FeatureID::undo)->recentDays, (QStringList{u"2026-03-04"_s, u"2026-03-05"_s}));
        QCOMPARE(log.use(FeatureID::undo)->days, 2);
        // The same instant that was March 5 in Berlin is still March 4 in UTC, so the key depends
        // on the zone passed in.
        QCOMPARE(FeatureUsageLog::dayKey(QDateTime(QDate(2026, 3, 4), QTime(23, 1), utc), utc), u"2026-03-04"_s);
    }

    // February 11 is 41 and 40 days after the first two uses, so both their keys drop out of
    // recentDays. The days count covers the whole lifetime and stays at 3.
    void aUseFortyDaysLaterTrimsTheWindow()
    {
        FeatureUsageLog log;
        log.record(FeatureID::share, at(1, 1), utc);
        log.record(FeatureID::share, at(1, 2), utc);
        log.record(FeatureID::share, at(2, 11), utc);
        QCOMPARE(log.use(FeatureID::share)->recentDays, QStringList{u"2026-02-11"_s});
        QCOMPARE(log.use(FeatureID::share)->days, 3);
    }

    void levels_data()
    {
        QTest::addColumn<QList<QDateTime>>("uses");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<UsageLevel>("level");
        // Four uses on only two days remain tried, because the level goes by distinct days and not
        // by the number of uses.
        QTest::newRow("two days, many uses: tried")
            << QList<QDateTime>{at(3, 1), at(3, 1, 13), at(3, 2), at(3, 2, 14)} << at(3, 2) << UsageLevel::tried;
        // From February 1 to March 2 is 29 days, which is still inside the window. One day more,
        // in the next row, puts the latest use outside it and the level falls to notLately though
        // the log is the same.
        QTest::newRow("three days, latest 29 days ago: now and then")
            << QList<QDateTime>{at(1, 1), at(1, 2), at(2, 1)} << at(3, 2) << UsageLevel::nowAndThen;
        QTest::newRow("the same a day later: not lately")
            << QList<QDateTime>{at(1, 1), at(1, 2), at(2, 1)} << at(3, 3) << UsageLevel::notLately;
        QTest::newRow("four days in the window: often")
            << QList<QDateTime>{at(3, 1), at(3, 5), at(3, 9), at(3, 20)} << at(3, 20) << UsageLevel::often;
    }
    void levels()
    {
        QFETCH(QList<QDateTime>, uses);
        QFETCH(QDateTime, now);
        QFETCH(UsageLevel, level);
        FeatureUsageLog log;
        for (const QDateTime &use : uses)
            log.record(FeatureID::rescan, use, utc);
        QCOMPARE(log.level(FeatureID::rescan, now, utc), level);
    }

    // The entry starts at the largest qint64 in both counts. March 2 is a new day, so one record
    // would raise both; they have to stay at the limit, as signed overflow is undefined in C++.
    void countsSaturateInsteadOfWrapping()
    {
        FeatureUsageLog log;
        log.uses.insert(u"undo"_s, FeatureUse{at(3, 1), at(3, 1), std::numeric_limits<qint64>::max(),
                                              std::numeric_limits<qint64>::max(), {}});
        log.record(FeatureID::undo, at(3, 2), utc);
        QCOMPARE(log.use(FeatureID::undo)->total, std::numeric_limits<qint64>::max());
        QCOMPARE(log.use(FeatureID::undo)->days, std::numeric_limits<qint64>::max());
    }

    void storedForm()
    {
        FeatureUsageLog log;
        log.record(FeatureID::playNext, QDateTime(QDate(2026, 3, 4), QTime(20, 15, 2), utc), utc);
        // The 400 milliseconds do not appear in the expected text, because times are stored in
        // whole seconds.
        log.record(FeatureID::playNext, QDateTime(QDate(2026, 3, 5), QTime(9, 41, 37, 400), utc), utc);
        log.record(FeatureID::playNext, QDateTime(QDate(2026, 3, 5), QTime(9, 41, 37), utc), utc);
        log.record(FeatureID::search, QDateTime(QDate(2026, 3, 5), QTime(9, 40, 11), utc), utc);
        // A key that matches no feature, as a log can hold once a feature is gone. It must be
        // written and read back unchanged, yet triedCount leaves it out and gives 2 for playNext
        // and search.
        log.uses.insert(u"retiredFeature"_s, *log.use(FeatureID::search));
        // Compared byte for byte: no white space, and the keys sorted at each level, so equal logs
        // give equal text.
        const QByteArray expected =
            "{\"uses\":{\"playNext\":{\"days\":2,\"first\":\"2026-03-04T20:15:02Z\",\"last\":\"2026-03-05T09:41:37Z\","
            "\"recentDays\":[\"2026-03-04\",\"2026-03-05\"],\"total\":3},\"retiredFeature\":{\"days\":1,\"first\":"
            "\"2026-03-05T09:40:11Z\",\"last\":\"2026-03-05T09:40:11Z\",\"recentDays\":[\"2026-03-05\"],\"total\":1},"
            "\"search\":{\"days\":1,\"first\":\"2026-03-05T09:40:11Z\",\"last\":\"2026-03-05T09:40:11Z\",\"recentDays\":"
            "[\"2026-03-05\"],\"total\":1}}}";
        QCOMPARE(log.toJson(), expected);
        const std::optional<FeatureUsageLog> read = FeatureUsageLog::fromJson(expected);
        QVERIFY(read);
        QCOMPARE(read->toJson(), expected); // the unknown key survives
        QCOMPARE(read->triedCount(), 2);
    }

    // One fault in an entry makes the whole text unreadable; no partial log comes back. An object
    // without uses is refused too, rather than read as an empty log.
    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not JSON") << QByteArray("{\"uses\":");
        QTest::newRow("no uses") << QByteArray("{}");
        QTest::newRow("missing recentDays")
            << QByteArray("{\"uses\":{\"undo\":{\"days\":1,\"first\":\"2026-03-05T09:40:11Z\",\"last\":\"2026-03-05T09:40:11Z\",\"total\":1}}}");
        // The writer drops fractions, but the reader does not accept them.
        QTest::newRow("fraction of a second") << QByteArray(
            "{\"uses\":{\"undo\":{\"days\":1,\"first\":\"2026-03-05T09:40:11.5Z\",\"last\":\"2026-03-05T09:40:11Z\",\"recentDays\":[],\"total\":1}}}");
        QTest::newRow("count as text") << QByteArray(
            "{\"uses\":{\"undo\":{\"days\":\"1\",\"first\":\"2026-03-05T09:40:11Z\",\"last\":\"2026-03-05T09:40:11Z\",\"recentDays\":[],\"total\":1}}}");
    }
    void unreadable()
    {
        QFETCH(QByteArray, text);
        QVERIFY(!FeatureUsageLog::fromJson(text));
    }
};

// A QCoreApplication is enough here, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFeatureCatalog)
#include "tst_featurecatalog.moc"
