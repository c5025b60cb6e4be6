#include "focusdim.h"

#include <QGuiApplication>
#include <QSettings>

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
    m_mainWindow = window;
    emit mainWindowChanged();
}

int FocusDim::level() const
{
    bool ok = false;
    const int stored = QSettings().value(levelKey, 2).toInt(&ok);
    return ok ? stored : 2;
}

void FocusDim::setLevel(int level)
{
    if (level == this->level())
        return;
    QSettings().setValue(levelKey, level);
    emit levelChanged();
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
    const bool wanted = key && isToolWindow(key->objectName(), key->title())
        && (!m_mainWindow || key != m_mainWindow.data());
    if (wanted == m_dimmed)
        return;
    m_dimmed = wanted;
    emit dimmedChanged();
}

void FocusDim::raiseMainWindow()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->raise();
    m_mainWindow->requestActivate();
}
