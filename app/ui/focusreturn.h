#pragma once

#include <QList>
#include <QObject>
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
// one's opener. Where the opener is gone (its row removed, hidden, disabled), the focus goes
// to the nearest control or list around it that still stands, else it rests on the window.
// A focus that the closing moved somewhere on purpose (into another popup, a field) stays.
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

private:
    struct Origin
    {
        QPointer<QObject> popup;
        QPointer<QQuickWindow> window;
        // The opener first, then the places around it that can take the focus, then what the
        // popup it lay in came from.
        QList<QPointer<QQuickItem>> places;
        Qt::FocusReason reason = Qt::OtherFocusReason;
    };

    void focusLeft(QQuickItem *item, Qt::FocusReason why);
    void focusEntered(QQuickItem *item);
    Q_SLOT void popupClosed();
    void windowHidden(QWindow *window);
    void windowActivated(QWindow *window);
    [[nodiscard]] Origin *originOf(const QObject *popup);

    std::vector<Origin> m_origins;
    // The item that gave up the focus last, and how it had it; taken by the next FocusIn.
    QPointer<QQuickItem> m_left;
    Qt::FocusReason m_leftReason = Qt::OtherFocusReason;
    // The app's windows, the one in front last.
    QList<QPointer<QWindow>> m_fronts;
};
