// Fix Sound: the check, the fixes, the second check, the log lines and the status that
// says what was found and done.

#include "modelharness.h"

#include "../bridge/sessionguard.h"
#include "mini/miniplayerview.h"
#include "shell/mainviewstate.h"
#include "systemvolume.h"

#include <QScopeGuard>
#include <QThreadPool>

namespace {

QStringList soundLines(const QueueEngine *engine)
{
    QStringList lines;
    for (const QString &line : engine->log()) {
        if (line.contains(QStringLiteral("  Sound check: ")) || line.contains(QStringLiteral("  Fix Sound: ")))
            lines.append(line.mid(line.indexOf(QStringLiteral("  ")) + 2));
    }
    return lines;
}

} // namespace

class TstFixSound : public QObject
{
    Q_OBJECT

private slots:
    void nothingLookedOff()
    {
        ModelHarness h;
        h.play(0);
        const int uses = ModelHarness::uses(FeatureID::fixSound);
        qint64 shown = -1; // when the result was posted
        QObject::connect(h.model.get(), &AppModel::statusChanged, h.model.get(), [&] {
            if (h.model->status() && h.model->status()->kind == AppStatus::Kind::success)
                shown = h.clock.monotonicMs();
        });
        // Taken before the start: the first probe's delay may run on the player's thread
        // (moving the clock on) before the start returns here.
        const qint64 started = h.clock.monotonicMs();
        h.model->fixSoundNow();
        QCOMPARE(h.model->status()->title, QStringLiteral("Checking the sound…"));
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::working);
        while (h.model->status()->kind == AppStatus::Kind::working) {
            // The sound server is asked on a pool thread, in real time: the player's clock
            // waits for its answer, or a slow answer would let the song play on to its end.
            if (QThreadPool::globalInstance()->activeThreadCount() > 0)
                QTest::qWait(1);
            else
                h.advance(100);
        }
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::success);
        QCOMPARE(h.model->status()->title, QStringLiteral("Sound: nothing looked off"));
        // A playing song is paused and played again all the same, for a stuck crossfade.
        QCOMPARE(h.model->status()->detail, QStringLiteral("Did: paused and played again"));
        QCOMPARE(ModelHarness::uses(FeatureID::fixSound), uses + 1);
        const QStringList lines = soundLines(h.model->engine());
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("Sound check: ")));
        QCOMPARE(lines.at(1), QStringLiteral("Fix Sound: found nothing looked off; did: paused and played again"));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("Sound check: ")));
        QVERIFY(h.clock.monotonicMs() - started >= 800 + 2 * 1200); // two probes and the pause
        QVERIFY(shown >= 0);
        h.advanceTo(shown + 7990);
        QVERIFY(h.model->status());
        h.advanceTo(shown + 8010);
        QVERIFY(!h.model->status());
    }

    void aMutedPlayerIsFixed()
    {
        ModelHarness h;
        h.play(0);
        h.inPlayer([](PlayerModel &player) { player.setMute(true); });
        const SoundCheck after = h.run(h.model->fixSound());
        QVERIFY(!after.musicMuted);
        QVERIFY(!h.standIn->withModel([](PlayerModel &player) { return player.mute(); }));
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::success);
        QCOMPARE(h.model->status()->title, QStringLiteral("Sound fixed. Found: Music is muted"));
        QCOMPARE(h.model->status()->detail, QStringLiteral("Did: unmuted Music, paused and played again"));
    }

    void nothingToDo()
    {
        ModelHarness h; // stopped: found, yet nothing the fix can do
        h.run(h.model->fixSound());
        QCOMPARE(h.model->status()->title, QStringLiteral("Still off: Music is stopped"));
        QCOMPARE(h.model->status()->detail, QStringLiteral("Found: Music is stopped. Did: nothing to do. Details in Settings › Log"));
    }

    void aProblemThatSurvivesStays()
    {
        ModelHarness h;
        h.play(0);
        h.standIn->setAutomationAllowed(false);
        h.run(h.model->fixSound());
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::warning);
        QVERIFY(h.model->status()->title.startsWith(QStringLiteral("Still off: Music is not responding")));
        QVERIFY(h.model->status()->detail->startsWith(QStringLiteral("Found: Music is not responding")));
        QVERIFY(h.model->status()->detail->endsWith(QStringLiteral(". Details in Settings › Log")));
        h.advanceSeconds(60);
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::warning);
    }

    // "Still off" tells the present: once Music plays again, "Music is paused" goes from
    // the status, in the main window's capsule and the mini player's pill alike; what else
    // is still off (the computer's volume at 0, which no fix touches) stays.
    void stillOffFollowsThePlayer_data()
    {
        QTest::addColumn<bool>("computerSilent");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after"); // empty: no status
        QTest::newRow("paused") << false << QStringLiteral("Still off: Music is paused") << QString();
        QTest::newRow("paused, the computer at 0")
            << true << QStringLiteral("Still off: Music is paused · Sound volume: 0")
            << QStringLiteral("Still off: Sound volume: 0");
    }
    void stillOffFollowsThePlayer()
    {
        QFETCH(bool, computerSilent);
        QFETCH(QString, before);
        QFETCH(QString, after);
        if (computerSilent)
            TAVORIN_REQUIRE_SESSION(soundServerRunning(), "The PulseAudio server");
        // The computer's level, put back at the end (none without a sound server).
        const std::optional<SystemVolume::Level> level =
            soundServerRunning() ? awaitTask(SystemVolume::read()) : std::nullopt;
        const auto restore = qScopeGuard([&level] {
            if (level)
                SystemVolume::setVolume(level->volume);
        });
        if (level)
            SystemVolume::setVolume(computerSilent ? 0 : 60);

        ModelHarness h;
        MainViewState main;
        MiniPlayerView mini;
        main.setAppModel(h.model.get());
        mini.setAppModel(h.model.get());
        h.play(0);
        h.run(h.model->start()); // the model hears the player from here on
        QVERIFY(h.model->isPlaying());
        h.inPlayer([](PlayerModel &player) { player.pause(); });
        QVERIFY(!h.model->isPlaying());
        h.run(h.model->fixSound());
        const QString detail = h.model->status()->detail.value_or(QString());
        QCOMPARE(h.model->status()->title, before);
        QCOMPARE(main.status().value(QStringLiteral("title")).toString(), before);
        QCOMPARE(mini.pillText(), before);

        h.inPlayer([](PlayerModel &player) { player.play(); });
        QVERIFY(h.model->isPlaying());
        QCOMPARE(h.model->status() ? h.model->status()->title : QString(), after);
        QCOMPARE(main.status().value(QStringLiteral("title")).toString(), after);
        QCOMPARE(mini.pillText(), after);
        if (!after.isEmpty()) // the same status, told in place
            QCOMPARE(h.model->status()->detail, detail);
        // Paused again, the status does not come back: it told the check's outcome.
        h.inPlayer([](PlayerModel &player) { player.pause(); });
        QCOMPARE(h.model->status() ? h.model->status()->title : QString(), after);
    }

    // A "Still off" status replaced by another, or dismissed, is not touched when Music
    // plays later.
    void anotherStatusIsLeftAlone()
    {
        ModelHarness h;
        h.play(0);
        h.run(h.model->start());
        h.inPlayer([](PlayerModel &player) { player.pause(); });
        h.run(h.model->fixSound());
        QCOMPARE(h.model->status()->title, QStringLiteral("Still off: Music is paused"));
        h.model->flashError(QStringLiteral("Couldn't save the list"));
        h.inPlayer([](PlayerModel &player) { player.play(); });
        QVERIFY(h.model->isPlaying());
        QCOMPARE(h.model->status()->title, QStringLiteral("Couldn't save the list"));
    }

};

QTEST_MAIN(TstFixSound)
#include "tst_fixsound.moc"
