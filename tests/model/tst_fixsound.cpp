// Fix Sound: the check, the fixes, the second check, the log lines and the status that
// says what was found and done.

#include "modelharness.h"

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
        h.model->fixSoundNow();
        QCOMPARE(h.model->status()->title, QStringLiteral("Checking the sound…"));
        QCOMPARE(h.model->status()->kind, AppStatus::Kind::working);
        const qint64 started = h.clock.monotonicMs();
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
};

QTEST_MAIN(TstFixSound)
#include "tst_fixsound.moc"
