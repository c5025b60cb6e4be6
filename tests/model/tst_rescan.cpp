// The library rescan (its texts, its failure, the clicks written first, the playing song
// refreshed) and review lists on the engine.

#include "hooksfixture.h"

#include <QLocale>

using namespace HooksFixture;

// Changes the player behind the model's back, runs a rescan and checks what the model then holds
// and tells the user; the last test hands review lists to the queue engine. Edits go through
// h.inPlayer() after the first load, so the model keeps its old copy until rescanLibrary() has run
// to its end under h.run(). The outcome is read from the status line, whose text starts with its
// kind, such as success or error.
class TstRescan : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and each data row. The expected texts group digits the
    // American way, 1,204, so the machine's own locale must not decide.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void rescanTellsHowTheSizeChanged_data()
    {
        QTest::addColumn<int>("songs");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("flashed");
        QTest::newRow("no change") << 8 << 0 << 0 << QStringLiteral("Library rescanned: 8 songs (no change in size).");
        QTest::newRow("three deleted") << 8 << 0 << 3 << QStringLiteral("Library rescanned: 5 songs (3 fewer).");
        QTest::newRow("grown, grouped count") << 1200 << 4 << 0
                                              << QStringLiteral("Library rescanned: 1,204 songs (4 new).");
    }
    void rescanTellsHowTheSizeChanged()
    {
        QFETCH(int, songs);
        QFETCH(int, added);
        QFETCH(int, deleted);
        QFETCH(QString, flashed);
        ModelHarness h(ModelHarness::defaultSongs(songs));
        h.load();
        const int uses = ModelHarness::uses(FeatureID::rescan);
        // The songs go after load(), so the model still counts 8 when the rescan starts; it finds
        // 5 and reports 3 fewer.
        h.inPlayer([&](PlayerModel &player) {
            for (int i = 0; i < deleted; ++i)
                player.deleteTrack(player.libraryTrack(ModelHarness::idOf(i))->databaseID);
        });
        for (int i = 0; i < added; ++i) {
            ModelSong song;
            song.title = QStringLiteral("New %1").arg(i);
            // The new songs take the numbers after the library's own: with 1200 songs and 4 added,
            // 1200 to 1203.
            h.inPlayer([&](PlayerModel &) { h.addSong(song, songs + i); });
        }
        h.run(h.model->rescanLibrary());
        QCOMPARE(ModelHarness::uses(FeatureID::rescan), uses + 1);
        QCOMPARE(statusLine(*h.model), QStringLiteral("success: ") + flashed);
        QCOMPARE(h.model->trackCount(), songs + added - deleted);
    }

    // The harness is not loaded here, so the model is still in its loading state. The rescan
    // counts as a use but runs no script and posts no status.
    void rescanDuringALoadDoesNothingVisible()
    {
        ModelHarness h;
        QVERIFY(h.model->isLoading()); // until the first load has ended
        const int uses = ModelHarness::uses(FeatureID::rescan);
        h.run(h.model->rescanLibrary());
        QCOMPARE(ModelHarness::uses(FeatureID::rescan), uses + 1);
        QCOMPARE(h.scriptsContaining(QString()), 0);
        QCOMPARE(statusLine(*h.model), QStringLiteral("none"));
    }

    void aFailedRescanIsAnError()
    {
        ModelHarness h;
        h.load();
        // Set after load(), so the first reading succeeds and the one made by the rescan fails.
        h.failScriptsContaining(QStringLiteral("media kind of every track"));
        h.run(h.model->rescanLibrary());
        QCOMPARE(statusLine(*h.model),
                 QStringLiteral("error: Rescan failed: Music returned error -1728: Can't get the playlist."));
        h.advanceSeconds(10);
        QCOMPARE(statusLine(*h.model).left(6), QStringLiteral("error:")); // stays until dismissed
    }

    void waitingClicksAreWrittenBeforeTheReload()
    {
        ModelHarness h;
        h.load();
        h.model->setSelectedID(ModelHarness::idOf(0));
        h.model->togglePill(NameKey(QStringLiteral("Chill")));
        QVERIFY(h.model->pendingTagSongID().has_value());
        // The pill click is still pending here. Were the library read first, the reloaded comment
        // would lack +Chill, so the click has to reach the player before the reading; the checks
        // below look at both copies.
        h.run(h.model->rescanLibrary());
        QVERIFY(!h.model->pendingTagSongID().has_value());
        QVERIFY(h.song(0).comment.contains(QStringLiteral("+Chill")));
        QVERIFY(h.track(0).comment.contains(QStringLiteral("+Chill")));
    }

    void thePlayingSongIsTheReloadedCopy()
    {
        ModelHarness h;
        h.run(h.model->start());
        h.play(2);
        QCOMPARE(h.model->nowPlaying()->title, QStringLiteral("Song 2"));
        // The rename happens in the player while song 2 is playing. If now playing kept its own
        // old copy, the title would still be Song 2 after the rescan.
        h.inPlayer([](PlayerModel &player) { player.libraryTrack(ModelHarness::idOf(2))->name = QStringLiteral("Renamed"); });
        h.run(h.model->rescanLibrary());
        QCOMPARE(h.model->nowPlaying()->title, QStringLiteral("Renamed"));
    }

    void reviewLists_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("review");
        QTest::newRow("in the given order, missing songs left out")
            << QStringList{ModelHarness::idOf(5), QStringLiteral("FFFFFFFFFFFFFFFF"), ModelHarness::idOf(1)}
            << QStringList{ModelHarness::idOf(5), ModelHarness::idOf(1)};
        // The engine keeps playing the filters rather than an empty list.
        QTest::newRow("none found: handed over, nothing to review") << QStringList{QStringLiteral("FFFFFFFFFFFFFFFF")}
                                                                    << QStringList();
    }
    void reviewLists()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, review);
        ModelHarness h;
        h.load();
        const int uses = ModelHarness::uses(FeatureID::reviewLists);
        h.model->playReviewList(ids, QStringLiteral("Fresh stars"));
        h.settle();
        QueueEngine &engine = *h.model->engine();
        QCOMPARE(ModelHarness::uses(FeatureID::reviewLists), uses + 1);
        // With no song found there is no review list whose label, tracks or log line could be
        // checked, though the use has been counted all the same.
        if (review.isEmpty()) {
            QVERIFY(!engine.isReviewList());
            return;
        }
        QVERIFY(engine.isReviewList());
        QCOMPARE(engine.guruLabel(), std::optional<QString>(QStringLiteral("Fresh stars")));
        QVERIFY(engine.reviewTracks().has_value());
        QCOMPARE(idsOf(*engine.reviewTracks()), review);
        QCOMPARE(engine.log().filter(QStringLiteral("Review list: Fresh stars.")).size(), 1);
    }
};

QTEST_MAIN(TstRescan)
#include "tst_rescan.moc"
