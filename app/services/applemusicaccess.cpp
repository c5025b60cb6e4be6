/*
 * Keeps one process-wide view of catalogue access and the account's subscription, and signals its
 * changes. refresh() asks the catalogue for access, passes the subscription it reads to apply(),
 * and starts watchSubscription() if no watch is running. That coroutine repeats the read after
 * each interval until use() raises m_watchGeneration or its catalogue is destroyed.
 */
#include "applemusicaccess.h"

#include "applemusiccatalog.h"
#include "catalogerror.h"
#include "clock.h"

#include <QPointer>
#include <QTimer>

AppleMusicAccess &AppleMusicAccess::shared()
{
    static AppleMusicAccess *access = new AppleMusicAccess();
    return *access;
}

void AppleMusicAccess::use(AppleMusicCatalog *catalog, Clock *clock)
{
    m_catalog = catalog;
    m_clock = clock;
    // A new catalogue starts over: its access is checked afresh and watched by itself.
    ++m_watchGeneration;
    if (m_watching) {
        m_watching = false;
        emit watchingChanged();
    }
    setAuthorized(false);
}

AppleMusicCatalog &AppleMusicAccess::catalog() const
{
    return m_catalog ? *m_catalog : AppleMusicCatalog::shared();
}

QVariant AppleMusicAccess::canPlayCatalogValue() const
{
    return m_canPlayCatalog ? QVariant(*m_canPlayCatalog) : QVariant();
}

void AppleMusicAccess::setAuthorized(bool authorized)
{
    if (m_authorized == authorized)
        return;
    m_authorized = authorized;
    emit authorizedChanged();
}

void AppleMusicAccess::apply(bool canPlayCatalogContent, bool canBecomeSubscriber)
{
    // An unset optional equals neither true nor false, so the first reading is signalled even when
    // it is false.
    if (m_canPlayCatalog != canPlayCatalogContent) {
        m_canPlayCatalog = canPlayCatalogContent;
        emit canPlayCatalogChanged();
    }
    if (m_canBecomeSubscriber != canBecomeSubscriber) {
        m_canBecomeSubscriber = canBecomeSubscriber;
        emit canBecomeSubscriberChanged();
    }
}

QCoro::Task<> AppleMusicAccess::refresh(bool request)
{
    AppleMusicCatalog &source = catalog();
    bool authorised = false;
    if (request)
        authorised = co_await source.requestAuthorization();
    else
        authorised = co_await source.isAuthorized();
    setAuthorized(authorised);
    if (!authorised)
        co_return;
    try {
        const auto subscription = co_await source.subscription();
        apply(subscription.canPlayCatalogContent, subscription.canBecomeSubscriber);
    } catch (const CatalogError &) {
        // The values stay as they were; the watch starts all the same.
    }
    // m_watching keeps later refreshes from starting a second watch; use() clears it so that the
    // next refresh can start one for the new catalogue.
    if (!m_watching) {
        m_watching = true;
        emit watchingChanged();
        watchSubscription();
    }
}

void AppleMusicAccess::refreshLater()
{
    QTimer::singleShot(0, this, [this] { refresh(false); });
}

QCoro::Task<> AppleMusicAccess::watchSubscription()
{
    // This copy ties the watch to its catalogue: once use() raises the member, the two differ and
    // the old watch ends when its current wait is over.
    const quint64 generation = m_watchGeneration;
    static SystemClock systemClock;
    Clock *clock = m_clock ? m_clock : &systemClock;
    QPointer<AppleMusicCatalog> source = &catalog();
    while (true) {
        co_await clock->sleep(watchIntervalMs);
        if (generation != m_watchGeneration || !source)
            co_return;
        try {
            const auto subscription = co_await source->subscription();
            // The catalogue may be replaced while the request waits, and a late answer from the
            // old one must not overwrite the new state.
            if (generation != m_watchGeneration)
                co_return;
            apply(subscription.canPlayCatalogContent, subscription.canBecomeSubscriber);
        } catch (const CatalogError &) {
            // A failed read says nothing about the subscription: ask again next time.
        }
    }
}
