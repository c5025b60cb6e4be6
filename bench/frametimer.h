#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>

// The frames of one window as it draws them: each frame from the moment the window takes
// up its changes (animations advanced, before items are polished and synchronised) to
// the swap that puts it on screen, and the share of it until the scene is synchronised
// (the window's own work: bindings, layout, delegates, scene nodes) before the renderer
// draws. Frames are recorded on whatever thread renders them.
class FrameTimer
{
public:
    explicit FrameTimer(QQuickWindow *window);
    ~FrameTimer();
    FrameTimer(const FrameTimer &) = delete;
    FrameTimer &operator=(const FrameTimer &) = delete;

    // Milliseconds since the timer was made.
    [[nodiscard]] double now() const { return double(m_clock.nsecsElapsed()) / 1e6; }

    // The frames swapped so far, and the time of the last swap (ms, -1 before any).
    [[nodiscard]] int frames() const;
    [[nodiscard]] double lastSwap() const;
    // Each frame's duration in ms, from the first frame after `since` frames.
    [[nodiscard]] QList<double> durations(int since = 0) const;
    // Each frame's time until its scene was synchronised, in ms.
    [[nodiscard]] QList<double> preparations(int since = 0) const;
    // The frame that ended last: its preparation in ms (-1 before any).
    [[nodiscard]] double lastPreparation() const;

    // Runs `change`, then waits for the first frame that began after it; its duration in
    // ms, or -1 when none came within `timeoutMs`; its preparation into `preparation`.
    double frameAfter(const std::function<void()> &change, int timeoutMs = 3000, double *preparation = nullptr);
    // Waits until `done` holds and a frame began after that; false on timeout.
    bool waitForFrameWhen(const std::function<bool()> &done, int timeoutMs = 10000);

private:
    QPointer<QQuickWindow> m_window;
    QElapsedTimer m_clock;
    mutable QMutex m_lock;
    qint64 m_begun = -1;       // ns: the frame under way, -1 when none
    qint64 m_synced = -1;      // ns: its scene synchronised, -1 until then
    QList<qint64> m_syncs;     // ns, per swapped frame
    QList<qint64> m_starts;    // ns, per swapped frame
    QList<qint64> m_swaps;     // ns, per swapped frame
    QMetaObject::Connection m_began, m_synchronised, m_swapped;
};
