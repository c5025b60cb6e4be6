#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QQuickWindow;

// What the windows' focus rings go by: whether the keyboard moves the focus now (Tab or
// Shift+Tab pressed since the last mouse press anywhere in the app), and which focused
// items draw a ring of their own. With it go the keys every window answers alike: a focused
// button acts on Return and Enter as on Space, and Page Up and Page Down scroll the view
// that holds the focus (the window's main scrolling view while no control has it); and the
// focused control is scrolled into view, ring and all, in every scrolling view that holds it.
// A control whose window goes to the background and comes back gets its focus back as it
// first came (Tab, a click), so a control reached by the keyboard shows its ring again.
// Lists that make their rows only as they come into view (and put rows aside to use them
// again) are walked by Tab and Shift+Tab row by row in the model's order, each row scrolled
// into view, and left after the last (before the first); a row put aside, or a control of a
// row no longer shown, gives the focus up to its list, and a key never acts on it. A list
// whose rows are of different kinds, only some with such controls, says so with a property
// `tabStopsInSomeRows` and takes Tab itself: Tab walks into its rows from there.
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

    // Scrolls every scrolling view (a Flickable, a list, a scroll view's own) that holds the
    // item so that the item and its focus ring lie inside it, the innermost first. Left
    // alone while a mouse button is down: a control that took the focus by a press stays
    // under the pointer. A control whose sheet or list has no size yet (still laying
    // itself out) is revealed once the event loop has turned.
    Q_INVOKABLE static void reveal(QQuickItem *item);
    // The part of `in` (in its coordinates) through which the item can be seen: where the
    // scrolling views that hold it overlap. Without such a view, all of `in`.
    Q_INVOKABLE [[nodiscard]] static QRectF viewportOf(QQuickItem *item, QQuickItem *in);
    // Takes the keyboard focus off every control of the window: it rests on the window
    // itself, where no key acts on a control and the first Tab reaches the first control.
    Q_INVOKABLE static void rest(QQuickWindow *window);
    // Whether the user can see the item where it is: shown, not faded out, and not in a
    // list's row that the list has put aside or that lies outside the list.
    Q_INVOKABLE [[nodiscard]] static bool seen(QQuickItem *item);
    // Whether a key asks for the focused control's context menu: the Menu key, or Shift+F10
    // (without Ctrl, Alt or Meta).
    Q_INVOKABLE [[nodiscard]] static bool asksForMenu(int key, int modifiers);

signals:
    void byKeyboardChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setByKeyboard(bool on);
    // The row that took the focus: its list putting it aside takes the focus off it.
    void followRowOf(QQuickItem *focused);
    Q_SLOT void rowPutAside();

    bool m_byKeyboard = false;
    QPointer<QQuickItem> m_focusedRow;
    QMetaObject::Connection m_rowPooled;
};
