#include "motion.h"

#include "renderloop.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {
constexpr double stepSeconds = 0.016; // SpringAnimation's fixed step

// The portal's answer to ReadAll: namespace → key → value.
using SettingsTable = QMap<QString, QVariantMap>;
} // namespace

Motion::Motion(QObject *parent) : QObject(parent)
{
    connect(&DesktopMotion::shared(), &DesktopMotion::reducedChanged, this, &Motion::reduceMotionChanged);
}

double Motion::stiffness(double response)
{
    const double omega = 2 * std::numbers::pi / response;
    return omega * omega * stepSeconds;
}

double Motion::damping(double response, double dampingFraction)
{
    const double omega = 2 * std::numbers::pi / response;
    return 2 * dampingFraction * omega * stepSeconds;
}

bool Motion::reduceMotion() { return DesktopMotion::shared().reduced(); }

namespace {
int chosenInterval = 0; // another pace asked for, else 0
} // namespace

bool Motion::keepsStillPanels()
{
    // Qt Quick's own software renderer redraws only what changed already.
    static const bool software
        = QQuickWindow::graphicsApi() != QSGRendererInterface::Software && RenderLoop::drawsInSoftware();
    return software;
}

int Motion::ambientInterval()
{
    static const int own = RenderLoop::drawsInSoftware() ? softwareInterval : smoothInterval;
    return chosenInterval > 0 ? chosenInterval : own;
}

void Motion::setAmbientInterval(int ms) { chosenInterval = std::max(0, ms); }

qint64 Motion::stepAtOrAfter(qint64 msSinceEpoch)
{
    const qint64 interval = ambientInterval();
    // Rounded up, for times before 1970 as well.
    const qint64 whole = msSinceEpoch / interval * interval;
    return whole < msSinceEpoch ? whole + interval : whole;
}

double Motion::sparkle(int star, double seconds)
{
    // Who is lit in each step of a run, then at rest: the large, the upper, the lower star.
    static constexpr std::array<std::array<double, 3>, 4> lit{{
        {1, sparkleDim, sparkleDim},
        {sparkleDim, 1, sparkleDim},
        {sparkleDim, sparkleDim, 1},
        {1, 1, 1},
    }};
    if (star < 0 || star > 2 || !std::isfinite(seconds))
        return 1;
    // Where each step begins within the run, the rest's end closing it.
    static constexpr std::array<double, 5> begins{0, sparkleStep, 2 * sparkleStep, 3 * sparkleStep,
                                                  3 * sparkleStep + sparkleRest};
    const double cycle = begins.back();
    const double at = std::fmod(std::fmod(seconds, cycle) + cycle, cycle);
    for (std::size_t i = 0; i + 1 < begins.size(); ++i) {
        if (at >= begins[i + 1])
            continue;
        const double from = lit[i][std::size_t(star)];
        const double to = lit[(i + 1) % lit.size()][std::size_t(star)];
        const double fading = (at - (begins[i + 1] - sparkleFade)) / sparkleFade;
        return fading <= 0 ? from : from + (to - from) * std::min(fading, 1.0);
    }
    return lit[0][std::size_t(star)];
}

double Motion::glint(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        return 1;
    const double at = std::fmod(seconds, glintPause + glintSweep) - glintPause;
    if (at < 0)
        return 1;
    const double p = std::min(at / glintSweep, 1.0);
    return p < 0.5 ? 2 * p * p : 1 - (2 - 2 * p) * (2 - 2 * p) / 2;
}

DesktopMotion &DesktopMotion::shared()
{
    // Lives as long as the process; the session bus is Qt's own connection.
    static auto *motion = new DesktopMotion(QDBusConnection::sessionBus());
    return *motion;
}

void DesktopMotion::followBus(const QDBusConnection &bus) { shared().follow(bus); }

DesktopMotion::DesktopMotion(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    qDBusRegisterMetaType<SettingsTable>();
    // The bus finds the change signal's slot by the names of its parameters' types, and a
    // type is known by its name only once something registered it: in the app nothing has
    // used QDBusVariant when the reader connects, and the slot would not be connected.
    qRegisterMetaType<QDBusVariant>();
    follow(bus);
}

void DesktopMotion::follow(const QDBusConnection &bus)
{
    if (m_following) {
        m_bus.disconnect(service, path, interface, QStringLiteral("SettingChanged"), this,
                         SLOT(settingChanged(QString, QString, QDBusVariant)));
        delete m_following;
        m_following = nullptr;
    }
    m_bus = bus;
    m_reducedMotion.reset();
    m_enableAnimations.reset();
    if (!m_bus.isConnected()) {
        decide();
        if (!std::exchange(m_answered, true))
            emit answeredChanged();
        return;
    }
    m_following = new QObject(this);
    if (!m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                       SLOT(settingChanged(QString, QString, QDBusVariant))))
        qWarning("DesktopMotion: the settings portal's changes cannot be followed");
    // A portal that starts (again) is read (again).
    auto *watcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForRegistration, m_following);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &DesktopMotion::readAll);
    readAll();
}

void DesktopMotion::readAll()
{
    m_heard.clear();
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("ReadAll"));
    call << QStringList{appearance, gnomeInterface};
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), m_following);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DesktopMotion::take);
}

void DesktopMotion::take(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const QDBusPendingReply<SettingsTable> reply = *call;
    if (!reply.isError()) {
        const SettingsTable table = reply.value();
        for (auto space = table.cbegin(); space != table.cend(); ++space) {
            for (auto key = space->cbegin(); key != space->cend(); ++key) {
                // A change told meanwhile is newer than this answer.
                if (!m_heard.contains(space.key() + u'\n' + key.key()))
                    store(space.key(), key.key(), key.value());
            }
        }
    }
    decide();
    if (!std::exchange(m_answered, true))
        emit answeredChanged();
}

void DesktopMotion::settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    m_heard.insert(nameSpace + u'\n' + key);
    store(nameSpace, key, value.variant());
    decide();
}

void DesktopMotion::store(const QString &nameSpace, const QString &key, const QVariant &value)
{
    // A value inside a variant, as some portals wrap it.
    const QVariant plain = value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()
        ? value.value<QDBusVariant>().variant()
        : value;
    if (nameSpace == appearance && key == reducedMotionKey) {
        if (plain.userType() == QMetaType::UInt || plain.userType() == QMetaType::Int)
            m_reducedMotion = plain.toUInt();
        else
            m_reducedMotion.reset();
    } else if (nameSpace == gnomeInterface && key == enableAnimationsKey) {
        if (plain.userType() == QMetaType::Bool)
            m_enableAnimations = plain.toBool();
        else
            m_enableAnimations.reset();
    }
}

void DesktopMotion::decide()
{
    // The standard key where the portal has it; unknown values are no preference.
    const bool reduced = m_reducedMotion ? *m_reducedMotion == 1 : m_enableAnimations ? !*m_enableAnimations : false;
    if (reduced == m_reduced)
        return;
    m_reduced = reduced;
    emit reducedChanged();
}

// The one timer behind every running clock. It fires on the whole multiples of the interval
// (counted from 1970), so a step's time is the same for every clock and does not drift
// with the timer's lateness.
class AmbientTicker : public QObject
{
public:
    static AmbientTicker &shared()
    {
        static auto *ticker = new AmbientTicker; // lives as long as the process
        return *ticker;
    }

    void add(AmbientClock *clock)
    {
        if (!m_clocks.contains(clock))
            m_clocks.append(clock);
        if (!m_timer.isActive())
            scheduleAfter(nowMs());
    }
    void remove(AmbientClock *clock)
    {
        m_clocks.removeAll(clock);
        if (m_clocks.isEmpty())
            m_timer.stop();
    }
    [[nodiscard]] qint64 steps() const { return m_steps; }
    [[nodiscard]] static qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

private:
    AmbientTicker()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &AmbientTicker::step);
    }

    // The next whole multiple of the interval after `ms`.
    void scheduleAfter(qint64 ms)
    {
        const qint64 interval = Motion::ambientInterval();
        const qint64 next = (ms / interval + 1) * interval;
        m_due = next;
        m_timer.start(int(std::max<qint64>(1, next - nowMs())));
    }

    void step()
    {
        // The step the timer was set for, also when it fired a moment early or up to an
        // interval late (a busy GUI thread): each step is shown, so a change that lasts one
        // step (a sparkle's, the glint's middle) is never skipped. Later than that, the
        // step due now.
        const qint64 now = nowMs();
        const qint64 interval = Motion::ambientInterval();
        const qint64 due = now - m_due < interval ? m_due : now / interval * interval;
        ++m_steps;
        const QList<AmbientClock *> clocks = m_clocks; // a clock may stop another
        for (AmbientClock *clock : clocks) {
            if (m_clocks.contains(clock))
                clock->show(double(due) / 1000.0);
        }
        if (!m_clocks.isEmpty())
            scheduleAfter(due);
    }

    QTimer m_timer;
    QList<AmbientClock *> m_clocks;
    qint64 m_due = 0;
    qint64 m_steps = 0;
};

AmbientClock::AmbientClock(QObject *parent) : QObject(parent), m_seconds(double(AmbientTicker::nowMs()) / 1000.0) {}

AmbientClock::~AmbientClock() { AmbientTicker::shared().remove(this); }

void AmbientClock::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running) {
        show(double(AmbientTicker::nowMs()) / 1000.0);
        AmbientTicker::shared().add(this);
    } else {
        AmbientTicker::shared().remove(this);
    }
    emit runningChanged();
}

qint64 AmbientClock::steps() { return AmbientTicker::shared().steps(); }

void AmbientClock::show(double seconds)
{
    if (seconds == m_seconds)
        return;
    m_seconds = seconds;
    emit secondsChanged();
}
