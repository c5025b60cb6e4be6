// Where the keyboard focus goes when what took it goes away. A menu, popover or sheet opened
// from the keyboard (Tab to its button, Space or Return) and closed by Escape or by a choice
// gives the focus back to its button, ring shown, and the next Tab goes on to the control
// after it; opened by a click, it gives the focus back without drawing a ring where there
// was none. A tool window closed (its Close button, Ctrl+W) leaves the main window in front,
// and the app's keys work there at once. The app model with the Music stand-in and the web
// stand-in's catalogue, the main window and the tool windows under Xvfb; screenshots go to
// $SCREENSHOT_DIR, and any warning fails.
#include "../guru/guruwindowtest.h"
#include "shownring.h"

#include "featureusage.h"

#include <QGuiApplication>

#include <functional>

using namespace Qt::StringLiterals;

class TestFocusReturnWindow : public GuruWindowTest
{
    Q_OBJECT

    // How a test names an item: its objectName, or its kind and text.
    static QString nameOf(const QQuickItem *item, const QQuickWindow *window)
    {
        if (!item)
            return u"nothing"_s;
        if (item == window->contentItem())
            return u"the window itself (no control)"_s;
        if (!item->objectName().isEmpty())
            return item->objectName();
        const QString text = item->property("text").toString();
        return QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0)
            + (text.isEmpty() ? QString() : u" \""_s + text + u'"');
    }
    // Whether the item shows that it has the keyboard focus: its ring, its own or the window's.
    bool ringOn(QQuickWindow *window, QQuickItem *item)
    {
        return settleUntil([&] {
            QQuickItem *ring = shownRing(window, item);
            return ring && ring->isVisible() && sceneRect(ring).contains(sceneRect(item).adjusted(1, 1, -1, -1));
        }, PatientWaits::limitMs());
    }
    // The window's control the test starts from, shown, enabled and at rest. Some lie in a
    // pane that a tab shows, or come once the window has its data.
    QQuickItem *opener(QQuickWindow *window, const QString &name)
    {
        if (name == "vibeWebSearch"_L1 || name == "editBalance"_L1)
            click(window, u"tab:Vibe Lookup"_s);
        else if (name == "resetCounts"_L1)
            click(window, u"tab:Library"_s);
        // Find Original Years looks up the whole library: its likeliest songs are none here.
        for (QObject *view : window->findChildren<QObject *>()) {
            if (name == "lookUpYears"_L1 && view->inherits("OriginalYearsView"))
                view->setProperty("scope", view->property("scopes").toStringList().constLast());
        }
        QQuickItem *found = nullptr;
        settleUntil([&] {
            if (name == "vibeWebSearch"_L1)
                found = findQuickItem(item(window, name), u"menuButton"_s);
            else if (name == "editBalance"_L1)
                found = findQuickItem(item(window, u"vibeSpendBar"_s), name);
            else
                found = item(window, name);
            // A control the window holds more than once (the share button of the column and
            // of This song): the one on show.
            const std::function<void(QQuickItem *)> shownOne = [&](QQuickItem *at) {
                if (at->objectName() == name && at->isVisible())
                    found = at;
                for (QQuickItem *child : at->childItems()) {
                    if (!(found && found->isVisible()))
                        shownOne(child);
                }
            };
            if (found && !found->isVisible())
                shownOne(window->contentItem());
            return found && found->isVisible() && found->isEnabled() && found->width() > 0;
        });
        return found;
    }
    QStringList m_table;

private slots:
    void initTestCase()
    {
        setUpWindows("focusreturn");
        Scenes::shared().adopt(u"main"_s, m_main);
        QVERIFY(Scenes::shared().commands());
        // The reset sheet asks only while there are counts to reset.
        FeatureUsage::shared().record(FeatureID::miniPlayer);
    }
    void init() { failOnAnyWarning(); }
    void cleanup()
    {
        for (const QString &id : {u"guruDiscover"_s, u"vibes"_s, u"settings"_s, u"help"_s, u"years"_s, u"vibePilot"_s}) {
            if (QQuickWindow *w = scene(id))
                w->close();
        }
        settle(200); // a warning the closed windows would print has its chance to come
        const QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
    void cleanupTestCase()
    {
        if (!m_table.isEmpty())
            qInfo().noquote() << "Where the focus went:\n" + m_table.join(u'\n');
        tearDownWindows();
    }

    // Every menu, popover and sheet, opened from the keyboard and closed by Escape and by a
    // choice: the focus is back on its button, ring shown, and Tab goes on from there.
    void keyboardOpenedPopupGivesTheFocusBack_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("openerName");
        QTest::addColumn<int>("openKey");
        // "escape", "first" (the item a menu has chosen as it opens) or a button of the popup.
        QTest::addColumn<QString>("close");
        const auto row = [](const char *window, const char *what, const char *opener, const char *close) {
            const QString how = QString::fromLatin1(close);
            QTest::addRow("%s, %s, %s", window, what, how == "escape"_L1 ? "Escape" : "a choice")
                << QString::fromLatin1(window) << QString::fromLatin1(opener)
                << int(how == "escape"_L1 ? Qt::Key_Space : Qt::Key_Return) << how;
        };
        row("vibes", "age menu", "newnessMenu", "escape");
        row("vibes", "age menu", "newnessMenu", "first");
        row("vibes", "rating menu", "ratingMenu", "escape");
        row("vibes", "rating menu", "ratingMenu", "first");
        row("vibes", "credit pill's popover", "balancePill", "escape");
        row("vibes", "credit pill's popover", "balancePill", "vibeLookupSettings");
        row("guruDiscover", "library search popover", "guruStar", "escape");
        row("guruDiscover", "stars menu", "starsPill", "escape");
        row("guruDiscover", "stars menu", "starsPill", "first");
        row("guruDiscover", "era menu", "eraPill", "escape");
        row("guruDiscover", "era menu", "eraPill", "first");
        row("guruDiscover", "length menu", "lengthPill", "escape");
        row("guruDiscover", "length menu", "lengthPill", "first");
        row("guruDiscover", "Save as Playlist sheet", "saveAsPlaylist", "escape");
        row("guruDiscover", "Save as Playlist sheet", "saveAsPlaylist", "cancelSave");
        row("settings", "web search menu", "vibeWebSearch", "escape");
        row("settings", "web search menu", "vibeWebSearch", "first");
        row("settings", "balance editor", "editBalance", "escape");
        row("settings", "reset counts sheet", "resetCounts", "escape");
        row("settings", "reset counts sheet", "resetCounts", "cancel");
        row("years", "look-up confirmation sheet", "lookUpYears", "escape");
        row("years", "look-up confirmation sheet", "lookUpYears", "cancelLookUp");
        row("main", "app menu", "appMenuButton", "escape");
        row("main", "volume popover", "volumeButton", "escape");
        row("main", "share menu", "shareButton", "escape");
        row("main", "share menu", "shareButton", "first");
    }
    void keyboardOpenedPopupGivesTheFocusBack()
    {
        QFETCH(QString, window);
        QFETCH(QString, openerName);
        QFETCH(int, openKey);
        QFETCH(QString, close);
        QQuickWindow *w = openScene(window);
        QVERIFY2(w, qPrintable(window));
        if (window == "guruDiscover"_L1) {
            m_window = w;
            resizeWindow(1180, 860);
            if (openerName == "saveAsPlaylist"_L1 && !item(u"saveAsPlaylist"_s)->isEnabled())
                discoverAndShow();
            if (QTest::currentTestFailed())
                return;
        }
        QQuickItem *button = opener(w, openerName);
        QVERIFY2(button, qPrintable(u"no "_s + openerName + u" to open from"_s));

        // Tab to the button from the control before it in the window's chain. (Where Tab
        // leads elsewhere, the focus is put on it as Tab puts it, and the table says so.)
        QQuickItem *before = button->nextItemInFocusChain(false);
        QVERIFY(before && before != button);
        before->forceActiveFocus(Qt::TabFocusReason);
        pressKey(w, Qt::Key_Tab);
        QString reached;
        if (!settleUntil([&] { return w->activeFocusItem() == button; }, 3000)) {
            reached = u" (Tab from "_s + nameOf(before, w) + u" led to "_s + nameOf(w->activeFocusItem(), w) + u')';
            button->forceActiveFocus(Qt::TabFocusReason);
        }
        // The control after it: where Tab goes from it.
        pressKey(w, Qt::Key_Tab);
        (void)settleUntil([&] { return w->activeFocusItem() && w->activeFocusItem() != button; }, PatientWaits::limitMs());
        QQuickItem *after = w->activeFocusItem();
        QVERIFY(after && after != button);
        button->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY2(settleUntil([&] { return w->activeFocusItem() == button; }, PatientWaits::limitMs()),
                 qPrintable(u"the focus stays on "_s + nameOf(w->activeFocusItem(), w) + u" after Tab went to "_s + nameOf(after, w)));
        QVERIFY2(ringOn(w, button), qPrintable(u"no ring round "_s + openerName + u": "_s
                                               + (shownRing(w, button) ? u"the ring is elsewhere"_s : u"none shows"_s)));

        // Opened from the keyboard.
        const QList<QObject *> already = openPopups(w);
        pressKeyOn(button, Qt::Key(openKey));
        QObject *popup = nullptr;
        QVERIFY2(settleUntil([&] {
                     for (QObject *p : openPopups(w)) {
                         if (!already.contains(p))
                             popup = p;
                     }
                     return popup != nullptr;
                 }),
                 "nothing opened");
        // The keys are the popup's once the focus is inside it.
        auto *popupItem = popup->property("popupItem").value<QQuickItem *>();
        (void)settleUntil([&] {
            for (QQuickItem *f = w->activeFocusItem(); f; f = f->parentItem()) {
                if (f == popupItem)
                    return true;
            }
            return false;
        }, PatientWaits::limitMs());

        if (close == "escape"_L1) {
            pressKeyIn(w, popup, Qt::Key_Escape);
        } else if (close == "first"_L1) {
            // Opened by a key, the menu has an item chosen already: its first, or a choice
            // menu's item of the value held.
            QVERIFY(settleUntil([&] { return popup->property("currentIndex").toInt() >= 0; }, PatientWaits::limitMs()));
            pressKeyIn(w, popup, Qt::Key_Return);
        } else {
            QQuickItem *choice = nullptr;
            auto *content = popup->property("contentItem").value<QQuickItem *>();
            QVERIFY(settleUntil([&] { return (choice = findQuickItem(content, close)) && choice->isVisible() && choice->isEnabled(); }));
            choice->forceActiveFocus(Qt::TabFocusReason);
            pressKey(w, Qt::Key_Space);
        }
        QVERIFY2(settleUntil([&] { return !popup->property("visible").toBool(); }), "it did not close");
        // A choice that opens another window (Settings) leaves this one behind it.
        if (close == "vibeLookupSettings"_L1) {
            QVERIFY(settleUntil([] { return scene(u"settings"_s) && scene(u"settings"_s)->isVisible(); }));
            scene(u"settings"_s)->close();
            QVERIFY(activate(w));
        }
        (void)settleUntil([&] { return w->activeFocusItem() == button && ringOn(w, button); }, PatientWaits::limitMs());
        QQuickItem *focused = w->activeFocusItem();
        const bool ring = focused == button && ringOn(w, button);
        m_table << u"%1 | %2 | %3 | focus on %4%5%6"_s.arg(window, QString::fromUtf8(QTest::currentDataTag()).section(u", "_s, 1, 1),
                                                          close == "escape"_L1 ? u"Escape"_s : u"choice ("_s + close + u')',
                                                          nameOf(focused, w), ring ? u", ring shown"_s : u", no ring"_s, reached);
        if (close == "escape"_L1 && openerName == "newnessMenu"_L1)
            QVERIFY(saveScreenshot(w, m_shots, u"focusreturn-vibes-age-menu-closed.png"_s));
        if (close == "escape"_L1 && openerName == "lookUpYears"_L1)
            QVERIFY(saveScreenshot(w, m_shots, u"focusreturn-years-look-up-closed.png"_s));
        QVERIFY2(focused == button,
                 qPrintable(u"the focus went to "_s + nameOf(focused, w) + u", not back to "_s + openerName));
        QVERIFY2(ring, "the button has the focus but shows no ring");
        pressKey(w, Qt::Key_Tab);
        const QString next = nameOf(w->activeFocusItem(), w);
        m_table.last() += u", next Tab: "_s + next;
        QVERIFY2(settleUntil([&] { return w->activeFocusItem() == after; }, PatientWaits::limitMs()),
                 qPrintable(u"the next Tab went to "_s + nameOf(w->activeFocusItem(), w) + u", not to "_s + nameOf(after, w)));
    }

    // Opened by a click, a popup draws no ring in the window; closed by Escape, it gives the
    // focus back to what had it (the button, when the click gave it the focus), and the
    // key shows it with its ring: the keys are in use from Escape on.
    void clickOpenedPopupDrawsNoRing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("openerName");
        QTest::newRow("vibes, age menu") << u"vibes"_s << u"newnessMenu"_s;
        QTest::newRow("vibes, credit pill's popover") << u"vibes"_s << u"balancePill"_s;
        QTest::newRow("guruDiscover, length menu") << u"guruDiscover"_s << u"lengthPill"_s;
        QTest::newRow("main, volume popover") << u"main"_s << u"volumeButton"_s;
    }
    void clickOpenedPopupDrawsNoRing()
    {
        QFETCH(QString, window);
        QFETCH(QString, openerName);
        QQuickWindow *w = openScene(window);
        QVERIFY(w);
        if (window == "guruDiscover"_L1) {
            m_window = w;
            resizeWindow(1180, 860);
        }
        QQuickItem *button = opener(w, openerName);
        QVERIFY(button);
        // The focus on the control before it, as a click puts it there: no ring.
        QQuickItem *before = button->nextItemInFocusChain(false);
        QVERIFY(before);
        before->forceActiveFocus(Qt::MouseFocusReason);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, w->height() - 2));
        settle(100);
        QQuickItem *had = w->activeFocusItem();
        const QList<QObject *> already = openPopups(w);
        click(w, openerName == "vibeWebSearch"_L1 ? u"menuButton"_s : openerName);
        QObject *popup = nullptr;
        QVERIFY(settleUntil([&] {
            for (QObject *p : openPopups(w)) {
                if (!already.contains(p))
                    popup = p;
            }
            return popup != nullptr;
        }));
        const bool takesClicks = (button->property("focusPolicy").toInt() & Qt::ClickFocus) != 0;
        // A ring the click should not draw has its chance to show.
        settle(200);
        QQuickItem *clicked = w->activeFocusItem();
        QVERIFY2(!shownRing(w, clicked), qPrintable(u"a ring is drawn round "_s + nameOf(clicked, w) + u" after a click"_s));
        pressKey(w, Qt::Key_Escape);
        QVERIFY(settleUntil([&] { return !popup->property("visible").toBool(); }));
        QQuickItem *const expected = takesClicks ? button : had;
        (void)settleUntil([&] { return w->activeFocusItem() == expected; }, PatientWaits::limitMs());
        QQuickItem *focused = w->activeFocusItem();
        m_table << u"%1 | %2 (clicked) | Escape | focus on %3%4"_s.arg(window, QString::fromUtf8(QTest::currentDataTag()).section(u", "_s, 1, 1),
                                                                 nameOf(focused, w),
                                                                 shownRing(w, focused) ? u", ring shown"_s : u", no ring"_s);
        QCOMPARE(nameOf(focused, w), nameOf(takesClicks ? button : had, w));
        if (focused != w->contentItem())
            QVERIFY2(ringOn(w, focused), "Escape gave the focus back with no ring");
    }

    // Guru Discover opened again for another song while a list found for the song before is
    // on show: the seed card shows over the dimmed list, and the focus leaves the control
    // that had it (the footer's Play, reached by Tab) for the card's Discover, ring and all.
    // Return discovers for the new song; it plays nothing, and asks nothing about Up Next.
    void seedCardTakesTheFocusFromTheOldList()
    {
        QQuickWindow *w = openScene(u"guruDiscover"_s);
        QVERIFY(w);
        m_window = w;
        resizeWindow(1180, 860);
        GuruDiscoverView *guru = view();
        QVERIFY(guru);
        guru->setAutoDiscover(false);
        if (engine().list().isEmpty() || engine().poolIsForOtherSeeds())
            discoverAndShow();
        if (QTest::currentTestFailed())
            return;
        QQuickItem *play = nullptr;
        QVERIFY(settleUntil([&] { return (play = item(u"play"_s)) && play->isVisible() && play->isEnabled(); }));
        // Tab to Play, as a person reaches it.
        QQuickItem *before = play->nextItemInFocusChain(false);
        QVERIFY(before);
        before->forceActiveFocus(Qt::TabFocusReason);
        pressKey(w, Qt::Key_Tab);
        QVERIFY(settleUntil([&] { return w->activeFocusItem() == play; }, PatientWaits::limitMs()));
        QVERIFY(ringOn(w, play));

        // Ctrl+W, another song plays, Ctrl+G.
        pressKey(w, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return !w->isVisible(); }));
        QVERIFY(settleUntil([&] { return QGuiApplication::focusWindow() == m_main; }, PatientWaits::limitMs()));
        playSong(9);
        QVERIFY(settleUntil([&] { return m_f->h.model->nowPlaying() && m_f->h.model->nowPlaying()->id == ModelHarness::idOf(9); }));
        pressKey(m_main, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return w->isVisible() && QGuiApplication::focusWindow() == w; }));
        QQuickItem *card = nullptr;
        QVERIFY2(settleUntil([&] { return (card = item(u"seedContextCard"_s)) && card->isVisible(); }), "no seed card");
        QQuickItem *discover = item(u"discoverNewSeed"_s);
        QVERIFY(discover);
        (void)settleUntil([&] { return w->activeFocusItem() == discover && ringOn(w, discover); }, PatientWaits::limitMs());
        settle(400);
        QVERIFY(saveScreenshot(w, m_shots, u"focusreturn-guru-seed-card.png"_s));
        QQuickItem *focused = w->activeFocusItem();
        m_table << u"guruDiscover | opened again over a dimmed list | Ctrl+G | focus on %1%2"_s.arg(
            nameOf(focused, w), shownRing(w, focused) ? u", ring shown"_s : u", no ring"_s);
        QVERIFY2(focused == discover, qPrintable(u"the focus stayed on "_s + nameOf(focused, w)));
        QVERIFY2(ringOn(w, discover), "Discover has the focus but shows no ring");

        // Tab reaches no card or row of the dimmed list.
        QQuickItem *results = item(u"results"_s);
        QVERIFY(results);
        for (int press = 0; press < 12; ++press) {
            pressKey(w, Qt::Key_Tab);
            QQuickItem *now = w->activeFocusItem();
            bool inCard = false;
            bool inResults = false;
            for (QQuickItem *p = now; p; p = p->parentItem()) {
                inCard = inCard || p == card;
                inResults = inResults || p == results;
            }
            QVERIFY2(!inResults || inCard, qPrintable(u"Tab reached "_s + nameOf(now, w) + u" in the dimmed list"_s));
        }
        discover->forceActiveFocus(Qt::TabFocusReason);

        // Return: a discovery for the new song, and Music is not asked to play the old list.
        const QStringList old = [&] {
            QStringList ids;
            for (const DiscoverCandidate &c : engine().list())
                ids << c.song.id;
            return ids;
        }();
        pressKey(w, Qt::Key_Return);
        QVERIFY2(settleUntil([&] { return engine().isWorking() || !engine().poolIsForOtherSeeds(); }, PatientWaits::limitMs()),
                 qPrintable(u"Return did not discover; pending: "_s + guru->pendingAction()));
        QVERIFY2(guru->pendingAction().isEmpty(), qPrintable(u"Return asked to "_s + guru->pendingAction()));
        QVERIFY(pump([&] { return !engine().isWorking(); }));
        QVERIFY(!engine().poolIsForOtherSeeds());
        Q_UNUSED(old);
    }

    // A tool window closed from its Close button or by Ctrl+W leaves the main window in front,
    // and the app's keys work at once: Ctrl+G opens Guru Discover without a click.
    void closedWindowLeavesTheMainWindowInFront_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("how");
        QTest::newRow("Guru Discover, its footer's Close") << u"guruDiscover"_s << u"close"_s;
        QTest::newRow("Guru Discover, Ctrl+W") << u"guruDiscover"_s << u"Ctrl+W"_s;
        QTest::newRow("Look Up Vibes, Ctrl+W") << u"vibes"_s << u"Ctrl+W"_s;
        QTest::newRow("Original Years, its Close") << u"years"_s << u"closeYears"_s;
        QTest::newRow("Settings, Ctrl+W") << u"settings"_s << u"Ctrl+W"_s;
        QTest::newRow("Help, Ctrl+W") << u"help"_s << u"Ctrl+W"_s;
    }
    void closedWindowLeavesTheMainWindowInFront()
    {
        QFETCH(QString, window);
        QFETCH(QString, how);
        QVERIFY(activate(m_main));
        QQuickWindow *w = openScene(window);
        QVERIFY(w);
        if (how == "Ctrl+W"_L1) {
            pressKey(w, Qt::Key_W, Qt::ControlModifier);
        } else {
            QQuickItem *button = nullptr;
            QVERIFY(settleUntil([&] { return (button = item(w, how)) && button->isVisible() && button->isEnabled(); }));
            button->forceActiveFocus(Qt::TabFocusReason);
            pressKey(w, Qt::Key_Space);
        }
        QVERIFY2(settleUntil([&] { return !w->isVisible(); }), "the window stayed open");
        const bool mainInFront = settleUntil([&] { return QGuiApplication::focusWindow() == m_main; }, PatientWaits::limitMs());
        QWindow *front = QGuiApplication::focusWindow();
        m_table << u"%1 | closed by %2 | | front: %3"_s.arg(window, how, front ? front->objectName() + u" \""_s + front->title() + u'"' : u"no window"_s);
        QVERIFY2(mainInFront, qPrintable(u"in front: "_s + (front ? front->title() : u"no window"_s)));
        if (QQuickWindow *guru = scene(u"guruDiscover"_s))
            guru->close();
        QVERIFY(settleUntil([&] { return QGuiApplication::focusWindow() == m_main; }, PatientWaits::limitMs()));
        // Where a person's key goes: the window in front.
        QWindow *keys = QGuiApplication::focusWindow();
        QVERIFY(keys);
        QTest::keyClick(keys, Qt::Key_G, Qt::ControlModifier);
        QVERIFY2(settleUntil([] { return scene(u"guruDiscover"_s) && scene(u"guruDiscover"_s)->isVisible(); }),
                 "Ctrl+G opened nothing");
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestFocusReturnWindow>(argc, argv, u"Tavorin"_s, true);
}

#include "tst_focusreturnwindow.moc"
