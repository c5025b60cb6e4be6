#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QDBusPendingCallWatcher;

// The springs of the window, given as a response time and a damping fraction and turned
// into the stiffness and damping of Qt Quick's SpringAnimation, which steps
// v += spring·Δx − damping·v every 16 ms (so spring = ω²·0.016 and damping = 2ζω·0.016
// with ω = 2π / response). Also the desktop's reduce-motion switch, and the pace of the
// decorations that move all the time.
class Motion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Pill lists: folding, hiding and showing, the all-genres switch, the sort cycler.
    Q_PROPERTY(double listSpring READ listSpring CONSTANT)
    Q_PROPERTY(double listDamping READ listDamping CONSTANT)
    // The sliding highlight of segmented pills: no overshoot.
    Q_PROPERTY(double segmentSpring READ segmentSpring CONSTANT)
    Q_PROPERTY(double segmentDamping READ segmentDamping CONSTANT)
    // A fade in milliseconds (the focus dimming layer, sections entering).
    Q_PROPERTY(int fade READ fade CONSTANT)
    // The desktop asks for less motion (DesktopMotion).
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    // Milliseconds between two steps of the decorations that move for as long as they show
    // (AmbientClock).
    Q_PROPERTY(int ambientInterval READ ambientInterval CONSTANT)
    // A software rasteriser draws the window: large panels that rarely change are kept as
    // pictures (layers), so a frame redraws only what moved.
    Q_PROPERTY(bool keepsStillPanels READ keepsStillPanels CONSTANT)

public:
    explicit Motion(QObject *parent = nullptr);

    [[nodiscard]] static double stiffness(double response);
    [[nodiscard]] static double damping(double response, double dampingFraction);

    [[nodiscard]] static double listSpring() { return stiffness(0.25); }
    [[nodiscard]] static double listDamping() { return damping(0.25, 0.85); }
    [[nodiscard]] static double segmentSpring() { return stiffness(0.3); }
    [[nodiscard]] static double segmentDamping() { return damping(0.3, 1.0); }
    [[nodiscard]] static int fade() { return 200; }
    [[nodiscard]] static bool reduceMotion();
    // Where a software rasteriser draws with OpenGL, every frame draws the whole window, and
    // its rounded shapes cost most (a hundred pills take tens of milliseconds): the panels
    // whose content changes only when the user or the song does are kept as layers there.
    [[nodiscard]] static bool keepsStillPanels();

    // Where a GPU draws, at most 30 steps a second. A software rasteriser draws the whole
    // window anew for every step (tens of milliseconds of the processor each time), so
    // there the decorations step twice a second: they follow the clock, so each step shows
    // them where they belong at that moment. The sparkles' and the glint's timings are
    // whole multiples of half a second, so that pace shows every state of theirs.
    [[nodiscard]] static int ambientInterval();
    static constexpr int smoothInterval = 34;
    static constexpr int softwareInterval = 500;
    // Another pace from the next step on (for measurements); 0 the machine's own again.
    static void setAmbientInterval(int ms);
    // The first step of the ambient pace at or after `msSinceEpoch` (milliseconds since
    // 1970): what changes then without being a decoration (a clock's text) lands in the
    // decorations' frame of that step.
    [[nodiscard]] static qint64 stepAtOrAfter(qint64 msSinceEpoch);

    // The sparkles' run, by the clock: the large star lit with the other two dim, then the
    // upper one, then the lower one, each for `sparkleStep` seconds, then all three lit
    // until the next run, `sparkleRest` seconds later. Each change fades over the last
    // `sparkleFade` seconds before its step, so a step begins with its stars as they
    // belong. `star` 0 is the large star, 1 the upper, 2 the lower; the star's opacity.
    static constexpr double sparkleStep = 0.5;
    static constexpr double sparkleFade = 0.15;
    static constexpr double sparkleRest = 3.5;
    static constexpr double sparkleDim = 0.3;
    Q_INVOKABLE [[nodiscard]] static double sparkle(int star, double seconds);

    // The jewel's glint, `seconds` after its sweeps began: a pause of `glintPause` seconds
    // with the band past the disc (1), then a sweep of `glintSweep` seconds from left of the
    // disc (0) to right of it (1) on an ease-in-out curve, again and again.
    static constexpr double glintPause = 2.5;
    static constexpr double glintSweep = 1.0;
    Q_INVOKABLE [[nodiscard]] static double glint(double seconds);

signals:
    void reduceMotionChanged();
};

// The desktop's reduce-motion switch, read from the desktop's settings portal
// (org.freedesktop.portal.Settings on the session bus): the standard key
// org.freedesktop.appearance reduced-motion (1: reduced), or where a desktop offers only
// GNOME's org.gnome.desktop.interface enable-animations (false: reduced). Read once
// without waiting for the answer, then followed through the portal's SettingChanged
// signal, and read again whenever the portal starts anew. Without a portal, or with
// neither key, motion is not reduced.
class DesktopMotion : public QObject
{
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
    static inline const QString appearance = QStringLiteral("org.freedesktop.appearance");
    static inline const QString reducedMotionKey = QStringLiteral("reduced-motion");
    static inline const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString enableAnimationsKey = QStringLiteral("enable-animations");

    // The app's own, on the session bus, made at the first use.
    static DesktopMotion &shared();
    // The app's own now follows the portal on that bus instead.
    static void followBus(const QDBusConnection &bus);

    explicit DesktopMotion(const QDBusConnection &bus, QObject *parent = nullptr);

    [[nodiscard]] bool reduced() const { return m_reduced; }
    // Whether the portal's first answer came (or it had none to give).
    [[nodiscard]] bool answered() const { return m_answered; }

signals:
    void reducedChanged();
    void answeredChanged();

private slots:
    void settingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    void follow(const QDBusConnection &bus);
    void readAll();
    void take(QDBusPendingCallWatcher *call);
    void store(const QString &nameSpace, const QString &key, const QVariant &value);
    void decide();

    QDBusConnection m_bus;
    QObject *m_following = nullptr; // the bus's connections, gone together on a new bus
    std::optional<uint> m_reducedMotion;
    std::optional<bool> m_enableAnimations;
    QSet<QString> m_heard; // keys a signal told before the first answer came
    bool m_reduced = false;
    bool m_answered = false;
};

// The clock of a decoration that moves for as long as it shows (the Guru badge's aurora and
// sparkles, the backdrop's glow and drifting texts): while `running`, `seconds` (since
// 1 January 1970, UTC) steps on by Motion's ambient interval, on the whole multiples of
// that interval. Every running clock of the process steps at the same moment, so the
// changes of one step reach the screen in one frame; stopped, the clock holds its time.
// Started, it shows the time of that moment at once.
class AmbientClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double seconds READ seconds NOTIFY secondsChanged)

public:
    explicit AmbientClock(QObject *parent = nullptr);
    ~AmbientClock() override;

    [[nodiscard]] bool running() const { return m_running; }
    void setRunning(bool running);
    [[nodiscard]] double seconds() const { return m_seconds; }

    // The steps taken by every clock of the process so far.
    [[nodiscard]] static qint64 steps();

signals:
    void runningChanged();
    void secondsChanged();

private:
    friend class AmbientTicker;
    void show(double seconds);

    bool m_running = false;
    double m_seconds = 0;
};
