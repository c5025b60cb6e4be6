// The model's construction, its observable state, the unavailable songs and the status
// line with its kinds and clearing times.

#include "modelharness.h"

#include <QSignalSpy>

// The harness supplies a clock that the tests move by hand, so clearing times are checked to the
// millisecond without waiting. Many tests set a state directly on the model and never load a
// library. Where songs matter, load() has to come first, because the model has no tracks before
// it.
class TstAppModelState : public QObject
{
    Q_OBJECT

private slots:
    void constructionReadsOnlyItsDefaults_data()
    {
        QTest::addColumn<QVariant>("welcomeShown");
        QTest::addColumn<QVariant>("sortModes");
        QTest::addColumn<bool>("showingWelcome");
        QTest::addColumn<QVariantMap>("expectedModes");
        // An invalid variant stands for a key that is absent from the defaults, so the welcome is
        // shown.
        QTest::newRow("first run") << QVariant() << QVariant() << true << QVariantMap();
        QTest::newRow("welcome seen") << QVariant(true) << QVariant() << false << QVariantMap();
        // Genre has a known mode and stays. The mode "sideways" is unknown and 3 is no text, so
        // Vibe and Origin are dropped without losing the good entry. A stored false shows the
        // welcome just like an absent key.
        QTest::newRow("modes, bad entries dropped")
            << QVariant(false)
            << QVariant(QVariantMap{{"Genre", "alphabetical"}, {"Vibe", "sideways"}, {"Origin", 3}})
            << true << QVariantMap{{"Genre", "alphabetical"}};
        // A value of the wrong type counts as no modes at all.
        QTest::newRow("modes not a dictionary") << QVariant() << QVariant(QStringLiteral("mostUsed")) << true
                                                << QVariantMap();
    }
    void constructionReadsOnlyItsDefaults()
    {
        QFETCH(QVariant, welcomeShown);
        QFETCH(QVariant, sortModes);
        QFETCH(bool, showingWelcome);
        QFETCH(QVariantMap, expectedModes);
        ModelHarness h;
        {
            // The inner block ends the life of this QSettings object before the model is built, so
            // its values are written out by then.
            QSettings defaults(QStringLiteral("velstrad"), QStringLiteral("Tavorin"));
            if (welcomeShown.isValid())
                defaults.setValue("welcomeShown", welcomeShown);
            if (sortModes.isValid())
                defaults.setValue("nameSortModes", sortModes);
        }
        // The harness built its own model before the defaults were written. A second one is needed
        // to see them being read in the constructor.
        AppModel model(&h.clock);
        QCOMPARE(model.showingWelcome(), showingWelcome);
        QCOMPARE(model.sortModesMap(), expectedModes);
        // load() was never called for this model, so it still counts as loading and has its
        // starting values.
        QVERIFY(model.isLoading());
        QCOMPARE(model.releasedBounds(), (YearRange{1950, 2026}));
        QCOMPARE(model.addedBounds(), (YearRange{2007, 2026}));
        QCOMPARE(model.order(), PlayOrder::random);
        QVERIFY(model.filter() == FilterState());
        QCOMPARE(h.scriptsContaining(QString()), 0); // nothing was asked of the player
        // Building a model must not create the settings file either.
        QVERIFY(!QFile::exists(AppModel::settingsPath()));
    }

    void unavailableSongsAreDisabledOrUnplayable()
    {
        QList<ModelSong> songs = ModelHarness::defaultSongs(4);
        songs[1].enabled = false;
        songs[1].artist = QStringLiteral("beta");
        songs[2].enabled = false;
        songs[2].artist = QStringLiteral("Alpha");
        ModelHarness h(songs);
        // Song 3 stays enabled but is no longer available in the cloud, which is the second way
        // into the list. It is set before load(), as that is when the model reads the songs.
        h.inPlayer([](PlayerModel &player) { player.libraryTrack(ModelHarness::idOf(3))->cloudStatus = MusicCodes::cloudNoLongerAvailable; });
        QVERIFY(h.model->unavailableSongs().isEmpty());
        h.load();
        QStringList ids;
        for (const Track &track : h.model->unavailableSongs())
            ids.append(track.id);
        // Sorted by artist ignoring case: Alpha, Artist 3, beta.
        QCOMPARE(ids, (QStringList{ModelHarness::idOf(2), ModelHarness::idOf(3), ModelHarness::idOf(1)}));
    }

    void showingASheetCountsEveryAssignmentOfTrue()
    {
        ModelHarness h;
        QSignalSpy changed(h.model.get(), &AppModel::showingUnavailableChanged);
        const int before = ModelHarness::uses(FeatureID::unavailable);
        h.model->setShowingUnavailable(true);
        h.model->setShowingUnavailable(true);
        h.model->setShowingUnavailable(false);
        // Two assignments of true are two uses, even though the second changes nothing. The signal
        // follows the value instead: false to true and true to false make two changes out of three
        // calls.
        QCOMPARE(ModelHarness::uses(FeatureID::unavailable), before + 2);
        QCOMPARE(changed.count(), 2);
    }

    void shownSongFollowsSelectionWithinTheLibrary()
    {
        ModelHarness h;
        h.load();
        h.play(0);
        // play() changes the player alone. The model learns of the song through this call.
        h.run(h.model->nowPlayingChanged(NowPlayingInfo{ModelHarness::idOf(0), {}, {}, {}, QStringLiteral("Playing")}));
        QCOMPARE(h.model->selectedTrack()->id, ModelHarness::idOf(0));
        QVERIFY(!h.model->isShowingOtherSong());
        h.model->setSelectedID(ModelHarness::idOf(2));
        QCOMPARE(h.model->selectedTrack()->id, ModelHarness::idOf(2));
        QVERIFY(h.model->isShowingOtherSong());
        // An ID that isn't in the library doesn't leave the view empty: the playing song is shown
        // in its place.
        h.model->setSelectedID(QStringLiteral("0000000000000000")); // not in the library
        QCOMPARE(h.model->selectedTrack()->id, ModelHarness::idOf(0));
        QVERIFY(!h.model->isShowingOtherSong()); // it shows the playing song
        // Choosing the playing song clears the selection, so the view will move on with the player
        // and not stay on this song.
        h.model->setSelectedID(ModelHarness::idOf(0)); // the playing song: follow the player
        QVERIFY(!h.model->selectedID());
        QVERIFY(!h.model->isShowingOtherSong());
    }

    // ---- The status line.

    void flashChoosesItsKind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        QTest::newRow("ellipsis") << QStringLiteral("Looking up years…") << "working";
        // A count of the form "3 of 12" marks work in progress, even without an ellipsis.
        QTest::newRow("count") << QStringLiteral("Saved 3 of 12 songs") << "working";
        QTest::newRow("three dots are not the ellipsis") << QStringLiteral("Wait...") << "success";
        QTest::newRow("plain") << QStringLiteral("Copied the Apple Music link") << "success";
    }
    void flashChoosesItsKind()
    {
        QFETCH(QString, text);
        QFETCH(QString, kind);
        ModelHarness h;
        h.model->flash(text);
        QCOMPARE(h.model->statusValue().toMap().value("kind").toString(), kind);
        QCOMPARE(h.model->status()->title, text);
        // A flash carries a title alone, so the detail stays unset.
        QVERIFY(!h.model->status()->detail);
    }

    void transientStatusesClearOnTheirOwnTime()
    {
        ModelHarness h;
        const qint64 t0 = h.clock.monotonicMs();
        h.model->flash(QStringLiteral("First"));
        h.advance(1000);
        h.model->flash(QStringLiteral("Second"));
        const QUuid second = h.model->status()->id;
        // A flash lasts 4000 ms. The first one was due at t0 + 4000, but the second replaced it at
        // t0 + 1000 and has to stay until t0 + 5000. The timer must therefore check which status
        // it was started for.
        h.advanceTo(t0 + 4000); // the first timer finds the second status and leaves it
        QCOMPARE(h.model->status()->id, second);
        h.advanceTo(t0 + 4999);
        QVERIFY(h.model->status());
        h.advanceTo(t0 + 5000);
        QVERIFY(!h.model->status());

        // The same text flashed again is a new status with its own full time.
        h.model->flash(QStringLiteral("Again"));
        const QUuid first = h.model->status()->id;
        h.advance(3000);
        h.model->flash(QStringLiteral("Again"));
        // The ID is what tells two statuses with the same text apart. The second starts at 3000
        // ms, so it is still there at 6000 and gone at 7000. Without a new ID the first timer
        // would clear it at 4000.
        QVERIFY(h.model->status()->id != first);
        h.advance(3000);
        QCOMPARE(h.model->status()->title, QStringLiteral("Again"));
        h.advance(1000);
        QVERIFY(!h.model->status());
    }

    void failuresStayUntilDismissed()
    {
        ModelHarness h;
        h.model->flashError(QStringLiteral("Couldn't open in Music: gone"));
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::error);
        // Far longer than the 4 seconds of a flash: an error has no clearing time and goes when it
        // is dismissed.
        h.advanceSeconds(60);
        QCOMPARE(h.model->status()->title, QStringLiteral("Couldn't open in Music: gone"));
        h.model->dismissStatus();
        QVERIFY(!h.model->status());
    }

    void saveNoticesLeaveBusyStatusesAlone_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withAddedSongs");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("guru") << int(AppStatus::Kind::guru) << false << false;
        QTest::newRow("working") << int(AppStatus::Kind::working) << false << false;
        // The kind is success, which a save notice could replace. The added songs in the status
        // are what protects it.
        QTest::newRow("added songs") << int(AppStatus::Kind::success) << true << false;
        QTest::newRow("plain notice") << int(AppStatus::Kind::info) << false << true;
    }
    void saveNoticesLeaveBusyStatusesAlone()
    {
        QFETCH(int, kind);
        QFETCH(bool, withAddedSongs);
        QFETCH(bool, replaced);
        ModelHarness h;
        AppStatus shown = AppStatus::make(AppStatus::Kind(kind), QStringLiteral("Busy"));
        if (withAddedSongs)
            shown.addedToLibrary = {ModelHarness::idOf(1)};
        h.model->setStatus(shown);
        // A finished save normally posts "Saved to Music". It must not push aside a status that
        // reports running work or lists added songs.
        h.model->setSaveState(AppModel::SaveState::saved());
        QCOMPARE(h.model->status()->title, replaced ? QStringLiteral("Saved to Music") : QStringLiteral("Busy"));
    }

    void saveNotices()
    {
        ModelHarness h;
        QSignalSpy status(h.model.get(), &AppModel::statusChanged);
        // The start of a save changes the state but posts no status.
        h.model->setSaveState(AppModel::SaveState::saving());
        QVERIFY(!h.model->status());
        h.model->setSaveState(AppModel::SaveState::saved());
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::success);
        // The notice of a save lasts 2500 ms, shorter than the 4000 of a flash, so it is still
        // there at 2499 and gone one millisecond later.
        h.advance(2499);
        QVERIFY(h.model->status());
        h.advance(1);
        QVERIFY(!h.model->status());
        h.model->setSaveState(AppModel::SaveState::failed(QStringLiteral("No room")));
        QCOMPARE(h.model->status()->title, QStringLiteral("Not saved"));
        QCOMPARE(h.model->status()->detail, QStringLiteral("No room"));
        // The number of signals so far, so that setting the same failure again can be shown to add
        // none.
        const int posts = int(status.count());
        h.model->setSaveState(AppModel::SaveState::failed(QStringLiteral("No room"))); // same state: no second notice
        QCOMPARE(status.count(), posts);
        h.advanceSeconds(30);
        QCOMPARE(h.model->status()->title, QStringLiteral("Not saved"));
    }

    void equalStatusNotifiesNobody()
    {
        ModelHarness h;
        // Made once and set twice, so that both calls carry the same ID. Two statuses made
        // separately from one text could differ in it and would count as a change.
        const AppStatus status = AppStatus::make(AppStatus::Kind::info, QStringLiteral("One"));
        QSignalSpy changed(h.model.get(), &AppModel::statusChanged);
        h.model->setStatus(status);
        h.model->setStatus(status);
        QCOMPARE(changed.count(), 1);
    }
};

QTEST_MAIN(TstAppModelState)
#include "tst_appmodelstate.moc"
