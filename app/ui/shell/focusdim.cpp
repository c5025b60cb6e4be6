/*
 * Decides from the application's focus window whether the main window is dimmed, and filters the
 * main window's mouse events so that a click on the layer only raises it. update() runs on each
 * focus change and sets the dimmed state; eventFilter() then takes or passes presses, releases and
 * wheel turns. Two timers link the halves: one tells the filter that an activation just lifted the
 * layer, the other tells update() that the filter itself raised the window. The level is read from
 * the settings on each call, not cached.
 */
#include "focusdim.h"

#include "userdefaults.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QSettings>

#include <utility>

namespace {
const QString levelKey = QStringLiteral("focusDimLevel");
}

FocusDim::FocusDim(QObject *parent) : QObject(parent)
{
    // No update at creation: the state changes with the next change of active window.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FocusDim::update);
}

void FocusDim::setMainWindow(QWindow *window)
{
    if (m_mainWindow == window)
        return;
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    if (window)
        window->installEventFilter(this);
    emit mainWindowChanged();
}

int FocusDim::level() const
{
    // A stored value that is no number reads as 2. A number out of range is returned as it is, and
    // opacityFor() settles it: -1 gives 0.0, 7 gives 0.35.
    bool ok = false;
    const int stored = QSettings().value(levelKey, 2).toInt(&ok);
    return ok ? stored : 2;
}

void FocusDim::setLevel(int level)
{
    if (level == this->level())
        return;
    // Read before the write, since holdsClicks() depends on the stored level. While dimmed, going
    // from 2 to 0 changes it; going from 2 to 3 does not.
    const bool held = holdsClicks();
    UserDefaults::set(QSettings(), levelKey, level);
    emit levelChanged();
    if (held != holdsClicks())
        emit holdsClicksChanged();
}

bool FocusDim::isToolWindow(const QString &identifier, const QString &title)
{
    if (identifier.contains(QLatin1String("Settings")))
        return true;
    for (const char *prefix : {"vibes", "vibePilot", "crowd", "years"}) {
        if (identifier.startsWith(QLatin1String(prefix)))
            return true;
    }
    static const QStringList titles{QStringLiteral("Look Up Vibes"), QStringLiteral("Test Vibe Lookup"),
                                    QStringLiteral("Fetch Crowd Rating & Tags"),
                                    QStringLiteral("Find Original Years")};
    return titles.contains(title);
}

double FocusDim::opacityFor(int level)
{
    switch (level) {
    case 1: return 0.2;
    case 2: return 0.35;
    case 3: return 0.5;
    default: return level <= 0 ? 0.0 : 0.35;
    }
}

void FocusDim::update()
{
    QWindow *key = QGuiApplication::focusWindow();
    // Recorded before the early return below, so that the previous window is right even when the
    // dimming stays the same.
    const QPointer<QWindow> before = std::exchange(m_focus, key);
    const bool wanted = key && isToolWindow(key->objectName(), key->title())
        && (!m_mainWindow || key != m_mainWindow.data());
    if (wanted == m_dimmed)
        return;
    // A window manager's click lifts the layer by activating the main window; a click the
    // layer took has raised the window itself, and the next click is a new one. A tool
    // window that closed hands the focus on by itself: no click asked for it.
    const bool raisedByLayer = m_raisedByLayer.isValid() && m_raisedByLayer.elapsed() < 1000;
    const bool handedOn = before && !before->isVisible();
    if (!wanted && m_mainWindow && key == m_mainWindow.data() && opacity() > 0 && !raisedByLayer && !handedOn)
        m_liftedByActivation.start();
    else
        m_liftedByActivation.invalidate();
    // The mark counts for one change of dimming only; a later one is judged afresh.
    m_raisedByLayer.invalidate();
    setDimmed(wanted);
}

void FocusDim::setDimmed(bool dimmed)
{
    const bool held = holdsClicks();
    m_dimmed = dimmed;
    emit dimmedChanged();
    if (held != holdsClicks())
        emit holdsClicksChanged();
}

bool FocusDim::swallowsClicks() const
{
    return holdsClicks() || (m_liftedByActivation.isValid() && m_liftedByActivation.elapsed() < clickGraceMs);
}

bool FocusDim::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_mainWindow.data())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!swallowsClicks())
            return false;
        // Only the first click after the layer lifted is the one that raised the window.
        m_liftedByActivation.invalidate();
        // With the layer still up, this click causes the activation itself. The mark keeps
        // update() from expecting another click when the focus arrives within a second.
        if (holdsClicks())
            m_raisedByLayer.start();
        m_swallowing = true;
        raiseMainWindow();
        return true;
    case QEvent::MouseButtonDblClick:
        return m_swallowing || holdsClicks();
    case QEvent::MouseButtonRelease:
        if (!m_swallowing)
            return holdsClicks();
        // buttons() holds what is still down after this release. With left and right both pressed,
        // the first release keeps the swallowing on and the second ends it.
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            m_swallowing = false;
        return true;
    case QEvent::Wheel:
        return holdsClicks();
    default:
        return false;
    }
}

void FocusDim::raiseMainWindow()
{
    if (!m_mainWindow)
        return;
    // Raising changes the stacking order; the focus that requestActivate() asks for is what brings
    // update() to lift the layer.
    m_mainWindow->raise();
    m_mainWindow->requestActivate();
}
