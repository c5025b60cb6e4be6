#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>

#include <optional>

class AppleMusicCatalog;
class Clock;

// Whether the program may use the streaming catalogue and whether the account can play
// it. One exists per process; it reads the subscription once access exists and then
// follows its changes (by asking again every quarter of an hour: the web API sends no
// news of its own).
class AppleMusicAccess : public QObject
{
    Q_OBJECT
    // Absent (undefined) until a subscription was read.
    Q_PROPERTY(QVariant canPlayCatalog READ canPlayCatalogValue NOTIFY canPlayCatalogChanged)
    Q_PROPERTY(bool canBecomeSubscriber READ canBecomeSubscriber NOTIFY canBecomeSubscriberChanged)
    Q_PROPERTY(bool watching READ watching NOTIFY watchingChanged)
    Q_PROPERTY(bool authorized READ isAuthorized NOTIFY authorizedChanged)
public:
    static constexpr qint64 watchIntervalMs = 15 * 60 * 1000;

    [[nodiscard]] static AppleMusicAccess &shared();

    // The catalogue and clock it reads with (the shared catalogue and its clock by default).
    void use(AppleMusicCatalog *catalog, Clock *clock);

    [[nodiscard]] std::optional<bool> canPlayCatalog() const { return m_canPlayCatalog; }
    [[nodiscard]] bool canBecomeSubscriber() const { return m_canBecomeSubscriber; }
    [[nodiscard]] bool watching() const { return m_watching; }
    // Access as last checked, without asking.
    [[nodiscard]] bool isAuthorized() const { return m_authorized; }

    // Checks access (`request`: through the catalogue's request), then reads the
    // subscription and starts the one watch of its changes. Never throws.
    QCoro::Task<> refresh(bool request);
    // A refresh without asking, started on the next turn of the event loop.
    void refreshLater();
    void apply(bool canPlayCatalogContent, bool canBecomeSubscriber);

signals:
    void canPlayCatalogChanged();
    void canBecomeSubscriberChanged();
    void watchingChanged();
    void authorizedChanged();

private:
    AppleMusicAccess() = default;
    [[nodiscard]] QVariant canPlayCatalogValue() const;
    [[nodiscard]] AppleMusicCatalog &catalog() const;
    void setAuthorized(bool authorized);
    QCoro::Task<> watchSubscription();

    AppleMusicCatalog *m_catalog = nullptr;
    Clock *m_clock = nullptr;
    std::optional<bool> m_canPlayCatalog;
    bool m_canBecomeSubscriber = false;
    bool m_watching = false;
    bool m_authorized = false;
    quint64 m_watchGeneration = 0;
};
