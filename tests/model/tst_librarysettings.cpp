// The library load, settings.json (read, applied, kept aside when unreadable, saved after
// the last of a burst of changes), filter changes and the year counts.

#include "modelharness.h"

#include "crowdstore.h"
#include "libraryreader.h"
#include "palette.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

QStringList keysOf(const QList<NameKey> &keys)
{
    QStringList raw;
    for (const NameKey &key : keys)
        raw.append(key.rawValue());
    return raw;
}

QByteArray settingsJson(const QJsonObject &changes = {})
{
    QJsonObject object{
        {"shown", QJsonArray{"pop", "gone", "dreampop"}},
        {"userTags", QJsonArray{QJsonObject{{"name", "Dream Pop"}, {"section", "Vibe"}, {"definition", ""},
                                            {"isUserDefined", true}}}},
        {"filter", QJsonObject{{"names", QJsonObject{{"rock", "exclude"}}}, {"ratings", QJsonObject{}},
                               {"includeNoYear", true}}},
        {"order", "inOrder"},
        {"sectionOverrides", QJsonObject{{"pop", "Origin"}}},
        {"deletedSeeds", QJsonArray{"metal"}},
    };
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull())
            object.remove(it.key());
        else
            object.insert(it.key(), it.value());
    }
    return QJsonDocument(object).toJson();
}

QStringList asideFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("settings-unreadable-*.json")}, QDir::Files);
}

} // namespace

class TstLibrarySettings : public QObject
{
    Q_OBJECT

private slots:
    void firstLoadWithoutSettings()
    {
        ModelHarness h;
        QSignalSpy loading(h.model.get(), &AppModel::isLoadingChanged);
        h.load();
        QCOMPARE(loading.count(), 1); // true since construction, false at the end
        QVERIFY(!h.model->isLoading());
        QVERIFY(!h.model->loadError());
        QCOMPARE(h.model->tracks().size(), 8);
        QCOMPARE(h.model->indexed().size(), 8);
        QVERIFY(h.model->engine()->libraryLoaded());
        QCOMPARE(h.model->engine()->library().size(), 8);
        QCOMPARE(h.model->shown(), Palette::defaultShown(h.model->names(), 10));
        QCOMPARE(h.model->order(), PlayOrder::random);
        QCOMPARE(h.model->engine()->filter(), h.model->filter());
        h.advanceSeconds(2);
        QVERIFY(!QFile::exists(AppModel::settingsPath())); // a load never writes settings
        // The starting names seen are remembered for the next launch.
        QVERIFY(QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).contains("seenStartingNames"));
    }

    void failedLoadKeepsStateAndRetryLoads()
    {
        ModelHarness h;
        h.failScriptsContaining(LibraryReader::librarySource());
        h.load();
        QVERIFY(h.model->loadError());
        QVERIFY(!h.model->loadError()->isEmpty());
        QVERIFY(!h.model->isLoading());
        QVERIFY(h.model->tracks().isEmpty());
        QVERIFY(!h.model->engine()->libraryLoaded());
        h.model->setFilter(FilterState()); // the first load has ended: saves are on
        h.advanceSeconds(1);
        QVERIFY(QFile::exists(AppModel::settingsPath()));

        h.failScriptsContaining(QString());
        h.model->retryLoad();
        QVERIFY(h.model->isLoading());
        QVERIFY(h.model->loadError()); // still shown while the retry runs
        h.settle();
        QVERIFY(!h.model->loadError());
        QCOMPARE(h.model->tracks().size(), 8);
    }

    void duplicateIDsKeepTheFirstSong()
    {
        ModelHarness h;
        h.inPlayer([](PlayerModel &player) {
            MusicTrack twin = *player.libraryTrack(ModelHarness::idOf(3));
            twin.databaseID = 0;
            twin.name = QStringLiteral("Later copy");
            player.addTrack(twin);
        });
        h.load();
        QCOMPARE(h.model->tracks().size(), 8);
        QCOMPARE(h.track(3).title, QStringLiteral("Song 3"));
        QCOMPARE(h.model->engine()->library().size(), 9); // the engine gets what was read
    }

    void settingsAreApplied()
    {
        ModelHarness h;
        h.writeSettingsFile(settingsJson());
        h.load();
        // Shown keys that name no palette name are dropped; the rest keep their order.
        QCOMPARE(keysOf(h.model->shown()).mid(0, 2), (QStringList{"pop", "dreampop"}));
        QCOMPARE(h.model->tagDefinitions().last().name, QStringLiteral("Dream Pop"));
        QVERIFY(h.model->isUserDefined(NameKey(QStringLiteral("Dream Pop"))));
        QVERIFY(!h.model->displayNames().contains(NameKey(QStringLiteral("Metal")))); // deleted starting name
        QCOMPARE(h.model->deletedSeeds(), (QSet<NameKey>{NameKey::fromRawValue("metal")}));
        QCOMPARE(h.model->sectionOf().value(NameKey::fromRawValue("pop")), QStringLiteral("Origin"));
        QCOMPARE(h.model->filter().names.value(NameKey::fromRawValue("rock")), TriState::exclude);
        QCOMPARE(h.model->engine()->filter(), h.model->filter());
        QCOMPARE(h.model->order(), PlayOrder::random); // "inOrder" is not applied
        QCOMPARE(h.model->engine()->order(), PlayOrder::random);
    }

    void survivingNoShownKeyGivesTheDefault()
    {
        ModelHarness h;
        h.writeSettingsFile(settingsJson({{"shown", QJsonArray{"gone", "alsogone"}}}));
        h.load();
        QCOMPARE(h.model->shown().mid(0, 2), Palette::defaultShown(h.model->names(), 10).mid(0, 2));
    }

    void optionalKeysMayBeMissing()
    {
        ModelHarness h;
        h.writeSettingsFile(settingsJson({{"sectionOverrides", QJsonValue()}, {"deletedSeeds", QJsonValue()}}));
        h.load();
        QVERIFY(h.model->sectionOverrides().isEmpty());
        QVERIFY(h.model->deletedSeeds().isEmpty());
        QVERIFY(asideFiles(h.dataFolder()).isEmpty());
        h.model->setShown(NameKey::fromRawValue("rock"), false);
        h.advanceSeconds(0.5);
        const QJsonObject saved = h.settingsFile();
        QCOMPARE(saved.value("sectionOverrides"), QJsonValue(QJsonObject()));
        QCOMPARE(saved.value("deletedSeeds"), QJsonValue(QJsonArray()));
    }

    void unreadableSettingsAreKeptAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{ shown: ");
        QTest::newRow("no order") << settingsJson({{"order", QJsonValue()}});
        QTest::newRow("unknown order") << settingsJson({{"order", "sideways"}});
        QTest::newRow("reversed range")
            << settingsJson({{"filter", QJsonObject{{"names", QJsonObject{}}, {"ratings", QJsonObject{}},
                                                     {"includeNoYear", true}, {"released", QJsonArray{2000, 1990}}}}});
    }
    void unreadableSettingsAreKeptAside()
    {
        QFETCH(QByteArray, bytes);
        ModelHarness h;
        h.writeSettingsFile(bytes);
        h.load();
        // The defaults apply...
        QVERIFY(h.model->deletedSeeds().isEmpty());
        QVERIFY(h.model->sectionOverrides().isEmpty());
        QVERIFY(!h.model->isUserDefined(NameKey(QStringLiteral("Dream Pop"))));
        QCOMPARE(h.model->shown(), Palette::defaultShown(h.model->names(), 10));
        // ...the file is kept beside, byte for byte, and the user is told once.
        const QStringList aside = asideFiles(h.dataFolder());
        QCOMPARE(aside.size(), 1);
        QFile kept(h.dataFolder() + QLatin1Char('/') + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::warning);
        QCOMPARE(h.model->status()->title, QStringLiteral("Settings couldn't be read"));
        QVERIFY(h.model->status()->detail->contains(aside.first()));

        h.model->setShown(NameKey::fromRawValue("rock"), false);
        h.advanceSeconds(1);
        QVERIFY(h.settingsFile().contains("order")); // a new file, the old one untouched
        QCOMPARE(asideFiles(h.dataFolder()), aside);
        h.model->dismissStatus();
        h.load();
        QVERIFY(!h.model->status()); // told once
    }

    // An unreadable crowd.json is kept aside and the user is told once; one that cannot be
    // kept aside is left as it is, and the user is told so.
    void anUnreadableCrowdFileIsToldOnce()
    {
        ModelHarness h;
        const QString path = h.model->crowd()->path();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"records\":{\"A\":");
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("crowd.json could not be read; kept it as")));
        h.load();
        QVERIFY(h.model->status());
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::warning);
        QCOMPARE(h.model->status()->title, QStringLiteral("Crowd data couldn't be read"));
        const QStringList aside = QDir(QFileInfo(path).path()).entryList({QStringLiteral("crowd.json.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QVERIFY(h.model->status()->detail->contains(aside.first()));
        h.model->dismissStatus();
        h.load();
        QVERIFY(!h.model->status()); // told once
    }

    void burstOfChangesWritesOnce()
    {
        ModelHarness h;
        h.load();
        for (int i = 0; i < 10; ++i) {
            h.model->cycleFilter(NameKey::fromRawValue("pop"));
            h.advance(100);
        }
        h.advance(399); // 499 ms after the last change
        QVERIFY(!QFile::exists(AppModel::settingsPath()));
        h.advance(1);
        QVERIFY(QFile::exists(AppModel::settingsPath()));
        QFile::remove(AppModel::settingsPath());
        h.advanceSeconds(3);
        QVERIFY(!QFile::exists(AppModel::settingsPath())); // one write only
    }

    // A change made just before quitting is written by the quit, not lost with the timer,
    // and the timer writes nothing more afterwards.
    void aChangeJustBeforeQuittingIsSaved_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("msBeforeQuit");
        QTest::newRow("filter, 100 ms before") << QStringLiteral("filter") << qint64(100);
        QTest::newRow("filter, at once") << QStringLiteral("filter") << qint64(0);
        QTest::newRow("order, 499 ms before") << QStringLiteral("order") << qint64(499);
        QTest::newRow("a shown name, 250 ms before") << QStringLiteral("shown") << qint64(250);
        QTest::newRow("a new name, 10 ms before") << QStringLiteral("name") << qint64(10);
    }
    void aChangeJustBeforeQuittingIsSaved()
    {
        QFETCH(QString, change);
        QFETCH(qint64, msBeforeQuit);
        ModelHarness h;
        h.load();
        h.advanceSeconds(1);
        QFile::remove(AppModel::settingsPath());
        const NameKey pop = NameKey::fromRawValue("pop");
        if (change == u"filter")
            h.model->cycleFilter(pop);
        else if (change == u"order")
            h.model->setOrder(PlayOrder::inOrder);
        else if (change == u"shown")
            h.model->setShown(pop, !h.model->shown().contains(pop));
        else
            h.model->addName(QStringLiteral("Dream Pop"), QStringLiteral("Vibe"));
        h.advance(msBeforeQuit);
        QVERIFY(!QFile::exists(AppModel::settingsPath()));
        h.model->applicationWillTerminate();
        const std::optional<AppModel::Settings> saved = AppModel::readSettings();
        QVERIFY(saved);
        if (change == u"filter")
            QCOMPARE(saved->filter, h.model->filter());
        else if (change == u"order")
            QCOMPARE(saved->order, PlayOrder::inOrder);
        else if (change == u"shown")
            QCOMPARE(saved->shown, h.model->shown());
        else
            QCOMPARE(saved->userTags.size(), 1);
        QFile::remove(AppModel::settingsPath());
        h.advanceSeconds(1);
        QVERIFY(!QFile::exists(AppModel::settingsPath())); // the delayed save does not run again
        h.model->applicationWillTerminate(); // nothing pending: nothing written
        QVERIFY(!QFile::exists(AppModel::settingsPath()));
    }

    void savedFileFormat()
    {
        ModelHarness h;
        h.load();
        h.model->addName(QStringLiteral("Dream Pop"), QStringLiteral("Vibe"));
        h.model->setOrder(PlayOrder::inOrder);
        h.advanceSeconds(0.5);
        QFile file(AppModel::settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("\n    \"")); // indented
        const QJsonObject saved = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(saved.keys(), (QStringList{"deletedSeeds", "filter", "order", "sectionOverrides", "shown", "userTags"}));
        QVERIFY(bytes.indexOf("\"deletedSeeds\"") < bytes.indexOf("\"userTags\""));
        QCOMPARE(saved.value("order").toString(), QStringLiteral("inOrder"));
        const QJsonObject tag = saved.value("userTags").toArray().first().toObject();
        QCOMPARE(tag.value("name").toString(), QStringLiteral("Dream Pop"));
        QVERIFY(!tag.contains("group"));
        QVERIFY(saved.value("shown").toArray().contains(QJsonValue("dreampop")));
        // And it reads back as the same settings.
        QCOMPARE(AppModel::readSettings()->toJson(), saved);
    }

    void aSaveFailureIsLoggedAndChangesNothing()
    {
        ModelHarness h;
        h.load();
        QDir().mkpath(AppModel::settingsPath()); // a folder where the file should be
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Settings not saved: "));
        h.model->setShown(NameKey::fromRawValue("rock"), false);
        h.advanceSeconds(0.5);
        QVERIFY(QFileInfo(AppModel::settingsPath()).isDir());
    }

    // ---- Filter changes.

    void filterChangeRecordsWhatItUsed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("recorded"); // whatToPlay, redPills, yearFilter, whoseData
        QTest::newRow("exclude a name") << "exclude" << QList<int>{1, 1, 0, 0};
        QTest::newRow("drop an excluded name") << "unexclude" << QList<int>{1, 0, 0, 0};
        QTest::newRow("years") << "years" << QList<int>{0, 0, 1, 0};
        QTest::newRow("whose data") << "source" << QList<int>{0, 0, 0, 1};
        QTest::newRow("mine is the default") << "mine" << QList<int>{0, 0, 0, 0};
        QTest::newRow("equal") << "equal" << QList<int>{0, 0, 0, 0};
    }
    void filterChangeRecordsWhatItUsed()
    {
        QFETCH(QString, change);
        QFETCH(QList<int>, recorded);
        ModelHarness h;
        h.load();
        h.model->modifyFilter([](FilterState &filter) { filter.names.insert(NameKey::fromRawValue("pop"), TriState::exclude); });
        const QList<FeatureID> features{FeatureID::whatToPlay, FeatureID::redPills, FeatureID::yearFilter, FeatureID::whoseData};
        QList<int> before;
        for (const FeatureID feature : features)
            before.append(ModelHarness::uses(feature));
        if (change == "exclude")
            h.model->modifyFilter([](FilterState &f) { f.names.insert(NameKey::fromRawValue("rock"), TriState::exclude); });
        else if (change == "unexclude")
            h.model->modifyFilter([](FilterState &f) { f.names.remove(NameKey::fromRawValue("pop")); });
        else if (change == "years")
            h.model->setReleasedRange(1990, 2000);
        else if (change == "source")
            h.model->setRatingSource(QStringLiteral("crowd"));
        else if (change == "mine")
            h.model->setRatingSource(QStringLiteral("mine"));
        else
            h.model->setFilter(h.model->filter());
        QList<int> delta;
        for (qsizetype i = 0; i < features.size(); ++i)
            delta.append(ModelHarness::uses(features.at(i)) - before.at(i));
        QCOMPARE(delta, recorded);
        QCOMPARE(h.model->engine()->filter(), h.model->filter());
        if (change == "mine") // Mine is stored as no choice at all
            QVERIFY(!h.model->filter().ratingSource);
    }

    void equalFilterStillSavesButDoesNotRecount()
    {
        ModelHarness h;
        h.load();
        QSignalSpy counts(h.model.get(), &AppModel::noYearCountChanged);
        QSignalSpy filter(h.model.get(), &AppModel::filterValueChanged);
        h.model->setFilter(h.model->filter());
        QCOMPARE(filter.count(), 0);
        h.advanceSeconds(0.5);
        QVERIFY(QFile::exists(AppModel::settingsPath()));
        QCOMPARE(counts.count(), 0);
    }

    void changesDuringALoadAreNeitherSavedNorRecorded()
    {
        ModelHarness h;
        const int uses = ModelHarness::uses(FeatureID::whatToPlay);
        h.model->cycleFilter(NameKey::fromRawValue("pop")); // isLoading since construction
        QCOMPARE(h.model->engine()->filter(), h.model->filter());
        h.advanceSeconds(1);
        QVERIFY(!QFile::exists(AppModel::settingsPath()));
        QCOMPARE(ModelHarness::uses(FeatureID::whatToPlay), uses);
    }

    void orderIsHandedOnAndSavedEvenWhenEqual()
    {
        ModelHarness h;
        h.load();
        QSignalSpy order(h.model.get(), &AppModel::orderChanged);
        h.model->setOrder(PlayOrder::random);
        QCOMPARE(order.count(), 0);
        h.advanceSeconds(0.5);
        QVERIFY(QFile::exists(AppModel::settingsPath()));
        h.model->setOrder(PlayOrder::inOrder);
        QCOMPARE(h.model->engine()->order(), PlayOrder::inOrder);
    }

    // ---- Year counts and the original-year map.

    void yearCounts()
    {
        QList<ModelSong> songs = ModelHarness::defaultSongs(6);
        songs[0].year = 1930;                         // under 1950
        songs[1].year = 999;                          // no year
        songs[2].year = 0;                            // no year
        songs[3].year = 2011;
        songs[3].comment = QStringLiteral("[rel: 1983]");
        songs[4].year = 2030;                         // later than this year
        songs[5].year = 1950;
        songs[0].added = QDate(2015, 3, 1);
        songs[1].added = QDate(2016, 3, 1);
        for (int i = 2; i < 6; ++i)
            songs[i].added = QDate(2016, 5, 1);
        ModelHarness h(songs);
        h.load();
        QCOMPARE(h.model->releasedCounts(), (AppModel::CountMap{{1950, 2}, {2011, 1}, {2030, 1}}));
        QCOMPARE(h.model->noYearCount(), 2);
        QCOMPARE(h.model->releasedBounds(), (YearRange{1950, 2030}));
        QCOMPARE(h.model->addedCounts(), (AppModel::CountMap{{2015, 1}, {2016, 5}}));
        QCOMPARE(h.model->addedBounds(), (YearRange{2015, 2026}));
        QCOMPARE(h.model->engine()->originalYears().value(ModelHarness::idOf(3)), 1983);

        h.model->setUseOriginalYear(true); // the marker's year counts now
        QCOMPARE(h.model->releasedCounts(), (AppModel::CountMap{{1950, 2}, {1983, 1}, {2030, 1}}));
        QSignalSpy counts(h.model.get(), &AppModel::releasedCountsChanged);
        h.model->modifyFilter([](FilterState &f) { f.useOriginalYear = false; }); // true -> false recounts
        QCOMPARE(counts.count(), 1);
        h.model->modifyFilter([](FilterState &f) { f.useOriginalYear.reset(); }); // false -> absent recounts the same
        QCOMPARE(counts.count(), 1);
        QCOMPARE(h.model->releasedCounts(), (AppModel::CountMap{{1950, 2}, {2011, 1}, {2030, 1}}));
    }

    void libraryWithoutYears()
    {
        QList<ModelSong> songs = ModelHarness::defaultSongs(3);
        for (ModelSong &song : songs)
            song.year = 0;
        ModelHarness h(songs);
        h.load();
        QVERIFY(h.model->releasedCounts().isEmpty());
        QCOMPARE(h.model->noYearCount(), 3);
        QCOMPARE(h.model->releasedBounds(), (YearRange{1950, 2026}));
    }

    void originalYearMap_data()
    {
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("year"); // 0: not in the map
        QTest::newRow("none") << QString() << 0;
        QTest::newRow("text only") << QStringLiteral("great song") << 0;
        QTest::newRow("first of two") << QStringLiteral("[rel: 1983] [rel: 1990]") << 1983;
        QTest::newRow("no space") << QStringLiteral("x [rel:1977]") << 1977;
    }
    void originalYearMap()
    {
        QFETCH(QString, comment);
        QFETCH(int, year);
        QList<ModelSong> songs = ModelHarness::defaultSongs(1);
        songs[0].comment = comment;
        ModelHarness h(songs);
        h.load();
        const FilterEngine::OriginalYears years = h.model->originalYears();
        QCOMPARE(years.contains(ModelHarness::idOf(0)), year != 0);
        if (year)
            QCOMPARE(years.value(ModelHarness::idOf(0)), year);
    }
};

QTEST_MAIN(TstLibrarySettings)
#include "tst_librarysettings.moc"
