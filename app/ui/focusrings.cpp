#include "focusrings.h"

#include "focusreturn.h"
#include "lastpress.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Room kept between a revealed control and the edge of its view: its focus ring (3 apart
// and 2 wide) and a little air.
constexpr qreal revealMargin = 10;
// What Page Down or Page Up keeps in view of the page it leaves.
constexpr qreal pageOverlap = 40;

// One axis of a Flickable's scrolling, by its properties (the type itself is private to Qt).
struct Axis
{
    const char *position;
    const char *origin;
    const char *size;
    const char *before;
    const char *after;
    bool vertical;
};
constexpr Axis downward{"contentY", "originY", "contentHeight", "topMargin", "bottomMargin", true};
constexpr Axis across{"contentX", "originX", "contentWidth", "leftMargin", "rightMargin", false};

bool isScroller(const QQuickItem *item)
{
    return item && item->inherits("QQuickFlickable");
}

qreal number(const QObject *object, const char *name)
{
    return object->property(name).toReal();
}

qreal length(const QQuickItem *view, const Axis &axis)
{
    return axis.vertical ? view->height() : view->width();
}

// The first and last position the view can scroll to along the axis.
std::pair<qreal, qreal> range(const QQuickItem *view, const Axis &axis)
{
    const qreal first = number(view, axis.origin) - number(view, axis.before);
    const qreal last = number(view, axis.origin) + number(view, axis.size) + number(view, axis.after) - length(view, axis);
    return {first, std::max(first, last)};
}

bool scrolls(const QQuickItem *view, const Axis &axis)
{
    const auto [first, last] = range(view, axis);
    return last - first > 0.5;
}

void scrollTo(QQuickItem *view, const Axis &axis, qreal position)
{
    const auto [first, last] = range(view, axis);
    position = std::clamp(position, first, last);
    if (!qFuzzyCompare(position + 1, number(view, axis.position) + 1))
        view->setProperty(axis.position, position);
}

// Scrolls the view so that the span from `from` to `to` (in the view's own coordinates along
// the axis) lies inside it; a span longer than the view shows its start.
void bringIntoView(QQuickItem *view, const Axis &axis, qreal from, qreal to)
{
    if (!scrolls(view, axis))
        return;
    qreal shift = 0;
    if (from < 0 || to - from > length(view, axis))
        shift = from;
    else if (to > length(view, axis))
        shift = to - length(view, axis);
    if (shift != 0)
        scrollTo(view, axis, number(view, axis.position) + shift);
}

// Whether the item lies in what the view scrolls (not in its scroll bars or its frame).
bool scrolledBy(QQuickItem *view, const QQuickItem *item)
{
    const auto *content = view->property("contentItem").value<QQuickItem *>();
    for (const QQuickItem *p = item; p && p != view; p = p->parentItem()) {
        if (p == content)
            return true;
    }
    return false;
}

// Scrolls the views that hold the item to it; false when one of them (or the item) has no
// size yet, so that the place to scroll to is not known.
bool revealNow(QQuickItem *item)
{
    bool laidOut = item->width() > 0 && item->height() > 0;
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!isScroller(view) || !scrolledBy(view, item))
            continue;
        laidOut = laidOut && view->width() > 0 && view->height() > 0;
        const QRectF r = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()))
                             .adjusted(-revealMargin, -revealMargin, revealMargin, revealMargin);
        bringIntoView(view, downward, r.top(), r.bottom());
        bringIntoView(view, across, r.left(), r.right());
    }
    return laidOut;
}

// The largest scrolling view shown at or below the item, leaving out the window's popup
// layer: what Page Down scrolls in a window whose focus is on no scrolling view.
QQuickItem *mainScroller(QQuickItem *root)
{
    QQuickItem *best = nullptr;
    QList<QQuickItem *> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeLast();
        if (!item->isVisible() || item->inherits("QQuickOverlay"))
            continue;
        if (isScroller(item) && scrolls(item, downward)
            && (!best || item->width() * item->height() > best->width() * best->height()))
            best = item;
        todo << item->childItems();
    }
    return best;
}

// Page Down or Page Up in the window: scrolls the innermost view that holds the focus and
// can scroll, or the window's main one (in the focused popup, if the focus is in one). A
// multi-line text keeps the keys for itself.
bool turnPage(QQuickWindow *window, bool down)
{
    QQuickItem *focus = window->activeFocusItem();
    if (focus && focus->inherits("QQuickTextEdit"))
        return false;
    QQuickItem *view = nullptr;
    for (QQuickItem *p = focus; p && !view; p = p->parentItem()) {
        if (isScroller(p) && scrolls(p, downward) && (p == focus || scrolledBy(p, focus)))
            view = p;
    }
    if (!view) {
        // The layer the focus is in: a popup of the window's popup layer, or the window.
        QQuickItem *layer = window->contentItem();
        for (QQuickItem *p = focus; p && p->parentItem(); p = p->parentItem()) {
            if (p->parentItem()->inherits("QQuickOverlay")) {
                layer = p;
                break;
            }
        }
        view = mainScroller(layer);
    }
    if (!view)
        return false;
    const qreal page = std::max(length(view, downward) - pageOverlap, length(view, downward) / 2);
    scrollTo(view, downward, number(view, downward.position) + (down ? page : -page));
    return true;
}

// The enabled button that holds the window's keyboard focus, when the event is sent to it.
// Return works it only while its focus shows as the keyboard's (a button that took the focus
// from a click, with no ring, leaves Return to the window's default action): the caller asks.
QQuickItem *focusedButton(QObject *watched)
{
    auto *item = qobject_cast<QQuickItem *>(watched);
    if (!item || !item->inherits("QQuickAbstractButton") || !item->isEnabled() || !item->isVisible())
        return nullptr;
    if (!item->window() || item->window()->activeFocusItem() != item)
        return nullptr;
    return item;
}

// Works the button as its Space key does (a press, then the release that clicks), so a
// checkable one toggles and every signal of a click comes as from Space.
void clickByKeyboard(QQuickItem *button, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, modifiers, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, modifiers, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &release);
}

bool isReturn(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A tick box or a switch is set with Space only: Return on it goes on to the sheet's or
// the window's default action, which a tick box beside it never stands for.
bool setBySpaceOnly(const QQuickItem *button)
{
    return button->inherits("QQuickCheckBox") || button->inherits("QQuickSwitch");
}

// A Qt Quick control: an item that shows whether its focus came from the keyboard.
bool isControl(const QObject *object)
{
    return object && object->inherits("QQuickControl");
}

// Where a control keeps the reason of its focus while its window is in the background.
constexpr const char *keptReasonName = "_tavorinFocusReasonInBackground";

// A key that only changes what the next key means (Shift, Ctrl, …): pressed alone, it is no
// use of the keyboard yet.
bool isBareModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_unknown:
        return true;
    default:
        return false;
    }
}

// The ways of coming by the focus that a control shows with its ring (its visual focus).
bool keyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

bool isPageKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}


// ---- Lists that make their rows as they come into view ----
// Such a list (a ListView, a GridView) makes a row only while it is in view and puts it
// aside when it leaves, to use it again for another row. Qt's Tab chain knows only the rows
// made, in the order they were made, rows put aside among them: so Tab and Shift+Tab are
// walked here row by row in the model's order, and a row put aside never keeps the focus.

// Where a list that is walked keeps the row the walk was last in.
constexpr const char *tabRowName = "_tavorinTabRow";
// The property of a list whose rows are of different kinds, only some holding controls that
// take Tab (a page of blocks): the list takes Tab itself, so that Qt's chain leads to it
// when none of those rows is made, and Tab walks into its rows from there.
constexpr const char *mixedRowsName = "tabStopsInSomeRows";

bool isItemView(const QQuickItem *item)
{
    return item && item->inherits("QQuickItemView");
}

QQuickItem *contentOf(const QQuickItem *view)
{
    return view->property("contentItem").value<QQuickItem *>();
}

int rowCount(const QQuickItem *view)
{
    return view->property("count").toInt();
}

bool holds(const QQuickItem *outer, const QQuickItem *item)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (p == outer)
            return true;
    }
    return false;
}

QQuickItem *rowAt(QQuickItem *view, int index)
{
    QQuickItem *row = nullptr;
    if (index >= 0 && index < rowCount(view))
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
    return row;
}

// One row of a list made from its model: the list, the row's item, the place in the model
// it shows (or showed last, put aside), and whether the list shows it now.
struct RowPlace
{
    QQuickItem *view = nullptr;
    QQuickItem *row = nullptr;
    int index = -1;
    bool live = false;
    explicit operator bool() const { return view != nullptr; }
};

// The list's own attached object of an item it made (ListView.onPooled and the like).
QObject *listAttachedOf(QQuickItem *view, QQuickItem *row)
{
    const QMetaObject *mo = view->metaObject();
    while (mo && qstrcmp(mo->className(), "QQuickListView") != 0 && qstrcmp(mo->className(), "QQuickGridView") != 0)
        mo = mo->superClass();
    if (!mo)
        return nullptr;
    return qmlAttachedPropertiesObject(row, qmlAttachedPropertiesFunction(row, mo), false);
}

int indexAt(QQuickItem *view, QPointF at)
{
    int index = -1;
    QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, at.x()), Q_ARG(qreal, at.y()));
    return index;
}

// The row's place: an item of the list's content that the list made for its model (not its
// header, footer or highlight), found among the rows the list shows by where it lies.
RowPlace placeOf(QQuickItem *view, QQuickItem *row)
{
    for (const char *name : {"headerItem", "footerItem", "highlightItem"}) {
        if (row == view->property(name).value<QQuickItem *>())
            return {};
    }
    const QObject *attached = listAttachedOf(view, row);
    if (!attached || attached->property("view").value<QQuickItem *>() != view)
        return {};
    const int count = rowCount(view);
    const int index = indexAt(view, QPointF(row->x() + row->width() / 2, row->y() + row->height() / 2));
    if (index >= 0 && rowAt(view, index) == row)
        return {view, row, index, true};
    // A row on its way to another place, or put aside: looked for among the rows shown.
    const qreal x = view->property("contentX").toReal();
    const qreal y = view->property("contentY").toReal();
    int first = indexAt(view, QPointF(x + 1, y + 1));
    int last = indexAt(view, QPointF(x + view->width() - 1, y + view->height() - 1));
    first = first < 0 ? 0 : std::max(0, first - 2);
    last = last < 0 ? std::min(count - 1, first + 200) : std::min(count - 1, last + 2);
    for (int i = first; i <= last; ++i) {
        if (rowAt(view, i) == row)
            return {view, row, i, true};
    }
    return {view, row, index, false};
}

// The innermost list row that holds the item.
RowPlace rowOf(QQuickItem *item)
{
    for (QQuickItem *p = item; p; p = p->parentItem()) {
        QQuickItem *content = p->parentItem();
        QQuickItem *view = content ? content->parentItem() : nullptr;
        if (!isItemView(view) || contentOf(view) != content)
            continue;
        if (const RowPlace place = placeOf(view, p))
            return place;
    }
    return {};
}

// The controls of the row that Tab stops at, in the order of Qt's Tab chain.
void collectStops(QQuickItem *item, QList<QQuickItem *> &stops)
{
    if (!item->isVisible() || !item->isEnabled() || item->opacity() <= 0)
        return;
    if (item->activeFocusOnTab())
        stops << item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectStops(child, stops);
}
QList<QQuickItem *> stopsIn(QQuickItem *row)
{
    QList<QQuickItem *> stops;
    collectStops(row, stops);
    return stops;
}

void positionAt(QQuickItem *view, int index)
{
    const QMetaObject *mo = view->metaObject();
    const QMetaEnum modes = mo->enumerator(mo->indexOfEnumerator("PositionMode"));
    const int contain = modes.isValid() ? modes.keyToValue("Contain") : 4;
    QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, contain));
}

// The first control taking Tab in the list's rows from `from` on (forward), or the last one
// from `from` back, its row scrolled into view; null when no row from there has one.
QQuickItem *stopInRows(QQuickItem *view, int from, bool forward)
{
    const int count = rowCount(view);
    if (from < 0 || from >= count || !view->isVisible())
        return nullptr;
    // A list's rows are alike: when none of the rows made has a control taking Tab, the
    // others have none either (and are not made one by one to find out). A list whose rows
    // differ says so, and each of its rows is looked at.
    const bool mixed = view->property(mixedRowsName).toBool();
    bool made = false;
    bool stops = false;
    const QList<QQuickItem *> children = contentOf(view)->childItems();
    for (QQuickItem *child : children) {
        if (const RowPlace place = placeOf(view, child); place && place.live) {
            made = true;
            stops = stops || !stopsIn(child).isEmpty();
        }
    }
    if (made && !stops && !mixed)
        return nullptr;
    const QPointF was(view->property("contentX").toReal(), view->property("contentY").toReal());
    // The row at the view's top and how far it lies from there: the view goes back to it when
    // no row has a stop. (Rows made on the way measure the list anew and move its origin, so
    // the old position alone may lie past the list's end by then.)
    const int top = indexAt(view, was + QPointF(1, 1));
    QQuickItem *topRow = rowAt(view, top);
    const QPointF topOffset = topRow ? QPointF(topRow->x(), topRow->y()) - was : QPointF();
    for (int i = from; i >= 0 && i < count; i += forward ? 1 : -1) {
        QQuickItem *row = rowAt(view, i);
        if (!row) {
            positionAt(view, i);
            row = rowAt(view, i);
        }
        if (!row)
            continue;
        const QList<QQuickItem *> found = stopsIn(row);
        if (found.isEmpty())
            continue;
        positionAt(view, i);
        view->setProperty(tabRowName, i);
        return forward ? found.first() : found.last();
    }
    QPointF back = was;
    if (topRow) {
        positionAt(view, top);
        if (const QQuickItem *row = rowAt(view, top))
            back = QPointF(row->x(), row->y()) - topOffset;
    }
    scrollTo(view, across, back.x());
    scrollTo(view, downward, back.y());
    return nullptr;
}

// The first control taking Tab after the list (forward) or before it, in Qt's chain from
// `from`: where Tab goes on once the list's rows are walked.
QQuickItem *besideList(QQuickItem *view, QQuickItem *from, bool forward)
{
    QQuickItem *item = from;
    for (int step = 0; step < 100000; ++step) {
        item = item->nextItemInFocusChain(forward);
        if (!item || item == from)
            return nullptr;
        if (!holds(view, item))
            return item;
    }
    return nullptr;
}

// Where Tab (forward) or Shift+Tab takes the focus from `focused` when a list's rows are
// on the way: the next control of its row, the next row's first (or the row before's last),
// past the list after its last row, and into a list at its first row (its last going back).
// Null where Qt's own chain goes the right way.
QQuickItem *nextStop(QQuickItem *focused, bool forward)
{
    if (const RowPlace place = rowOf(focused)) {
        const int count = rowCount(place.view);
        QQuickItem *target = nullptr;
        if (place.live && FocusRings::seen(place.row)) {
            const QList<QQuickItem *> stops = stopsIn(place.row);
            qsizetype at = -1;
            for (qsizetype k = 0; k < stops.size(); ++k) {
                if (holds(stops.at(k), focused))
                    at = k; // the innermost control that holds the focus
            }
            const qsizetype next = at < 0 ? (forward ? 0 : stops.size() - 1) : at + (forward ? 1 : -1);
            if (next >= 0 && next < stops.size())
                return stops.at(next);
            target = stopInRows(place.view, place.index + (forward ? 1 : -1), forward);
        } else {
            // A row put aside: the walk goes on from the row it showed.
            target = stopInRows(place.view, std::clamp(place.index, 0, std::max(0, count - 1)), forward);
        }
        return target ? target : besideList(place.view, focused, forward);
    }
    if (isItemView(focused)) {
        // The list itself holds the focus (a click on it, or a row gone): back into its rows
        // where the walk left them.
        const int count = rowCount(focused);
        const QVariant kept = focused->property(tabRowName);
        const int from = kept.isValid() ? std::clamp(kept.toInt(), 0, std::max(0, count - 1)) : forward ? 0 : count - 1;
        QQuickItem *target = stopInRows(focused, from, forward);
        return target ? target : besideList(focused, focused, forward);
    }
    QQuickItem *next = focused->nextItemInFocusChain(forward);
    if (isItemView(next) && next->property(mixedRowsName).toBool()) {
        QQuickItem *target = stopInRows(next, forward ? 0 : rowCount(next) - 1, forward);
        return target ? target : besideList(next, focused, forward);
    }
    const RowPlace into = next ? rowOf(next) : RowPlace{};
    if (!into)
        return nullptr;
    if (holds(into.view, focused)) {
        // From the list's header: its rows come after it, and going back leaves the list.
        if (!holds(into.view->property("headerItem").value<QQuickItem *>(), focused))
            return nullptr;
        QQuickItem *target = forward ? stopInRows(into.view, 0, true) : nullptr;
        return target ? target : besideList(into.view, focused, forward);
    }
    QQuickItem *target = stopInRows(into.view, forward ? 0 : rowCount(into.view) - 1, forward);
    return target ? target : besideList(into.view, focused, forward);
}

// Takes the focus off a control the user cannot see: it goes to the list that holds it (the
// list keeps the row, so that Tab goes on from there), or, where the list shows nothing,
// off every control of the window.
void giveUpFocus(QQuickWindow *window, QQuickItem *focused)
{
    const RowPlace place = rowOf(focused);
    if (place)
        place.view->setProperty(tabRowName, place.index);
    for (int step = 0; step < 64; ++step) {
        QQuickItem *now = window->activeFocusItem();
        if (!now || now == window->contentItem())
            return;
        const bool inRow = place && holds(place.row, now);
        const bool emptyList = isItemView(now) && rowCount(now) == 0;
        if (!inRow && !emptyList && FocusRings::seen(now))
            return;
        now->setFocus(false, Qt::OtherFocusReason);
        if (window->activeFocusItem() == now)
            break;
    }
    FocusRings::rest(window);
}

bool isTabKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        && (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}

// ---- The focus handed on when its control goes away ----

// Where a window keeps that its focus was put on the window itself on purpose (nothing to
// hand on to it then).
constexpr const char *restedName = "_tavorinFocusRested";

// The item of the window's popup layer that holds the item (a popup's own item), or null
// when the item lies in none.
QQuickItem *layerOf(QQuickItem *item)
{
    for (QQuickItem *p = item; p && p->parentItem(); p = p->parentItem()) {
        if (p->parentItem()->inherits("QQuickOverlay"))
            return p;
    }
    return nullptr;
}

// An item the keys work once it has the focus: what Tab stops at (a control, a field), or a
// list that walks its rows.
bool isStop(const QQuickItem *item)
{
    if (!item)
        return false;
    if (item->activeFocusOnTab() || isItemView(item))
        return true;
    // A field, but not a text only shown to be read and selected (a page's paragraphs): Tab
    // never reaches one, so the keys would be left where they cannot go on.
    return (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) && !item->property("readOnly").toBool();
}

// Whether the item covers the whole of `inside` (a page that holds all of it), and lies in it.
bool fills(const QQuickItem *item, const QQuickItem *inside)
{
    if (!inside || !inside->isAncestorOf(item) || inside->width() <= 0 || inside->height() <= 0)
        return false;
    const QRectF whole = inside->mapRectToScene(QRectF(0, 0, inside->width(), inside->height()));
    const QRectF mine = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return mine.contains(whole.adjusted(1, 1, -1, -1));
}

// Whether the item lies, at least in part, where the user sees it: inside the window and the
// views that scroll it (a page's text below the fold is not).
bool inView(QQuickItem *item, const QQuickWindow *window)
{
    QQuickItem *root = window->contentItem();
    const QRectF place = item->mapRectToItem(root, QRectF(0, 0, item->width(), item->height()));
    const QRectF shown = FocusRings::viewportOf(item, root).intersected(QRectF(0, 0, root->width(), root->height()));
    return place.intersects(shown);
}

// Whether the item can take the focus that a control of the window's layer gave up.
bool canHold(QQuickItem *item, const QQuickWindow *window, const QQuickItem *layer)
{
    return item && item->window() == window && item->isEnabled() && isStop(item) && !FocusRings::wholeInside(item)
        && layerOf(item) == layer && FocusRings::seen(item) && inView(item, window);
}

// A control that closes its window or throws work away (a Close, a Cancel, a Clear): the
// window marks it `dismissive`. The focus is never handed to one.
bool dismissive(const QQuickItem *item)
{
    return item && item->property("dismissive").toBool();
}

// The next stop of the window's Tab chain from the item, forward or back; null past a
// thousand items or round to the item again.
QQuickItem *stopBeside(QQuickItem *item, bool forward)
{
    QQuickItem *at = item;
    for (int step = 0; step < 1000; ++step) {
        at = at->nextItemInFocusChain(forward);
        if (!at || at == item)
            return nullptr;
        if (isStop(at) && at != item->window()->contentItem())
            return at;
    }
    return nullptr;
}

// Every item below `root` that could take the focus in the layer, leaving out the window's
// popup layer (unless the root lies in it).
QList<QQuickItem *> holdersBelow(QQuickItem *root, const QQuickWindow *window, const QQuickItem *layer)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> todo{root};
    while (!todo.isEmpty()) {
        QQuickItem *item = todo.takeLast();
        if (!item->isVisible() || (item != root && item->inherits("QQuickOverlay")))
            continue;
        if (canHold(item, window, layer))
            found << item;
        todo << item->childItems();
    }
    return found;
}

qreal distance(const QRectF &a, const QRectF &b)
{
    const qreal dx = std::max({0.0, a.left() - b.right(), b.left() - a.right()});
    const qreal dy = std::max({0.0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::hypot(dx, dy);
}

// Of the items, the one nearest to the place (one over it first, the smallest of those).
QQuickItem *nearestTo(const QList<QQuickItem *> &items, const QRectF &place)
{
    QQuickItem *best = nullptr;
    qreal bestDistance = 0;
    qreal bestArea = 0;
    for (QQuickItem *item : items) {
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const qreal d = distance(r, place);
        const qreal area = r.width() * r.height();
        if (!best || d < bestDistance || (qFuzzyIsNull(d - bestDistance) && area < bestArea)) {
            best = item;
            bestDistance = d;
            bestArea = area;
        }
    }
    return best;
}

// Return in a sheet that names its default button (a confirm sheet's action): that button,
// unless the focus is on a button that shows its ring (Return works that one) or in a text
// that takes Return itself.
bool workDefault(QQuickWindow *window, bool ringShown)
{
    QQuickItem *focused = window->activeFocusItem();
    QQuickItem *layer = layerOf(focused);
    QObject *popup = layer ? layer->parent() : nullptr;
    auto *button = popup ? popup->property("defaultButton").value<QQuickItem *>() : nullptr;
    if (!button || !button->isVisible() || !button->isEnabled() || focused->inherits("QQuickTextEdit"))
        return false;
    if (ringShown && focusedButton(focused) && !setBySpaceOnly(focused))
        return false;
    clickByKeyboard(button, Qt::NoModifier);
    return true;
}

// The windows the pointer has entered since they were shown (of the one watch the app has).
QSet<QQuickWindow *> &enteredWindows()
{
    static QSet<QQuickWindow *> entered;
    return entered;
}

// ---- Rows made by a Repeater in a scrolling view ----
// A column of names, a page's families: rows of a Repeater that a Flickable (or a list's
// row) scrolls. Each row is made once and kept, so the focus stays on a row scrolled out
// of view unless it is handed on.

// The Repeater that made the item, if one did (its rows are its siblings).
QQuickItem *repeaterOf(const QQuickItem *item)
{
    const QQuickItem *parent = item ? item->parentItem() : nullptr;
    if (!parent)
        return nullptr;
    for (QQuickItem *sibling : parent->childItems()) {
        if (!sibling->inherits("QQuickRepeater"))
            continue;
        const int count = sibling->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *made = nullptr;
            QMetaObject::invokeMethod(sibling, "itemAt", Q_RETURN_ARG(QQuickItem *, made), Q_ARG(int, i));
            if (made == item)
                return sibling;
        }
    }
    return nullptr;
}

// The rows the Repeater made, in its order.
QList<QQuickItem *> rowsOf(QQuickItem *repeater)
{
    QList<QQuickItem *> rows;
    const int count = repeater->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *made = nullptr;
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, made), Q_ARG(int, i));
        if (made)
            rows << made;
    }
    return rows;
}

// The innermost row made by a Repeater that holds the item inside the view.
QQuickItem *repeatedRowOf(QQuickItem *view, QQuickItem *item)
{
    for (QQuickItem *p = item; p && p != view; p = p->parentItem()) {
        if (repeaterOf(p))
            return p;
    }
    return nullptr;
}

// The innermost scrolling view that holds the item in what it scrolls.
QQuickItem *scrollerOf(QQuickItem *item)
{
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (isScroller(p) && scrolledBy(p, item))
            return p;
    }
    return nullptr;
}

// Every Repeater under the item.
void collectRepeaters(QQuickItem *item, QList<QQuickItem *> &found)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->inherits("QQuickRepeater"))
            found << child;
        else if (child->isVisible())
            collectRepeaters(child, found);
    }
}

} // namespace

FocusRings::FocusRings(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    // Where the focus goes back to when a popup or a window that had it goes away.
    new FocusReturn(this);
    // Whether a menu opens by a key, from the first window on.
    LastPress::shared();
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

void FocusRings::reveal(QQuickItem *item)
{
    if (!item || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    if (revealNow(item))
        return;
    QTimer::singleShot(0, item, [guard = QPointer<QQuickItem>(item)] {
        if (guard && guard->hasActiveFocus())
            revealNow(guard);
    });
}

QRectF FocusRings::viewportOf(QQuickItem *item, QQuickItem *in)
{
    if (!in)
        return {};
    QRectF area(0, 0, in->width(), in->height());
    if (!item)
        return area;
    bool held = false;
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!isScroller(view) || !scrolledBy(view, item))
            continue;
        const QRectF seen = view->mapRectToItem(in, QRectF(0, 0, view->width(), view->height()));
        area = held ? area.intersected(seen) : seen;
        held = true;
    }
    return area;
}

void FocusRings::rest(QQuickWindow *window)
{
    if (!window)
        return;
    window->setProperty(restedName, true);
    // Each step hands the focus to the focus scope around the item; the window's content
    // item is the last of them.
    for (int step = 0; step < 64; ++step) {
        QQuickItem *now = window->activeFocusItem();
        if (!now || now == window->contentItem())
            return;
        now->setFocus(false, Qt::OtherFocusReason);
        if (window->activeFocusItem() == now)
            break;
    }
    if (window->activeFocusItem() != window->contentItem())
        window->contentItem()->forceActiveFocus(Qt::OtherFocusReason);
}

void FocusRings::sheetOpened(QQuickItem *page, QQuickItem *defaultButton)
{
    if (m_byKeyboard && defaultButton && defaultButton->isEnabled() && seen(defaultButton)) {
        defaultButton->forceActiveFocus(Qt::TabFocusReason);
        return;
    }
    if (!page)
        return;
    page->forceActiveFocus(Qt::OtherFocusReason);
    // A default not yet enabled (the sheet still reads what it shows) takes the keys when it
    // is, if they are still in use and still on the page.
    if (m_byKeyboard && defaultButton && !defaultButton->isEnabled()) {
        connect(defaultButton, &QQuickItem::enabledChanged, page, [this, page = QPointer<QQuickItem>(page), defaultButton = QPointer<QQuickItem>(defaultButton)] {
            if (m_byKeyboard && page && defaultButton && defaultButton->isEnabled() && page->window()
                && page->window()->activeFocusItem() == page && seen(defaultButton))
                defaultButton->forceActiveFocus(Qt::TabFocusReason);
        }, Qt::SingleShotConnection);
    }
}

QPointF FocusRings::pointerIn(QQuickWindow *window) const
{
    return window && window == m_pointerWindow ? m_pointerAt : QPointF(-1, -1);
}

bool FocusRings::handBrought(QQuickWindow *window, QPointF scenePosition) const
{
    return window && window == m_handWindow && scenePosition == m_handAt;
}

void FocusRings::pointerCame(QQuickWindow *window, const QSinglePointEvent *event)
{
    // The hand moved when the pointer is somewhere else on the screen than where it last
    // brought it. A window that opens (or grows) under a pointer resting on another window
    // is entered where the pointer already was; one that opens before the hand was ever seen
    // is too, as far as anyone can tell, but a move is always the hand's.
    // A window's first enter since it was shown is its opening under the pointer.
    const QPointF global = event->globalPosition();
    const bool opening = event->type() == QEvent::Enter && !enteredWindows().contains(window);
    enteredWindows().insert(window);
    const bool moved = !opening && (m_handOnScreen ? *m_handOnScreen != global : event->type() == QEvent::MouseMove);
    if (moved)
        m_handOnScreen = global;
    m_handWindow = moved ? window : nullptr;
    m_handAt = event->scenePosition();
}

bool FocusRings::asksForMenu(int key, int modifiers)
{
    const auto held = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return key == Qt::Key_Menu || (key == Qt::Key_F10 && held == Qt::ShiftModifier);
}

QQuickItem *FocusRings::keyboardItemOf(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    QQuickItem *item = window->activeFocusItem();
    if (item && item != window->contentItem())
        return item;
    // The focus chain the window keeps for its return, scope by scope.
    item = window->contentItem();
    while (item && item->isFocusScope() && item->scopedFocusItem())
        item = item->scopedFocusItem();
    return item;
}

bool FocusRings::wholeInside(QQuickItem *item)
{
    const QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return false;
    if (item == window->contentItem() || item->inherits("QQuickOverlay"))
        return true;
    if (item->parentItem() == window->contentItem())
        return !isStop(item);
    QQuickItem *layer = layerOf(item);
    if (!layer)
        return !isStop(item) && fills(item, window->contentItem());
    // A menu's list takes the keys (its rows are chosen with them): it is no sheet's inside.
    QObject *popup = layer->parent();
    if (item == layer)
        return true;
    const auto *content = popup && popup->inherits("QQuickPopup") ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    // A page loaded into the sheet that takes its keys (Return, Escape) is its inside too.
    return !isStop(item) && (item == content || fills(item, content));
}

void FocusRings::watch(QQuickWindow *window)
{
    if (!window || m_watched.contains(window))
        return;
    m_watched.removeIf([](const QPointer<QQuickWindow> &w) { return !w; });
    m_watched << window;
    connect(window, &QQuickWindow::activeFocusItemChanged, this, [this, window = QPointer<QQuickWindow>(window)] {
        if (window)
            focusMoved(window);
    });
    connect(window, &QObject::destroyed, this, [this, window] {
        m_held.remove(window);
        m_lastLayer.remove(window);
        m_goingWatch.remove(window);
    });
    focusMoved(window);
}

void FocusRings::focusMoved(QQuickWindow *window)
{
    QQuickItem *now = window->activeFocusItem();
    // The focus moved on from the stand-in of a disabled button: it stays where it went.
    if (m_backWhenEnabled && now != m_disabledStandIn && m_disabledStandIn && m_disabledStandIn->window() == window)
        QObject::disconnect(m_backWhenEnabled);
    if (now && isStop(now) && !wholeInside(now) && now->isEnabled() && now->isVisible()) {
        window->setProperty(restedName, QVariant());
        Held held;
        held.item = now;
        held.place = now->mapRectToScene(QRectF(0, 0, now->width(), now->height()));
        held.layer = layerOf(now);
        for (QQuickItem *p = now->parentItem(); p && p != window->contentItem(); p = p->parentItem())
            held.holders << p;
        held.next = stopBeside(now, true);
        held.previous = stopBeside(now, false);
        held.reason = isControl(now) ? Qt::FocusReason(now->property("focusReason").toInt()) : Qt::OtherFocusReason;
        held.inRow = bool(rowOf(now));
        if (held.layer && !m_held.value(window).contains(held.layer)) {
            // A popup forgets its controls as it closes: opened again, it is new.
            connect(held.layer, &QQuickItem::visibleChanged, this, [this, window = QPointer<QQuickWindow>(window), layer = held.layer] {
                if (window && layer && !layer->isVisible() && m_held.contains(window))
                    m_held[window].remove(layer);
            }, Qt::SingleShotConnection);
        }
        m_held[window].insert(held.layer, held);
        m_lastLayer.insert(window, held.layer);
        // Qt leaves the focus on a control that a hidden group holds: its going is watched too.
        for (const QMetaObject::Connection &c : m_goingWatch.take(window))
            QObject::disconnect(c);
        m_goingWatch[window] << connect(now, &QQuickItem::visibleChanged, this, &FocusRings::handOnSoon)
                             << connect(now, &QQuickItem::enabledChanged, this, &FocusRings::handOnSoon);
        return;
    }
    // A popup's own item (a popover opening) or a control that went away: looked at once the
    // change is done.
    const bool intoPopup = now && layerOf(now) == now;
    if (!intoPopup && !m_held.contains(window))
        return;
    handOnSoon();
}

void FocusRings::handOnSoon()
{
    if (m_handOnDue)
        return;
    // Once the change that took the control away is done (a button replaced by another, a
    // row of buttons shown anew) and the popups have given the focus back.
    m_handOnDue = true;
    QTimer::singleShot(0, this, [this] {
        m_handOnDue = false;
        const QList<QPointer<QQuickWindow>> windows = m_watched;
        for (const QPointer<QQuickWindow> &w : windows) {
            if (w)
                handOn(w);
        }
    });
}

void FocusRings::handOn(QQuickWindow *window)
{
    // A popup that took the focus onto itself (a popover) hands it to its default button, else
    // to its first control: the keys work there, and its ring shows where they are.
    QQuickItem *layerNow = nullptr;
    if (QQuickItem *now = window->activeFocusItem(); now && layerOf(now) == now && now->isVisible()) {
        layerNow = now;
    }
    // A popup whose control went (a row its menu's choice took away) goes on below; one that
    // has only just opened gets its first control.
    if (QQuickItem *now = layerNow; now && !m_held.value(window).contains(now)) {
        QObject *popup = now->parent();
        if (!popup || !popup->inherits("QQuickPopup") || popup->inherits("QQuickMenu"))
            return;
        auto *first = popup->property("defaultButton").value<QQuickItem *>();
        if (!canHold(first, window, now)) {
            first = nullptr;
            for (QQuickItem *at = now->nextItemInFocusChain(true); at && at != now && !first; at = at->nextItemInFocusChain(true)) {
                if (layerOf(at) != now)
                    break;
                if (canHold(at, window, now))
                    first = at;
            }
        }
        if (first)
            first->forceActiveFocus(m_byKeyboard ? Qt::TabFocusReason : Qt::PopupFocusReason);
        return;
    }
    const auto it = m_held.constFind(window);
    if (it == m_held.cend() || !window->isVisible() || window->property(restedName).toBool())
        return;
    // Only a control the window still knows of: a popup that closed has taken its own along.
    QQuickItem *const layerKey = layerNow ? layerNow : m_lastLayer.value(window);
    if (!it->contains(layerKey))
        return;
    const Held held = it->value(layerKey);
    QQuickItem *now = window->activeFocusItem();
    if (now && isStop(now) && !wholeInside(now) && now->isEnabled() && seen(now))
        return;
    QQuickItem *gone = held.item;
    const bool stillThere = gone && gone->window() == window && gone->isEnabled() && seen(gone);
    // The focus went up from the control (to what held it, to the window) because the control
    // went; one moved on purpose elsewhere stays there.
    const bool wentUp = !now || now == gone || wholeInside(now) || std::ranges::any_of(held.holders, [now](const QPointer<QQuickItem> &h) { return h == now; });
    if (stillThere || !wentUp)
        return;
    // A popup that closed gives its focus back itself.
    if (held.layer && !held.layer->isVisible())
        return;
    if (!held.layer && layerOf(now))
        return;
    QQuickItem *to = standIn(window, held);
    // In a window with a default action, the focus goes to it (a row gone gives it to the row
    // now in its place, in the same list): never to a Close or a control that throws work
    // away beside the one that went. A default disabled while the work it started runs gets
    // it once it is enabled again; the control in the place of the one that went holds it
    // meanwhile (where that is a Close or the like, the window's list or its first control).
    if (QQuickItem *def = held.layer ? nullptr : defaultOf(window); def && !(held.inRow && to && rowOf(to))) {
        if (!def->isEnabled()) {
            if (!parkForDefault(window, def, to, m_byKeyboard ? Qt::TabFocusReason : held.reason)) {
                rest(window);
                awaitDefault(window, def, nullptr);
            }
            return;
        }
        to = def;
    }
    if (!to)
        return;
    to->forceActiveFocus(m_byKeyboard ? Qt::TabFocusReason : held.reason);
    // A button disabled only while what it started works (a delete, a playlist being made)
    // has the focus back once it is enabled again, where the focus has stayed meanwhile.
    if (gone && gone->window() == window && gone->isVisible() && !gone->isEnabled() && window->activeFocusItem() == to)
        backWhenEnabled(gone, to, held.reason);
}

QQuickItem *FocusRings::defaultOf(QQuickWindow *window)
{
    auto *button = window ? window->property("defaultButton").value<QQuickItem *>() : nullptr;
    return button && button->window() == window && seen(button) ? button : nullptr;
}

void FocusRings::returnToDefault(QQuickWindow *window)
{
    QQuickItem *focused = window->activeFocusItem();
    QQuickItem *def = defaultOf(window);
    if (!def || !def->isEnabled() || focused == def || (focused && layerOf(focused)))
        return;
    // Only from a button or from the window at rest: a field or a list takes its own Return.
    if (focused && !wholeInside(focused) && !focusedButton(focused))
        return;
    def->forceActiveFocus(Qt::TabFocusReason);
}

void FocusRings::awaitDefault(QQuickWindow *window, QQuickItem *button, QQuickItem *parked)
{
    QObject::disconnect(m_defaultEnabled);
    m_awaitedDefault = button;
    m_parkedFor = parked;
    m_defaultEnabled = connect(button, &QQuickItem::enabledChanged, this, [this, window = QPointer<QQuickWindow>(window), byParking = bool(parked)] {
        QQuickItem *button = m_awaitedDefault;
        if (!button || !button->isEnabled())
            return;
        QObject::disconnect(m_defaultEnabled);
        QQuickItem *now = window ? window->activeFocusItem() : nullptr;
        // Only while the focus is still where it was put for the wait (on a control, or on
        // the window): a control the user chose meanwhile keeps it.
        const bool untouched = byParking ? now && now == m_parkedFor : !now || wholeInside(now);
        if (window && untouched && button == defaultOf(window))
            button->forceActiveFocus(m_byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
    });
}

bool FocusRings::parkForDefault(QQuickWindow *window, QQuickItem *def, QQuickItem *candidate, Qt::FocusReason reason)
{
    QQuickItem *park = candidate && !dismissive(candidate) ? candidate : safeStop(window);
    if (!park)
        return false;
    if (park == window->activeFocusItem())
        showAs(park, reason);
    else
        park->forceActiveFocus(reason);
    awaitDefault(window, def, window->activeFocusItem() == park ? park : nullptr);
    return true;
}

QQuickItem *FocusRings::safeStop(QQuickWindow *window)
{
    // The window's list first (a stop in one of its rows, or the list itself), else its first
    // control; never a Close or the like.
    QQuickItem *root = window->contentItem();
    QQuickItem *first = nullptr;
    QQuickItem *at = root;
    for (int step = 0; step < 1000; ++step) {
        at = at->nextItemInFocusChain(true);
        if (!at || at == root)
            break;
        if (!canHold(at, window, nullptr) || dismissive(at))
            continue;
        if (isItemView(at) || rowOf(at))
            return at;
        if (!first)
            first = at;
    }
    return first;
}

void FocusRings::shownAgain(QQuickWindow *window)
{
    // The window kept its focus item while hidden, with the way the focus came then: a ring
    // reached by a key before it closed would show again, whatever the user did meanwhile.
    QQuickItem *now = window->activeFocusItem();
    if (now && layerOf(now))
        return;
    const Qt::FocusReason reason = m_byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason;
    // Its default action takes it (never a Close it was on); while the default is disabled
    // (nothing to start yet), the control the focus was on keeps it (the window's list or
    // first control where that was a Close or the like), and it goes to the default once
    // that is enabled.
    if (QQuickItem *def = defaultOf(window); def && def != now) {
        if (!def->isEnabled()) {
            QQuickItem *kept = now && !wholeInside(now) && canHold(now, window, nullptr) ? now : nullptr;
            if (!parkForDefault(window, def, kept, reason)) {
                if (now && !wholeInside(now))
                    rest(window);
                awaitDefault(window, def, nullptr);
            }
            return;
        }
        def->forceActiveFocus(reason);
        return;
    }
    showAs(now, reason);
}

void FocusRings::showAs(QQuickItem *now, Qt::FocusReason reason)
{
    if (isControl(now) && now->hasActiveFocus()
        && keyboardReason(Qt::FocusReason(now->property("focusReason").toInt())) != keyboardReason(reason)) {
        QFocusEvent again(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(now, &again);
    }
}

void FocusRings::focusPressed(QQuickWindow *window, QMouseEvent *release)
{
    if (release->button() != Qt::LeftButton || release->points().isEmpty() || window->type() == Qt::Popup
        || window->type() == Qt::ToolTip)
        return;
    const QEventPoint &point = release->points().constFirst();
    QObject *grabber = release->exclusiveGrabber(point);
    if (!grabber && !release->passiveGrabbers(point).isEmpty())
        grabber = release->passiveGrabbers(point).constFirst();
    // An item, or a handler of one (a tap handler's parent).
    auto *item = qobject_cast<QQuickItem *>(grabber);
    if (!item && grabber)
        item = grabber->property("parent").value<QQuickItem *>();
    QQuickItem *control = nullptr;
    for (QQuickItem *p = item; p && p != window->contentItem() && !control; p = p->parentItem()) {
        // Never past a scrolling view or a sheet's own item: what holds the control is not it.
        if (isScroller(p) || p->inherits("QQuickOverlay"))
            return;
        if (p->activeFocusOnTab())
            control = p;
    }
    if (!control || control->hasActiveFocus() || !control->isEnabled() || !seen(control) || wholeInside(control))
        return;
    // A menu's rows are chosen, not focused: the menu gives the focus back as it closes.
    if (QQuickItem *layer = layerOf(control); layer && layer->parent() && layer->parent()->inherits("QQuickMenu"))
        return;
    control->forceActiveFocus(Qt::MouseFocusReason);
}

void FocusRings::backWhenEnabled(QQuickItem *control, QQuickItem *standIn, Qt::FocusReason reason)
{
    QObject::disconnect(m_backWhenEnabled);
    m_disabledControl = control;
    m_disabledStandIn = standIn;
    m_disabledReason = reason;
    m_backWhenEnabled = connect(control, &QQuickItem::enabledChanged, this, [this] {
        QQuickItem *control = m_disabledControl;
        if (!control || !control->isEnabled())
            return;
        QObject::disconnect(m_backWhenEnabled);
        QQuickWindow *window = control->window();
        if (window && m_disabledStandIn && window->activeFocusItem() == m_disabledStandIn
            && canHold(control, window, layerOf(control)))
            control->forceActiveFocus(m_byKeyboard ? Qt::TabFocusReason : m_disabledReason);
    });
}

QQuickItem *FocusRings::standInFor(QQuickWindow *window, QQuickItem *layer) const
{
    const auto it = m_held.constFind(window);
    if (it == m_held.cend() || !it->contains(layer))
        return nullptr;
    return standIn(window, it->value(layer));
}

QQuickItem *FocusRings::standIn(QQuickWindow *window, const Held &held)
{
    QQuickItem *layer = held.layer;
    QQuickItem *root = layer ? layer : window->contentItem();
    if (layer && !layer->isVisible())
        return nullptr;
    QQuickItem *to = nullptr;
    // The control now in its place, else the nearest beside it in the row or group it lay in.
    for (QQuickItem *item : holdersBelow(root, window, layer)) {
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (r.contains(held.place.center()) && (!to || r.width() * r.height() < to->width() * to->height()))
            to = item;
    }
    // Else the next in the Tab chain, or the one before it, where it lies in the same row or
    // group (a Cancel shown beside a button that went), else the nearest in that group.
    const auto beside = [&](bool forward) -> QQuickItem * {
        QQuickItem *at = held.item;
        if (!at || at->window() != window)
            return canHold(forward ? held.next : held.previous, window, layer) ? (forward ? held.next : held.previous) : nullptr;
        for (int step = 0; step < 1000; ++step) {
            at = at->nextItemInFocusChain(forward);
            if (!at || at == held.item)
                return nullptr;
            if (canHold(at, window, layer))
                return at;
        }
        return nullptr;
    };
    QQuickItem *next = to ? nullptr : beside(true);
    QQuickItem *previous = to ? nullptr : beside(false);
    QQuickItem *group = held.holders.isEmpty() ? nullptr : held.holders.constFirst().data();
    if (!to && group && group->isVisible()) {
        if (next && group->isAncestorOf(next))
            to = next;
        else if (previous && group->isAncestorOf(previous))
            to = previous;
    }
    for (qsizetype level = 0; !to && level < std::min<qsizetype>(2, held.holders.size()); ++level) {
        if (QQuickItem *around = held.holders.at(level); around && around->isVisible())
            to = nearestTo(holdersBelow(around, window, layer), held.place);
    }
    if (!to)
        to = next ? next : previous;
    if (!to)
        to = nearestTo(holdersBelow(root, window, layer), QRectF(held.place.center(), QSizeF(1, 1)));
    return to;
}

void FocusRings::showAsKeyboards(QQuickItem *item)
{
    if (!isControl(item) || !item->hasActiveFocus() || item->property("visualFocus").toBool())
        return;
    QFocusEvent again(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(item, &again);
}

bool FocusRings::seen(QQuickItem *item)
{
    if (!item || !item->isVisible())
        return false;
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (p->opacity() <= 0)
            return false;
    }
    for (QQuickItem *p = item; p;) {
        const RowPlace place = rowOf(p);
        if (!place)
            break;
        if (!place.live)
            return false;
        const QRectF row = place.row->mapRectToItem(place.view, QRectF(0, 0, place.row->width(), place.row->height()));
        if (!row.intersects(QRectF(0, 0, place.view->width(), place.view->height())))
            return false;
        p = place.view;
    }
    return true;
}

void FocusRings::followRowOf(QQuickItem *focused, Qt::FocusReason reason)
{
    // A row that the list lets go of while it scrolls (one it makes anew, not one it puts
    // aside) drops the focus onto the list itself, before the list says it has scrolled: the
    // list's scrolling is still followed, so that the focus goes on to a row in view.
    // (The focus shown anew as the keyboard's comes in again: the list is still followed.)
    if (focused && focused == m_rowView && (m_rowDropped || reason == Qt::OtherFocusReason)) {
        QObject::disconnect(m_rowPooled);
        m_focusedRow = nullptr;
        m_rowDropped = true;
        return;
    }
    QObject::disconnect(m_rowPooled);
    QObject::disconnect(m_rowScrolledY);
    QObject::disconnect(m_rowScrolledX);
    m_focusedRow = nullptr;
    m_rowView = nullptr;
    m_rowDropped = false;
    const RowPlace place = focused ? rowOf(focused) : RowPlace{};
    if (place) {
        m_rowView = place.view;
        m_focusedRowIndex = place.index;
        m_focusedRowStop = 0;
        const QList<QQuickItem *> stops = stopsIn(place.row);
        for (qsizetype k = 0; k < stops.size(); ++k) {
            if (holds(stops.at(k), focused))
                m_focusedRowStop = k;
        }
        m_rowScrolledY = connect(place.view, SIGNAL(contentYChanged()), this, SLOT(rowScrolled()));
        m_rowScrolledX = connect(place.view, SIGNAL(contentXChanged()), this, SLOT(rowScrolled()));
    }
    QObject *attached = place ? listAttachedOf(place.view, place.row) : nullptr;
    if (!attached)
        return;
    const int pooled = attached->metaObject()->indexOfSignal("pooled()");
    const int slot = metaObject()->indexOfSlot("rowPutAside()");
    if (pooled < 0 || slot < 0)
        return;
    m_focusedRow = place.row;
    m_rowPooled = QObject::connect(attached, attached->metaObject()->method(pooled), this, metaObject()->method(slot));
}

void FocusRings::rowScrolled()
{
    auto *view = qobject_cast<QQuickItem *>(sender());
    QQuickWindow *window = view ? view->window() : nullptr;
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    // The focused row went with the scrolling: the same control of the nearest row in view.
    if (m_rowDropped) {
        if (focused != view)
            m_rowDropped = false;
        else
            (void)toRowInView(view, nullptr);
        return;
    }
    // Left alone while the row is still in view.
    if (!focused || !holds(view, focused) || seen(focused))
        return;
    const RowPlace place = rowOf(focused);
    if (!place || place.view != view)
        return;
    const QList<QQuickItem *> oldStops = stopsIn(place.row);
    qsizetype at = 0;
    for (qsizetype k = 0; k < oldStops.size(); ++k) {
        if (holds(oldStops.at(k), focused))
            at = k;
    }
    m_focusedRowStop = at;
    m_focusedRowIndex = place.index;
    (void)toRowInView(view, place.row);
}

bool FocusRings::toRowInView(QQuickItem *view, QQuickItem *leaving)
{
    const qsizetype at = m_focusedRowStop;
    // The rows in view, the nearest to the one that left it first. A row the ring's reveal
    // would scroll for (within its margin of the edge) comes after those clear of it: the
    // reveal would take the list back against the wheel, and stop its flick.
    QQuickItem *to = nullptr;
    int best = -1;
    bool clear = false;
    for (QQuickItem *child : contentOf(view)->childItems()) {
        const RowPlace other = placeOf(view, child);
        if (!other || !other.live || other.row == leaving || !seen(other.row))
            continue;
        const QRectF r = other.row->mapRectToItem(view, QRectF(0, 0, other.row->width(), other.row->height()));
        if (r.top() < -0.5 || r.bottom() > view->height() + 0.5 || r.left() < -0.5 || r.right() > view->width() + 0.5)
            continue;
        const QList<QQuickItem *> stops = stopsIn(other.row);
        if (stops.isEmpty())
            continue;
        const bool clearOfEdge = r.top() >= revealMargin - 0.5 && r.bottom() <= view->height() - revealMargin + 0.5;
        const int distance = std::abs(other.index - m_focusedRowIndex);
        if (best < 0 || (clearOfEdge && !clear) || (clearOfEdge == clear && distance < best)) {
            best = distance;
            clear = clearOfEdge;
            to = stops.at(std::min(at, stops.size() - 1));
        }
    }
    if (to)
        to->forceActiveFocus(m_byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
    return to != nullptr;
}

void FocusRings::rowPutAside()
{
    QQuickItem *row = m_focusedRow;
    QObject::disconnect(m_rowPooled);
    m_focusedRow = nullptr;
    QQuickWindow *window = row ? row->window() : nullptr;
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    if (!focused || !holds(row, focused))
        return;
    // A row scrolled away (the wheel, a drag) hands the focus to the same control of the
    // nearest row in view; one the list put aside for other reasons gives it to the list.
    const RowPlace place = rowOf(focused);
    if (place && place.view->property("moving").toBool() && toRowInView(place.view, row))
        return;
    giveUpFocus(window, focused);
    // Given up on purpose: the list keeps the focus as it scrolls.
    m_rowDropped = false;
}

void FocusRings::followRepeatedRow(QQuickItem *focused)
{
    QObject::disconnect(m_repeatedY);
    QObject::disconnect(m_repeatedX);
    m_repeatedView = nullptr;
    // A list's own rows are followed by their list (above).
    if (!focused || rowOf(focused).row == focused)
        return;
    QQuickItem *view = scrollerOf(focused);
    if (!view || !repeatedRowOf(view, focused))
        return;
    m_repeatedView = view;
    m_repeatedY = connect(view, SIGNAL(contentYChanged()), this, SLOT(repeatedRowScrolled()));
    m_repeatedX = connect(view, SIGNAL(contentXChanged()), this, SLOT(repeatedRowScrolled()));
}

void FocusRings::repeatedRowScrolled()
{
    auto *view = qobject_cast<QQuickItem *>(sender());
    QQuickWindow *window = view ? view->window() : nullptr;
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    if (!focused || !holds(view, focused))
        return;
    // Left alone while any of the control is in view.
    const QRectF inView(0, 0, view->width(), view->height());
    const auto rectInView = [view](const QQuickItem *item) {
        return item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
    };
    if (rectInView(focused).intersects(inView))
        return;
    QQuickItem *row = repeatedRowOf(view, focused);
    QQuickItem *repeater = row ? repeaterOf(row) : nullptr;
    if (!repeater)
        return;
    qsizetype at = 0;
    const QList<QQuickItem *> stops = stopsIn(row);
    for (qsizetype k = 0; k < stops.size(); ++k) {
        if (holds(stops.at(k), focused))
            at = k;
    }
    // The same control of the nearest row in view: a row of the same Repeater first, else
    // one of another in the view (the names shown, then the hidden ones). Rows within the
    // reveal's margin of the edge come after those clear of it, as in a list.
    const QPointF from = rectInView(row).center();
    QList<QQuickItem *> others;
    collectRepeaters(contentOf(view), others);
    others.removeAll(repeater);
    others.prepend(repeater);
    QQuickItem *to = nullptr;
    for (QQuickItem *candidates : std::as_const(others)) {
        qreal best = -1;
        bool clear = false;
        for (QQuickItem *other : rowsOf(candidates)) {
            if (other == row || !other->isVisible() || !seen(other))
                continue;
            const QRectF r = rectInView(other);
            if (r.top() < -0.5 || r.bottom() > view->height() + 0.5 || r.left() < -0.5 || r.right() > view->width() + 0.5)
                continue;
            const QList<QQuickItem *> otherStops = stopsIn(other);
            if (otherStops.isEmpty())
                continue;
            const bool clearOfEdge = r.top() >= revealMargin - 0.5 && r.bottom() <= view->height() - revealMargin + 0.5;
            const qreal distance = QLineF(r.center(), from).length();
            if (best < 0 || (clearOfEdge && !clear) || (clearOfEdge == clear && distance < best)) {
                best = distance;
                clear = clearOfEdge;
                to = otherStops.at(std::min(at, otherStops.size() - 1));
            }
        }
        if (to)
            break;
    }
    if (to)
        to->forceActiveFocus(m_byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

bool FocusRings::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        // A key goes to its window first: whether the focused control showed its ring is
        // read there, before the key shows it.
        if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
            watch(window);
            if (m_notedKey != key->key())
                noteKey(window, key);
            m_notedKey = 0;
            if (isReturn(key) && workDefault(window, m_ringAtPress))
                return true;
        }
        // A key for a control of a list's row that is not seen (put aside, scrolled away,
        // faded out) acts on nothing: the focus goes to the list, and Tab goes on from there.
        if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
            QQuickItem *focused = window->activeFocusItem();
            if (focused && focused != window->contentItem() && rowOf(focused) && !seen(focused)) {
                giveUpFocus(window, focused);
                m_rowDropped = false;
                if (!isTabKey(key))
                    return true;
            }
            if (isTabKey(key)) {
                const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
                focused = window->activeFocusItem();
                if (QQuickItem *next = focused ? nextStop(focused, forward) : nullptr; next && next != focused) {
                    next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                    return true;
                }
            }
        }
        // Return and Enter work a button with the keyboard focus as Space does (the
        // desktop's buttons take all three); a held key clicks once.
        if (isReturn(key)) {
            if (QQuickItem *button = m_ringAtPress ? focusedButton(watched) : nullptr; button && !setBySpaceOnly(button)) {
                if (!key->isAutoRepeat())
                    clickByKeyboard(button, key->modifiers());
                return true;
            }
        }
        if (isPageKey(key)) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched); window && turnPage(window, key->key() == Qt::Key_PageDown))
                return true;
        }
        break;
    }
    case QEvent::ShortcutOverride: {
        // A key is asked about before the window's shortcuts may take it (Return doing the
        // default action, Ctrl+Return, Escape), and then comes as a press only if none did:
        // it is the user's last input from here either way. What showed before it is read
        // once, here, and not again as its press comes.
        auto *key = static_cast<QKeyEvent *>(event);
        if (m_notedKey != key->key()) {
            auto *window = qobject_cast<QQuickWindow *>(watched);
            if (auto *item = window ? nullptr : qobject_cast<QQuickItem *>(watched))
                window = item->window();
            if (window) {
                watch(window);
                noteKey(window, key);
                m_notedKey = key->key();
            }
        }
        // A focused button keeps Return and Enter from the window's shortcuts (a sheet's
        // default action, say), as the desktop's dialogs do.
        if (QQuickItem *button = isReturn(key) ? focusedButton(watched) : nullptr;
            button && !setBySpaceOnly(button) && m_ringAtPress) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        // A key a shortcut took comes to no press: the next one is read anew.
        m_notedKey = 0;
        break;
    case QEvent::MouseMove:
        if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
            pointerCame(window, static_cast<QMouseEvent *>(event));
            m_pointerWindow = window;
            m_pointerAt = static_cast<QMouseEvent *>(event)->scenePosition();
            emit pointerMoved(window, m_pointerAt);
        }
        break;
    case QEvent::Enter:
        if (auto *window = qobject_cast<QQuickWindow *>(watched))
            pointerCame(window, static_cast<QEnterEvent *>(event));
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
            enteredWindows().remove(window);
            // Only a window that had the focus before: one opened for the first time puts
            // it where it means to.
            if (event->type() == QEvent::Show && m_watched.contains(window))
                shownAgain(window);
        }
        break;
    case QEvent::UpdateRequest:
    case QEvent::Expose:
        // The window lays out its next frame: what comes under the pointer there came to it.
        if (watched == m_handWindow)
            m_handWindow = nullptr;
        break;
    case QEvent::MouseButtonRelease:
        if (auto *window = qobject_cast<QQuickWindow *>(watched))
            focusPressed(window, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        if (auto *window = qobject_cast<QQuickWindow *>(watched); window && event->type() == QEvent::MouseButtonPress)
            emit pointerPressed(window, static_cast<QMouseEvent *>(event)->scenePosition());
        setByKeyboard(false);
        // The pointer in use: the focused control shows no ring from the press on (the press
        // may give the focus to another, which then shows none either), and Return goes to
        // the window's default, not to a control whose ring is no longer drawn.
        if (auto *window = qobject_cast<QQuickWindow *>(watched)) {
            if (QQuickItem *focused = window->activeFocusItem(); isControl(focused) && focused->property("visualFocus").toBool()) {
                QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
                QCoreApplication::sendEvent(focused, &plain);
            }
        }
        break;
    case QEvent::FocusOut:
        // A control keeps the way its focus came while its window is in the background:
        // Qt gives it the focus back "from the window", which no control shows.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason && isControl(watched))
            watched->setProperty(keptReasonName, watched->property("focusReason").toInt());
        else if (isControl(watched))
            watched->setProperty(keptReasonName, QVariant());
        break;
    case QEvent::FocusIn: {
        auto *item = qobject_cast<QQuickItem *>(watched);
        const bool active = item && item->window() && item->window()->activeFocusItem() == item;
        if (active) {
            watch(item->window());
            followRowOf(item, static_cast<QFocusEvent *>(event)->reason());
            followRepeatedRow(item);
        }
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        auto shown = reason;
        if (const QVariant kept = isControl(watched) ? watched->property(keptReasonName) : QVariant(); kept.isValid()) {
            watched->setProperty(keptReasonName, QVariant());
            if (reason == Qt::ActiveWindowFocusReason)
                shown = Qt::FocusReason(kept.toInt());
        }
        // While the keys are in use, the focus shows as theirs however it came (a popup
        // closing, the app moving it): the control draws its ring.
        if (active && m_byKeyboard && isControl(watched) && !keyboardReason(shown))
            shown = Qt::TabFocusReason;
        // After a click no control shows its ring, however the focus came to it (handed on
        // from a control that went, given back as it was first reached, the window coming to
        // the front).
        if (!m_byKeyboard && isControl(watched) && keyboardReason(shown))
            shown = Qt::OtherFocusReason;
        if (shown != reason) {
            QFocusEvent again(QEvent::FocusIn, shown);
            QCoreApplication::sendEvent(watched, &again);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRings::noteKey(QQuickWindow *window, const QKeyEvent *key)
{
    const QQuickItem *focused = window->activeFocusItem();
    m_ringAtPress = m_byKeyboard || (focused && focused->property("visualFocus").toBool());
    if (isReturn(key) && !m_ringAtPress)
        returnToDefault(window);
    if (!isBareModifier(key->key()))
        setByKeyboard(true);
}

void FocusRings::setByKeyboard(bool on)
{
    if (m_byKeyboard == on)
        return;
    m_byKeyboard = on;
    // The control that has the focus as the keys come into use shows its ring from then on.
    if (on) {
        if (auto *window = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow()))
            showAsKeyboards(window->activeFocusItem());
    }
    emit byKeyboardChanged();
}
