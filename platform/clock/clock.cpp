#include "clock.h"

#include <QDeadlineTimer>
#include <QThread>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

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

// Waits on a single-shot timer of the calling thread, listed with its clock so that the
// clock's destruction can end the wait.
struct SystemSleep
{
    SystemClock *clock;
    qint64 ms;
    std::coroutine_handle<> handle;
    std::shared_ptr<QTimer> timer; // made once the sleeper waits
    bool listed = false; // guarded by the clock's mutex
    bool stopped = false;

    // GCC 12 copies an awaiter before awaiting it: a copy is made before it is listed.
    SystemSleep(SystemClock *clock, qint64 ms) : clock(clock), ms(ms) { }
    // A frame destroyed while it waits (its task dropped unfinished) leaves the list.
    ~SystemSleep() { unlist(); }

    void unlist()
    {
        if (!listed)
            return; // woken by the clock's destruction: the clock may be gone
        const std::lock_guard lock(clock->m_mutex);
        std::erase(clock->m_sleepers, this);
        listed = false;
    }
    bool await_ready()
    {
        const std::lock_guard lock(clock->m_mutex);
        stopped = clock->m_stopping;
        return stopped;
    }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        handle = awaiting;
        timer = std::make_shared<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, [this] {
            unlist();
            handle.resume();
        });
        {
            const std::lock_guard lock(clock->m_mutex);
            clock->m_sleepers.push_back(this);
            listed = true;
        }
        timer->start(std::chrono::milliseconds(ms));
    }
    void await_resume() const
    {
        if (stopped)
            throw ClockStopped();
    }
};

SystemClock::~SystemClock()
{
    for (;;) {
        SystemSleep *sleeper = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            if (m_sleepers.empty())
                break;
            sleeper = m_sleepers.front();
            m_sleepers.erase(m_sleepers.begin());
            sleeper->listed = false;
            sleeper->stopped = true;
        }
        // A sleeper of another thread wakes at its own time, stopped, and leaves the clock alone.
        if (sleeper->timer->thread() == QThread::currentThread()) {
            sleeper->timer->stop();
            sleeper->handle.resume();
        }
    }
}

QCoro::Task<> SystemClock::sleep(qint64 ms)
{
    co_await SystemSleep(this, qMax<qint64>(ms, 0));
}

// Parks a coroutine in the clock's sleeper list until advance() reaches its deadline;
// advance() resumes it directly, so it runs at its own time, in deadline order.
struct VirtualSleep
{
    VirtualClock *clock;
    qint64 deadline;
    std::coroutine_handle<> handle;
    std::multimap<qint64, VirtualSleep *>::iterator place;
    bool listed = false;
    bool stopped = false;

    // GCC 12 copies an awaiter before awaiting it: a copy is made before it is listed.
    VirtualSleep(VirtualClock *clock, qint64 deadline) : clock(clock), deadline(deadline) { }
    // A frame destroyed while it waits (its task dropped unfinished) leaves the list.
    ~VirtualSleep()
    {
        if (listed)
            clock->m_sleepers.erase(place);
    }
    bool await_ready()
    {
        stopped = clock->m_stopping;
        return stopped;
    }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        handle = awaiting;
        place = clock->m_sleepers.emplace(deadline, this);
        listed = true;
    }
    void await_resume() const
    {
        if (stopped)
            throw ClockStopped();
    }
};

VirtualClock::VirtualClock(QDateTime start, QObject *parent)
    : Clock(parent)
    , m_start(std::move(start))
{
}

VirtualClock::~VirtualClock()
{
    // Every sleeper still waiting ends now, in deadline order; a sleep started meanwhile
    // ends at once.
    m_stopping = true;
    while (!m_sleepers.empty()) {
        const auto first = m_sleepers.begin();
        VirtualSleep *sleeper = first->second;
        m_sleepers.erase(first);
        sleeper->listed = false;
        sleeper->stopped = true;
        sleeper->handle.resume();
    }
}

qint64 VirtualClock::monotonicMs() const { return m_elapsed.load(); }

QDateTime VirtualClock::now() const { return m_start.addMSecs(m_elapsed.load()); }

QCoro::Task<> VirtualClock::sleep(qint64 ms)
{
    co_await VirtualSleep(this, m_elapsed.load() + qMax<qint64>(ms, 0));
}

void VirtualClock::wakeUntil(qint64 target)
{
    while (!m_sleepers.empty() && m_sleepers.begin()->first <= target) {
        const auto first = m_sleepers.begin();
        VirtualSleep *sleeper = first->second;
        if (first->first > m_elapsed.load())
            m_elapsed.store(first->first);
        m_sleepers.erase(first);
        sleeper->listed = false;
        sleeper->handle.resume();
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
