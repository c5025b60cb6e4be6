#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// Whether the user's last press in the app was a key's or the pointer's (a mouse button, a
// touch). A menu opened by a key shows an item chosen (its first, or in a menu of values the
// one held now), as the desktop's menus do; one opened by the pointer shows none until the
// pointer or a key moves onto an item.
class LastPress : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The one for the app, watching every press from its first use on.
    static LastPress &shared()
    {
        static LastPress *one = [] {
            auto *press = new LastPress(QCoreApplication::instance());
            QQmlEngine::setObjectOwnership(press, QQmlEngine::CppOwnership);
            return press;
        }();
        return *one;
    }
    static LastPress *create(QQmlEngine *, QJSEngine *) { return &shared(); }

    Q_INVOKABLE [[nodiscard]] bool byKey() const { return m_byKey; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_byKey = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            m_byKey = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit LastPress(QObject *parent) : QObject(parent)
    {
        if (QCoreApplication *app = QCoreApplication::instance())
            app->installEventFilter(this);
    }

    bool m_byKey = false;
};
