/*
 * Runs the callback at once or after the remaining wait (250 ms spacing, 100 elapsed: 150 more),
 * counted from the last updated(); until updated() is called, requests aren't delayed.
 */
#include "spacedrefresh.h"

SpacedRefresh::SpacedRefresh(QObject *owner, int spacingMs, std::function<void()> refresh)
    : m_spacingMs(spacingMs), m_refresh(std::move(refresh)), m_later(owner)
{
    m_later.setSingleShot(true);
    QObject::connect(&m_later, &QTimer::timeout, owner, [this] { m_refresh(); });
}

void SpacedRefresh::request()
{
    if (m_later.isActive())
        return;
    const qint64 since = m_since.isValid() ? m_since.elapsed() : m_spacingMs;
    if (since >= m_spacingMs) {
        m_refresh();
        return;
    }
    m_later.start(int(m_spacingMs - since));
}
