#include "clock.h"

#include <QDeadlineTimer>
#include <QThread>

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

VirtualClock::VirtualClock(QDateTime start, QObject *parent)
    : Clock(parent)
    , m_start(std::move(start))
{
}

qint64 VirtualClock::monotonicMs() const { return m_elapsed.load(); }

QDateTime VirtualClock::now() const { return m_start.addMSecs(m_elapsed.load()); }

void VirtualClock::advance(qint64 ms)
{
    if (ms <= 0)
        return;
    const qint64 at = m_elapsed.fetch_add(ms) + ms;
    emit advanced(at);
}
