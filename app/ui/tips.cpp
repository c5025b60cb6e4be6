#include "tips.h"

#include <QCoreApplication>
#include <QEvent>

Tips::Tips(QObject *parent) : QObject(parent)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(550);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        if (m_target && !m_text.isEmpty()) {
            m_shown = true;
            emit changed();
        }
    });
    // Any press of a mouse button or key anywhere in the app hides the tip.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool Tips::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::KeyPress) && (m_target || m_shown))
        hide();
    return QObject::eventFilter(watched, event);
}

void Tips::hover(QQuickItem *item, const QString &text, bool on, QQuickItem *beside)
{
    if (on) {
        // A control clicked shows no tip again until the pointer has left it: what the
        // click opened (a popover, a sheet) would lie under its tip.
        if (item == m_dismissed)
            return;
        if (m_target == item && m_text == text && m_beside == beside)
            return;
        const bool wasShown = shown();
        m_target = item;
        m_text = text;
        m_beside = beside;
        m_shown = false;
        if (text.isEmpty()) {
            m_delay.stop();
        } else if (wasShown) {
            m_shown = true; // moving from one control to the next keeps the tip up
        } else {
            m_delay.start();
        }
        emit changed();
    } else {
        if (m_dismissed == item)
            m_dismissed = nullptr;
        if (m_target == item)
            clear();
    }
}

void Tips::hide()
{
    if (m_target)
        m_dismissed = m_target;
    clear();
}

void Tips::clear()
{
    m_delay.stop();
    if (!m_target && !m_shown)
        return;
    m_target = nullptr;
    m_beside = nullptr;
    m_text.clear();
    m_shown = false;
    emit changed();
}
