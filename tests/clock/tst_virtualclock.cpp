#include "clock.h"

#include <QCoroTask>
#include <QTest>

#include <memory>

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

    // A clock that goes ends every coroutine still sleeping on it, so none stays suspended
    // with nothing left to wake it: each wakes with ClockStopped, also one that tries to
    // sleep again, and the coroutines awaiting them end with them.
    void destroyingAClockEndsItsSleepers_data()
    {
        QTest::addColumn<bool>("isVirtual");
        QTest::newRow("virtual clock") << true;
        QTest::newRow("system clock") << false;
    }
    void destroyingAClockEndsItsSleepers()
    {
        QFETCH(bool, isVirtual);
        std::unique_ptr<Clock> clock;
        if (isVirtual)
            clock = std::make_unique<VirtualClock>();
        else
            clock = std::make_unique<SystemClock>();
        Clock *going = clock.get(); // the pointer reset() empties before the clock goes
        QStringList ended;
        int framesAlive = 0;
        struct Frame
        {
            int &alive;
            explicit Frame(int &alive) : alive(alive) { ++alive; }
            ~Frame() { --alive; }
        };
        auto sleeper = [&](QString name, qint64 ms) -> QCoro::Task<> {
            const Frame frame(framesAlive);
            bool stopped = false;
            try {
                co_await going->sleep(ms);
                ended.append(name + QStringLiteral(" woke"));
            } catch (const ClockStopped &) {
                stopped = true;
            }
            if (stopped) {
                ended.append(name + QStringLiteral(" stopped"));
                // Sleeping again on the going clock ends at once.
                co_await going->sleep(10);
                ended.append(name + QStringLiteral(" slept again"));
            }
        };
        auto awaiting = [&](QString name) -> QCoro::Task<> {
            const Frame frame(framesAlive);
            co_await sleeper(name, 3'600'000);
            ended.append(name + QStringLiteral(" went on"));
        };
        sleeper(QStringLiteral("late"), 7'200'000);
        awaiting(QStringLiteral("early"));
        QCOMPARE(framesAlive, 3);
        clock.reset();
        ended.sort();
        QCOMPARE(ended, (QStringList{QStringLiteral("early stopped"), QStringLiteral("late stopped")}));
        QCOMPARE(framesAlive, 0);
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
