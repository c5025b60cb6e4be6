/*
 * Times a window's frames from three of its signals: one opens a frame, one marks its scene as
 * synchronised, and the swap closes it and appends one entry to each of three lists, so an index
 * means the same frame in all of them. The handlers run directly on the emitting thread, which may
 * be the render thread, so they and the readers share one mutex. The waiting methods run the event
 * loop and look through the lists for a new frame.
 */
#include "frametimer.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

FrameTimer::FrameTimer(QQuickWindow *window) : m_window(window)
{
    m_clock.start();
    m_began = QObject::connect(window, &QQuickWindow::afterAnimating, window, [this] {
        QMutexLocker locker(&m_lock);
        // Animations can advance more than once before a swap; the first time is kept, so the
        // frame counts from its earliest start.
        if (m_begun < 0)
            m_begun = m_clock.nsecsElapsed();
    }, Qt::DirectConnection);
    m_synchronised = QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [this] {
        QMutexLocker locker(&m_lock);
        m_synced = m_clock.nsecsElapsed();
    }, Qt::DirectConnection);
    m_swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
        QMutexLocker locker(&m_lock);
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 start = m_begun >= 0 ? m_begun : now;
        m_starts.append(start);
        // A start at 5 ms, a sync at 9 and a swap at 12 give 4 ms of preparation in a 7 ms frame.
        // Without a start the swap time stands in, and a missing or earlier sync falls back to the
        // start, giving 0.
        m_syncs.append(m_synced >= start ? m_synced : start);
        m_swaps.append(now);
        m_begun = -1;
        m_synced = -1;
    }, Qt::DirectConnection);
}

FrameTimer::~FrameTimer()
{
    // The handlers capture this timer but are bound to the window, which may outlive it.
    QObject::disconnect(m_began);
    QObject::disconnect(m_synchronised);
    QObject::disconnect(m_swapped);
}

int FrameTimer::frames() const
{
    QMutexLocker locker(&m_lock);
    return int(m_swaps.size());
}

double FrameTimer::lastSwap() const
{
    QMutexLocker locker(&m_lock);
    return m_swaps.isEmpty() ? -1.0 : double(m_swaps.last()) / 1e6;
}

QList<double> FrameTimer::durations(int since) const
{
    QMutexLocker locker(&m_lock);
    QList<double> out;
    // An earlier result of frames() selects the frames swapped since then; a negative value would
    // read outside the lists.
    for (qsizetype i = since; i < m_swaps.size(); ++i)
        out.append(double(m_swaps[i] - m_starts[i]) / 1e6);
    return out;
}

QList<double> FrameTimer::preparations(int since) const
{
    QMutexLocker locker(&m_lock);
    QList<double> out;
    for (qsizetype i = since; i < m_swaps.size(); ++i)
        out.append(double(m_syncs[i] - m_starts[i]) / 1e6);
    return out;
}

double FrameTimer::lastPreparation() const
{
    QMutexLocker locker(&m_lock);
    return m_swaps.isEmpty() ? -1.0 : double(m_syncs.last() - m_starts.last()) / 1e6;
}

double FrameTimer::frameAfter(const std::function<void()> &change, int timeoutMs, double *preparation)
{
    qint64 changed = 0;
    {
        QMutexLocker locker(&m_lock);
        changed = m_clock.nsecsElapsed();
    }
    change();
    // Asks for a frame even if the change alters nothing visible.
    if (m_window)
        m_window->update();
    const qint64 deadline = changed + qint64(timeoutMs) * 1000000;
    while (m_clock.nsecsElapsed() < deadline) {
        {
            QMutexLocker locker(&m_lock);
            for (qsizetype i = m_swaps.size() - 1; i >= 0 && m_swaps[i] >= changed; --i) {
                // With the change at 100 ms and frames of 95 to 104 and 110 to 118, the first
                // began too early and the second is returned as 8 ms. A later frame is passed over
                // because the one before it also began after the change.
                if (m_starts[i] >= changed && (i == 0 || m_starts[i - 1] < changed)) {
                    if (preparation)
                        *preparation = double(m_syncs[i] - m_starts[i]) / 1e6;
                    return double(m_swaps[i] - m_starts[i]) / 1e6;
                }
            }
        }
        // Runs with the lock released: the handlers may be called on this thread, and the mutex is
        // not recursive.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(100);
    }
    return -1;
}

bool FrameTimer::waitForFrameWhen(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The frame gets at least a second, so the whole wait can exceed the limit: if `done` holds
    // after 9,800 of 10,000 ms, 1,000 ms are allowed, not 200.
    return frameAfter([] {}, int(std::max<qint64>(1000, timeoutMs - waited.elapsed()))) >= 0;
}
