#include "focusrings.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>

FocusRings::FocusRings(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

FocusRings *FocusRings::create(QQmlEngine *, QJSEngine *)
{
    // One for the whole app: every window's engine shares it, and it lives as long as the app.
    static FocusRings *shared = [] {
        auto *rings = new FocusRings(QCoreApplication::instance());
        QQmlEngine::setObjectOwnership(rings, QQmlEngine::CppOwnership);
        return rings;
    }();
    return shared;
}

QQuickItem *FocusRings::ownRing(QQuickItem *item)
{
    return item ? item->findChild<QQuickItem *>(QStringLiteral("focusRing")) : nullptr;
}

bool FocusRings::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            setByKeyboard(true);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        setByKeyboard(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRings::setByKeyboard(bool on)
{
    if (m_byKeyboard == on)
        return;
    m_byKeyboard = on;
    emit byKeyboardChanged();
}
