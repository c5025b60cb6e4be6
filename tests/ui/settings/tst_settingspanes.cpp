// The Settings panes and the mini player on the app model with a small demo library: the
// stored values each pane reads and writes with their ranges and clamps, the enabled
// rules and texts, the Accounts page against the private session's keyring (a removal it
// takes and one it refuses), the Log page's counted checks and Copy, the feature usage
// reset behind its confirmation, and the mini player's rows, menus, options and pill.
#include "../uimodelfixture.h"

#include "accountssettings.h"
#include "appstatus.h"
#include "backdropsettings.h"
#include "claudeapi.h"
#include "crowdfetcher.h"
#include "featureusage.h"
#include "featureusagesettings.h"
#include "gurudiscover.h"
#include "gurulowratedsettings.h"
#include "lastfm.h"
#include "lastfmlink.h"
#include "librarybackup.h"
#include "librarysettings.h"
#include "miniplayersettings.h"
#include "miniplayerview.h"
#include "preferences.h"
#include "queuelogview.h"
#include "secretstore.h"
#include "servicekeys.h"
#include "settingstabs.h"
#include "songidsettings.h"
#include "vibelookupsettings.h"
#include "vibelookupsettingsview.h"
#include "vibesettingsstore.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

class TestSettingsPanes : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UiModelFixture> m_fixture;
    AppModel &model() const { return *m_fixture->model; }
    static void store(const QString &key, const QVariant &value) { QSettings().setValue(key, value); }
    static void touch(const QString &path, const QDateTime &when)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{}");
        file.close();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }

private slots:
    void initTestCase()
    {
        qputenv(SecretStore::suffixVariable, "-settingspanes");
        m_fixture = std::make_unique<UiModelFixture>(400);
        QVERIFY(m_fixture->load());
    }

    void init()
    {
        for (const char *key : {"miniShowsTransport", "miniShowsTags", "miniOnTop", "miniOpacity", "miniNextCount",
                                "miniSwitches", "settingsTab", "recentlyHeardHours", "autoBackup", "crowdDefaultBatch",
                                "showsGuruButton", "guruAllowedArtists", "guruSkipLowRatedArtists"})
            QSettings().remove(QLatin1String(key));
    }

    void cleanupTestCase() { m_fixture.reset(); }

    // ---- Mini player preferences: what the window uses and what the pickers show.

    void miniNumbersAreKeptInRange_data()
    {
        QTest::addColumn<QVariant>("storedCount");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVariant>("countChoice");
        QTest::addColumn<QVariant>("storedOpacity");
        QTest::addColumn<double>("alpha");

        QTest::newRow("fresh: one row, fully opaque") << QVariant() << 1 << QVariant(1) << QVariant() << 1.0;
        QTest::newRow("three rows at 70%") << QVariant(3) << 3 << QVariant(3) << QVariant(0.7) << 0.7;
        QTest::newRow("a stored 0 lists none") << QVariant(0) << 0 << QVariant(0) << QVariant(0.85) << 0.85;
        QTest::newRow("negative count: none, no crash") << QVariant(-4) << 0 << QVariant(-4) << QVariant(1.0) << 1.0;
        QTest::newRow("5 by hand: three rows, no segment") << QVariant(5) << 3 << QVariant(5) << QVariant(0.8) << 0.8;
        QTest::newRow("opacity 0 would hide the window") << QVariant(2) << 2 << QVariant(2) << QVariant(0.0) << 0.7;
        QTest::newRow("opacity above 1") << QVariant(2) << 2 << QVariant(2) << QVariant(3.5) << 1.0;
        QTest::newRow("text from the settings file") << QVariant(QStringLiteral("2")) << 2 << QVariant(2)
                                                     << QVariant(QStringLiteral("0.85")) << 0.85;
        QTest::newRow("not a number") << QVariant(QStringLiteral("many")) << 1 << QVariant()
                                      << QVariant(QStringLiteral("dim")) << 1.0;
    }

    void miniNumbersAreKeptInRange()
    {
        QFETCH(QVariant, storedCount);
        QFETCH(int, rows);
        QFETCH(QVariant, countChoice);
        QFETCH(QVariant, storedOpacity);
        QFETCH(double, alpha);
        if (storedCount.isValid())
            store(QStringLiteral("miniNextCount"), storedCount);
        if (storedOpacity.isValid())
            store(QStringLiteral("miniOpacity"), storedOpacity);
        const MiniPlayerSettings &prefs = MiniPlayerSettings::shared();
        QCOMPARE(prefs.nextCount(), rows);
        QCOMPARE(prefs.nextCountChoice(), countChoice);
        QCOMPARE(prefs.opacity(), alpha);
        // The window lists that many Up Next songs (never more than there are).
        const QList<Track> upcoming = model().engine()->upcoming();
        QCOMPARE(MiniPlayerView::nextSongs(upcoming, storedCount.isValid() ? storedCount.toInt() : 1).size(),
                 std::min<qsizetype>(upcoming.size(), std::max(0, storedCount.isValid() ? storedCount.toInt() : 1)));
    }

    void miniWritesStayInRange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("count 2") << "count" << QVariant(2) << QVariant(2);
        QTest::newRow("count 9") << "count" << QVariant(9) << QVariant(3);
        QTest::newRow("count -1") << "count" << QVariant(-1) << QVariant(0);
        QTest::newRow("opacity 0.85") << "opacity" << QVariant(0.85) << QVariant(0.85);
        QTest::newRow("opacity 0.1") << "opacity" << QVariant(0.1) << QVariant(0.7);
    }

    void miniWritesStayInRange()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, written);
        QFETCH(QVariant, stored);
        QSignalSpy changed(&MiniPlayerSettings::shared(), &MiniPlayerSettings::changed);
        if (field == u"count")
            MiniPlayerSettings::shared().setNextCount(written);
        else
            MiniPlayerSettings::shared().setOpacity(written);
        QCOMPARE(QSettings().value(field == u"count" ? QStringLiteral("miniNextCount") : QStringLiteral("miniOpacity")).toDouble(),
                 stored.toDouble());
        QCOMPARE(changed.count(), 1);
    }

    void miniSwitchesCountsOnUnlessFalse_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("absent") << QVariant() << true;
        QTest::newRow("false") << QVariant(false) << false;
        QTest::newRow("false as the file's text") << QVariant(QStringLiteral("false")) << false;
        QTest::newRow("a string") << QVariant(QStringLiteral("no")) << true;
        QTest::newRow("true") << QVariant(true) << true;
    }

    void miniSwitchesCountsOnUnlessFalse()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        if (stored.isValid())
            store(QStringLiteral("miniSwitches"), stored);
        QCOMPARE(MiniPlayerSettings::shared().switches(), on);
    }

    // ---- Settings tabs.

    void tabs_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fresh") << QVariant() << "Genre & Vibe";
        QTest::newRow("remembered") << QVariant(QStringLiteral("Log")) << "Log";
        QTest::newRow("not a tab") << QVariant(QStringLiteral("Sound")) << "Genre & Vibe";
    }

    void tabs()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        if (stored.isValid())
            store(QStringLiteral("settingsTab"), stored);
        SettingsTabs tabs;
        QCOMPARE(tabs.tab(), shown);
        QCOMPARE(SettingsTabs::titles().size(), 7);
        // Another window stores a tab while Settings is open: the window follows at once.
        QSignalSpy changed(&tabs, &SettingsTabs::tabChanged);
        Preferences::setValue(QStringLiteral("settingsTab"), QStringLiteral("Accounts"));
        QCOMPARE(tabs.tab(), QStringLiteral("Accounts"));
        QCOMPARE(changed.count(), 1);
        tabs.setTab(QStringLiteral("Nonsense"));
        QCOMPARE(QSettings().value(QStringLiteral("settingsTab")).toString(), QStringLiteral("Accounts"));
    }

    // ---- Library page.

    // A stored step the Background pickers do not offer selects no segment there, while the
    // backdrop reads it clamped.
    void backgroundChoices_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("choice");
        QTest::addColumn<int>("step");
        QTest::newRow("absent") << QVariant() << QVariant(0) << 0;
        QTest::newRow("slower") << QVariant(-1) << QVariant(-1) << -1;
        QTest::newRow("faster") << QVariant(1) << QVariant(1) << 1;
        QTest::newRow("seven") << QVariant(7) << QVariant() << 1;
        QTest::newRow("half") << QVariant(0.5) << QVariant() << 1;
        QTest::newRow("text") << QVariant(QStringLiteral("fast")) << QVariant() << 0;
        QTest::newRow("minus two") << QVariant(-2) << QVariant() << -1;
    }
    void backgroundChoices()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, choice);
        QFETCH(int, step);
        for (const char *key : {"backgroundSpeed", "backgroundStrength", "backgroundTitleSize"}) {
            if (stored.isValid())
                store(QLatin1String(key), stored);
            else
                QSettings().remove(QLatin1String(key));
        }
        BackdropSettings &backdrop = BackdropSettings::shared();
        for (const QVariant &shown : {backdrop.speedChoice(), backdrop.strengthChoice(), backdrop.sizeChoice()}) {
            QCOMPARE(shown.isValid(), choice.isValid());
            if (choice.isValid())
                QCOMPARE(shown.toInt(), choice.toInt());
        }
        QCOMPARE(backdrop.speedStep(), step);
        // Choosing a segment replaces the stored value.
        backdrop.setSpeedStep(-1);
        QCOMPARE(backdrop.speedChoice(), QVariant(-1));
        for (const char *key : {"backgroundSpeed", "backgroundStrength", "backgroundTitleSize"})
            QSettings().remove(QLatin1String(key));
    }

    void libraryValues()
    {
        LibrarySettings pane;
        pane.setAppModel(&model());
        // A fresh installation.
        QCOMPARE(pane.autoBackup(), QStringLiteral("off"));
        QCOMPARE(pane.recentHours(), QVariant(12));
        QCOMPARE(pane.batch(), QVariant(10));
        QVERIFY(pane.pickUpChanges() && pane.includeApple() && pane.ratingTable() && pane.yearsAutoSave()
                && pane.showsGuruButton() && !pane.guruAutoDiscover());
        QCOMPARE(pane.backUpTitle(), QStringLiteral("Back Up Now"));

        // Every choice is the reader's stored value.
        pane.setAutoBackup(QStringLiteral("weekly"));
        pane.setAutoBackup(QStringLiteral("daily")); // not offered: left as it was
        QCOMPARE(QSettings().value(QStringLiteral("autoBackup")).toString(), QStringLiteral("weekly"));
        pane.setBatch(1000);
        QCOMPARE(QSettings().value(QStringLiteral("crowdDefaultBatch")).toInt(), 1000);
        pane.setYearsAutoSave(false);
        QVERIFY(!AppModel::yearsAutoSave()); // the original-year look-up reads it so
        pane.setYearsAutoSave(true);
        QVERIFY(AppModel::yearsAutoSave());
    }

    void recentlyHeardReachesTheEngineAtOnce()
    {
        LibrarySettings pane;
        pane.setAppModel(&model());
        QueueEngine &engine = *model().engine();
        QSignalSpy logged(&engine, &QueueEngine::logChanged);
        pane.setRecentHours(72);
        QVERIFY(engine.log().last().contains(QLatin1String("(last 72 h)")));
        pane.setRecentHours(0);
        QVERIFY(engine.recentlyHeard().isEmpty());
        const qsizetype lines = logged.count();
        pane.setRecentHours(0); // the option already chosen calls nothing
        QCOMPARE(logged.count(), lines);
        QCOMPARE(QSettings().value(QStringLiteral("recentlyHeardHours")).toInt(), 0);
    }

    void lastBackupCountsOnlyBackups()
    {
        // A deleted-songs list and another .json file are newer than the one backup: only
        // the backup counts, for the page and for the automatic schedule alike.
        QDir folder(LibraryBackup::backupsFolder());
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const QDateTime backupTime = QDateTime::currentDateTime().addDays(-10);
        touch(folder.filePath(QStringLiteral("library-backup-2026-01-01-120000.json")), backupTime);
        touch(folder.filePath(QStringLiteral("deleted-1-star-songs.json")), QDateTime::currentDateTime());
        touch(folder.filePath(QStringLiteral("notes.json")), QDateTime::currentDateTime());
        LibrarySettings pane;
        QVERIFY(pane.hasLastBackup());
        QCOMPARE(pane.lastBackupText(), LibrarySettings::lastBackupText(backupTime));
        QCOMPARE(LibrarySettings::lastBackupText(std::nullopt), QStringLiteral("None yet"));
        folder.removeRecursively();
        QVERIFY(!LibrarySettings().hasLastBackup());
    }

    void backUpNowWaitsForTheBackup()
    {
        LibrarySettings pane;
        pane.setAppModel(&model());
        const qint64 before = FeatureUsage::shared().uses(FeatureID::backUp);
        pane.backUpNow();
        QVERIFY(pane.backingUp());
        QCOMPARE(pane.backUpTitle(), QStringLiteral("Backing up\u2026"));
        pane.backUpNow(); // no second start
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::backUp), before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!pane.backingUp(), 30000);
        QVERIFY(pane.hasLastBackup());
        QDir(LibraryBackup::backupsFolder()).removeRecursively();
    }

    // ---- Song IDs.

    void songIDCounts_data()
    {
        QTest::addColumn<QList<SongIDRecord>>("records");
        QTest::addColumn<QStringList>("values"); // apple, search, not found, not checked, ISRC

        SongIDRecord apple;
        apple.source = SongIDRecord::Source::library;
        apple.isrc = QStringLiteral("USRC1");
        SongIDRecord found;
        found.source = SongIDRecord::Source::search;
        found.confidence = MatchConfidence::sure;
        SongIDRecord unsure = found;
        unsure.confidence = MatchConfidence::unverified;
        SongIDRecord noSource;
        SongIDRecord missing;
        missing.notFound = true;
        missing.isrc = QStringLiteral("USRC2");

        QTest::newRow("empty store") << QList<SongIDRecord>{} << QStringList{"0", "0", "0", "3", "0"};
        QTest::newRow("one of each") << QList<SongIDRecord>{apple, found, missing}
                                     << QStringList{"1", "1", "1", "0", "1"};
        QTest::newRow("not found with an ISRC counts once") << QList<SongIDRecord>{missing, missing}
                                                            << QStringList{"0", "0", "2", "1", "0"};
        QTest::newRow("unsure apart") << QList<SongIDRecord>{found, unsure, unsure}
                                      << QStringList{"0", "1 \u00B7 2 unsure", "0", "0", "0"};
        QTest::newRow("no source counts as search") << QList<SongIDRecord>{noSource}
                                                    << QStringList{"0", "1", "0", "2", "0"};
    }

    void songIDCounts()
    {
        QFETCH(QList<SongIDRecord>, records);
        QFETCH(QStringList, values);
        QHash<QString, Track> tracks;
        QHash<QString, SongIDRecord> stored;
        for (int i = 0; i < 3; ++i) {
            Track t;
            t.id = QStringLiteral("ID%1").arg(i);
            tracks.insert(t.id, t);
            if (i < records.size())
                stored.insert(t.id, records[i]);
        }
        stored.insert(QStringLiteral("GONE"), records.isEmpty() ? SongIDRecord() : records.first()); // not in the library
        QStringList shown;
        for (const QVariant &row : SongIDSettings::rows(SongIDSettings::counts(tracks, stored)))
            shown << row.toMap().value(QStringLiteral("value")).toString();
        QCOMPARE(shown, values);
    }

    void songIDPhaseText_data()
    {
        using Kind = SongIDFinder::Phase::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("of");
        QTest::addColumn<QString>("text");
        QTest::newRow("reading") << int(Kind::readingLibrary) << 12345 << 0 << QStringLiteral("Reading your library\u2026 12,345");
        QTest::newRow("details") << int(Kind::fetchingDetails) << 5 << 900 << QStringLiteral("Fetching details\u2026 5 of 900");
        QTest::newRow("searching") << int(Kind::searching) << 40 << 900 << QStringLiteral("Searching\u2026 40 of 900");
        QTest::newRow("idle") << int(Kind::idle) << 0 << 0 << QString();
        QTest::newRow("failed") << int(Kind::failed) << 0 << 0 << QString();
    }

    void songIDPhaseText()
    {
        QFETCH(int, kind);
        QFETCH(int, done);
        QFETCH(int, of);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SongIDFinder::Phase phase;
        phase.kind = SongIDFinder::Phase::Kind(kind);
        phase.done = done;
        phase.of = of;
        QCOMPARE(SongIDSettings::phaseText(phase), text);
    }

    // ---- Guru's low-rated artists.

    void lowRatedArtists()
    {
        QCOMPARE(GuruLowRatedSettings::detail(3, 5.0 / 3), QStringLiteral("3 rated \u00B7 1.7\u2605 average"));
        // Every song of one artist at one star makes it low rated.
        const QList<Track> songs = model().tracks().values();
        const QString artist = songs.first().artist;
        QList<Track> originals;
        for (const Track &t : songs) {
            if (t.artist != artist)
                continue;
            originals << t;
            Track low = t;
            low.rating = 20;
            low.ratingIsComputed = false;
            model().replaceTrack(low);
        }
        QVERIFY(originals.size() >= 2);

        GuruLowRatedSettings pane;
        pane.setAppModel(&model());
        QVERIFY(pane.skip());
        pane.appeared();
        QVariantMap entry;
        for (const QVariant &a : pane.artists()) {
            if (a.toMap().value(QStringLiteral("name")) == artist)
                entry = a.toMap();
        }
        QVERIFY(!entry.isEmpty());
        QVERIFY(entry.value(QStringLiteral("ticked")).toBool());
        const QString key = entry.value(QStringLiteral("key")).toString();
        pane.setTicked(key, false); // let back in
        QVERIFY(GuruDiscover::allowedArtists().contains(key));
        pane.setTicked(key, true);
        QVERIFY(!GuruDiscover::allowedArtists().contains(key));
        pane.setSkip(false);
        QVERIFY(!Preferences::flag(QStringLiteral("guruSkipLowRatedArtists"), true));
        for (const Track &t : originals)
            model().replaceTrack(t);
    }

    // ---- Feature usage.

    void resetNeedsConfirmation_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel changes nothing") << false;
        QTest::newRow("reset erases every count") << true;
    }

    void resetNeedsConfirmation()
    {
        QFETCH(bool, confirm);
        FeatureUsage::shared().reset();
        FeatureUsageSettings pane;
        QVERIFY(!pane.canReset());
        pane.askReset();
        QVERIFY(!pane.confirmReset()); // nothing to reset
        FeatureUsage::shared().record(FeatureID::miniPlayer);
        QVERIFY(pane.canReset());
        pane.setEnabled(false); // the reset works while counting is off
        pane.askReset();
        QVERIFY(pane.confirmReset());
        pane.answerReset(confirm);
        QVERIFY(!pane.confirmReset());
        QCOMPARE(pane.canReset(), !confirm);
        QVERIFY(!pane.enabled()); // the switch is not touched
        pane.setEnabled(true);
    }

    // ---- Accounts.

    void keyStatus_data()
    {
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QVariant() << "No key";
        QTest::newRow("long") << QVariant(QStringLiteral("0123456789abcdefWXYZ")) << "Key saved (\u2026WXYZ)";
        QTest::newRow("three characters") << QVariant(QStringLiteral("abc")) << "Key saved (\u2026abc)";
    }

    void keyStatus()
    {
        QFETCH(QVariant, key);
        QFETCH(QString, text);
        QCOMPARE(AccountsSettings::keyStatusText(key.isValid() ? std::optional<QString>(key.toString()) : std::nullopt), text);
    }

    void accountsFollowTheKeyring()
    {
        LastFm *lastfm = model().fetcher()->lastfm();
        ClaudeAPI *claude = model().claude();
        QCoro::waitFor(lastfm->removeKey());
        QCoro::waitFor(claude->deleteKey());

        AccountsSettings pane;
        pane.setAppModel(&model());
        QTRY_VERIFY(!pane.busy());
        QCOMPARE(pane.lastFMStatus(), QStringLiteral("No key"));
        QCOMPARE(pane.claudeStatus(), QStringLiteral("No key"));
        QCOMPARE(pane.lastFMButton(), QStringLiteral("Set Up Last.fm Key\u2026"));
        QCOMPARE(pane.claudeButton(), QStringLiteral("Set Up Claude Key\u2026"));

        // Crowd look-ups as songs play need a key: the key sheet comes up, the switch stays off.
        pane.setCrowdOn(true);
        QTRY_VERIFY(model().showingLastFMKey());
        QVERIFY(!pane.crowdOn());
        // The sheet saves a key and closes: the page reads the keyring again.
        QCoro::waitFor(lastfm->saveKey(QStringLiteral("0123456789abcdef0123456789abcd1f")));
        model().setShowingLastFMKey(false);
        QTRY_COMPARE(pane.lastFMStatus(), QStringLiteral("Key saved (\u2026cd1f)"));
        QCOMPARE(pane.lastFMButton(), QStringLiteral("Change Key\u2026"));
        pane.setCrowdOn(true);
        QTRY_VERIFY(pane.crowdOn());
        pane.setCrowdOn(false);
        QTRY_VERIFY(!pane.crowdOn());

        // The keyring takes the removal: "No key", no error, and the client reads it again.
        pane.removeLastFM();
        QTRY_VERIFY(!pane.busy());
        QCOMPARE(pane.lastFMStatus(), QStringLiteral("No key"));
        QVERIFY(pane.lastFMError().isEmpty());
        QVERIFY(!QCoro::waitFor(lastfm->storedKey()).has_value());

        // Set Up shows the page's own sheet; what it saved shows once it closes.
        pane.setUpClaude();
        QVERIFY(pane.showingClaude());
        QVERIFY(!pane.showingLastFM());
        QVERIFY(!model().showingClaudeKey());
        QCoro::waitFor(claude->saveKey(QStringLiteral("sk-ant-settings-9876")));
        pane.claudeSheetClosed();
        QVERIFY(!pane.showingClaude());
        QTRY_COMPARE(pane.claudeStatus(), QStringLiteral("Key saved (\u20269876)"));
        QCOMPARE(pane.claudeButton(), QStringLiteral("Change Key\u2026"));
        pane.setUpLastFM();
        QVERIFY(pane.showingLastFM());
        pane.lastFMSheetClosed();
        QVERIFY(!pane.showingLastFM());
        QTRY_VERIFY(!pane.busy());
        QCOMPARE(pane.lastFMStatus(), QStringLiteral("No key")); // closed without saving
        pane.removeClaude();
        QTRY_VERIFY(!pane.busy());
        QCOMPARE(pane.claudeStatus(), QStringLiteral("No key"));
        QVERIFY(pane.claudeError().isEmpty());
    }

    void aRefusedRemovalIsSaid()
    {
        // Stores whose keyring does not answer: the removal reports nothing, so the page
        // says it failed instead of claiming the key is gone.
        LastFm lastfm(QUrl(QStringLiteral("http://127.0.0.1:9/")), nullptr, &m_fixture->clock);
        ClaudeAPI claude(QUrl(QStringLiteral("http://127.0.0.1:9/")), &m_fixture->clock, nullptr);
        AccountsSettings pane;
        pane.setAppModel(&model());
        pane.setStores(&lastfm, &claude);
        QTRY_VERIFY(!pane.busy());
        pane.removeLastFM();
        pane.removeClaude();
        QTRY_VERIFY(!pane.busy());
        QCOMPARE(pane.lastFMError(), AccountsSettings::removeFailedText);
        QCOMPARE(pane.claudeError(), AccountsSettings::removeFailedText);
        QCOMPARE(pane.lastFMStatus(), QStringLiteral("No key"));
    }

    // A locked keyring answers a read with nothing, as if no key were stored: the page says
    // it is locked instead of "No key", also right after a removal it could not make.
    void aLockedKeyringIsSaid_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("locked") << true << "Keyring locked" << AccountsSettings::lockedText;
        QTest::newRow("unlocked, no key") << false << "No key" << AccountsSettings::removeFailedText;
    }
    void aLockedKeyringIsSaid()
    {
        QFETCH(bool, locked);
        LastFm lastfm(QUrl(QStringLiteral("http://127.0.0.1:9/")), nullptr, &m_fixture->clock);
        ClaudeAPI claude(QUrl(QStringLiteral("http://127.0.0.1:9/")), &m_fixture->clock, nullptr);
        AccountsSettings pane;
        int asked = 0;
        pane.setLockCheck([locked, &asked]() -> QCoro::Task<bool> {
            ++asked;
            co_return locked;
        });
        pane.setAppModel(&model());
        pane.setStores(&lastfm, &claude);
        QTRY_VERIFY(!pane.busy());
        QVERIFY(asked > 0);
        QCOMPARE(pane.lastFMLocked(), locked);
        QCOMPARE(pane.claudeLocked(), locked);
        QTEST(pane.lastFMStatus(), "status");
        QTEST(pane.claudeStatus(), "status");
        QCOMPARE(pane.lastFMError(), locked ? AccountsSettings::lockedText : QString());
        QVERIFY(!pane.lastFMStored());
        pane.removeClaude();
        QTRY_VERIFY(!pane.busy());
        QTEST(pane.claudeStatus(), "status");
        QTEST(pane.claudeError(), "error");
    }

    // Against the session's own keyring, which is unlocked.
    void theSessionKeyringIsUnlocked()
    {
        SecretStore store;
        QVERIFY(!QCoro::waitFor(store.keyringLocked()));
    }

    // ---- Log page.

    void checksAreCounted()
    {
        QueueLogView pane;
        pane.setAppModel(&model());
        // A probe that answers only when the test lets it: its gate is a timer the test
        // restarts at 0 (awaited through the timer's own wait; a functor awaiting a private
        // signal such as QTimer::timeout binds the signal's tag to null).
        QList<std::shared_ptr<QTimer>> gates;
        pane.setProbe([&gates]() -> QCoro::Task<SoundCheck> {
            auto gate = std::make_shared<QTimer>();
            gate->setSingleShot(true);
            gate->start(std::chrono::hours(1));
            gates << gate;
            co_await qCoro(gate.get()).waitForTimeout();
            SoundCheck check;
            check.state = QStringLiteral("paused");
            check.musicVolume = 3;
            co_return check;
        });
        const qsizetype before = model().engine()->log().size();
        pane.appeared();
        QVERIFY(pane.checking());
        pane.appeared();   // a check runs already
        pane.checkAgain(); // disabled while checking
        pane.fixSound();   // never while a check runs
        QCOMPARE(gates.size(), 1);
        gates[0]->start(0);
        QTRY_VERIFY(!pane.checking());
        QVERIFY(pane.hasCheck());
        QCOMPARE(model().engine()->log().size(), std::min<qsizetype>(300, before + 1));
        QVERIFY(model().engine()->log().last().contains(QLatin1String("Sound check: ")));
        QVERIFY(pane.fixHelp().startsWith(QLatin1String("Will: ")));
        QVERIFY(pane.planText().startsWith(QLatin1String("Fix Sound will: ")));
        pane.appeared(); // a result is held: no new check
        QCOMPARE(gates.size(), 1);

        // Two checks under way (the page shown again while its first runs, then Check
        // Again): the buttons come back only when the last one ends.
        pane.checkAgain();
        QCOMPARE(gates.size(), 2);
        QVERIFY(pane.checking());
        gates[1]->start(0);
        QTRY_VERIFY(!pane.checking());
        QCOMPARE(QueueLogView::fixHelp(std::nullopt), QString());
        SoundCheck fine;
        fine.state = QStringLiteral("paused");
        fine.musicVolume = 80;
        QCOMPARE(QueueLogView::fixHelp(fine), QStringLiteral("Nothing looks wrong"));
        QCOMPARE(QueueLogView::planText(fine), QString());
    }

    // A player that never answers: the check gives up after its time-out, shows the player
    // as not responding with the computer's side read on its own, logs it and says so; the
    // next check that gets an answer clears the note.
    void aSilentPlayerTimesOut()
    {
        QueueLogView pane;
        pane.setAppModel(&model());
        pane.setTimeout(std::chrono::milliseconds(300));
        bool answers = false;
        // The silent player: its answer is held until the test lets it go, so that no
        // probe is left waiting when the test ends.
        QTimer release;
        release.setSingleShot(true);
        release.start(std::chrono::hours(1));
        int probesEnded = 0;
        pane.setProbe([&answers, &release, &probesEnded]() -> QCoro::Task<SoundCheck> {
            if (!answers)
                co_await qCoro(&release).waitForTimeout();
            ++probesEnded;
            SoundCheck check;
            check.state = QStringLiteral("playing");
            check.moving = true;
            check.musicVolume = 80;
            co_return check;
        });
        pane.appeared();
        QVERIFY(pane.checking());
        QTRY_VERIFY_WITH_TIMEOUT(!pane.checking(), 5000);
        QVERIFY(pane.hasCheck());
        QCOMPARE(pane.gaveUpText(), QueueLogView::gaveUpText(std::chrono::milliseconds(300)));
        QVERIFY(pane.gaveUpText().startsWith(QLatin1String("Music did not answer")));
        QCOMPARE(pane.musicFindings().first().toMap().value(QStringLiteral("text")).toString(),
                 QStringLiteral("Music is not responding"));
        QVERIFY(!pane.macFindings().isEmpty());
        QVERIFY(model().engine()->log().last().contains(QLatin1String("Sound check: no answer from Music")));
        answers = true;
        pane.checkAgain();
        QTRY_VERIFY(!pane.checking());
        QCOMPARE(pane.gaveUpText(), QString());
        QVERIFY(pane.musicFindings().first().toMap().value(QStringLiteral("ok")).toBool());
        // The late answer of the first check changes nothing.
        release.start(0);
        QTRY_COMPARE(probesEnded, 2);
        QCOMPARE(pane.gaveUpText(), QString());
        QVERIFY(pane.musicFindings().first().toMap().value(QStringLiteral("ok")).toBool());
    }

    void logFollowsAndCopies()
    {
        QueueLogView pane;
        pane.setAppModel(&model());
        pane.refresh();
        model().engine()->log(QStringLiteral("settings test line"));
        QTRY_VERIFY(pane.lines().last().endsWith(QLatin1String("settings test line")));
        pane.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), model().engine()->log().join(QLatin1Char('\n')));
        QVERIFY(!QGuiApplication::clipboard()->text().endsWith(QLatin1Char('\n')));
        QueueLogView empty; // no model: nothing logged
        QCOMPARE(empty.logText(), QStringLiteral("Nothing logged yet."));
        empty.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // ---- Vibe Lookup page.

    void dollars_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "$0.00";
        QTest::newRow("a cent") << 0.01 << "$0.01";
        QTest::newRow("under a cent") << 0.0099 << "$0.0099";
        QTest::newRow("twelve fifty") << 12.5 << "$12.50";
        QTest::newRow("no grouping") << 1234.5 << "$1234.50";
        QTest::newRow("negative") << -0.5 << "$-0.5000";
    }

    void dollars()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(VibeLookupSettingsView::formatDollars(amount), text);
    }

    void vibeSettingsStayInRange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("searches 2") << "maxSearches" << QVariant(2) << QVariant(2);
        QTest::newRow("searches 7") << "maxSearches" << QVariant(7) << QVariant(3);
        QTest::newRow("searches 0") << "maxSearches" << QVariant(0) << QVariant(1);
        QTest::newRow("suggestions 5") << "suggestionsPerSong" << QVariant(5) << QVariant(5);
        QTest::newRow("suggestions 6") << "suggestionsPerSong" << QVariant(6) << QVariant(5);
        QTest::newRow("no cap") << "monthlyCap" << QVariant(-1.0) << QVariant(-1.0);
        QTest::newRow("cap $5") << "monthlyCap" << QVariant(5.0) << QVariant(5.0);
        QTest::newRow("web search") << "webSearch" << QVariant(QStringLiteral("everyUnknown")) << QVariant(QStringLiteral("everyUnknown"));
        QTest::newRow("unknown effort") << "effort" << QVariant(QStringLiteral("huge")) << QVariant(QStringLiteral("low"));
        QTest::newRow("auto add is not offered") << "autoAdd" << QVariant(true) << QVariant(false);
    }

    void vibeSettingsStayInRange()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QVariant, shown);
        const VibeLookupSettings fresh;
        QCOMPARE(VibeLookupSettingsView::values(VibeLookupSettingsView::with(fresh, field, value)).value(field), shown);
    }

    // The page's texts read the model: setting it tells the page at once, so the names
    // count and the month lines never show what they were without a model.
    void vibePageShowsItsModelAtOnce()
    {
        VibeLookupSettingsView pane;
        QVERIFY(pane.monthLines().isEmpty());
        QSignalSpy changed(&pane, &VibeLookupSettingsView::changed);
        pane.setAppModel(&model());
        QVERIFY(changed.count() >= 1);
        QCOMPARE(pane.namesText(), QStringLiteral("Vibe (%1 names: Feel, Character, Occasion)").arg(model().vibeDefinitions().size()));
        QCOMPARE(pane.monthLines().size(), 3);
        QCOMPARE(pane.hasKey(), ServiceKeys::shared().claudeKeyStored());
    }

    void vibeLookUpWhilePlayingNeedsAKey()
    {
        VibeSettingsStore::shared().setValue(VibeLookupSettings());
        VibeLookupSettingsView pane;
        pane.setAppModel(&model());
        QVERIFY(!pane.hasKey());
        pane.set(QStringLiteral("lookUpWhilePlaying"), true);
        QVERIFY(!VibeSettingsStore::shared().value().lookUpWhilePlaying);
        pane.set(QStringLiteral("suggestionsPerSong"), 4);
        QCOMPARE(VibeSettingsStore::shared().value().suggestionsPerSong, 4);
        QCOMPARE(pane.monthLines().size(), 3);
        QVERIFY(pane.monthLines().at(2).endsWith(QLatin1String(" of $2.00")));
        VibeSettingsStore::shared().setValue(VibeLookupSettings());
    }

    // ---- Mini player.

    void subtitle_data()
    {
        QTest::addColumn<QString>("artist");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("text");
        QTest::newRow("marker wins, empty album left out") << "A" << "" << "[rel: 1971]" << 1990 << "A \u00B7 1971";
        QTest::newRow("all three") << "A" << "B" << "" << 1990 << "A \u00B7 B \u00B7 1990";
        QTest::newRow("nothing") << "" << "" << "" << 0 << "";
    }

    void subtitle()
    {
        QFETCH(QString, artist);
        QFETCH(QString, album);
        QFETCH(QString, comment);
        QFETCH(int, year);
        QFETCH(QString, text);
        Track t;
        t.artist = artist;
        t.album = album;
        t.comment = comment;
        if (year > 0)
            t.year = year;
        QCOMPARE(MiniPlayerView::subtitle(t), text);
    }

    void pill_data()
    {
        using Kind = AppModel::SaveState::Kind;
        QTest::addColumn<QString>("status"); // "": none; else kind:title[:detail]
        QTest::addColumn<int>("save");       // -1: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tone");
        QTest::newRow("nothing") << "" << -1 << "" << "";
        QTest::newRow("idle") << "" << int(Kind::idle) << "" << "";
        QTest::newRow("saving") << "" << int(Kind::saving) << "Saving\u2026" << "saving";
        QTest::newRow("saved") << "" << int(Kind::saved) << "Saved to Music" << "saved";
        QTest::newRow("failed") << "" << int(Kind::failed) << "Not saved: locked" << "failed";
        QTest::newRow("a status hides the save state") << "working:Working" << int(Kind::saved) << "Working" << "primary";
        // The model posts a failed write as an error status: its reason and red, as in the main window.
        QTest::newRow("the model's Not saved")
            << "error:Not saved:Music didn't keep the rating" << int(Kind::failed)
            << "Not saved: Music didn't keep the rating" << "failed";
        QTest::newRow("an error without detail") << "error:Player not running" << -1 << "Player not running" << "failed";
    }

    void pill()
    {
        QFETCH(QString, status);
        QFETCH(int, save);
        QFETCH(QString, text);
        QFETCH(QString, tone);
        std::optional<AppModel::SaveState> state;
        if (save >= 0)
            state = AppModel::SaveState{AppModel::SaveState::Kind(save), QStringLiteral("locked")};
        std::optional<AppStatus> shown;
        if (!status.isEmpty()) {
            const QStringList parts = status.split(QLatin1Char(':'));
            const auto kind = parts.at(0) == QLatin1String("error") ? AppStatus::Kind::error : AppStatus::Kind::working;
            shown = AppStatus::make(kind, parts.at(1), parts.size() > 2 ? std::optional<QString>(parts.at(2)) : std::nullopt);
        }
        const auto pill = MiniPlayerView::pillContent(shown, state);
        QCOMPARE(pill ? pill->text : QString(), text);
        QCOMPARE(pill ? pill->tone : QString(), tone);
    }

    void rating_data()
    {
        QTest::addColumn<int>("rating");
        QTest::addColumn<bool>("computed");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("written"); // -1: nothing
        QTest::newRow("own stars clear") << 60 << false << 3 << 0;
        QTest::newRow("four") << 60 << false << 4 << 4;
        QTest::newRow("computed counts as unrated") << 60 << true << 3 << 3;
        QTest::newRow("unrated, nothing clicked differs") << 0 << false << 0 << -1;
    }

    void rating()
    {
        QFETCH(int, rating);
        QFETCH(bool, computed);
        QFETCH(int, clicked);
        QFETCH(int, written);
        const Track t = model().tracks().cbegin().value();
        Track changed = t;
        changed.rating = rating;
        changed.ratingIsComputed = computed;
        // The rule reads the library song; a song outside the library writes nothing.
        AppModel &m = model();
        m.replaceTrack(changed);
        const auto target = MiniPlayerView::ratingFor(m, t.id, Stars(clicked));
        QCOMPARE(target ? int(*target) : -1, written);
        QVERIFY(!MiniPlayerView::ratingFor(m, QStringLiteral("NOT-IN-LIBRARY"), Stars::four));
        m.replaceTrack(t);
    }

    void songMenus()
    {
        const QString id = model().tracks().cbegin().key();
        const auto titles = [](const QVariantList &menu) {
            QStringList list;
            for (const QVariant &e : menu)
                list << e.toMap().value(QStringLiteral("text")).toString();
            return list;
        };
        const QStringList own = titles(MiniPlayerView::songMenu(model(), id, false));
        QVERIFY(!own.contains(QStringLiteral("Remove from Queue")));
        QVERIFY(own.contains(QStringLiteral("Find Original Year")));
        QVERIFY(titles(MiniPlayerView::songMenu(model(), id, true)).contains(QStringLiteral("Remove from Queue")));
        // A song outside the library: every item but Remove from Queue disabled.
        for (const QVariant &e : MiniPlayerView::songMenu(model(), QStringLiteral("STREAMED"), true)) {
            const QVariantMap entry = e.toMap();
            const QString action = entry.value(QStringLiteral("action")).toString();
            if (action != u"-")
                QCOMPARE(entry.value(QStringLiteral("enabled")).toBool(), action == u"remove");
        }
    }

    void windowOptionsFollowThePreferences()
    {
        MiniPlayerView view;
        view.setAppModel(&model());
        view.perform(QStringLiteral("onTop"), {});
        view.perform(QStringLiteral("opacity:0.85"), {});
        view.perform(QStringLiteral("count:3"), {});
        QVERIFY(MiniPlayerSettings::shared().onTop());
        QCOMPARE(MiniPlayerSettings::shared().opacity(), 0.85);
        QCOMPARE(MiniPlayerSettings::shared().nextCount(), 3);
        QStringList checked;
        for (const QVariant &e : view.windowOptions()) {
            if (e.toMap().value(QStringLiteral("checked")).toBool())
                checked << e.toMap().value(QStringLiteral("text")).toString();
        }
        QCOMPARE(checked, (QStringList{"Show Transport", "Show Tags", "Keep on Top", "Hide Main Window While Open",
                                       "Opacity 85%"}));
    }

    void lastFMLinksKeepEachPart()
    {
        // "/", "?", "#", "%", "+" and "&" stay inside their part of the path; only https.
        const QUrl url = LastFmLink::songUrl(QStringLiteral("AC/DC"), QStringLiteral("What? #1 100% A+B & C"));
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.host(), QStringLiteral("www.last.fm"));
        QCOMPARE(QString::fromLatin1(url.toEncoded()),
                 QStringLiteral("https://www.last.fm/music/AC%2FDC/_/What%3F+%231+100%25+A%2BB+%26+C"));
        QCOMPARE(url.path(QUrl::FullyEncoded).count(QLatin1Char('/')), 4);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavorin"));
    QGuiApplication app(argc, argv);
    TestSettingsPanes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingspanes.moc"
