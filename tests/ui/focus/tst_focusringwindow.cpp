// Keyboard focus in every window: Tab moves the focus from control to control, and each
// focused control is drawn with a ring in the accent colour around it (the window's ring,
// or the control's own), in the main window and in each window the app opens.
// Screenshots go to $SCREENSHOT_DIR; any QML warning fails the test.
#include "mainwindowfixture.h"
#include "playermodel.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "shownring.h"
#include "scenes.h"
#include "theme.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFocusRingWindow : public QObject
{
    Q_OBJECT

private:
    // Presses Tab until the focus has visited `steps` controls, checking at each that a
    // ring is drawn around the focused control, its own or the window's (what is wrong
    // goes to `problems`). Returns how many controls it visited.
    int tabThrough(QQuickWindow *window, const QString &id, int steps, QStringList &problems)
    {
        int visited = 0;
        for (int press = 0; press < steps * 2 && visited < steps; ++press) {
            pressKey(window, Qt::Key_Tab);
            QTest::qWait(150);
            QQuickItem *focused = window->activeFocusItem();
            if (!focused || focused == window->contentItem() || !focused->isVisible())
                continue;
            ++visited;
            const QString name = id + u": "_s + QString::fromLatin1(focused->metaObject()->className()) + u' '
                + focused->objectName();
            QQuickItem *ring = shownRing(window, focused);
            if (!ring) {
                problems << name + u" has the focus with no ring drawn"_s;
                continue;
            }
            if (ring != windowRingOf(window))
                continue; // its own ring
            if (!sceneRect(ring).contains(sceneRect(focused)))
                problems << name + u": the ring does not surround it"_s;
            const auto *border = ring->property("border").value<QObject *>();
            if (!border || border->property("color").value<QColor>() != Theme::blue())
                problems << name + u": the ring is not in the accent colour"_s;
        }
        return visited;
    }

    // What keeps the focused control and its ring from being seen whole: a part of the ring
    // outside a scrolling view that holds the control, or outside the window. Empty when
    // all of it shows.
    static QString hiddenPart(QQuickWindow *window, QQuickItem *focused)
    {
        QQuickItem *ring = shownRing(window, focused);
        if (!ring)
            return u"no ring drawn"_s;
        const QRectF drawn = sceneRect(ring);
        if (!drawn.contains(sceneRect(focused)))
            return u"the ring does not surround it"_s;
        for (QQuickItem *view : scrollersOf(focused)) {
            if (!sceneRect(view).contains(drawn)) {
                const auto r = sceneRect(view);
                return u"the ring at %1,%2 %3x%4 lies outside the view %5 at %6,%7 %8x%9"_s.arg(drawn.x()).arg(drawn.y())
                    .arg(drawn.width()).arg(drawn.height()).arg(view->objectName()).arg(r.x()).arg(r.y()).arg(r.width())
                    .arg(r.height());
            }
        }
        if (!QRectF(0, 0, window->width(), window->height()).contains(drawn))
            return u"the ring lies outside the window"_s;
        return {};
    }
    static bool holds(QQuickItem *outer, QQuickItem *item)
    {
        for (QQuickItem *p = item; p; p = p->parentItem()) {
            if (p == outer)
                return true;
        }
        return false;
    }
    // The Settings window, shown on the tab, with the keyboard focus on that tab's button.
    QQuickWindow *settingsOn(const QString &tab)
    {
        QSettings().setValue(u"settingsTab"_s, tab);
        if (!Scenes::shared().open(u"settings"_s))
            return nullptr;
        auto *window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"settings"_s));
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        window->requestActivate();
        if (!QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window; }))
            return nullptr;
        QQuickItem *button = findQuickItem(window->contentItem(), u"tab:"_s + tab);
        if (!button)
            return nullptr;
        // The keyboard's way there: a click on the tab, then Tab and Shift+Tab to its button.
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        pressKey(window, Qt::Key_Tab);
        QTest::qWait(100);
        button->forceActiveFocus(Qt::TabFocusReason);
        if (!QTest::qWaitFor([window, button] { return window->activeFocusItem() == button; }))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        openMainWindow(m_base, m_engine, m_window, DemoLibrary::defaultSongCount, OtherWindows::asInTheApp);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(800);
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::take())); }

    void cleanupTestCase()
    {
        closeMainWindow(m_base, m_engine);
    }

    // The start pill is the main window's first control: the first Tab from a window with
    // nothing focused reaches it, with its ring; the keys work it as a click does.
    void tabReachesTheStartPillFirst()
    {
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        m_window->contentItem()->forceActiveFocus();
        QTRY_COMPARE(m_window->activeFocusItem(), m_window->contentItem());

        pressKey(m_window, Qt::Key_Tab);
        QQuickItem *pill = findQuickItem(m_window->contentItem(), u"startControl"_s);
        QVERIFY(pill);
        QTRY_COMPARE(m_window->activeFocusItem(), pill);
        QQuickItem *ring = ownRingOf(pill);
        QVERIFY(ring);
        QTRY_VERIFY(ring->isVisible());
        QVERIFY(sceneRect(ring).contains(sceneRect(pill)));
        QCOMPARE(ring->property("border").value<QObject *>()->property("color").value<QColor>().rgb(), Theme::blue().rgb());
        // Only the pill's own ring, not the window's as well.
        QQuickItem *windowRing = windowRingOf(m_window);
        QTRY_VERIFY(!windowRing || !windowRing->isVisible());
        QTest::qWait(300);
        QVERIFY(saveScreenshot(m_window, m_shots, u"focus-start-pill.png"_s));

        // Shift+Tab goes round to the window's last control; Tab comes back to the pill.
        pressKey(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(m_window->activeFocusItem() != pill);
        pressKey(m_window, Qt::Key_Tab);
        QTRY_COMPARE(m_window->activeFocusItem(), pill);

        // The column toggle stands before the pill but comes right after it: Tab reaches
        // it, with the window's ring, and goes on to the search button; Shift+Tab walks
        // the same way back.
        QQuickItem *toggle = findQuickItem(m_window->contentItem(), u"columnToggle"_s);
        QQuickItem *search = findQuickItem(m_window->contentItem(), u"searchButton"_s);
        QVERIFY(toggle && search);
        pressKey(m_window, Qt::Key_Tab);
        QTRY_COMPARE(m_window->activeFocusItem(), toggle);
        QTRY_VERIFY(windowRing = windowRingOf(m_window));
        QTRY_VERIFY(windowRing->isVisible());
        QTRY_VERIFY(sceneRect(windowRing).contains(sceneRect(toggle)));
        QVERIFY(saveScreenshot(m_window, m_shots, u"focus-column-toggle.png"_s));
        pressKey(m_window, Qt::Key_Tab);
        QTRY_COMPARE(m_window->activeFocusItem(), search);
        pressKey(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(m_window->activeFocusItem(), toggle);
        pressKey(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(m_window->activeFocusItem(), pill);

        // Space and Return each do what a click on the pill does in its state: with a song
        // playing, Space starts (waiting for the song's end), Return then starts at once.
        QObject *control = pill->property("control").value<QObject *>();
        QVERIFY(control);
        QCOMPARE(control->property("state").toString(), u"start"_s);
        const QString id = m_base->model->tracks().cbegin().key();
        m_base->standIn->withModel([&id](PlayerModel &player) {
            const int slot = player.librarySlotsWithPersistentID(id).value(0, -1);
            player.playPlaylist(player.libraryPlaylistID(), player.trackAtSlot(slot).databaseID);
        });
        pressKey(m_window, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(control->property("state").toString(), u"waiting"_s, 15000);
        QCOMPARE(m_window->activeFocusItem(), pill);
        pressKey(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(control->property("state").toString(), u"feeding"_s, 15000);
    }

    void tabDrawsTheRing_data()
    {
        QTest::addColumn<QString>("id");
        for (const char *id : {"main", "settings", "crowd", "vibes", "vibePilot", "mini", "guruDiscover", "years",
                               "help", "about"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }
    void tabDrawsTheRing()
    {
        QFETCH(QString, id);
        QQuickWindow *window = m_window;
        if (id != u"main") {
            QVERIFY2(Scenes::shared().open(id), qPrintable(id));
            window = qobject_cast<QQuickWindow *>(Scenes::shared().window(id));
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTest::qWait(400);

        QStringList problems;
        const int visited = tabThrough(window, id, 6, problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY2(visited > 0 || id == u"about", qPrintable(id + u": Tab reached no control"_s));
        QTest::qWait(300);
        QVERIFY(saveScreenshot(window, m_shots, u"focus-ring-"_s + id + u".png"_s));

        if (window != m_window)
            window->close();
        QTest::qWait(200);
    }

    // Keyboard only, Tab walks through a settings pane taller than the window: each control
    // it reaches is scrolled into view with its whole ring.
    void tabKeepsTheFocusInView_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<int>("stops");
        QTest::newRow("Vibe Lookup") << u"Vibe Lookup"_s << u"vibeLookupPane"_s << 13;
        QTest::newRow("Library") << u"Library"_s << u"libraryPane"_s << 9;
    }
    void tabKeepsTheFocusInView()
    {
        QFETCH(QString, tab);
        QFETCH(QString, pane);
        QFETCH(int, stops);
        QQuickWindow *window = settingsOn(tab);
        QVERIFY(window);
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = findQuickItem(window->contentItem(), pane)) && page->isVisible());
        QVERIFY(page->inherits("QQuickFlickable"));
        page->setProperty("contentY", 0);
        QVERIFY2(page->property("contentHeight").toReal() > page->height() + 100, "the pane scrolls");

        QStringList problems;
        int visited = 0;
        qreal lowest = 0;
        for (int press = 0; press < 60; ++press) {
            pressKey(window, Qt::Key_Tab);
            QTest::qWait(120);
            QQuickItem *focused = window->activeFocusItem();
            if (!focused || !holds(page, focused)) {
                if (visited > 0)
                    break; // out of the pane again
                continue;
            }
            ++visited;
            lowest = std::max(lowest, page->property("contentY").toReal());
            const QString name = u"%1 stop %2 (%3 %4)"_s.arg(tab).arg(visited)
                .arg(QString::fromLatin1(focused->metaObject()->className()), focused->objectName());
            QString hidden;
            // The ring follows a scrolled control within a frame or two.
            (void)QTest::qWaitFor([&] { return (hidden = hiddenPart(window, focused)).isEmpty(); }, 2000);
            if (!hidden.isEmpty())
                problems << name + u": "_s + hidden;
            QVERIFY(saveScreenshot(window, m_shots, u"focus-in-view-%1-%2.png"_s.arg(pane).arg(visited, 2, 10, QChar(u'0'))));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY2(visited >= stops, qPrintable(u"%1 stops in the pane"_s.arg(visited)));
        QVERIFY2(lowest > 100, "the pane scrolled down to its lower controls");
        window->close();
        QTest::qWait(200);
    }

    // Page Down and Page Up scroll the pane by a page, from a control in it and from the
    // tab bar alike; Home-side and end-side stops hold.
    void pageKeysScrollThePane_data()
    {
        QTest::addColumn<bool>("fromThePane");
        QTest::newRow("focus on a control of the pane") << true;
        QTest::newRow("focus on the tab bar") << false;
    }
    void pageKeysScrollThePane()
    {
        QFETCH(bool, fromThePane);
        QQuickWindow *window = settingsOn(u"Library"_s);
        QVERIFY(window);
        QQuickItem *page = nullptr;
        QTRY_VERIFY((page = findQuickItem(window->contentItem(), u"libraryPane"_s)) && page->isVisible());
        page->setProperty("contentY", 0);
        if (fromThePane) {
            for (int press = 0; press < 20 && !holds(page, window->activeFocusItem()); ++press)
                pressKey(window, Qt::Key_Tab);
            QVERIFY(holds(page, window->activeFocusItem()));
            QTRY_COMPARE(page->property("contentY").toReal(), 0.0);
        }
        const qreal end = page->property("contentHeight").toReal() - page->height();
        QVERIFY(end > page->height());

        pressKey(window, Qt::Key_PageDown);
        QTRY_VERIFY(page->property("contentY").toReal() > page->height() / 2);
        QVERIFY(page->property("contentY").toReal() < page->height());
        QVERIFY(saveScreenshot(window, m_shots, u"focus-page-down-%1.png"_s.arg(fromThePane ? u"pane"_s : u"tabs"_s)));
        for (int press = 0; press < 10; ++press)
            pressKey(window, Qt::Key_PageDown);
        QTRY_COMPARE(page->property("contentY").toReal(), end);
        pressKey(window, Qt::Key_PageUp);
        QTRY_VERIFY(page->property("contentY").toReal() < end - page->height() / 2);
        for (int press = 0; press < 10; ++press)
            pressKey(window, Qt::Key_PageUp);
        QTRY_COMPARE(page->property("contentY").toReal(), 0.0);
        // A control scrolled out of sight draws no ring over the tab bar.
        if (fromThePane) {
            pressKey(window, Qt::Key_PageDown);
            QTRY_VERIFY(page->property("contentY").toReal() > page->height() / 2);
            QTest::qWait(300);
            QQuickItem *ring = windowRingOf(window);
            QQuickItem *own = ownRingOf(window->activeFocusItem());
            const QRectF pane = sceneRect(page).adjusted(-6, -6, 6, 6);
            for (QQuickItem *drawn : {ring, own}) {
                if (!drawn || !drawn->isVisible())
                    continue;
                // What of the ring shows: the part inside every item that clips it.
                QRectF shows = sceneRect(drawn);
                for (QQuickItem *p = drawn->parentItem(); p; p = p->parentItem()) {
                    if (p->clip())
                        shows = shows.intersected(sceneRect(p));
                }
                QVERIFY2(shows.isEmpty() || pane.contains(shows), "the ring of a control scrolled away shows outside the pane");
            }
            QVERIFY(saveScreenshot(window, m_shots, u"focus-page-down-away.png"_s));
        }
        window->close();
        QTest::qWait(200);
    }

    // In the library search, Down from the field and from row to row highlights the row it
    // reaches (and scrolls to it), with the keyboard focus on that row; Up goes back, and up
    // from the first row to the field.
    void searchArrowsHighlightARow()
    {
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        pressKey(m_window, Qt::Key_F, Qt::ControlModifier);
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = findQuickItem(m_window->contentItem(), u"librarySearchField"_s)) && field->isVisible());
        QQuickItem *results = findQuickItem(m_window->contentItem(), u"librarySearchResults"_s);
        QVERIFY(results);
        auto *text = field->property("field").value<QQuickItem *>();
        QVERIFY(text);
        QTRY_VERIFY(text->hasActiveFocus());
        // Typed: a query that finds more songs than the list shows at once.
        for (const QString &query : {u"an"_s, u"in"_s, u"er"_s, u"on"_s, u"e"_s}) {
            pressKey(m_window, Qt::Key_A, Qt::ControlModifier);
            pressKey(m_window, Qt::Key_Backspace);
            for (const QChar c : query)
                QTest::keyClick(m_window, c.toLatin1());
            if (QTest::qWaitFor([results] { return results->property("count").toInt() >= 12; }, 1000))
                break;
        }
        QVERIFY(results->property("count").toInt() >= 12);
        QTest::qWait(200);

        const auto rowAt = [results](int index) -> QQuickItem * {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(results, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            return row;
        };
        const auto highlighted = [&] {
            QList<int> rows;
            for (int i = 0; i < results->property("count").toInt(); ++i) {
                if (QQuickItem *row = rowAt(i); row && row->property("highlighted").toBool())
                    rows << i;
            }
            return rows;
        };
        // The row is highlighted, its highlight drawn and wholly inside the list, and the
        // keyboard focus is on one of its controls.
        const auto checkRow = [&](int index) {
            QTRY_COMPARE(highlighted(), QList<int>{index});
            QQuickItem *row = rowAt(index);
            QVERIFY(row);
            QQuickItem *mark = findQuickItem(row, u"searchRowHighlight"_s);
            QVERIFY(mark);
            QVERIFY(mark->isVisible() && mark->opacity() > 0);
            QVERIFY(mark->property("color").value<QColor>().alpha() > 0 || mark->property("border").value<QObject *>()->property("width").toReal() > 0);
            QTRY_VERIFY(sceneRect(results).contains(sceneRect(mark)));
            QVERIFY(holds(row, m_window->activeFocusItem()));
        };
        pressKey(m_window, Qt::Key_Down);
        checkRow(0);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(300);
        QVERIFY(saveScreenshot(m_window, m_shots, u"focus-search-row-0.png"_s));
        pressKey(m_window, Qt::Key_Down);
        checkRow(1);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(300);
        QVERIFY(saveScreenshot(m_window, m_shots, u"focus-search-row-1.png"_s));
        for (int i = 2; i <= 10; ++i) {
            pressKey(m_window, Qt::Key_Down);
            checkRow(i);
            if (QTest::currentTestFailed())
                return;
        }
        QTest::qWait(300);
        QVERIFY(saveScreenshot(m_window, m_shots, u"focus-search-row-10.png"_s));
        pressKey(m_window, Qt::Key_Up);
        checkRow(9);
        if (QTest::currentTestFailed())
            return;
        for (int i = 8; i >= 0; --i)
            pressKey(m_window, Qt::Key_Up);
        checkRow(0);
        if (QTest::currentTestFailed())
            return;
        pressKey(m_window, Qt::Key_Up);
        QTRY_VERIFY(text->hasActiveFocus());
        QTRY_VERIFY(highlighted().isEmpty());
        pressKey(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!field->isVisible());
    }

    // A focused header button acts on Return, Enter and Space alike, as the desktop's do.
    void headerButtonsActOnTheirKeys_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<int>("key");
        for (const auto &[name, key] : {std::pair{"Return", Qt::Key_Return}, std::pair{"Enter", Qt::Key_Enter},
                                        std::pair{"Space", Qt::Key_Space}}) {
            QTest::newRow(qPrintable(u"Help, "_s + QString::fromLatin1(name))) << u"helpButton"_s << u"help"_s << int(key);
            QTest::newRow(qPrintable(u"Settings, "_s + QString::fromLatin1(name))) << u"settingsButton"_s << u"settings"_s << int(key);
        }
    }
    void headerButtonsActOnTheirKeys()
    {
        QFETCH(QString, button);
        QFETCH(QString, opens);
        QFETCH(int, key);
        if (QWindow *open = Scenes::shared().window(opens))
            open->close();
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        QQuickItem *target = findQuickItem(m_window->contentItem(), button);
        QVERIFY(target && target->isEnabled());
        // Reached by Tab from the control before it.
        QQuickItem *before = target->nextItemInFocusChain(false);
        QVERIFY(before);
        before->forceActiveFocus(Qt::TabFocusReason);
        pressKey(m_window, Qt::Key_Tab);
        QTRY_COMPARE(m_window->activeFocusItem(), target);
        QTest::qWait(200);
        QVERIFY(saveScreenshot(m_window, m_shots, u"focus-header-"_s + button + u".png"_s));
        pressKey(m_window, Qt::Key(key));
        QWindow *opened = nullptr;
        QTRY_VERIFY((opened = Scenes::shared().window(opens)) && opened->isVisible());
        opened->close();
        QTest::qWait(200);
    }

    // Help opened from its header button by the keyboard, then closed: the main window is
    // active again with the keyboard focus on the button, and the ring is drawn round it
    // (the window and the button's own outline alike), so Return and Space act on what is seen.
    void ringComesBackAfterHelpCloses()
    {
        if (QWindow *open = Scenes::shared().window(u"help"_s))
            open->close();
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        QQuickItem *button = findQuickItem(m_window->contentItem(), u"helpButton"_s);
        QVERIFY(button && button->isEnabled());
        QQuickItem *before = button->nextItemInFocusChain(false);
        QVERIFY(before);
        before->forceActiveFocus(Qt::TabFocusReason);
        pressKey(m_window, Qt::Key_Tab);
        QTRY_COMPARE(m_window->activeFocusItem(), button);
        QTRY_VERIFY(button->property("visualFocus").toBool());
        pressKey(m_window, Qt::Key_Return);
        QWindow *help = nullptr;
        QTRY_VERIFY((help = Scenes::shared().window(u"help"_s)) && help->isVisible());
        // The desktop gives Help the keyboard, and the main window goes to the background.
        help->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), help);
        QTRY_VERIFY(!m_window->isActive());
        help->close();
        // And back to the main window when Help goes.
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        QTRY_COMPARE(m_window->activeFocusItem(), button);
        QTRY_VERIFY(button->property("visualFocus").toBool());
        QQuickItem *ring = windowRingOf(m_window);
        QTRY_VERIFY((ring = windowRingOf(m_window)) && ring->isVisible());
        QTRY_VERIFY(sceneRect(ring).contains(sceneRect(button)));
        QTest::qWait(200);
        QVERIFY(saveScreenshot(m_window, m_shots, u"focus-help-button-after-help.png"_s));
        // The ring shows what the keys act on.
        pressKey(m_window, Qt::Key_Space);
        QTRY_VERIFY((help = Scenes::shared().window(u"help"_s)) && help->isVisible());
        help->close();
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
    }

    // While the main window is in the background its focus rests on no control, and no
    // ring is drawn round the window itself.
    void noRingWhileInTheBackground()
    {
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        QQuickItem *button = findQuickItem(m_window->contentItem(), u"settingsButton"_s);
        QVERIFY(button);
        button->forceActiveFocus(Qt::TabFocusReason);
        pressKey(m_window, Qt::Key_Tab);
        pressKey(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(m_window->activeFocusItem(), button);
        QVERIFY(Scenes::shared().open(u"help"_s));
        QWindow *help = Scenes::shared().window(u"help"_s);
        QVERIFY(help);
        QTRY_VERIFY(help->isVisible());
        help->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), help);
        QTRY_VERIFY(m_window->activeFocusItem() != button);
        QQuickItem *ring = windowRingOf(m_window);
        QTRY_VERIFY(!ring || !ring->isVisible());
        help->close();
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        QTRY_COMPARE(m_window->activeFocusItem(), button);
        QTRY_VERIFY((ring = windowRingOf(m_window)) && ring->isVisible());
    }

private:
    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestFocusRingWindow>(argc, argv, u"TavorinFocusRingTest"_s);
}

#include "tst_focusringwindow.moc"
