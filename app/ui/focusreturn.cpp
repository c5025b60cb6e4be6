#include "focusreturn.h"

#include "focusrings.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>

namespace {

bool liesIn(const QQuickItem *outer, const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (p == outer)
            return true;
    }
    return false;
}

// The item of the window's popup layer that holds the item (a popup's own item, whose
// QObject parent is the popup), or null when the item lies in no popup.
QQuickItem *popupItemOf(QQuickItem *item)
{
    for (QQuickItem *p = item; p && p->parentItem(); p = p->parentItem()) {
        if (p->parentItem()->inherits("QQuickOverlay"))
            return p->parent() && p->parent()->inherits("QQuickPopup") ? p : nullptr;
    }
    return nullptr;
}

// How the item holds the focus it has: a control knows (the keyboard, a click); any other
// item shows its focus as the last key or click went, and gets it back as "other".
Qt::FocusReason reasonOf(const QQuickItem *item)
{
    if (item->inherits("QQuickControl"))
        return static_cast<Qt::FocusReason>(item->property("focusReason").toInt());
    return Qt::OtherFocusReason;
}

// Whether the focus can go back to the item: it is still in the window, seen and enabled.
bool canTakeFocus(const QQuickItem *item, const QQuickWindow *window)
{
    return item && item->window() == window && item->isEnabled() && FocusRings::seen(const_cast<QQuickItem *>(item));
}

// A window the user works in (not a menu of its own, not a tooltip), shown and not sent to
// the taskbar.
bool isFrontCandidate(const QWindow *window)
{
    return window && window->isVisible() && window->visibility() != QWindow::Minimized
        && window->type() != Qt::Popup && window->type() != Qt::ToolTip;
}

} // namespace

FocusReturn::FocusReturn(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &FocusReturn::windowActivated);
}

FocusReturn::Origin *FocusReturn::originOf(const QObject *popup)
{
    const auto it = std::ranges::find_if(m_origins, [popup](const Origin &o) { return o.popup == popup; });
    return it == m_origins.end() ? nullptr : &*it;
}

void FocusReturn::focusLeft(QQuickItem *item, Qt::FocusReason why)
{
    // A window going to the background keeps its focus where it is.
    if (why == Qt::ActiveWindowFocusReason || !item->window() || item == item->window()->contentItem()) {
        m_left = nullptr;
        return;
    }
    m_left = item;
    m_leftReason = reasonOf(item);
}

void FocusReturn::focusEntered(QQuickItem *item)
{
    QPointer<QQuickItem> left = std::exchange(m_left, nullptr);
    QQuickWindow *window = item->window();
    if (!left || !window || left->window() != window || window->activeFocusItem() != item)
        return;
    QQuickItem *popupItem = popupItemOf(item);
    if (!popupItem || liesIn(popupItem, left))
        return;
    QObject *popup = popupItem->parent();
    if (originOf(popup))
        return;
    std::erase_if(m_origins, [](const Origin &o) { return !o.popup; });

    Origin origin{popup, window, {left}, m_leftReason};
    // Around the opener: what takes Tab, and the lists (whose walk goes on from the row the
    // opener was in), up to the popup the opener lies in, if it does.
    QQuickItem *enclosing = popupItemOf(left);
    for (QQuickItem *p = left->parentItem(); p && p != window->contentItem() && p != enclosing; p = p->parentItem()) {
        if (p->activeFocusOnTab() || p->inherits("QQuickItemView"))
            origin.places << p;
    }
    if (enclosing) {
        if (const Origin *outer = originOf(enclosing->parent()))
            origin.places << outer->places;
    }
    m_origins.push_back(origin);
    connect(popup, SIGNAL(closed()), this, SLOT(popupClosed()), Qt::UniqueConnection);
}

void FocusReturn::popupClosed()
{
    QObject *popup = sender();
    const auto it = std::ranges::find_if(m_origins, [popup](const Origin &o) { return o.popup == popup; });
    if (it == m_origins.end())
        return;
    const Origin origin = *it;
    m_origins.erase(it);
    QQuickWindow *window = origin.window;
    // A window closed with its popups open keeps its focus where the closing left it.
    if (!window || !window->isVisible())
        return;
    QQuickItem *now = window->activeFocusItem();
    auto *popupItem = popup->property("popupItem").value<QQuickItem *>();
    const bool lost = !now || now == window->contentItem() || (popupItem && liesIn(popupItem, now)) || !now->isVisible();
    if (!lost)
        return;
    for (const QPointer<QQuickItem> &place : origin.places) {
        if (canTakeFocus(place, window)) {
            place->forceActiveFocus(origin.reason);
            return;
        }
    }
    FocusRings::rest(window);
}

void FocusReturn::windowActivated(QWindow *window)
{
    if (!isFrontCandidate(window))
        return;
    m_fronts.removeAll(window);
    m_fronts.removeIf([](const QPointer<QWindow> &w) { return !w; });
    m_fronts.append(window);
}

void FocusReturn::windowHidden(QWindow *window)
{
    const bool wasFront = QGuiApplication::focusWindow() == window || (!m_fronts.isEmpty() && m_fronts.constLast() == window);
    m_fronts.removeAll(window);
    if (!wasFront)
        return;
    QPointer<QWindow> next = window->transientParent();
    if (!isFrontCandidate(next)) {
        next = nullptr;
        for (auto it = m_fronts.crbegin(); it != m_fronts.crend() && !next; ++it) {
            if (isFrontCandidate(*it))
                next = *it;
        }
    }
    // Asked for as the window goes, so that a window asked for after it (a window opened or
    // raised by the same command) has the last word.
    if (next)
        next->requestActivate();
}

bool FocusReturn::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusOut:
        if (auto *item = qobject_cast<QQuickItem *>(watched))
            focusLeft(item, static_cast<QFocusEvent *>(event)->reason());
        break;
    case QEvent::FocusIn:
        if (auto *item = qobject_cast<QQuickItem *>(watched))
            focusEntered(item);
        break;
    case QEvent::Hide:
        if (auto *window = qobject_cast<QWindow *>(watched); window && window->isTopLevel())
            windowHidden(window);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
