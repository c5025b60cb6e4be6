#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;
class QQuickWindow;
class QKeyEvent;
class QMouseEvent;
class QSinglePointEvent;

// What the windows' focus rings go by: whether the keyboard moves the focus now (Tab or
// Shift+Tab pressed since the last mouse press anywhere in the app), and which focused
// items draw a ring of their own. With it go the keys every window answers alike: a focused
// button acts on Return and Enter as on Space, and Page Up and Page Down scroll the view
// that holds the focus (the window's main scrolling view while no control has it); and the
// focused control is scrolled into view, ring and all, in every scrolling view that holds it.
// A control whose window goes to the background and comes back gets its focus back as it
// first came (Tab, a click), so a control reached by the keyboard shows its ring again while
// the last input is still a key; a tool window shown again gives its focus to its default.
// Lists that make their rows only as they come into view (and put rows aside to use them
// again) are walked by Tab and Shift+Tab row by row in the model's order, each row scrolled
// into view, and left after the last (before the first); a row put aside, or a control of a
// row no longer shown, gives the focus up to its list, and a key never acts on it. A list
// whose rows are of different kinds, only some with such controls, says so with a property
// `tabStopsInSomeRows` and takes Tab itself: Tab walks into its rows from there.
//
// One rule holds the focus and its ring together in every window. While the user's last
// input was a key (any key but a lone modifier, until the next mouse press), the item with
// the active focus shows its ring, however it came by the focus (a key, a popup closing, a
// window coming back, the app moving it). A control that holds the focus and goes away
// (disabled, hidden, or replaced by another, as a Stop button by Look Up) hands it to the
// control now in its place, else to the nearest one beside it, else to the next in the Tab
// chain: never to a window's or a sheet's whole inside, which draws no ring; a button disabled
// only while what it started works has the focus back once it is enabled again, where the
// focus has stayed on the one in its place meanwhile. Return works the button that shows the
// ring; elsewhere it goes on to the window's or the sheet's default.
//
// The ring shows only while the user's last input was a key: a control that comes by the
// focus after a click (handed on, given back, its window brought to the front) shows none,
// whatever way the focus was given. A control the pointer presses takes the keyboard focus,
// as a desktop's buttons do, so that the next key acts where the user last worked. A window
// that has a default action names its button (its property `defaultButton`): Return does
// that unless the user's own keys (Tab, the arrows) put the focus on another button, and a
// control of the window that goes away with the focus hands it to that button, never to a
// Close or a control beside it that would throw work away; while the default is disabled
// (a search it started runs), the focus rests on the window and goes to it once it is enabled.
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
    // Where a sheet whose page takes Return for its default puts the keys as it opens: on
    // that default's button while the keys are in use, so its ring shows what Return does,
    // else (opened by the mouse, or the button not there to take them) on the page itself.
    Q_INVOKABLE void sheetOpened(QQuickItem *page, QQuickItem *defaultButton);
    // Whether the user can see the item where it is: shown, not faded out, and not in a
    // list's row that the list has put aside or that lies outside the list.
    Q_INVOKABLE [[nodiscard]] static bool seen(QQuickItem *item);
    // The item that has the window's keyboard focus, or, while the window is in the
    // background (its focus then rests on its whole inside), the one that gets it back when
    // the window comes to the front.
    Q_INVOKABLE [[nodiscard]] static QQuickItem *keyboardItemOf(QQuickWindow *window);
    // Whether a key asks for the focused control's context menu: the Menu key, or Shift+F10
    // (without Ctrl, Alt or Meta).
    Q_INVOKABLE [[nodiscard]] static bool asksForMenu(int key, int modifiers);
    // Whether the item is the whole inside of a window or of a sheet (the window's content,
    // a popup's own item or its content) rather than something in it that takes the keys:
    // no ring is drawn round it, and the focus is never handed to it.
    Q_INVOKABLE [[nodiscard]] static bool wholeInside(QQuickItem *item);
    // The control that stands in for the last one that held the focus in the layer (a
    // popup's item, or null for the window's own) and has gone since: the one now in its
    // place, else the nearest beside it, else the next or the one before in the Tab chain.
    [[nodiscard]] QQuickItem *standInFor(QQuickWindow *window, QQuickItem *layer) const;

    // The button the window names as its default action (Return), while it is shown.
    [[nodiscard]] static QQuickItem *defaultOf(QQuickWindow *window);

    // Where the pointer last moved in the window (its scene), or (-1, -1) when it last
    // moved in another.
    Q_INVOKABLE [[nodiscard]] QPointF pointerIn(QQuickWindow *window) const;
    // Whether the pointer event the window is taking now (a move, an enter) is the hand
    // bringing the pointer to that place of its scene: true from the event until the window
    // lays out its next frame. The window or its items coming under a still pointer (a
    // window opening, a layout moving) bring it there with no move of the hand: false.
    Q_INVOKABLE [[nodiscard]] bool handBrought(QQuickWindow *window, QPointF scenePosition) const;

signals:
    void byKeyboardChanged();
    // The pointer moved in a window (over a sheet too), at that place of its scene: a bar
    // covered by a sheet while the pointer rested on it learns whether the hand moved.
    void pointerMoved(QQuickWindow *window, QPointF scenePosition);
    // A mouse button went down in a window, at that place of its scene, before the window
    // takes the press.
    void pointerPressed(QQuickWindow *window, QPointF scenePosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setByKeyboard(bool on);
    // The row that took the focus: its list putting it aside takes the focus off it.
    void followRowOf(QQuickItem *focused, Qt::FocusReason reason);
    Q_SLOT void rowPutAside();
    // The list holding the focused row scrolled: a row scrolled out of view hands the focus to
    // the same control of the nearest row in view.
    Q_SLOT void rowScrolled();
    // The same control (by its place among the row's) of the row in view nearest to the
    // focused row's place in the model; false when the list shows none.
    bool toRowInView(QQuickItem *view, QQuickItem *leaving);
    // The focused control in a row made by a Repeater in a scrolling view (a column of
    // names, a page's families): a row scrolled out of view hands the focus to the same
    // control of the nearest row in view, as a list's row does.
    void followRepeatedRow(QQuickItem *focused);
    Q_SLOT void repeatedRowScrolled();
    QPointer<QQuickItem> m_repeatedView;
    QMetaObject::Connection m_repeatedY;
    QMetaObject::Connection m_repeatedX;
    // The list of the focused row, and whether the row went as the list scrolled, leaving
    // the focus on the list.
    QPointer<QQuickItem> m_rowView;
    bool m_rowDropped = false;
    int m_focusedRowIndex = -1;
    qsizetype m_focusedRowStop = 0;
    QMetaObject::Connection m_rowScrolledY;
    QMetaObject::Connection m_rowScrolledX;

    // Every window's focus, followed as it moves.
    void watch(QQuickWindow *window);
    void focusMoved(QQuickWindow *window);
    // After the control that held the window's focus went away: the focus to the one in its
    // place, once the change is done.
    void handOn(QQuickWindow *window);
    // Shows the focus of the item as the keyboard's (its ring), where it came another way.
    static void showAsKeyboards(QQuickItem *item);

    // The last control that held a window's focus, and what lay around it.
    struct Held
    {
        QPointer<QQuickItem> item;
        QRectF place;                        // in the window
        QPointer<QQuickItem> layer;          // the popup's item it lay in, if any
        QList<QPointer<QQuickItem>> holders; // the items around it, innermost first
        QPointer<QQuickItem> next;           // the next and previous stops of the Tab chain
        QPointer<QQuickItem> previous;
        Qt::FocusReason reason = Qt::OtherFocusReason;
        bool inRow = false;                  // a control of a list's row
    };
    // Of each window, the last control of each layer (the window's own, each popup's) that
    // held its focus, and the layer it was in last.
    QHash<QQuickWindow *, QHash<QQuickItem *, Held>> m_held;
    QHash<QQuickWindow *, QQuickItem *> m_lastLayer;
    // The focused control's going (hidden, disabled) while it keeps the focus.
    QHash<QQuickWindow *, QList<QMetaObject::Connection>> m_goingWatch;
    void handOnSoon();
    // The focus given to `standIn` for `control`, disabled for the moment: back to the
    // control when it is enabled again while the focus is still there.
    void backWhenEnabled(QQuickItem *control, QQuickItem *standIn, Qt::FocusReason reason);
    QPointer<QQuickItem> m_disabledControl;
    QPointer<QQuickItem> m_disabledStandIn;
    Qt::FocusReason m_disabledReason = Qt::OtherFocusReason;
    QMetaObject::Connection m_backWhenEnabled;
    // The control to take the focus that the held one gave up, in the window's layer.
    [[nodiscard]] static QQuickItem *standIn(QQuickWindow *window, const Held &held);
    QList<QPointer<QQuickWindow>> m_watched;
    bool m_handOnDue = false;

    bool m_byKeyboard = false;
    // The window's default button, disabled while the focus rests on the window for it.
    QPointer<QQuickItem> m_awaitedDefault;
    // The control given the focus for the wait (null: the window itself).
    QPointer<QQuickItem> m_parkedFor;
    QMetaObject::Connection m_defaultEnabled;
    void awaitDefault(QQuickWindow *window, QQuickItem *button, QQuickItem *parked);
    // While the window's default is disabled, the focus waits on the candidate (the control in
    // the place of the one that went, or the one it was on) unless that would close the window
    // or throw work away, else on the window's safe stop; the default takes it once enabled.
    // False when there is nothing to wait on.
    bool parkForDefault(QQuickWindow *window, QQuickItem *def, QQuickItem *candidate, Qt::FocusReason reason);
    // The control the focus waits on for a disabled default where the one in the place of
    // the control that went would close the window or throw work away.
    [[nodiscard]] static QQuickItem *safeStop(QQuickWindow *window);
    // The focused control shown again as the last input came (its ring after a key only).
    static void showAs(QQuickItem *now, Qt::FocusReason reason);
    // A window shown again: the focus it kept goes to its default action, as the last input
    // shows it (no ring after a click).
    void shownAgain(QQuickWindow *window);
    // A press by the pointer gives the keyboard focus to the control it pressed.
    void focusPressed(QQuickWindow *window, QMouseEvent *release);
    // Return works the focused button whose ring showed as it went down. With no ring shown
    // (the focus from a click, or at rest) it is the window's default action's: the default
    // takes the focus as it acts, so the ring the key brings shows what Return does.
    void returnToDefault(QQuickWindow *window);
    // Whether the control with the focus showed its ring as the key now pressed went down.
    bool m_ringAtPress = false;
    // The key now going down, once read (whether the ring showed, and that the keys are in
    // use): as the window's shortcuts are asked about it, before its press, which a shortcut
    // may take. 0 when none is.
    int m_notedKey = 0;
    void noteKey(QQuickWindow *window, const QKeyEvent *key);
    QPointer<QQuickItem> m_focusedRow;
    QPointer<QQuickWindow> m_pointerWindow;
    QPointF m_pointerAt;
    // Where on the screen the hand last brought the pointer, once it has been seen.
    std::optional<QPointF> m_handOnScreen;
    // The window taking a pointer event the hand brought, and where in its scene, until its
    // next frame.
    QPointer<QQuickWindow> m_handWindow;
    QPointF m_handAt;
    void pointerCame(QQuickWindow *window, const QSinglePointEvent *event);
    QMetaObject::Connection m_rowPooled;
};
