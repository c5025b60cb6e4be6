#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>

#include <vector>

class QQuickWindow;

// Gives the keyboard focus back where it was when something that took it goes away.
//
// A menu, popover or sheet of a window (any popup that takes the focus) gives the focus,
// when it closes, back to the control that held it when it opened, as that control held it:
// a control reached by the keyboard shows its ring again and the next Tab goes on from it;
// one that had it from a click gets it back without a ring. A popup opened from inside
// another that has closed meanwhile (a sheet that a menu's choice opened) gives it to that
// one's opener. Where the opener is gone (hidden, disabled), the focus goes to the control
// that stands in its place, the one Tab would reach from it, as the opener held it; an
// opener disabled only for the moment (while it works) has the focus back when it is enabled
// again, if the focus has not moved meanwhile. A row's opener that is gone gives it to the
// list around it. Else the focus rests on the window. A focus that the closing moved
// somewhere on purpose (into another popup, a field) stays.
//
// A popup opens again as it opened first: the focus inside it goes back, as it closes, to
// the item that took it when it opened (a sheet's default action, not the Cancel button a
// Tab reached the time before).
//
// (A control that holds the focus and goes away by itself, outside a closing popup, hands it
// on by FocusRings' rule.)
//
// A window of the app that closes or hides while it is in front hands the front to the
// window it belongs to (a menu in a window of its own, to the window it was opened from),
// else to the app's window that was in front before it, so the app's keys keep working
// without a click.
class FocusReturn : public QObject
{
    Q_OBJECT

public:
    explicit FocusReturn(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    // A scrolling view and where it stood.
    struct ViewPlace
    {
        QPointer<QQuickItem> view;
        QPointF at;
    };

private:
    struct Origin
    {
        QPointer<QObject> popup;
        // The popup's own item in the window's popup layer.
        QPointer<QQuickItem> popupItem;
        QPointer<QQuickWindow> window;
        // The opener first, then the places around it that can take the focus, then what the
        // popup it lay in came from.
        QList<QPointer<QQuickItem>> places;
        Qt::FocusReason reason = Qt::OtherFocusReason;
        // What took the focus inside the popup as it opened.
        QPointer<QQuickItem> first;
        // The scrolling views that hold the opener, where they stood as the popup began to close.
        QList<ViewPlace> views;
        // The popup's item the opener lay in, if any.
        QPointer<QQuickItem> openerLayer;
    };

    void focusLeft(QQuickItem *item, Qt::FocusReason why);
    void focusEntered(QQuickItem *item);
    Q_SLOT void popupClosing();
    Q_SLOT void popupClosed();
    void handBack(const Origin &origin);
    void windowHidden(QWindow *window);
    // Gives the focus to `item` as it was held (`reason`), or shows that reason on it where
    // it holds the focus already in another way.
    static void giveFocus(QQuickItem *item, Qt::FocusReason reason);
    // The focus given to `standIn` for `opener`, disabled for the moment: back to the opener
    // when it is enabled again while the focus is still there.
    void returnWhenEnabled(QQuickItem *opener, QQuickItem *standIn, Qt::FocusReason reason);
    void windowActivated(QWindow *window);
    [[nodiscard]] Origin *originOf(const QObject *popup);

    std::vector<Origin> m_origins;
    // The item that gave up the focus last, and how it had it; taken by the next FocusIn.
    QPointer<QQuickItem> m_left;
    Qt::FocusReason m_leftReason = Qt::OtherFocusReason;
    // An opener disabled for the moment, and the control that holds the focus meanwhile.
    QPointer<QQuickItem> m_waitingOpener;
    QPointer<QQuickItem> m_standIn;
    Qt::FocusReason m_waitingReason = Qt::OtherFocusReason;
    QMetaObject::Connection m_waiting;
    // The app's windows, the one in front last.
    QList<QPointer<QWindow>> m_fronts;
};
