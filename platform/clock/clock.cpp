#include "clock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <QCoroTimer>

#include <chrono>

qint64 SystemClock::monotonicMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

void SystemClock::delay(qint64 ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

QCoro::Task<> SystemClock::sleep(qint64 ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(qMax<qint64>(ms, 0)));
}

// Parks a coroutine in the clock's sleeper list until advance() reaches its deadline;
// advance() resumes it directly, so it runs at its own time, in deadline order.
struct VirtualSleep
{
    VirtualClock *clock;
    qint64 deadline;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { clock->m_sleepers.emplace(deadline, handle); }
    void await_resume() const noexcept { }
};

VirtualClock::VirtualClock(QDateTime start, QObject *parent)
    : Clock(parent)
    , m_start(std::move(start))
{
}

qint64 VirtualClock::monotonicMs() const { return m_elapsed.load(); }

QDateTime VirtualClock::now() const { return m_start.addMSecs(m_elapsed.load()); }

QCoro::Task<> VirtualClock::sleep(qint64 ms)
{
    co_await VirtualSleep{this, m_elapsed.load() + qMax<qint64>(ms, 0)};
}

void VirtualClock::wakeUntil(qint64 target)
{
    while (!m_sleepers.empty() && m_sleepers.begin()->first <= target) {
        const auto first = m_sleepers.begin();
        const std::coroutine_handle<> sleeper = first->second;
        if (first->first > m_elapsed.load())
            m_elapsed.store(first->first);
        m_sleepers.erase(first);
        sleeper.resume();
    }
}

void VirtualClock::advance(qint64 ms)
{
    if (ms <= 0)
        return;
    if (QThread::currentThread() != thread()) {
        // A script's delay on the runner's thread: time moves at once, the sleepers
        // (coroutines of the clock's own thread) wake there.
        const qint64 at = m_elapsed.fetch_add(ms) + ms;
        QMetaObject::invokeMethod(this, [this] { wakeUntil(m_elapsed.load()); }, Qt::QueuedConnection);
        emit advanced(at);
        return;
    }
    const qint64 target = m_elapsed.load() + ms;
    wakeUntil(target);
    m_elapsed.store(qMax(target, m_elapsed.load()));
    emit advanced(m_elapsed.load());
}

bool VirtualClock::advanceToNextSleeper()
{
    if (m_sleepers.empty())
        return false;
    const qint64 next = m_sleepers.begin()->first;
    const qint64 now = m_elapsed.load();
    if (next > now)
        advance(next - now);
    else
        wakeUntil(now);
    return true;
}
