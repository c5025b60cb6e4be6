#include "clock.h"

#include <QCoroTask>
#include <QTest>

class TestVirtualClock : public QObject
{
    Q_OBJECT
private slots:
    void sleepersWakeInDeadlineOrderAtTheirOwnTime()
    {
        VirtualClock clock;
        QList<QPair<int, qint64>> woke;
        auto sleeper = [&](int id, qint64 ms) -> QCoro::Task<> {
            co_await clock.sleep(ms);
            woke.append({id, clock.monotonicMs()});
            if (id == 1) { // a sleeper started while waking, inside the same advance
                co_await clock.sleep(100);
                woke.append({10, clock.monotonicMs()});
            }
        };
        auto a = sleeper(1, 500);
        auto b = sleeper(2, 200);
        auto c = sleeper(3, 5000);
        clock.advance(1000);
        QCOMPARE(woke, (QList<QPair<int, qint64>>{{2, 200}, {1, 500}, {10, 600}}));
        QCOMPARE(clock.monotonicMs(), 1000);
        QCOMPARE(clock.sleeperCount(), 1);
        QVERIFY(clock.advanceToNextSleeper());
        QCOMPARE(woke.last(), (QPair<int, qint64>{3, 5000}));
        QVERIFY(!clock.advanceToNextSleeper());
    }

    void wallClockFollowsMonotonic()
    {
        const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        VirtualClock clock(start);
        clock.delay(90'000);
        QCOMPARE(clock.now(), start.addSecs(90));
    }
};

QTEST_GUILESS_MAIN(TestVirtualClock)
#include "tst_virtualclock.moc"
