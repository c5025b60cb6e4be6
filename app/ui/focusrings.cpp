#include "focusrings.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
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

// The enabled button that holds the window's keyboard focus, when the event is sent to it,
// and the focus shows as the window's ring shows it: reached by the keyboard (a button that
// took the focus from a click, with no ring, leaves Return to the window's default action).
QQuickItem *focusedButton(QObject *watched, bool byKeyboard)
{
    auto *item = qobject_cast<QQuickItem *>(watched);
    if (!item || !item->inherits("QQuickAbstractButton") || !item->isEnabled() || !item->isVisible())
        return nullptr;
    if (!item->window() || item->window()->activeFocusItem() != item)
        return nullptr;
    return byKeyboard || item->property("visualFocus").toBool() ? item : nullptr;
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

// A Qt Quick control: an item that shows whether its focus came from the keyboard.
bool isControl(const QObject *object)
{
    return object && object->inherits("QQuickControl");
}

// Where a control keeps the reason of its focus while its window is in the background.
constexpr const char *keptReasonName = "_tavorinFocusReasonInBackground";

bool isPageKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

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

bool FocusRings::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            setByKeyboard(true);
        // Return and Enter work a button with the keyboard focus as Space does (the
        // desktop's buttons take all three); a held key clicks once.
        if (isReturn(key)) {
            if (QQuickItem *button = focusedButton(watched, m_byKeyboard)) {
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
    case QEvent::ShortcutOverride:
        // A focused button keeps Return and Enter from the window's shortcuts (a sheet's
        // default action, say), as the desktop's dialogs do.
        if (isReturn(static_cast<QKeyEvent *>(event)) && focusedButton(watched, m_byKeyboard)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        setByKeyboard(false);
        break;
    case QEvent::FocusOut:
        // A control keeps the way its focus came while its window is in the background:
        // Qt gives it the focus back "from the window", which no control shows.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason && isControl(watched))
            watched->setProperty(keptReasonName, watched->property("focusReason").toInt());
        else if (isControl(watched))
            watched->setProperty(keptReasonName, QVariant());
        break;
    case QEvent::FocusIn:
        if (const QVariant kept = isControl(watched) ? watched->property(keptReasonName) : QVariant(); kept.isValid()) {
            watched->setProperty(keptReasonName, QVariant());
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason) {
                QFocusEvent again(QEvent::FocusIn, Qt::FocusReason(kept.toInt()));
                QCoreApplication::sendEvent(watched, &again);
                return true;
            }
        }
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
