// The queue tests' harness keeps time: advancing counts from the clock as it reads when
// asked, so the time scripts take while the engine settles is part of the span.

#include "../queue/queueharness.h"

class TstQueueHarness : public QObject
{
    Q_OBJECT

private slots:
    void advancingDuringAPlayNowSwitchEndsOnTime()
    {
        // How long the switch alone keeps the player busy (its fade waits in the script).
        qint64 switchTakes = 0;
        {
            QueueHarness h;
            h.startRunning();
            h.playNextEdit(5);
            const qint64 asked = h.clock.monotonicMs();
            h.engine.applyEditsNow();
            h.settle();
            switchTakes = h.clock.monotonicMs() - asked;
            QVERIFY(switchTakes > 0);
        }
        for (const qint64 span : {qint64(500), switchTakes + 1500}) {
            QueueHarness h;
            h.startRunning();
            h.playNextEdit(5);
            const qint64 asked = h.clock.monotonicMs();
            h.engine.applyEditsNow();
            h.advance(span);
            // The span counts from the asking; the switch's own time is part of it.
            QCOMPARE(h.clock.monotonicMs(), asked + std::max(span, switchTakes));
            QCOMPARE(h.logLines(QStringLiteral("now playing your list from")).size(), 1); // the Play now switch
        }
    }

    void advanceToAnAbsoluteReading()
    {
        QueueHarness h;
        h.startRunning();
        const qint64 at = h.clock.monotonicMs() + 90'000;
        h.advanceTo(at);
        QCOMPARE(h.clock.monotonicMs(), at);
        h.advanceTo(at - 1000); // already past: nothing moves
        QCOMPARE(h.clock.monotonicMs(), at);
    }
};

QTEST_GUILESS_MAIN(TstQueueHarness)
#include "tst_queueharness.moc"
