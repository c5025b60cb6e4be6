#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What the windows' focus rings go by: whether the keyboard moves the focus now (Tab or
// Shift+Tab pressed since the last mouse press anywhere in the app), and which focused
// items draw a ring of their own.
class FocusRings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool byKeyboard READ byKeyboard NOTIFY byKeyboardChanged)

public:
    explicit FocusRings(QObject *parent = nullptr);
    static FocusRings *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool byKeyboard() const { return m_byKeyboard; }

    // The item's own focus ring (a FocusRing, named "focusRing"), if it has one: while that
    // shows, the window's ring leaves the item to it.
    Q_INVOKABLE [[nodiscard]] static QQuickItem *ownRing(QQuickItem *item);

signals:
    void byKeyboardChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setByKeyboard(bool on);

    bool m_byKeyboard = false;
};
