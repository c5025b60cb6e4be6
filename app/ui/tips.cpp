#include "tips.h"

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
}

void Tips::hover(QQuickItem *item, const QString &text, bool on)
{
    if (on) {
        if (m_target == item && m_text == text)
            return;
        const bool wasShown = shown();
        m_target = item;
        m_text = text;
        m_shown = false;
        if (text.isEmpty()) {
            m_delay.stop();
        } else if (wasShown) {
            m_shown = true; // moving from one control to the next keeps the tip up
        } else {
            m_delay.start();
        }
        emit changed();
    } else if (m_target == item) {
        hide();
    }
}

void Tips::hide()
{
    m_delay.stop();
    if (!m_target && !m_shown)
        return;
    m_target = nullptr;
    m_text.clear();
    m_shown = false;
    emit changed();
}
