#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

// Keeps a view that works over the whole library or store from updating more often than
// every `spacingMs` while its data changes in a burst (a run, a thousand accepts): the
// first change updates at once, later ones wait for the spacing to pass.
class SpacedRefresh
{
public:
    SpacedRefresh(QObject *owner, int spacingMs, std::function<void()> refresh);

    // The data changed.
    void request();
    // The view updated now (for whatever reason).
    void updated() { m_since.start(); }

private:
    int m_spacingMs;
    std::function<void()> m_refresh;
    QElapsedTimer m_since;
    QTimer m_later;
};
