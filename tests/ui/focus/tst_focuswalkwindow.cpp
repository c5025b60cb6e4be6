// Every window walked by keys: Tab to each of its controls and Shift+Tab back, and at each
// control the Menu key, the arrows and Space. After every key, the item with the keyboard
// focus (in the window in front, in a popup the key opened) is shown, lies inside its window
// and the views that hold it, and is drawn with its ring; a popup a key opened is closed by
// Escape and checked again. The windows come from the app's table of windows, the controls
// from the walk itself. Under Xvfb with the Music stand-in and the web stand-in's catalogue;
// a table of what was found goes to the log, screenshots to $SCREENSHOT_DIR, and any warning
// fails.
#include "../windowsheets.h"
#include "shownring.h"
#include "walkwindows.h"

#include "deleteonestarsheet.h"
#include "desktopopener.h"
#include "featureusage.h"
#include "focusrings.h"
#include "storedkeys.h"

#include <QGuiApplication>
#include <QMap>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

class TestFocusWalkWindow : public WalkWindowTest
{
    Q_OBJECT

    static QString nameOf(const QQuickItem *item, const QQuickWindow *window)
    {
        if (!item)
            return u"nothing"_s;
        if (item == window->contentItem())
            return u"the window itself"_s;
        QString name = item->objectName();
        if (name.isEmpty()) {
            const QString text = item->property("text").toString();
            name = QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0)
                + (text.isEmpty() ? QString() : u" \""_s + text + u'"');
        }
        return name;
    }

    // The window's open popup of that name, if one is.
    static QObject *openPopupNamed(QQuickWindow *window, QLatin1StringView name)
    {
        for (QObject *p : openPopups(window)) {
            if (p->objectName() == name)
                return p;
        }
        return nullptr;
    }

    // A window's or a sheet's whole inside: the window's content, a popup's own item or its
    // content (a menu's list takes the keys itself), its first item.
    static bool wholeInside(QQuickItem *item)
    {
        const QQuickWindow *window = item ? item->window() : nullptr;
        if (!window)
            return false;
        if (item == window->contentItem() || item->inherits("QQuickOverlay"))
            return true;
        const bool takesKeys = item->activeFocusOnTab() || item->inherits("QQuickItemView") || item->inherits("QQuickTextInput")
            || item->inherits("QQuickTextEdit");
        if (item->parentItem() == window->contentItem())
            return !takesKeys;
        for (QQuickItem *p = item; p && p->parentItem(); p = p->parentItem()) {
            if (!p->parentItem()->inherits("QQuickOverlay"))
                continue;
            if (p == item)
                return true;
            QObject *popup = p->parent();
            auto *content = popup && popup->inherits("QQuickPopup") ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
            return !takesKeys && (item == content || fillsWhole(item, content));
        }
        return !takesKeys && fillsWhole(item, window->contentItem());
    }
    // A page that covers all of a sheet's or a window's inside and lies in it.
    static bool fillsWhole(QQuickItem *item, QQuickItem *inside)
    {
        if (!inside || !inside->isAncestorOf(item))
            return false;
        return sceneRect(item).contains(sceneRect(inside).adjusted(1, 1, -1, -1));
    }

public slots:
    // A change of the run that a case watches (see m_running).
    void noteRunning()
    {
        if (m_running)
            m_running();
    }

public:
    // What one kind of key did over a window's walk: how many times it was pressed, and how
    // often the focus was then not shown, outside its window, or drawn without a ring.
    struct Tally
    {
        int presses = 0;
        int hidden = 0;
        int outside = 0;
        int noRing = 0;
    };

private:
    // The three things every key must leave true of the focus in the window; empty when
    // they hold. A problem that goes within a moment (a ring still being laid) is waited out.
    // A window the key has just opened may show with nothing focused yet (its first Tab
    // reaches its first control): `restOk`.
    QString focusProblem(QQuickWindow *window, QString *which = nullptr, bool restOk = false)
    {
        QString problem;
        QString kind;
        const auto check = [&] {
            problem.clear();
            QQuickItem *focused = window->activeFocusItem();
            if (restOk && focused == window->contentItem())
                return true;
            // A menu of a window of its own takes the keys on its whole inside: its rows are
            // chosen with them, and the chosen row is what shows where they are.
            if (window->inherits("MenuWindow") && focused && (focused == window->contentItem() || wholeInside(focused)))
                return true;
            if (!focused || focused == window->contentItem() || wholeInside(focused)) {
                kind = u"hidden"_s;
                problem = u"the focus is on "_s + (focused ? u"the whole inside "_s + nameOf(focused, window) : u"nothing"_s);
                return false;
            }
            if (!FocusRings::seen(focused) || focused->width() <= 0 || focused->height() <= 0) {
                kind = u"hidden"_s;
                problem = nameOf(focused, window) + u" has the focus but is not shown"_s;
                return false;
            }
            const QRectF place = sceneRect(focused);
            if (!QRectF(0, 0, window->width(), window->height()).intersects(place)) {
                kind = u"outside"_s;
                problem = nameOf(focused, window) + u" lies outside the window"_s;
                return false;
            }
            for (QQuickItem *view : scrollersOf(focused)) {
                if (!sceneRect(view).intersects(place)) {
                    kind = u"outside"_s;
                    problem = nameOf(focused, window) + u" is scrolled out of "_s + nameOf(view, window);
                    return false;
                }
            }
            QQuickItem *ring = shownRing(window, focused);
            if (!ring || !sceneRect(ring).adjusted(-1, -1, 1, 1).contains(place.adjusted(1, 1, -1, -1))) {
                kind = u"ring"_s;
                problem = nameOf(focused, window) + (ring ? u": the ring does not surround it"_s : u" has the focus with no ring"_s);
                return false;
            }
            return true;
        };
        if (!check())
            (void)settleUntil(check, 1500);
        if (which)
            *which = kind;
        return problem;
    }
    void note(const QString &id, const QString &act, QQuickWindow *window, const QString &where, bool restOk = false)
    {
        QString kind;
        const QString problem = focusProblem(window, &kind, restOk);
        Tally &tally = m_tallies[id][act];
        ++tally.presses;
        if (problem.isEmpty())
            return;
        if (kind == "hidden"_L1)
            ++tally.hidden;
        else if (kind == "outside"_L1)
            ++tally.outside;
        else
            ++tally.noRing;
        const QString line = id + u": "_s + act + u" at "_s + where + u": "_s + problem;
        if (!m_problems.contains(line)) {
            m_problems << line;
            if (m_shotsTaken++ < 12)
                (void)saveScreenshot(window, m_shots, u"walk-problem-%1.png"_s.arg(m_shotsTaken));
        }
    }

    // Puts the window back as the walk found it: popups the key opened closed by Escape
    // (each Escape checked), another window the key brought up checked and closed.
    bool undo(const QString &id, const QString &act, QQuickWindow *window, const QList<QObject *> &popupsBefore, const QString &where)
    {
        QQuickWindow *front = inFront();
        if (front && front != window) {
            note(id, act + u" (in the window it opened)"_s, front, where, true);
            front->close();
            (void)settleUntil([&] { return inFront() != front; }, 2000);
        }
        if (!window->isVisible()) {
            // The key closed the window (its Close button): open it again.
            QQuickWindow *again = openScene(id);
            return again == window;
        }
        if (inFront() != window && !activate(window))
            return false;
        for (int round = 0; round < 3; ++round) {
            QList<QObject *> opened;
            for (QObject *popup : openPopups(window)) {
                if (!popupsBefore.contains(popup))
                    opened << popup;
            }
            if (opened.isEmpty())
                break;
            note(id, act + u" (inside what it opened)"_s, window, where);
            QTest::keyClick(window, Qt::Key_Escape);
            settle(150); // a hand's time between keys
            note(id, u"Escape"_s, window, where);
        }
        return true;
    }

    void walk(const QString &id)
    {
        const auto putBack = settingsPutBackAtTheEnd();
        QQuickWindow *window = openScene(id);
        QVERIFY2(window, qPrintable(id));
        const QList<QObject *> popupsBefore = openPopups(window);
        FocusRings::rest(window);
        QVERIFY(settleUntil([&] { return window->activeFocusItem() == window->contentItem(); }, 3000));

        // Tab round the window: the controls the keys reach, in order.
        QList<QPointer<QQuickItem>> stops;
        for (int press = 0; press < 90; ++press) {
            QTest::keyClick(window, Qt::Key_Tab);
            settle(60);
            QQuickItem *focused = window->activeFocusItem();
            const QString where = nameOf(focused, window);
            note(id, u"Tab"_s, window, where);
            if (!stops.isEmpty() && focused == stops.constFirst())
                break;
            if (focused && focused != window->contentItem() && !stops.contains(focused))
                stops << focused;
        }
        QVERIFY2(!stops.isEmpty(), "Tab reaches no control");
        for (int press = 0; press < std::min<qsizetype>(stops.size(), 30); ++press) {
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            settle(60);
            note(id, u"Shift+Tab"_s, window, nameOf(window->activeFocusItem(), window));
        }
        QVERIFY(saveScreenshot(window, m_shots, u"walk-%1.png"_s.arg(id)));

        // The other keys at each control.
        const QList<std::pair<QString, Qt::Key>> acts{{u"Menu"_s, Qt::Key_Menu}, {u"Down"_s, Qt::Key_Down},
                                                      {u"Up"_s, Qt::Key_Up},     {u"Right"_s, Qt::Key_Right},
                                                      {u"Left"_s, Qt::Key_Left}, {u"Space"_s, Qt::Key_Space}};
        for (const QPointer<QQuickItem> &stop : std::as_const(stops)) {
            // The window's own buttons (close, minimise, zoom) and what would end the run.
            if (!stop || m_never.contains(stop->objectName()) || stop->objectName().startsWith(u"light:"_s))
                continue;
            const QString where = nameOf(stop, window);
            for (const auto &[act, key] : acts) {
                if (!stop || !stop->isVisible() || !stop->isEnabled() || !FocusRings::seen(stop))
                    break;
                stop->forceActiveFocus(Qt::TabFocusReason);
                if (!settleUntil([&] { return stop && window->activeFocusItem() == stop; }, 2000))
                    break;
                const bool checkable = stop->property("checkable").toBool();
                const bool wasChecked = stop->property("checked").toBool();
                QTest::keyClick(window, key);
                // Whatever the key does has its moment to happen before it is noted.
                settle(150);
                QQuickWindow *front = inFront();
                note(id, act, front && front != window ? front : window, where, front && front != window);
                QVERIFY2(undo(id, act, window, popupsBefore, where), qPrintable(id + u" could not be put back after "_s + act));
                // A box or a switch the key set is set back.
                if (key == Qt::Key_Space && checkable && stop && stop->property("checked").toBool() != wasChecked
                    && window->activeFocusItem() == stop) {
                    QTest::keyClick(window, Qt::Key_Space);
                    settle(100); // a hand's time between keys
                }
            }
        }
    }

    QMap<QString, QMap<QString, Tally>> m_tallies;
    QStringList m_places;
    QStringList m_sheets;
    QStringList m_problems;
    int m_shotsTaken = 0;
    // Called on each change of the run a case watches, while it watches one.
    std::function<void()> m_running;

private slots:
    void initTestCase()
    {
        setUpWalk("focuswalk");
        FeatureUsage::shared().record(FeatureID::miniPlayer);
    }
    void init() { failOnAnyWarning(); }
    void cleanup() { closeWalkedWindows(); }
    void cleanupTestCase()
    {
        QStringList table{u"window | key | presses | focus not shown | outside its window | no ring"_s};
        for (auto w = m_tallies.cbegin(); w != m_tallies.cend(); ++w) {
            for (auto a = w->cbegin(); a != w->cend(); ++a)
                table << u"%1 | %2 | %3 | %4 | %5 | %6"_s.arg(w.key(), a.key()).arg(a->presses).arg(a->hidden).arg(a->outside).arg(a->noRing);
        }
        qInfo().noquote() << "The walk by keys:\n" + table.join(u'\n');
        if (!m_sheets.isEmpty())
            qInfo().noquote() << "The confirm sheets:\n" + m_sheets.join(u'\n');
        if (!m_places.isEmpty())
            qInfo().noquote() << "The places:\n" + m_places.join(u'\n');
        tearDownWalk();
    }

    // Each window of the app, walked by keys: after every key the focus is shown, inside its
    // window, with its ring.
    void everyKeyLeavesTheFocusShown_data()
    {
        QTest::addColumn<QString>("window");
        for (const QString &id : walkedWindows())
            QTest::newRow(qPrintable(id)) << id;
    }
    void everyKeyLeavesTheFocusShown()
    {
        QFETCH(QString, window);
        const qsizetype before = m_problems.size();
        walk(window);
        const QStringList found = m_problems.mid(before);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // Where a key act used to leave the focus on nothing shown, or with no ring, or elsewhere
    // than the control in its place: after the act, the focus is shown, inside its window,
    // with its ring (and, where the window shows a default, on it).
    void keyActsLeaveTheFocusShown_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("Guru opened again after the ring was on a card") << u"guruCard"_s;
        QTest::newRow("Guru opened again after Keep This List by keys") << u"guruKeep"_s;
        QTest::newRow("Guru's Clear by Space") << u"guruClear"_s;
        QTest::newRow("a Guru row scrolled out of view by the wheel") << u"guruWheel"_s;
        QTest::newRow("Edit Genres, Vibes & Origins: a row menu's choice by keys") << u"editNames"_s;
        QTest::newRow("a confirm sheet opened by keys after a mouse opening") << u"confirmAfterClick"_s;
        QTest::newRow("a link's failure told while its window is behind another") << u"noteBehind"_s;
        QTest::newRow("Delete 1★ Songs: Return on its confirmation") << u"careDeleteOneStar"_s;
        QTest::newRow("Unavailable Songs: Return on its confirmation") << u"careUnavailable"_s;
        QTest::newRow("Look Up Vibes: a run started by keys ends") << u"vibesLookUp"_s;
        QTest::newRow("Test Vibe Lookup: Run Test by keys") << u"vibePilotRun"_s;
    }
    void keyActsLeaveTheFocusShown()
    {
        QFETCH(QString, place);
        QQuickWindow *w = nullptr;
        const auto check = [&](const QString &after) {
            const QString problem = focusProblem(w);
            m_places << u"%1 | %2 | focus on %3 | %4"_s.arg(QString::fromUtf8(QTest::currentDataTag()), after,
                                                          nameOf(w->activeFocusItem(), w), problem.isEmpty() ? u"shown, ring drawn"_s : problem);
            return problem;
        };
        const auto guru = [&] {
            w = openScene(u"guruDiscover"_s);
            QVERIFY(w);
            m_window = w;
            resizeWindow(1180, 860);
            view()->setAutoDiscover(false);
            if (engine().list().isEmpty() || engine().poolIsForOtherSeeds())
                discoverAndShow();
        };
        const auto reopenForAnotherSong = [&](int song) {
            QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
            QVERIFY(settleUntil([&] { return !w->isVisible(); }));
            QVERIFY(activate(m_main));
            if (song >= 0) {
                playSong(song);
                QVERIFY(settleUntil([&] { return m_f->h.model->nowPlaying() && m_f->h.model->nowPlaying()->id == ModelHarness::idOf(song); }));
            }
            QTest::keyClick(m_main, Qt::Key_G, Qt::ControlModifier);
            QVERIFY(settleUntil([&] { return w->isVisible() && QGuiApplication::focusWindow() == w; }));
            settle(400); // the window seen a moment before a hand acts on it
        };
        const auto tabOnto = [&](QQuickItem *target) {
            QQuickItem *before = target->nextItemInFocusChain(false);
            QVERIFY(before);
            before->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(w, Qt::Key_Tab);
            if (!settleUntil([&] { return w->activeFocusItem() == target; }, 2000))
                target->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY(settleUntil([&] { return w->activeFocusItem() == target; }, 2000));
        };
        QString problem;
        if (place == "guruCard"_L1) {
            guru();
            if (QTest::currentTestFailed())
                return;
            QQuickItem *card = nullptr;
            QVERIFY(settleUntil([&] { return (card = item(u"card:"_s + engine().list().first().song.id)) && card->isVisible(); }));
            tabOnto(card);
            QVERIFY2((problem = check(u"Tab"_s)).isEmpty(), qPrintable(problem));
            reopenForAnotherSong(-1);
            if (QTest::currentTestFailed())
                return;
            problem = check(u"Ctrl+W, Ctrl+G"_s);
            QVERIFY(saveScreenshot(w, m_shots, u"place-guru-card-reopened.png"_s));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else if (place == "guruKeep"_L1) {
            guru();
            if (QTest::currentTestFailed())
                return;
            reopenForAnotherSong(9);
            if (QTest::currentTestFailed())
                return;
            QQuickItem *keep = item(u"keepThisList"_s);
            QVERIFY(keep && keep->isVisible());
            tabOnto(keep);
            QTest::keyClick(w, Qt::Key_Space);
            QVERIFY(settleUntil([&] { return !item(u"seedContextCard"_s)->isVisible(); }));
            QVERIFY2((problem = check(u"Space on Keep This List"_s)).isEmpty(), qPrintable(problem));
            reopenForAnotherSong(11);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(settleUntil([&] { return item(u"seedContextCard"_s)->isVisible(); }));
            problem = check(u"Ctrl+W, another song, Ctrl+G"_s);
            QVERIFY(saveScreenshot(w, m_shots, u"place-guru-keep-reopened.png"_s));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(nameOf(w->activeFocusItem(), w), u"discoverNewSeed"_s);
        } else if (place == "guruClear"_L1) {
            guru();
            if (QTest::currentTestFailed())
                return;
            QQuickItem *clear = nullptr;
            QVERIFY(settleUntil([&] { return (clear = item(u"clear"_s)) && clear->isEnabled(); }));
            tabOnto(clear);
            QTest::keyClick(w, Qt::Key_Space);
            QVERIFY(settleUntil([&] { return !clear->isEnabled(); }));
            problem = check(u"Space on Clear"_s);
            QVERIFY(saveScreenshot(w, m_shots, u"place-guru-clear.png"_s));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            // Clear goes away with the focus: it goes to the window's default (Discover), never
            // to Close, so the next Return starts a search rather than closing the window.
            auto *def = w->property("defaultButton").value<QQuickItem *>();
            QVERIFY(def);
            QVERIFY2(settleUntil([&] { return w->activeFocusItem() == def; }),
                     qPrintable(u"the focus went to "_s + nameOf(w->activeFocusItem(), w) + u", not to "_s + nameOf(def, w)));
        } else if (place == "guruWheel"_L1) {
            guru();
            if (QTest::currentTestFailed())
                return;
            view()->setLayout(u"list"_s);
            // The second row: the list keeps its current row (the first) made when out of
            // view, and makes the others anew, as this one is, once scrolled away.
            QQuickItem *row = nullptr;
            QVERIFY(engine().list().size() > 1);
            QVERIFY(settleUntil([&] { return (row = item(u"row:"_s + engine().list().at(1).song.id)) && row->isVisible(); }));
            tabOnto(row);
            QQuickItem *list = item(u"list"_s);
            QVERIFY(list);
            const QPoint at = centreOf(list);
            for (int turn = 0; turn < 12; ++turn) {
                QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -480), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(w, &wheel);
                settle(40);
            }
            // The scroll ends; a focus move that should not come has its chance to.
            settle(400);
            QVERIFY2((problem = check(u"the wheel"_s)).isEmpty(), qPrintable(problem));
            // The same control of a row in view, not the list around the rows.
            QVERIFY2(nameOf(w->activeFocusItem(), w).startsWith(u"row:"_s), qPrintable(nameOf(w->activeFocusItem(), w)));
            QTest::keyClick(w, Qt::Key_Menu);
            QObject *menu = nullptr;
            settleUntil(
                [&] {
                    for (QObject *p : openPopups(w))
                        menu = p;
                    return menu != nullptr;
                },
                5000);
            m_places << u"%1 | the Menu key | %2"_s.arg(QString::fromUtf8(QTest::currentDataTag()), menu ? u"a menu opened"_s : u"nothing opened"_s);
            QVERIFY2(menu, "the Menu key opened nothing");
            QVERIFY2((problem = check(u"the wheel, then the Menu key"_s)).isEmpty(), qPrintable(problem));
            QTest::keyClick(w, Qt::Key_Escape);
            // A focus move that should not come has its chance to.
            settle(300);
            QVERIFY(w->isVisible());
            problem = check(u"Escape"_s);
            QVERIFY(saveScreenshot(w, m_shots, u"place-guru-wheel.png"_s));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else if (place == "editNames"_L1) {
            w = openScene(u"main"_s);
            QVERIFY(w);
            click(w, u"editNames"_s);
            QVERIFY(settleUntil([&] { return openPopupNamed(w, "editNamesSheet"_L1) != nullptr; }));
            // A name's tick box in the sheet's first column.
            QQuickItem *row = nullptr;
            const std::function<void(QQuickItem *)> find = [&](QQuickItem *at) {
                if (row || !at->isVisible())
                    return;
                if (at->objectName() == "tick"_L1 && at->activeFocusOnTab() && at->parentItem()
                    && at->parentItem()->parentItem() && at->parentItem()->parentItem()->objectName().startsWith(u"row:"_s)) {
                    row = at;
                    return;
                }
                for (QQuickItem *child : at->childItems())
                    find(child);
            };
            QVERIFY(settleUntil([&] {
                find(w->contentItem());
                return row != nullptr;
            }));
            QVERIFY(waitAtRest(row));
            tabOnto(row);
            QTest::keyClick(w, Qt::Key_Menu);
            QObject *menu = nullptr;
            QVERIFY(settleUntil([&] {
                for (QObject *p : openPopups(w)) {
                    if (p->inherits("QQuickMenu"))
                        menu = p;
                }
                return menu != nullptr;
            }));
            // Down to Hide, and Return.
            const auto current = [&] {
                QQuickItem *at = nullptr;
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, at), Q_ARG(int, menu->property("currentIndex").toInt()));
                return at ? at->property("text").toString() : QString();
            };
            for (int press = 0; press < 12 && current() != "Hide"_L1; ++press) {
                QTest::keyClick(w, Qt::Key_Down);
                settle(50);
            }
            QCOMPARE(current(), u"Hide"_s);
            QTest::keyClick(w, Qt::Key_Return);
            QVERIFY(settleUntil([&] { return !menu->property("visible").toBool(); }));
            // A focus move that should not come has its chance to.
            settle(300);
            problem = check(u"Hide chosen by keys in the row's menu"_s);
            QVERIFY(saveScreenshot(w, m_shots, u"place-editnames-hide.png"_s));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QTest::keyClick(w, Qt::Key_Tab);
            // A focus move that should not come has its chance to.
            settle(100);
            QVERIFY2((problem = check(u"the next Tab"_s)).isEmpty(), qPrintable(problem));
            QVERIFY(nameOf(w->activeFocusItem(), w) != "viewGuide"_L1);
            QTest::keyClick(w, Qt::Key_Escape);
            (void)settleUntil([&] { return openPopupNamed(w, "editNamesSheet"_L1) == nullptr; }, 2000);
        } else if (place == "confirmAfterClick"_L1) {
            w = openScene(u"settings"_s);
            QVERIFY(w);
            click(w, u"tab:Library"_s);
            QQuickItem *button = nullptr;
            QVERIFY(settleUntil([&] { return (button = item(w, u"resetCounts"_s)) && button->isVisible() && button->isEnabled(); }));
            FocusRings::reveal(button);
            settle(300); // the ring seen a moment before the click, as a hand comes
            click(w, u"resetCounts"_s);
            QObject *sheet = nullptr;
            QVERIFY(settleUntil([&] { return (sheet = openPopupNamed(w, "resetConfirmation"_L1)) != nullptr; }));
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(settleUntil([&] { return !sheet->property("visible").toBool(); }));
            QQuickItem *reset = item(w, u"resetCounts"_s);
            tabOnto(reset);
            QTest::keyClick(w, Qt::Key_Space);
            QVERIFY(settleUntil([&] { return sheet->property("visible").toBool(); }));
            // A focus move that should not come has its chance to.
            settle(300);
            problem = check(u"Space on Reset Counts…"_s);
            QVERIFY(saveScreenshot(w, m_shots, u"place-confirm-after-click.png"_s));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QTest::keyClick(w, Qt::Key_Escape);
            (void)settleUntil([&] { return !sheet->property("visible").toBool(); }, 2000);
        } else if (place == "noteBehind"_L1) {
            // The opener of a link ends with an error while the window the link was taken in
            // is behind another: its note shows there, and Escape gives the keyboard back to
            // the control that had it.
            w = openScene(u"vibePilot"_s);
            QVERIFY(w);
            QQuickItem *control = nullptr;
            QVERIFY(settleUntil([&] { return (control = item(w, u"editBalance"_s)) && control->isVisible() && control->isEnabled(); }));
            tabOnto(control);
            QVERIFY(activate(m_main));
            const QUrl link(u"https://billing.example.invalid/"_s);
            emit DesktopOpener::shared().failed(w, DesktopOpener::failureTitle(link), DesktopOpener::failureAddress(link));
            QVERIFY(activate(w));
            QObject *note = nullptr;
            QVERIFY(settleUntil([&] { return (note = openPopupNamed(w, "openFailedNote"_L1)) != nullptr; }));
            QTest::keyClick(w, Qt::Key_Escape);
            QVERIFY(settleUntil([&] { return !note->property("visible").toBool(); }));
            // A focus move that should not come has its chance to.
            settle(200);
            problem = check(u"Escape on the note"_s);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(nameOf(w->activeFocusItem(), w), u"editBalance"_s);
        } else if (place.startsWith("care"_L1)) {
            // A main window's care sheet: its action's button by Tab and Space, Return on the
            // confirmation, and once the action is done the focus is on that button again.
            const bool oneStar = place == "careDeleteOneStar"_L1;
            w = openScene(u"main"_s);
            QVERIFY(w);
            AppModel &model = *m_f->h.model;
            // A few songs the sheet lists: rated one star, or unticked in the player.
            QStringList ids;
            for (int song = 100; song < 104; ++song)
                ids << ModelHarness::idOf(song);
            const auto setSongs = [&](bool listed) {
                inPlayer([&](PlayerModel &player) {
                    for (const QString &id : std::as_const(ids)) {
                        if (auto *track = player.libraryTrack(id); track && oneStar)
                            track->rating = listed ? 20 : 0;
                        else if (track)
                            track->enabled = !listed;
                    }
                });
                runTask(model.rescanLibrary());
            };
            setSongs(true);
            const auto hideCare = qScopeGuard([&] {
                model.setShowingUnavailable(false);
                model.setShowingDeleteOneStar(false);
                setSongs(false);
            });
            if (oneStar)
                model.setShowingDeleteOneStar(true);
            else
                model.setShowingUnavailable(true);
            CareSheet *sheet = nullptr;
            QVERIFY(settleUntil([&] {
                if (QObject *open = openPopupNamed(w, oneStar ? "deleteOneStar"_L1 : "unavailable"_L1))
                    sheet = open->property("sheet").value<CareSheet *>();
                return sheet && sheet->count() > 1;
            }));
            if (auto *deleting = qobject_cast<DeleteOneStarSheet *>(sheet)) {
                // One song ticked: the others are left for the rows after this one.
                deleting->untickAll();
                deleting->setTicked(deleting->ids().constLast(), true);
                QVERIFY(settleUntil([&] { return deleting->tickedCount() == 1; }));
            }
            const QString openerName = oneStar ? u"deleteTicked"_s : u"makePlaylist"_s;
            QQuickItem *opener = nullptr;
            QVERIFY(settleUntil([&] { return (opener = item(w, openerName)) && opener->isVisible() && opener->isEnabled(); }));
            QVERIFY(waitAtRest(opener));
            tabOnto(opener);
            QTest::keyClick(w, Qt::Key_Space);
            QObject *confirm = nullptr;
            QVERIFY(settleUntil([&] { return (confirm = openPopupNamed(w, "careConfirm"_L1)) != nullptr; }));
            settle(200); // a hand's time before the next key
            QTest::keyClick(w, Qt::Key_Return);
            QVERIFY(settleUntil([&] { return !confirm->property("visible").toBool(); }));
            QVERIFY(settleUntil([&] { return !sheet->busy(); }, 20000));
            // A focus move that should not come has its chance to.
            settle(400);
            problem = check(u"Return on the confirmation, the action done"_s);
            QVERIFY(saveScreenshot(w, m_shots, u"place-%1-confirmed.png"_s.arg(place)));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(nameOf(w->activeFocusItem(), w), openerName);
        } else if (place.startsWith("vibe"_L1)) {
            // A vibe run started by keys (Tab to its button, Space, Return on the confirmation)
            // against the web stand-in's language model: while it runs and once it has ended,
            // the focus is on the button the window shows for it, with its ring.
            const bool lookUp = place == "vibesLookUp"_L1;
            AppModel &model = *m_f->h.model;
            // The app's answer to whether a key is stored, as its shell keeps it.
            StoredKeys keys(model);
            QVERIFY(settleUntil([&] { return keys.isRead(); }));
            runTask(model.claude()->saveKey(u"sk-ant-focuswalk"_s));
            const auto forget = qScopeGuard([&] { runTask(model.claude()->deleteKey()); });
            // The test run takes untagged songs released this year or last: a few of them.
            QHash<QString, int> added;
            if (!lookUp) {
                inPlayer([&](PlayerModel &player) {
                    for (int song = 110; song < 113; ++song) {
                        if (auto *track = player.libraryTrack(ModelHarness::idOf(song))) {
                            added.insert(track->persistentID, track->year);
                            track->year = QDate::currentDate().year();
                        }
                    }
                });
                runTask(model.rescanLibrary());
            }
            const auto addedBack = qScopeGuard([&] {
                if (added.isEmpty())
                    return;
                inPlayer([&](PlayerModel &player) {
                    for (auto it = added.cbegin(); it != added.cend(); ++it) {
                        if (auto *track = player.libraryTrack(it.key()))
                            track->year = it.value();
                    }
                });
                runTask(model.rescanLibrary());
            });
            w = openScene(lookUp ? u"vibes"_s : u"vibePilot"_s);
            QVERIFY(w);
            const QString startName = lookUp ? u"lookUpButton"_s : u"runTest"_s;
            // What runs: Look Up's controls, or the test's view.
            QObject *controls = nullptr;
            if (lookUp) {
                for (QObject *o : w->contentItem()->findChildren<QObject *>()) {
                    if (o->inherits("LookUpVibesControls"))
                        controls = o;
                }
            } else {
                controls = w->property("view").value<QObject *>();
            }
            QVERIFY(controls);
            // The run begins a moment after the confirmation closes, later on a busy machine,
            // and may end as quickly: its start is caught as it comes.
            bool began = false;
            const QMetaObject::Connection beginning = connect(controls, SIGNAL(changed()), this, SLOT(noteRunning()));
            m_running = [&] { began = began || controls->property("running").toBool(); };
            const auto noConnection = qScopeGuard([&] {
                disconnect(beginning);
                m_running = nullptr;
            });
            if (lookUp) {
                // The smallest batch, of any song.
                controls->setProperty("rating", u"any"_s);
                const QVariantList batches = controls->property("batchItems").toList();
                QVERIFY(!batches.isEmpty());
                controls->setProperty("batch", batches.constFirst().toMap().value(u"value"_s));
            }
            QQuickItem *start = nullptr;
            QVERIFY(settleUntil([&] { return (start = item(w, startName)) && start->isVisible() && start->isEnabled(); }, 10000));
            // A note or sheet an earlier key left open in the window takes the keyboard while
            // it shows: the run starts with none.
            for (QObject *p : openPopups(w))
                QMetaObject::invokeMethod(p, "close");
            QVERIFY(settleUntil([&] { return openPopups(w).isEmpty(); }));
            tabOnto(start);
            QTest::keyClick(w, Qt::Key_Space);
            QObject *confirm = nullptr;
            QVERIFY(settleUntil([&] {
                for (QObject *p : openPopups(w)) {
                    if (p->inherits("QQuickPopup") && !p->inherits("QQuickMenu") && p->property("opened").toBool())
                        confirm = p;
                }
                return confirm != nullptr;
            }));
            settle(200); // a hand's time before the next key
            QTest::keyClick(w, Qt::Key_Return);
            QVERIFY(settleUntil([&] { return !confirm->property("visible").toBool(); }));
            QVERIFY2(settleUntil([&] { return began; }, 20000), "the run began");
            // A focus move that should not come has its chance to.
            settle(300);
            problem = check(u"Return on the confirmation, the run going"_s);
            QVERIFY(saveScreenshot(w, m_shots, u"place-%1-running.png"_s.arg(place)));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QVERIFY2(nameOf(w->activeFocusItem(), w) != "helpButton"_L1, "the focus jumped to Help");
            QVERIFY(m_f->waitFor([&] { return !controls->property("running").toBool() && start->isVisible() && start->isEnabled(); }));
            // A focus move that should not come has its chance to.
            settle(400);
            problem = check(u"the run ended"_s);
            QVERIFY(saveScreenshot(w, m_shots, u"place-%1-ended.png"_s.arg(place)));
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            QCOMPARE(nameOf(w->activeFocusItem(), w), startName);
        }
    }

    // Every confirm sheet of the app, found by its component in each window (the main
    // window's care sheets shown first), opened after a click, after a key, and again after
    // a Cancel pressed by the keys (Tab to it, Space): Return does the sheet's action.
    void everyConfirmSheetTakesReturn_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("opened");
        const QStringList windows = WindowSheets::windowsWithSheets();
        for (const QString &id : windows) {
            for (const char *opened : {"after a click", "by keys", "by keys after a Cancel by keys"})
                QTest::addRow("%s, %s", qPrintable(id), opened) << id << QString::fromLatin1(opened);
        }
    }
    void everyConfirmSheetTakesReturn()
    {
        QFETCH(QString, window);
        QFETCH(QString, opened);
        AppModel &model = *m_f->h.model;
        const QString id = window.section(u':', 0, 0);
        const QString care = window.section(u':', 1);
        QQuickWindow *w = openScene(id);
        QVERIFY(w);
        const auto hideCare = qScopeGuard([&] { WindowSheets::hideCareSheets(model); });
        WindowSheets::showCareSheet(model, care);
        // Settings' sheet comes with its tab.
        if (id == "settings"_L1)
            click(w, u"tab:Library"_s);
        // The window and its tab's page drawn before their sheets are looked for.
        settle(400);
        // The sheets, by the component they are made of; the care sheets' own rows only.
        const QList<QPointer<QObject>> sheets = WindowSheets::sheetsOf(w, [&care](const QObject *o) {
            return WindowSheets::madeFrom(o, "ConfirmSheet") && (care.isEmpty() ? o->objectName() != "careConfirm"_L1 : o->objectName() == "careConfirm"_L1);
        });
        if (!care.isEmpty())
            QVERIFY2(!sheets.isEmpty(), "the care sheet's confirmation was not found");
        for (const QPointer<QObject> &sheet : std::as_const(sheets)) {
            const QString name = sheet->objectName().isEmpty() ? QString::fromLatin1(sheet->metaObject()->className()).section(u'_', 0, 0)
                                                               : sheet->objectName();
            auto *action = sheet->property("defaultButton").value<QQuickItem *>();
            QVERIFY2(action, qPrintable(name + u" names no default button"_s));
            // The keys' use or the mouse's, as the sheet opens.
            if (opened == "after a click"_L1)
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(3, w->height() - 3));
            else
                QTest::keyClick(w, Qt::Key_Tab);
            const auto openSheet = [&] {
                QMetaObject::invokeMethod(sheet, "open");
                return settleUntil([&] { return sheet->property("opened").toBool(); }, 5000);
            };
            QVERIFY2(openSheet(), qPrintable(name + u" did not open"_s));
            if (opened.endsWith("Cancel by keys"_L1)) {
                auto *content = sheet->property("contentItem").value<QQuickItem *>();
                QQuickItem *cancel = nullptr;
                const std::function<void(QQuickItem *)> find = [&](QQuickItem *at) {
                    if (!cancel && at->isVisible() && at->inherits("QQuickAbstractButton") && at->property("text").toString() == "Cancel"_L1)
                        cancel = at;
                    for (QQuickItem *child : at->childItems())
                        find(child);
                };
                find(content);
                if (cancel) {
                    for (int press = 0; press < 8 && !cancel->hasActiveFocus(); ++press) {
                        QTest::keyClick(w, Qt::Key_Tab);
                        settle(50);
                    }
                    QVERIFY2(cancel->hasActiveFocus(), qPrintable(u"Tab does not reach "_s + name + u"'s Cancel"_s));
                    QTest::keyClick(w, Qt::Key_Space);
                    (void)settleUntil([&] { return !sheet->property("visible").toBool(); }, 2000);
                    if (sheet->property("visible").toBool())
                        QMetaObject::invokeMethod(sheet, "close");
                    QVERIFY(settleUntil([&] { return !sheet->property("visible").toBool(); }));
                    QVERIFY2(openSheet(), qPrintable(name + u" did not open again"_s));
                }
            }
            settle(200); // a hand's time before the next key
            QSignalSpy clicked(action, SIGNAL(clicked()));
            const QString focus = nameOf(w->activeFocusItem(), w);
            const bool ring = shownRing(w, w->activeFocusItem()) != nullptr;
            QTest::keyClick(w, Qt::Key_Return);
            const bool acted = settleUntil([&] { return clicked.count() > 0; }, 3000);
            m_sheets << u"%1 | %2 | %3 | focus on %4%5 | Return: %6"_s.arg(window, name, opened, focus, ring ? u" (ring)"_s : QString(),
                                                                          acted ? u"the action"_s : u"not the action"_s);
            if (sheet && sheet->property("visible").toBool())
                QMetaObject::invokeMethod(sheet, "close");
            (void)settleUntil([&] { return !sheet || !sheet->property("visible").toBool(); }, 2000);
            QVERIFY2(acted, qPrintable(u"Return did not do "_s + name + u"'s action (the focus was on "_s + focus + u')'));
        }
    }
    // A care sheet opened after a click takes the keys on its page (Return is Done, Escape
    // closes it): no ring is drawn round that whole page once a key is pressed there, and the
    // first Tab reaches a control of the sheet, with its ring. (Opened while the keys are in
    // use, its Done takes them.)
    void aSheetsPageShowsNoRing_data()
    {
        QTest::addColumn<QString>("care");
        QTest::newRow("unavailable") << u"unavailable"_s;
        QTest::newRow("deleteOneStar") << u"deleteOneStar"_s;
    }
    void aSheetsPageShowsNoRing()
    {
        QFETCH(QString, care);
        AppModel &model = *m_f->h.model;
        QQuickWindow *w = openScene(u"main"_s);
        QVERIFY(w);
        const auto hideCare = qScopeGuard([&] {
            model.setShowingUnavailable(false);
            model.setShowingDeleteOneStar(false);
        });
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() - 4));
        if (care == "unavailable"_L1)
            model.setShowingUnavailable(true);
        else
            model.setShowingDeleteOneStar(true);
        QObject *sheet = nullptr;
        QVERIFY(settleUntil([&] {
            for (QObject *p : openPopups(w)) {
                if (p->objectName() == care && p->property("opened").toBool())
                    sheet = p;
            }
            return sheet != nullptr;
        }));
        auto *content = sheet->property("contentItem").value<QQuickItem *>();
        QVERIFY(content);
        QQuickItem *page = nullptr;
        QVERIFY2(settleUntil([&] { return (page = w->activeFocusItem()) && content->isAncestorOf(page); }),
                 qPrintable(u"the focus is on "_s + nameOf(w->activeFocusItem(), w)));
        QVERIFY(wholeInside(page));
        QTest::keyClick(w, Qt::Key_Space); // the keys in use, the focus still on the page
        settle(200); // a ring that should not come round the page has its chance to
        QCOMPARE(w->activeFocusItem(), page);
        QVERIFY2(!shownRing(w, page), "a ring round the sheet's whole page");
        QVERIFY(saveScreenshot(w, m_shots, u"sheet-page-%1-opened.png"_s.arg(care)));
        QTest::keyClick(w, Qt::Key_Tab);
        QQuickItem *first = nullptr;
        QVERIFY2(settleUntil([&] {
                     first = w->activeFocusItem();
                     return first && first != page && content->isAncestorOf(first) && !wholeInside(first) && shownRing(w, first);
                 }),
                 qPrintable(u"after Tab the focus is on "_s + nameOf(w->activeFocusItem(), w)));
        QVERIFY(saveScreenshot(w, m_shots, u"sheet-page-%1-tab.png"_s.arg(care)));
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestFocusWalkWindow>(argc, argv, u"Tavorin"_s, true);
}

#include "tst_focuswalkwindow.moc"
