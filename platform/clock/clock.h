#pragma once

#include <QDateTime>
#include <QObject>
#include <QtGlobal>

#include <QCoroTask>

#include <coroutine>
#include <map>
#include <mutex>
#include <vector>

#include <atomic>

// Thrown out of a sleep that its clock ended by going first. A clock goes after the
// objects that sleep on it (or with them, at quit), so the sleeper's owner is gone or
// going: nothing of it may run on. It is neither an Error nor a std::exception, so no
// handler that reports failures takes it for one; it ends the sleeping coroutine and
// every coroutine awaiting it.
struct ClockStopped
{
};

// Time as the rest of the system sees it: a monotonic reading in milliseconds and the
// wall-clock date. The real clock follows the system; the virtual clock stands still
// until a test (or a script's delay) advances it.
class Clock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual qint64 monotonicMs() const = 0;
    virtual QDateTime now() const = 0;
    virtual bool isVirtual() const = 0;
    // Lets time pass: the real clock sleeps the calling thread, the virtual clock
    // moves forward at once.
    virtual void delay(qint64 ms) = 0;
    // Suspends the calling coroutine for ms milliseconds of this clock's time, on the
    // calling thread's event loop. A cancelled sleeper still wakes: check for
    // cancellation after every sleep. When the clock is destroyed, every sleeper still
    // waiting wakes at once with ClockStopped thrown, and so does any later sleep on it:
    // no coroutine stays suspended on a clock that is gone.
    virtual QCoro::Task<> sleep(qint64 ms) = 0;

signals:
    // Emitted by the virtual clock after every advance.
    void advanced(qint64 monotonicMs);
};

struct SystemSleep;

class SystemClock final : public Clock
{
    Q_OBJECT
public:
    using Clock::Clock;
    ~SystemClock() override;
    qint64 monotonicMs() const override;
    QDateTime now() const override;
    bool isVirtual() const override { return false; }
    void delay(qint64 ms) override;
    // Sleepers wait on a timer of their own thread; the clock's destruction wakes those of
    // its own thread (a clock is destroyed on the thread that sleeps on it).
    QCoro::Task<> sleep(qint64 ms) override;

private:
    std::mutex m_mutex;
    std::vector<SystemSleep *> m_sleepers; // guarded by m_mutex
    bool m_stopping = false; // guarded by m_mutex
    friend struct SystemSleep;
};

struct VirtualSleep;

class VirtualClock final : public Clock
{
    Q_OBJECT
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC),
                          QObject *parent = nullptr);
    ~VirtualClock() override;
    qint64 monotonicMs() const override;
    QDateTime now() const override;
    bool isVirtual() const override { return true; }
    void delay(qint64 ms) override { advance(ms); }
    QCoro::Task<> sleep(qint64 ms) override;
    // Moves time forward by ms, waking every sleeper whose time has come in the order of
    // their deadlines; the clock reads each sleeper's deadline while it runs. Sleepers
    // that a woken coroutine starts within the span wake within this advance too.
    void advance(qint64 ms);
    // Advances to the next sleeper's deadline, if any; returns whether one was woken.
    bool advanceToNextSleeper();
    int sleeperCount() const { return int(m_sleepers.size()); }

private:
    void wakeUntil(qint64 target);

    QDateTime m_start;
    std::atomic<qint64> m_elapsed{0};
    std::multimap<qint64, VirtualSleep *> m_sleepers; // deadline -> sleeper (own thread only)
    bool m_stopping = false;
    friend struct VirtualSleep;
};
