/*
 * Checks that listed feature IDs keep their raw strings and can be found again from them, that the
 * shared usage counter goes up by one per recorded use, and that the artwork cache signals only
 * when a URL entry really changes. The tests need no fixed order among themselves, since the
 * counter test measures from whatever count it finds.
 */
#include "artworkcache.h"
#include "featureusage.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFeatureUsage : public QObject
{
    Q_OBJECT
private slots:
    // The raw values are the keys of the usage file.
    void rawValues_data()
    {
        QTest::addColumn<FeatureID>("feature");
        QTest::addColumn<QString>("raw");
        QTest::newRow("first case") << FeatureID::whatToPlay << u"whatToPlay"_s;
        QTest::newRow("playNow") << FeatureID::playNow << u"playNow"_s;
        QTest::newRow("playNext") << FeatureID::playNext << u"playNext"_s;
        QTest::newRow("removeUpNext") << FeatureID::removeUpNext << u"removeUpNext"_s;
        QTest::newRow("reshuffle") << FeatureID::reshuffle << u"reshuffle"_s;
        QTest::newRow("reviewLists") << FeatureID::reviewLists << u"reviewLists"_s;
        QTest::newRow("British spelling kept") << FeatureID::favouriteDislike << u"favouriteDislike"_s;
        QTest::newRow("last case") << FeatureID::macVolume << u"macVolume"_s;
    }

    void rawValues()
    {
        QFETCH(FeatureID, feature);
        QFETCH(QString, raw);
        QCOMPARE(toRaw(feature), raw);
        QCOMPARE(featureIDFromRaw(raw), feature);
    }

    void everyCaseRoundTrips()
    {
        // The loop needs enum values that run from 0 without gaps. A set drops duplicates, so two
        // features sharing one raw text would leave it smaller than featureIDCount.
        QSet<QString> names;
        for (int i = 0; i < featureIDCount; ++i) {
            const QString raw = toRaw(FeatureID(i));
            QCOMPARE(featureIDFromRaw(raw), FeatureID(i));
            names.insert(raw);
        }
        QCOMPARE(names.size(), featureIDCount);
        // Lookup is case-sensitive: playNext is a key, PlayNext yields no feature.
        QVERIFY(!featureIDFromRaw(u"PlayNext"_s));
    }

    void recordCountsUses()
    {
        FeatureUsage &usage = FeatureUsage::shared();
        // The counter belongs to the whole process, so only the difference counts: starting from
        // 4, two records must give 6.
        const int before = usage.uses(FeatureID::playNext);
        usage.record(FeatureID::playNext);
        usage.record(FeatureID::playNext);
        QCOMPARE(usage.uses(FeatureID::playNext), before + 2);
        QCOMPARE(&FeatureUsage::shared(), &usage);
    }

    // The map notifies only when an entry is added or changed.
    void mapsNotifyOnChange()
    {
        const QString id = u"0123456789ABCDEF"_s;
        ArtworkCache cache;
        QSignalSpy urlSpy(&cache, &ArtworkCache::remoteURLsChanged);
        const QUrl url(u"https://a.example/1.jpg"_s);
        cache.setRemoteURL(url, id);
        // The same URL for the same ID again: the spy must stay at 1.
        cache.setRemoteURL(url, id);
        QCOMPARE(urlSpy.count(), 1);
        QCOMPARE(cache.remoteURLs().value(id), url);
    }
};

QTEST_GUILESS_MAIN(TestFeatureUsage)
#include "tst_featureusage.moc"
