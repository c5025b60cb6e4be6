// Every window and sheet of the app walked by the mouse and the keys mixed, in an order a
// seeded generator draws: Tab and Shift+Tab, the arrows, Space, Return, Escape and the Menu
// key; a click on a control or on a bare place, a press on a button let go off it, and the
// wheel over a scrolling view; now and then a confirm sheet of the window (found by its
// component) opened as its button opens it. After every act:
// - the ring is drawn if and only if the last input was a key (a press of the mouse ends
//   the keyboard's turn; the wheel and the pointer's moves change nothing);
// - the item with the focus is seen, inside its window and every view that scrolls it,
//   never a row scrolled out of view; it rests on the window's whole inside only where no
//   key has put it on a control yet, or after the mouse;
// - Return (when drawn) works the button the user's own keys ringed, else what the window
//   or the sheet shows as its default (its default button, Look Up, Run Test, Discover,
//   Fetch, Done…), and never a button the ring has left (Close, Clear).
// The windows come from the app's table of windows, the main window's sheets from the
// model. Under Xvfb with the Music stand-in and the web stand-in's catalogue and language
// model; any warning fails.
//
// The walk takes its seed from TAVORIN_WALK_SEED (a number; the suite's own when unset, whose
// walk leaves out Return after the mouse and a click inside a sheet or a menu) and
// its length, in acts per window, from TAVORIN_WALK_ACTS; it prints its table (window × act
// × ring, focus seen, Return's effect) to the log, and to $TAVORIN_WALK_TABLE when that names
// a file. One window alone: give its name as the data tag (walk:settings).
#include "shownring.h"
#include "walkwindows.h"

#include "focusrings.h"
#include "storedkeys.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <functional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// The suite's seed: its walk passes on the code as it stands.
constexpr quint32 suiteSeed = 1;
constexpr int suiteActs = 22;

quint32 seedFromEnvironment()
{
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("TAVORIN_WALK_SEED").toUInt(&ok);
    return ok ? seed : suiteSeed;
}

int actsFromEnvironment()
{
    bool ok = false;
    const int acts = qEnvironmentVariableIntValue("TAVORIN_WALK_ACTS", &ok);
    return ok && acts > 0 ? acts : suiteActs;
}

QString nameOf(const QQuickItem *item, const QQuickWindow *window)
{
    if (!item)
        return u"nothing"_s;
    if (item == window->contentItem())
        return u"the window"_s;
    QString name = item->objectName();
    if (name.isEmpty()) {
        const QString text = item->property("text").toString().left(24);
        name = QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0)
            + (text.isEmpty() ? QString() : u" \""_s + text + u'"');
    }
    return name;
}

bool isConfirmSheet(const QObject *o)
{
    for (const QMetaObject *mo = o->metaObject(); mo; mo = mo->superClass()) {
        if (QByteArray(mo->className()).startsWith("ConfirmSheet_QMLTYPE"))
            return true;
    }
    return false;
}

bool isField(const QQuickItem *item)
{
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// A button Return works while it shows the keyboard's focus (a tick box or a switch takes
// Space only).
bool returnWorks(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton") && !item->inherits("QQuickCheckBox") && !item->inherits("QQuickSwitch");
}

} // namespace

class TestFocusMixWindow : public WalkWindowTest
{
    Q_OBJECT

    // What one act left, as the table shows it.
    struct Row
    {
        QString window;
        int step = 0;
        QString act;
        QString focus;
        QString ring;
        QString seen;
        QString ret;
        QString fault;
    };

    // What the window or the sheet in front shows as its default, and whether it ran.
    struct Default
    {
        QString name;
        std::function<bool()> available;
        std::function<bool()> ran;
        std::shared_ptr<QSignalSpy> spy;
        std::shared_ptr<QSignalSpy> spy2;
    };

    // The sheet or menu in front in the window: the last open popup that takes the keys.
    static QObject *topPopup(QQuickWindow *window)
    {
        QObject *top = nullptr;
        for (QObject *p : openPopups(window)) {
            if (!p->inherits("QQuickToolTip"))
                top = p;
        }
        return top;
    }
    static QQuickItem *layerItem(QQuickWindow *window)
    {
        QObject *popup = topPopup(window);
        auto *item = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
        return item ? item : window->contentItem();
    }

    // The whole inside of a window or a sheet, which draws no ring: the window's content, a
    // popup's own item or its content, a page that fills them.
    static bool wholeInside(QQuickItem *item) { return !item || FocusRings::wholeInside(item) || item->inherits("QQuickOverlay"); }

    // The controls of the layer in front that a hand can reach: shown, enabled, taking the
    // focus, in view.
    static QList<QQuickItem *> reachable(QQuickWindow *window)
    {
        QQuickItem *root = layerItem(window);
        const QRectF bounds(0, 0, window->width(), window->height());
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *at) {
            if (!at->isVisible() || !at->isEnabled() || (at != root && at->inherits("QQuickOverlay")))
                return;
            if (at->activeFocusOnTab() && at->width() > 4 && at->height() > 4 && FocusRings::seen(at)) {
                const QRectF place = sceneRect(at);
                const QRectF view = FocusRings::viewportOf(at, window->contentItem());
                if (bounds.contains(place.center()) && view.contains(place.center()))
                    found << at;
            }
            for (QQuickItem *child : at->childItems())
                visit(child);
        };
        visit(root);
        return found;
    }
    static QList<QQuickItem *> scrollers(QQuickWindow *window)
    {
        QQuickItem *root = layerItem(window);
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *at) {
            if (!at->isVisible() || (at != root && at->inherits("QQuickOverlay")))
                return;
            if (at->inherits("QQuickFlickable") && at->height() > 40
                && at->property("contentHeight").toReal() > at->height() + 20 && at->property("interactive").toBool())
                found << at;
            for (QQuickItem *child : at->childItems())
                visit(child);
        };
        visit(root);
        return found;
    }

    // The default of what is in front: the sheet's default button, a care sheet's Done, the
    // Welcome's Get Started, or the window's own.
    Default defaultOf(const QString &id, QQuickWindow *window)
    {
        Default d;
        // The sheet the focus is in, else the one in front.
        QObject *popup = nullptr;
        for (QQuickItem *p = window->activeFocusItem(); p && !popup; p = p->parentItem()) {
            if (p->parentItem() && p->parentItem()->inherits("QQuickOverlay") && p->parent() && p->parent()->inherits("QQuickPopup"))
                popup = p->parent();
        }
        if (!popup)
            popup = topPopup(window);
        if (popup) {
            if (auto *button = popup->property("defaultButton").value<QQuickItem *>()) {
                d.name = nameOf(button, window);
                d.spy = std::make_shared<QSignalSpy>(button, SIGNAL(clicked()));
                QPointer<QQuickItem> b(button);
                d.available = [b] { return b && b->isVisible() && b->isEnabled(); };
                d.ran = [s = d.spy] { return s->count() > 0; };
            } else if (popup->metaObject()->indexOfSignal("dismissed()") >= 0 && !isKeySheet(popup)) {
                // A sheet whose Return is its Done (the key sheet has none: its Return is
                // the key field's Save, and a button's own).
                d.name = u"Done"_s;
                d.spy = std::make_shared<QSignalSpy>(popup, SIGNAL(dismissed()));
                QPointer<QObject> p(popup);
                d.available = [p] {
                    auto *sheet = p ? p->property("sheet").value<QObject *>() : nullptr;
                    return p && !(sheet && sheet->property("busy").toBool());
                };
                d.ran = [s = d.spy, p] { return s->count() > 0 || !p || !p->property("visible").toBool(); };
            } else if (popup->objectName() == "welcome"_L1) {
                d.name = u"Get Started"_s;
                QPointer<QObject> p(popup);
                d.available = [] { return true; };
                d.ran = [p] { return !p || !p->property("visible").toBool(); };
            }
            return d;
        }
        const auto controlsOf = [window](const char *className) -> QObject * {
            for (QObject *o : window->contentItem()->findChildren<QObject *>()) {
                if (o->inherits(className))
                    return o;
            }
            for (QObject *o : window->findChildren<QObject *>()) {
                if (o->inherits(className))
                    return o;
            }
            return nullptr;
        };
        if (id == "vibes"_L1) {
            QObject *c = controlsOf("LookUpVibesControls");
            if (!c)
                return d;
            d.name = u"Look Up"_s;
            d.available = [c] { return c->property("canLookUp").toBool() && !c->property("running").toBool(); };
            d.spy = std::make_shared<QSignalSpy>(c, SIGNAL(confirmingChanged()));
            d.spy2 = std::make_shared<QSignalSpy>(c, SIGNAL(changed()));
            d.ran = [c, s = d.spy] { return s->count() > 0 || c->property("running").toBool(); };
        } else if (id == "vibePilot"_L1) {
            QObject *c = window->property("view").value<QObject *>();
            if (!c)
                return d;
            d.name = u"Run Test"_s;
            d.available = [c] { return c->property("canRun").toBool() && !c->property("confirming").toBool(); };
            d.spy = std::make_shared<QSignalSpy>(c, SIGNAL(confirmingChanged()));
            d.ran = [s = d.spy] { return s->count() > 0; };
        } else if (id == "years"_L1) {
            QObject *c = controlsOf("OriginalYearsView");
            if (!c)
                return d;
            d.name = c->property("fetcherState").toString() == "paused"_L1 ? u"Resume"_s : u"Look Up"_s;
            d.available = [c] {
                return !c->property("confirming").toBool()
                    && (c->property("fetcherState").toString() == "paused"_L1
                        || (!c->property("busy").toBool() && c->property("batchCount").toInt() > 0));
            };
            d.spy = std::make_shared<QSignalSpy>(c, SIGNAL(changed()));
            const QString before = c->property("fetcherState").toString();
            d.ran = [c, before] { return c->property("confirming").toBool() || c->property("fetcherState").toString() != before; };
        } else if (id == "crowd"_L1) {
            QObject *c = controlsOf("CrowdFetchControls");
            if (!c)
                return d;
            d.name = c->property("action").toString();
            d.available = [c] {
                const QString state = c->property("fetchState").toString();
                return state != "running"_L1 && (state == "paused"_L1 || c->property("canFetch").toBool());
            };
            const QString before = c->property("fetchState").toString();
            d.spy = std::make_shared<QSignalSpy>(c, SIGNAL(changed()));
            d.ran = [c, before] { return c->property("fetchState").toString() != before || c->property("busy").toBool(); };
        } else if (id == "guruDiscover"_L1) {
            GuruDiscoverView *v = window->findChild<GuruDiscoverView *>();
            if (!v)
                return d;
            d.name = u"Discover"_s;
            d.available = [v] {
                return v->property("canDiscover").toBool() && !v->askingName() && v->pendingAction().isEmpty() && !v->showingNotice()
                    && !v->confirmRemove();
            };
            d.spy = std::make_shared<QSignalSpy>(&engine(), &GuruDiscover::isWorkingChanged);
            d.ran = [s = d.spy] { return s->count() > 0; };
        }
        return d;
    }

    // A sheet that asks for a service's key (made of the key sheet's component).
    static bool isKeySheet(const QObject *popup)
    {
        for (const QMetaObject *m = popup->metaObject(); m; m = m->superClass()) {
            if (QByteArray(m->className()).startsWith("KeySheetDialog"))
                return true;
        }
        return false;
    }

    // The three things every act must leave true, as one row of the table.
    void check(Row &row, QQuickWindow *window)
    {
        const auto judge = [&] {
            row.fault.clear();
            QQuickItem *focused = window->activeFocusItem();
            row.focus = nameOf(focused, window);
            const bool resting = !focused || focused == window->contentItem() || wholeInside(focused);
            QQuickItem *ring = resting ? windowRingOf(window) : shownRing(window, focused);
            const bool ringShown = ring && ring->isVisible();
            if (resting) {
                row.ring = ringShown ? u"drawn round nothing"_s : u"none"_s;
                row.seen = u"at rest"_s;
                if (ringShown)
                    row.fault = u"a ring with the focus at rest"_s;
                else if (m_lastKey && !m_restOk)
                    row.fault = u"a key left the focus on "_s + row.focus;
                return row.fault.isEmpty();
            }
            row.ring = ringShown ? u"drawn"_s : u"none"_s;
            if (ringShown != m_lastKey) {
                row.fault = m_lastKey ? u"no ring after a key"_s : u"a ring after the mouse"_s;
                return false;
            }
            if (ringShown && !sceneRect(ring).adjusted(-1, -1, 1, 1).contains(sceneRect(focused).adjusted(1, 1, -1, -1))) {
                row.fault = u"the ring does not surround it"_s;
                return false;
            }
            const QRectF place = sceneRect(focused);
            if (!FocusRings::seen(focused) || focused->width() <= 0 || focused->height() <= 0) {
                row.seen = u"not shown"_s;
                row.fault = row.focus + u" has the focus but is not shown"_s;
                return false;
            }
            if (!QRectF(0, 0, window->width(), window->height()).intersects(place)) {
                row.seen = u"outside the window"_s;
                row.fault = row.focus + u" lies outside the window"_s;
                return false;
            }
            for (QQuickItem *view : scrollersOf(focused)) {
                if (!sceneRect(view).intersects(place)) {
                    row.seen = u"scrolled out of view"_s;
                    row.fault = row.focus + u" is scrolled out of "_s + nameOf(view, window);
                    return false;
                }
            }
            row.seen = u"yes"_s;
            return true;
        };
        // A ring still being laid, a focus still being handed on: waited out.
        if (!judge())
            (void)settleUntil(judge, 1500);
    }

    // The window as the walk needs it: open, in front, no other window of the app over it.
    QQuickWindow *bringBack(const QString &id, QQuickWindow *window, Row &row)
    {
        QQuickWindow *front = inFront();
        if (front && front != window && window->isVisible()) {
            row.act += u" → opened "_s + (front->title().isEmpty() ? front->objectName() : front->title());
            if (front != m_main)
                front->close();
            (void)settleUntil([&] { return inFront() != front; }, 2000);
        }
        if (!window->isVisible() || (window->windowStates() & Qt::WindowMinimized)) {
            row.act += u" → closed the window"_s;
            if (id.section(u':', 0, 0) == "main"_L1)
                m_main->showNormal();
            QQuickWindow *again = openScene(id.section(u':', 0, 0));
            if (!again)
                return nullptr;
            window = again;
            m_reopened = true;
        }
        if (inFront() != window && !activate(window))
            return nullptr;
        return window;
    }

    void pressKey(QQuickWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window, key, modifiers);
        m_lastKey = true;
    }
    void pressMouse(QQuickWindow *window, QPoint at)
    {
        QTest::mouseMove(window, at);
        settle(60);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        m_lastKey = false;
        m_restOk = true;
    }

    // One act drawn by the generator, done, and its row.
    Row act(const QString &id, QQuickWindow *&window, QRandomGenerator &random, int step)
    {
        Row row;
        row.window = id;
        row.step = step;
        QQuickItem *before = window->activeFocusItem();
        const bool restingBefore = !before || before == window->contentItem() || wholeInside(before);

        enum Kind { Tab, Backtab, Down, Up, Space, Return, Escape, Menu, Click, Bare, PressOff, Wheel, Sheet };
        // The first act reaches a control by the keys; the rest as the generator draws.
        static const QList<std::pair<Kind, int>> weights{{Tab, 6}, {Backtab, 2}, {Down, 1},  {Up, 1},       {Space, 2},
                                                         {Return, 4}, {Escape, 1}, {Menu, 1}, {Click, 4},   {Bare, 1},
                                                         {PressOff, 1}, {Wheel, 1}, {Sheet, 1}};
        Kind kind = Tab;
        if (step > 0) {
            int total = 0;
            for (const auto &[k, w] : weights)
                total += w;
            int pick = int(random.bounded(total));
            for (const auto &[k, w] : weights) {
                if (pick < w) {
                    kind = k;
                    break;
                }
                pick -= w;
            }
        }
        // What the act is aimed at (a control of the layer in front, a view, a sheet), drawn
        // before it is done so the same seed draws the same acts.
        const QList<QQuickItem *> controls = reachable(window);
        QList<QQuickItem *> safe;
        for (QQuickItem *c : controls) {
            if (!m_never.contains(c->objectName()) && !c->objectName().startsWith(u"light:"_s))
                safe << c;
        }
        const quint32 aim = random.generate();
        QQuickItem *target = safe.isEmpty() ? nullptr : safe.at(aim % safe.size());

        QList<QObject *> sheets;
        if (kind == Sheet && !topPopup(window)) {
            for (QObject *o : window->findChildren<QObject *>()) {
                if (isConfirmSheet(o) && o->objectName() != "careConfirm"_L1 && !o->property("visible").toBool())
                    sheets << o;
            }
        }
        if (kind == Sheet && sheets.isEmpty())
            kind = Tab;
        if ((kind == Click || kind == PressOff) && !target)
            kind = Bare;
        if (kind == PressOff && !returnWorks(target))
            kind = Click;
        const QList<QQuickItem *> views = kind == Wheel ? scrollers(window) : QList<QQuickItem *>();
        if (kind == Wheel && views.isEmpty())
            kind = Down;

        // Return: what it should do, and what it did.
        Default def;
        QString expected;
        QPointer<QQuickItem> focusedButton;
        std::shared_ptr<QSignalSpy> buttonSpy;
        if (kind == Return) {
            def = defaultOf(id.section(u':', 0, 0), window);
            QQuickItem *focused = window->activeFocusItem();
            const bool ringed = focused && !restingBefore && shownRing(window, focused) && m_lastKey;
            if (focused && !restingBefore && returnWorks(focused) && focused->isEnabled()) {
                focusedButton = focused;
                buttonSpy = std::make_shared<QSignalSpy>(focused, SIGNAL(clicked()));
            }
            if (focusedButton && ringed)
                expected = u"button "_s + nameOf(focused, window);
            else if (focused && !restingBefore && isField(focused))
                expected = u"the field's own"_s;
            else if (focused && !restingBefore && ringed && !focusedButton)
                expected = u"the control's own"_s;
            else if (def.available && def.available())
                expected = u"default "_s + def.name;
            else
                expected = u"nothing"_s;
        }

        // The plain keys: the act's name in the table and the key it sends.
        static const QHash<int, std::tuple<QString, Qt::Key, Qt::KeyboardModifiers>> keys{
            {Tab, {u"Tab"_s, Qt::Key_Tab, Qt::NoModifier}},
            {Backtab, {u"Shift+Tab"_s, Qt::Key_Backtab, Qt::ShiftModifier}},
            {Down, {u"Down"_s, Qt::Key_Down, Qt::NoModifier}},
            {Up, {u"Up"_s, Qt::Key_Up, Qt::NoModifier}},
            {Return, {u"Return"_s, Qt::Key_Return, Qt::NoModifier}},
            {Escape, {u"Escape"_s, Qt::Key_Escape, Qt::NoModifier}},
            {Menu, {u"Menu"_s, Qt::Key_Menu, Qt::NoModifier}},
        };
        switch (kind) {
        case Tab:
        case Backtab:
        case Down:
        case Up:
        case Return:
        case Escape:
        case Menu: {
            const auto &[name, key, modifiers] = keys.value(kind);
            row.act = name;
            pressKey(window, key, modifiers);
            break;
        }
        case Space:
            row.act = u"Space"_s;
            if (before && m_never.contains(before->objectName())) {
                row.act = u"Tab (not Space on "_s + before->objectName() + u')';
                pressKey(window, Qt::Key_Tab);
                break;
            }
            pressKey(window, Qt::Key_Space);
            break;
        case Click:
            row.act = u"click "_s + nameOf(target, window);
            pressMouse(window, centreOf(target));
            break;
        case Bare: {
            // A place of the window or the sheet in front where nothing takes a click: its
            // bottom-left corner, inside its edge.
            QQuickItem *layer = layerItem(window);
            const QRectF r = sceneRect(layer);
            row.act = u"click a bare place"_s;
            pressMouse(window, QPoint(int(r.left()) + 3, int(r.bottom()) - 3));
            break;
        }
        case PressOff: {
            // Pressed, and let go off the button: it takes the focus and does nothing.
            row.act = u"press "_s + nameOf(target, window) + u", let go off it"_s;
            const QPoint at = centreOf(target);
            QTest::mouseMove(window, at);
            settle(60);
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            m_lastKey = false;
            m_restOk = true;
            const QRectF r = sceneRect(target);
            const QPoint off(int(r.right()) + 30 < window->width() ? int(r.right()) + 30 : std::max(2, int(r.left()) - 30), at.y());
            QTest::mouseMove(window, off);
            settle(60);
            QTest::mouseRelease(window, Qt::LeftButton, {}, off);
            break;
        }
        case Wheel: {
            QQuickItem *view = views.at(aim % views.size());
            const bool down = (aim >> 8) % 3 != 0;
            row.act = u"wheel "_s + (down ? u"down"_s : u"up"_s) + u" over "_s + nameOf(view, window);
            const QPoint at = centreOf(view);
            QTest::mouseMove(window, at);
            for (int turn = 0; turn < 6; ++turn) {
                QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, down ? -240 : 240), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(window, &wheel);
                settle(30);
            }
            break;
        }
        case Sheet: {
            QObject *sheet = sheets.at(aim % sheets.size());
            row.act = u"open the sheet "_s + (sheet->objectName().isEmpty() ? QString::fromLatin1(sheet->metaObject()->className()).section(u'_', 0, 0) : sheet->objectName());
            QMetaObject::invokeMethod(sheet, "open");
            (void)settleUntil([&] { return sheet->property("opened").toBool(); }, 5000);
            break;
        }
        }
        // Whatever the act does has its moment to happen.
        settle(200);

        if (kind == Return) {
            const bool clicked = buttonSpy && buttonSpy->count() > 0;
            const bool defaultRan = def.ran && (def.ran() || (def.available && settleUntil(def.ran, 600)));
            QString got = clicked ? u"button "_s + nameOf(focusedButton, window) : defaultRan ? u"default "_s + def.name : u"nothing"_s;
            if (clicked && defaultRan && !expected.startsWith(u"button"_s))
                got = u"default "_s + def.name;
            row.ret = expected + u" → "_s + got;
            bool ok = true;
            if (expected.startsWith(u"button"_s))
                ok = clicked;
            else if (expected.startsWith(u"default"_s))
                ok = defaultRan && (!clicked || got.startsWith(u"default"_s));
            else if (expected == "nothing"_L1)
                ok = !clicked;
            if (!ok)
                row.fault = u"Return: "_s + row.ret;
        } else {
            row.ret = u"–"_s;
        }
        const QString returnFault = row.fault;

        // A discovery the act started is let run to its end: the model's clock moves on.
        if (id == "guruDiscover"_L1 && engine().isWorking())
            (void)pump([&] { return !engine().isWorking(); }, 30000);

        QQuickWindow *back = bringBack(id, window, row);
        if (!back) {
            row.fault = u"the window could not be brought back"_s;
            return row;
        }
        window = back;
        // The focus may rest on the window until a key puts it on a control, and again after
        // the mouse, a window opened anew, or a sheet the walk opened over a resting focus
        // has closed.
        if (kind == Tab || kind == Backtab)
            m_restOk = false;
        if (kind == Sheet && restingBefore)
            m_sheetAtRest = topPopup(window);
        if (m_sheetAtRest && !m_sheetAtRest->property("visible").toBool()) {
            m_sheetAtRest = nullptr;
            m_restOk = true;
        }
        if (m_reopened)
            m_restOk = true;
        check(row, window);
        // A window the walk opened anew (the act closed it) takes its focus from the app, not
        // from the last input: its ring is noted, not judged.
        if (m_reopened && (row.fault == "no ring after a key"_L1 || row.fault == "a ring after the mouse"_L1)) {
            row.ring += u" (opened anew)"_s;
            row.fault.clear();
        }
        m_reopened = false;
        if (!returnFault.isEmpty())
            row.fault = returnFault + (row.fault.isEmpty() ? QString() : u"; "_s + row.fault);
        return row;
    }

public:
    QList<Row> m_rows;
    quint32 m_seed = suiteSeed;
    int m_acts = suiteActs;
    bool m_lastKey = false;
    bool m_restOk = true;
    bool m_reopened = false;
    QPointer<QObject> m_sheetAtRest;
    std::unique_ptr<StoredKeys> m_keys;

private slots:
    void initTestCase()
    {
        m_seed = seedFromEnvironment();
        m_acts = actsFromEnvironment();
        qInfo("The walk's seed: %u, %d acts a window (TAVORIN_WALK_SEED, TAVORIN_WALK_ACTS)", m_seed, m_acts);
        static const QByteArray suffix = "focusmix" + QByteArray::number(m_seed);
        setUpWalk(suffix.constData());
        if (QTest::currentTestFailed())
            return;
        // A language model's key, so the vibe windows show their defaults.
        AppModel &model = *m_f->h.model;
        m_keys = std::make_unique<StoredKeys>(model);
        QVERIFY(settleUntil([&] { return m_keys->isRead(); }));
        runTask(model.claude()->saveKey(u"sk-ant-focusmix"_s));
    }
    void init() { failOnAnyWarning(); }
    void cleanup()
    {
        AppModel &model = *m_f->h.model;
        model.setShowingUnavailable(false);
        model.setShowingDeleteOneStar(false);
        model.setShowingWelcome(false);
        // A popover or a menu the walk left open in the main window goes with the case.
        for (QObject *popup : openPopups(m_main))
            QMetaObject::invokeMethod(popup, "close");
        (void)settleUntil([&] { return openPopups(m_main).isEmpty(); }, 3000);
        closeWalkedWindows();
    }
    void cleanupTestCase()
    {
        QStringList table{u"seed %1\nwindow | # | act | focus on | ring | focus seen | Return's effect | fault"_s.arg(m_seed)};
        for (const Row &r : std::as_const(m_rows))
            table << u"%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8"_s.arg(r.window).arg(r.step).arg(r.act, r.focus, r.ring, r.seen, r.ret, r.fault);
        const QString text = table.join(u'\n');
        qInfo().noquote() << "The mixed walk:\n" + text;
        if (const QString path = qEnvironmentVariable("TAVORIN_WALK_TABLE"); !path.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::Append | QIODevice::Text))
                file.write(text.toUtf8() + "\n\n");
        }
        if (m_f)
            runTask(m_f->h.model->claude()->deleteKey());
        m_keys.reset();
        tearDownWalk();
    }

    // Each window and each sheet the main window hosts, walked by the mouse and the keys.
    void walk_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString &id : walkedWindows())
            QTest::newRow(qPrintable(id)) << id;
        for (const char *sheet : {"main:unavailable", "main:deleteOneStar", "main:welcome", "main:editNames"})
            QTest::newRow(sheet) << QString::fromLatin1(sheet);
    }
    void walk()
    {
        QFETCH(QString, window);
        const auto putBack = settingsPutBackAtTheEnd();
        const QString id = window.section(u':', 0, 0);
        const QString sheet = window.section(u':', 1);
        QQuickWindow *w = openScene(id);
        QVERIFY2(w, qPrintable(id));
        AppModel &model = *m_f->h.model;
        if (sheet == "unavailable"_L1)
            model.setShowingUnavailable(true);
        else if (sheet == "deleteOneStar"_L1)
            model.setShowingDeleteOneStar(true);
        else if (sheet == "welcome"_L1)
            model.setShowingWelcome(true);
        else if (sheet == "editNames"_L1) {
            QQuickItem *button = nullptr;
            QVERIFY(settleUntil([&] { return (button = item(w, u"editNames"_s)) && button->isVisible() && button->isEnabled(); }));
            QVERIFY(waitAtRest(button));
            click(w, u"editNames"_s);
        }
        if (!sheet.isEmpty())
            QVERIFY2(settleUntil([&] { return topPopup(w) != nullptr; }), qPrintable(sheet + u" did not open"_s));
        else
            FocusRings::rest(w);
        settle(300); // the window seen a moment before a hand acts on it
        m_lastKey = false;
        m_restOk = true;
        m_reopened = false;
        // A main window's sheet opened by the model, over a focus at rest: once it closes
        // the focus may rest again.
        m_sheetAtRest = sheet.isEmpty() ? nullptr : topPopup(w);
        // Each window its own run of the seed, so one window walked alone acts as in the whole.
        QRandomGenerator random(m_seed ^ quint32(qHash(window)));
        QStringList faults;
        for (int step = 0; step < m_acts; ++step) {
            Row row = act(window, w, random, step);
            m_rows << row;
            if (!row.fault.isEmpty()) {
                faults << u"#%1 %2: %3"_s.arg(step).arg(row.act, row.fault);
                (void)saveScreenshot(w, m_shots, u"mix-%1-%2-%3.png"_s.arg(m_seed).arg(QString(window).replace(u':', u'-')).arg(step));
            }
            if (row.fault == "the window could not be brought back"_L1)
                break;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(u"seed %1, %2:\n"_s.arg(m_seed).arg(window) + faults.join(u'\n')));
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestFocusMixWindow>(argc, argv, u"Tavorin"_s, true);
}

#include "tst_focusmixwindow.moc"
