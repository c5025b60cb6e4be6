#include "focusreturn.h"

#include "focusrings.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTimer>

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

// The control Tab reaches from `gone` that can take the focus (the one after it, else the one
// before it): what stands in its place. Never one of another popup than the one `gone` lies
// in, and never the window itself.
QQuickItem *inPlaceOf(QQuickItem *gone, QQuickWindow *window)
{
    const QQuickItem *layer = popupItemOf(gone);
    for (const bool forward : {true, false}) {
        QQuickItem *item = gone;
        for (int step = 0; step < 1000; ++step) {
            item = item->nextItemInFocusChain(forward);
            if (!item || item == gone)
                break;
            if (item != window->contentItem() && popupItemOf(item) == layer && canTakeFocus(item, window))
                return item;
        }
    }
    return nullptr;
}

// Puts the focus inside a closed popup back on the item that took it as the popup opened, so
// that it opens again the same way: each focus scope on the way to it gives its focus on.
void openAsFirst(QQuickItem *popupItem, QQuickItem *first)
{
    if (!popupItem || !first || !liesIn(popupItem, first) || first->hasActiveFocus())
        return;
    if (const QQuickWindow *window = popupItem->window(); window && liesIn(popupItem, window->activeFocusItem()))
        return;
    for (QQuickItem *p = first; p && p != popupItem; p = p->parentItem()) {
        if (p == first || p->isFocusScope())
            p->setFocus(true, Qt::OtherFocusReason);
    }
}

// The scrolling views (lists, flickables) that hold the item, and where each stands.
QList<FocusReturn::ViewPlace> viewsAround(const QQuickItem *item)
{
    QList<FocusReturn::ViewPlace> views;
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (p->inherits("QQuickFlickable"))
            views.append({p, QPointF(p->property("contentX").toReal(), p->property("contentY").toReal())});
    }
    return views;
}

// Puts each view that holds the window's focus back where it stood: the focus given back
// scrolls nothing (the control the keys bring into view may lie out of sight meanwhile).
void keepViews(const QList<FocusReturn::ViewPlace> &views, const QQuickWindow *window)
{
    const QQuickItem *focus = window->activeFocusItem();
    for (const FocusReturn::ViewPlace &place : views) {
        QQuickItem *view = place.view;
        if (!view || !focus || !liesIn(view, focus))
            continue;
        if (view->property("contentX").toReal() != place.at.x())
            view->setProperty("contentX", place.at.x());
        if (view->property("contentY").toReal() != place.at.y())
            view->setProperty("contentY", place.at.y());
    }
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
    // Any other item (a table's row) holds it as the last input went when the popup took it:
    // a row whose menu the Menu key opened was the keyboard's.
    if (!item->inherits("QQuickControl")) {
        if (const auto *rings = qobject_cast<const FocusRings *>(parent()); rings && rings->byKeyboard())
            m_leftReason = Qt::TabFocusReason;
    }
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

    QQuickItem *enclosing = popupItemOf(left);
    Origin origin{popup, popupItem, window, {left}, m_leftReason, item, {}, enclosing};
    // Around the opener: what takes Tab, and the lists (whose walk goes on from the row the
    // opener was in), up to the popup the opener lies in, if it does.
    for (QQuickItem *p = left->parentItem(); p && p != window->contentItem() && p != enclosing; p = p->parentItem()) {
        if (p->activeFocusOnTab() || p->inherits("QQuickItemView"))
            origin.places << p;
    }
    if (enclosing) {
        if (const Origin *outer = originOf(enclosing->parent()))
            origin.places << outer->places;
    }
    m_origins.push_back(origin);
    connect(popup, SIGNAL(aboutToHide()), this, SLOT(popupClosing()), Qt::UniqueConnection);
    connect(popup, SIGNAL(closed()), this, SLOT(popupClosed()), Qt::UniqueConnection);
}

void FocusReturn::popupClosing()
{
    if (Origin *origin = originOf(sender()))
        origin->views = viewsAround(origin->places.value(0));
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
    // A window closed with its popups open keeps its focus where the closing left it. A list
    // scrolled while the popup was open, or before it, stays where it was as the popup began
    // to close (Qt's own hand-back to a popup under it comes before this one).
    // A window being torn down (its root item already let go) closes its popups as it
    // deletes them: nothing in it takes the focus any more.
    if (window && window->isVisible() && window->contentItem()) {
        handBack(origin);
        // Only where the focus went back to the opener, or into the list whose row held it:
        // a control in the place of an opener gone is shown.
        const QQuickItem *focus = window->activeFocusItem();
        const bool back = focus && (focus == origin.places.value(0)
            || std::ranges::any_of(origin.places, [focus](const QPointer<QQuickItem> &p) {
                   return p && p->inherits("QQuickItemView") && liesIn(p, focus);
               }));
        if (back)
            keepViews(origin.views, window);
    }
    openAsFirst(origin.popupItem, origin.first);
}

void FocusReturn::handBack(const Origin &origin)
{
    QQuickWindow *window = origin.window;
    QQuickItem *popupItem = origin.popupItem;
    QQuickItem *now = window->activeFocusItem();
    QQuickItem *opener = origin.places.value(0);
    // A sheet that opened meanwhile (a menu's choice that opens one), not the opener's own,
    // holds the focus on its own inside: that is the sheet's, not lost.
    QQuickItem *sheetNow = now ? popupItemOf(now) : nullptr;
    const bool onAnotherSheet = sheetNow && sheetNow != popupItem && sheetNow != origin.openerLayer && sheetNow->isVisible();
    const bool lost = !now || (FocusRings::wholeInside(now) && !onAnotherSheet) || (popupItem && liesIn(popupItem, now))
        || !now->isVisible();
    // Closed by a key, a popup opened from a control that had the focus from a click gives it
    // to the window's default action: the ring then shows what Return does.
    const auto *rings = qobject_cast<const FocusRings *>(parent());
    const bool byClick = origin.reason != Qt::TabFocusReason && origin.reason != Qt::BacktabFocusReason
        && origin.reason != Qt::ShortcutFocusReason;
    if (lost && rings && rings->byKeyboard() && byClick && !origin.openerLayer) {
        if (QQuickItem *def = FocusRings::defaultOf(window); def && def->isEnabled()) {
            giveFocus(def, Qt::TabFocusReason);
            return;
        }
    }
    if (!lost) {
        // The popup's own hand-back (a sheet over a sheet gives the focus to the one under
        // it) may have put it on the opener without the way the opener held it.
        if (now == opener)
            giveFocus(opener, origin.reason);
        return;
    }
    if (canTakeFocus(opener, window)) {
        giveFocus(opener, origin.reason);
        return;
    }
    // An opener in a list's row leaves it to the list, whose walk goes on from the row.
    const bool inList = std::ranges::any_of(origin.places, [](const QPointer<QQuickItem> &p) { return p && p->inherits("QQuickItemView"); });
    // An opener that went (a row its menu's choice moved or took away, a button hidden): the
    // control now in its place, by the rule every window's focus follows.
    if (!inList && !(opener && opener->isVisible() && !opener->isEnabled())) {
        if (QQuickItem *standIn = rings ? rings->standInFor(window, origin.openerLayer) : nullptr) {
            giveFocus(standIn, origin.reason);
            return;
        }
    }
    if (opener && !inList && opener->window() == window) {
        if (QQuickItem *standIn = inPlaceOf(opener, window)) {
            giveFocus(standIn, origin.reason);
            if (opener->isVisible() && !opener->isEnabled())
                returnWhenEnabled(opener, standIn, origin.reason);
            return;
        }
    }
    for (const QPointer<QQuickItem> &place : origin.places) {
        if (canTakeFocus(place, window)) {
            giveFocus(place, origin.reason);
            return;
        }
    }
    FocusRings::rest(window);
    if (opener && opener->isVisible() && !opener->isEnabled())
        returnWhenEnabled(opener, nullptr, origin.reason);
}

void FocusReturn::giveFocus(QQuickItem *item, Qt::FocusReason reason)
{
    if (!item->hasActiveFocus()) {
        item->forceActiveFocus(reason);
        return;
    }
    if (item->inherits("QQuickControl") && reasonOf(item) != reason) {
        QFocusEvent again(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(item, &again);
    }
}

void FocusReturn::returnWhenEnabled(QQuickItem *opener, QQuickItem *standIn, Qt::FocusReason reason)
{
    QObject::disconnect(m_waiting);
    m_waitingOpener = opener;
    m_standIn = standIn;
    m_waitingReason = reason;
    m_waiting = connect(opener, &QQuickItem::enabledChanged, this, [this] {
        QQuickItem *opener = m_waitingOpener;
        if (!opener || !opener->isEnabled())
            return;
        QObject::disconnect(m_waiting);
        QQuickWindow *window = opener->window();
        QQuickItem *now = window ? window->activeFocusItem() : nullptr;
        const bool untouched = m_standIn ? now == m_standIn : (!now || now == window->contentItem());
        if (window && untouched && canTakeFocus(opener, window))
            giveFocus(opener, m_waitingReason);
    });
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
        if (auto *item = qobject_cast<QQuickItem *>(watched)) {
            const auto why = static_cast<QFocusEvent *>(event)->reason();
            focusLeft(item, why);
        }
        break;
    case QEvent::FocusIn:
        if (auto *item = qobject_cast<QQuickItem *>(watched)) {
            if (m_waiting && item != m_standIn && item->window() && item->window()->activeFocusItem() == item)
                QObject::disconnect(m_waiting);
            focusEntered(item);
        }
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
