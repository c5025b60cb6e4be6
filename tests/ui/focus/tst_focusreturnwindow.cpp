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
#include "focusrings.h"

#include <QGuiApplication>
#include <QKeySequence>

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
    // The control to press: the first that takes Tab in the named item, or named so (other
    // than the one to leave).
    static QQuickItem *toPress(QQuickWindow *w, const QString &pressed, const QQuickItem *leave = nullptr)
    {
        QQuickItem *target = nullptr;
        const QList<QQuickItem *> shownOnes = visibleItems(w, pressed);
        QQuickItem *root = shownOnes.isEmpty() ? nullptr : shownOnes.constFirst();
        const std::function<void(QQuickItem *)> look = [&](QQuickItem *at) {
            if (target || !at->isVisible())
                return;
            if (at != leave && at->activeFocusOnTab() && at->isEnabled() && at->width() > 0
                && (root || at->objectName().startsWith(pressed)))
                target = at;
            for (QQuickItem *child : at->childItems())
                look(child);
        };
        look(root ? root : w->contentItem());
        return target;
    }
    QStringList m_table;

    // The named control with the focus and its ring, put there by the keys (Tab away and
    // Shift+Tab back); null, the test failed, where it could not be.
    QQuickItem *ringedByKeys(QQuickWindow *w, const QString &name)
    {
        QQuickItem *control = opener(w, name);
        if (!control) {
            QTest::qFail(qPrintable(u"no "_s + name), __FILE__, __LINE__);
            return nullptr;
        }
        QTest::keyClick(w, Qt::Key_Shift);
        control->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Tab);
        QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
        if (!settleUntil([&] { return w->activeFocusItem() == control; }) || !ringOn(w, control)) {
            QTest::qFail(qPrintable(name + u" has not the focus with its ring after Tab and Shift+Tab"_s), __FILE__, __LINE__);
            return nullptr;
        }
        return control;
    }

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
        // Back to it by Shift+Tab: the user's own key, so that Return works it.
        pressKey(w, Qt::Key_Backtab, Qt::ShiftModifier);
        if (!settleUntil([&] { return w->activeFocusItem() == button; }, 3000))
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
        // The keys are the popup's once the focus is inside it: each key below waits for that.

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
    // focus to the window's default action where it has one (what Return does), else back to
    // the button (the click gave it the focus), and the key shows it with its ring: the keys
    // are in use from Escape on.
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
        // A ring the click should not draw has its chance to show.
        settle(200);
        QQuickItem *clicked = w->activeFocusItem();
        QVERIFY2(!shownRing(w, clicked), qPrintable(u"a ring is drawn round "_s + nameOf(clicked, w) + u" after a click"_s));
        pressKey(w, Qt::Key_Escape);
        QVERIFY(settleUntil([&] { return !popup->property("visible").toBool(); }));
        // The pressed button took the focus; Escape gives it to the window's default action,
        // where it has one (what Return does), else back to the button.
        auto *def = w->property("defaultButton").value<QQuickItem *>();
        QQuickItem *const expected = def && def->isEnabled() ? def : button;
        (void)settleUntil([&] { return w->activeFocusItem() == expected; }, PatientWaits::limitMs());
        QQuickItem *focused = w->activeFocusItem();
        m_table << u"%1 | %2 (clicked) | Escape | focus on %3%4"_s.arg(window, QString::fromUtf8(QTest::currentDataTag()).section(u", "_s, 1, 1),
                                                                 nameOf(focused, w),
                                                                 shownRing(w, focused) ? u", ring shown"_s : u", no ring"_s);
        QCOMPARE(nameOf(focused, w), nameOf(expected, w));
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

    // Return in Guru Discover does what the window shows as its default (Discover, or Search
    // Further once a list for the seed is on show) unless the user's own keys put the focus on
    // another button. A control that goes away with the focus hands it to that default, never
    // to Close or Clear; a default disabled while its search runs gets it once the search
    // ends. The ring shows only while the last input was a key.
    void guruReturnDoesTheDefault_data()
    {
        QTest::addColumn<QString>("act");
        QTest::newRow("seed card's Discover by Return") << u"seed card"_s;
        QTest::newRow("Clear by Space") << u"clear"_s;
        QTest::newRow("Discover clicked, no key since") << u"discover clicked"_s;
        QTest::newRow("sheet answered by Return after New Picks clicked") << u"sheet"_s;
    }
    void guruReturnDoesTheDefault()
    {
        QFETCH(QString, act);
        // Each case has a seed of its own, a list found for another on show.
        static int song = 20;
        song += 4;
        QQuickWindow *w = openScene(u"guruDiscover"_s);
        QVERIFY(w);
        m_window = w;
        resizeWindow(1180, 860);
        view()->setAutoDiscover(false);
        QVERIFY(pump([&] { return !engine().isWorking(); }));
        if (engine().list().isEmpty())
            discoverAndShow();
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return !w->isVisible(); }));
        playSong(song);
        QVERIFY(settleUntil([&] { return m_f->h.model->nowPlaying() && m_f->h.model->nowPlaying()->id == ModelHarness::idOf(song); }));
        QVERIFY(openScene(u"guruDiscover"_s) == w);
        QQuickItem *card = nullptr;
        QVERIFY2(settleUntil([&] { return (card = item(u"seedContextCard"_s)) && card->isVisible(); }), "no seed card");
        QQuickItem *discover = item(u"discoverButton"_s);
        QVERIFY(discover);
        const auto found = [&] {
            return !engine().isWorking() && !engine().list().isEmpty() && !engine().poolIsForOtherSeeds()
                && discover->isEnabled();
        };
        QString how;
        if (act == "seed card"_L1) {
            QQuickItem *cardDiscover = item(u"discoverNewSeed"_s);
            QVERIFY(cardDiscover);
            QTest::keyClick(w, Qt::Key_Tab);
            cardDiscover->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY(settleUntil([&] { return w->activeFocusItem() == cardDiscover; }));
            QTest::keyClick(w, Qt::Key_Return);
            QVERIFY2(pump(found), qPrintable(engine().statusText()));
            how = u"Return on the card's Discover"_s;
        } else {
            click(u"discoverNewSeed"_s);
            QVERIFY2(pump(found), qPrintable(engine().statusText()));
        }
        if (act == "clear"_L1) {
            QQuickItem *clear = nullptr;
            QVERIFY(settleUntil([&] { return (clear = item(u"clear"_s)) && clear->isVisible() && clear->isEnabled(); }));
            QQuickItem *before = clear->nextItemInFocusChain(false);
            QVERIFY(before);
            QTest::keyClick(w, Qt::Key_Shift);
            before->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(w, Qt::Key_Tab);
            QVERIFY(settleUntil([&] { return w->activeFocusItem() == clear; }));
            QTest::keyClick(w, Qt::Key_Space);
            QVERIFY(settleUntil([&] { return engine().list().isEmpty(); }));
            how = u"Space on Clear"_s;
        } else if (act == "discover clicked"_L1) {
            // A ring on Clear by the keys first; then the mouse, and no key since.
            QQuickItem *clear = item(u"clear"_s);
            QVERIFY(clear);
            QTest::keyClick(w, Qt::Key_Tab);
            clear->forceActiveFocus(Qt::TabFocusReason);
            QVERIFY(ringOn(w, clear));
            const int ring = engine().ring();
            click(u"discoverButton"_s);
            QVERIFY2(pump([&] { return engine().ring() > ring && found(); }), qPrintable(engine().statusText()));
            how = u"Search Further clicked"_s;
        } else if (act == "sheet"_L1) {
            QQuickItem *picks = item(u"newPicks"_s);
            QVERIFY(picks);
            if (!picks->isEnabled())
                QSKIP("no songs in reserve for New Picks");
            click(u"newPicks"_s);
            click(u"saveAsPlaylist"_s);
            QVERIFY(settleUntil([&] { return view()->askingName(); }));
            settle(300);
            QTest::keyClick(w, Qt::Key_Return);
            // A sheet that asks before the save (about Apple Music) is answered by Return too.
            QVERIFY2(pump([&] {
                         if (!view()->askingName() && !openPopups(w).isEmpty() && view()->busy().isEmpty())
                             QTest::keyClick(w, Qt::Key_Return);
                         return !view()->askingName() && view()->busy().isEmpty() && openPopups(w).isEmpty();
                     }, 30000),
                     "the sheet stayed");
            how = u"New Picks clicked, the save sheet answered by Return"_s;
        }
        settle(400);
        QQuickItem *focused = w->activeFocusItem();
        const bool ring = shownRing(w, focused) != nullptr;
        m_table << u"guruDiscover | %1 | focus on %2%3"_s.arg(how.isEmpty() ? u"Discover clicked"_s : how, nameOf(focused, w),
                                                            ring ? u", ring shown"_s : u", no ring"_s);
        QVERIFY2(focused != item(u"close"_s) && focused != item(u"clear"_s),
                 qPrintable(u"the focus went to "_s + nameOf(focused, w)));
        if (act == "discover clicked"_L1)
            QVERIFY2(!ring, qPrintable(u"a ring is drawn round "_s + nameOf(focused, w) + u" with no key since the click"_s));
        else
            QVERIFY2(focused == discover && ringOn(w, discover),
                     qPrintable(u"after a key, the focus is on "_s + nameOf(focused, w) + (ring ? u" with"_s : u" without"_s)
                                + u" a ring, not on the window's default"_s));
        QVERIFY(saveScreenshot(w, m_shots, u"focusreturn-guru-default-%1.png"_s.arg(QString(act).replace(u' ', u'-'))));

        // Return: the default's search, the window open, the list kept.
        const int ring0 = engine().ring();
        const bool wasEmpty = engine().list().isEmpty();
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY2(w->isVisible(), "Return closed Guru Discover");
        QVERIFY2(pump([&] { return (engine().ring() > ring0 || (wasEmpty && !engine().list().isEmpty())) && !engine().isWorking(); }, 30000),
                 qPrintable(u"Return did not search; the list holds %1"_s.arg(engine().list().size())));
        QVERIFY(!engine().list().isEmpty());

        if (act == "clear"_L1) {
            // And again once Ctrl+G opens the window for another song.
            QQuickItem *clear = item(u"clear"_s);
            QVERIFY(clear);
            QTest::keyClick(w, Qt::Key_Tab);
            clear->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(w, Qt::Key_Space);
            QVERIFY(settleUntil([&] { return engine().list().isEmpty(); }));
            QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
            QVERIFY(settleUntil([&] { return !w->isVisible(); }));
            QVERIFY(settleUntil([&] { return QGuiApplication::focusWindow() == m_main; }, 5000));
            playSong(song + 1);
            QVERIFY(settleUntil([&] { return m_f->h.model->nowPlaying() && m_f->h.model->nowPlaying()->id == ModelHarness::idOf(song + 1); }));
            QTest::keyClick(m_main, Qt::Key_G, Qt::ControlModifier);
            QVERIFY(settleUntil([&] { return w->isVisible() && QGuiApplication::focusWindow() == w; }));
            settle(400);
            QTest::keyClick(w, Qt::Key_Return);
            QVERIFY2(w->isVisible(), "Return closed Guru Discover opened again");
            QVERIFY2(pump([&] { return !engine().list().isEmpty() && !engine().isWorking(); }, 30000), "Return did not discover");
        }
    }

    // A control the pointer presses takes the keyboard focus, as a desktop's buttons do, and
    // shows no ring: the next key acts on it, not on the control the keys left the focus on.
    void pressedControlTakesTheFocus_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("keyed");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("main, this-song pill after the magnifier") << u"main"_s << u"searchButton"_s << u"songPill:"_s;
        QTest::newRow("years, a scope pill after Close") << u"years"_s << u"closeYears"_s << u"scopePills"_s;
        QTest::newRow("guruDiscover, a familiarity pill after Close") << u"guruDiscover"_s << u"close"_s << u"familiarityPills"_s;
    }
    void pressedControlTakesTheFocus()
    {
        QFETCH(QString, window);
        QFETCH(QString, keyed);
        QFETCH(QString, pressed);
        QQuickWindow *w = openScene(window);
        QVERIFY(w);
        QQuickItem *from = ringedByKeys(w, keyed);
        if (!from)
            return;
        QQuickItem *target = toPress(w, pressed, from);
        QVERIFY2(target, qPrintable(u"nothing to press in "_s + pressed));
        QTest::mouseMove(w, centreOf(target));
        QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(target));
        settle(300);
        QQuickItem *focused = w->activeFocusItem();
        m_table << u"%1 | %2 clicked after Tab to %3 | focus on %4%5"_s.arg(window, nameOf(target, w), keyed, nameOf(focused, w),
                                                                        shownRing(w, focused) ? u", ring shown"_s : u", no ring"_s);
        QVERIFY2(!shownRing(w, focused), qPrintable(u"a ring is drawn round "_s + nameOf(focused, w) + u" after a click"_s));
        QVERIFY2(focused == target, qPrintable(u"the focus stayed on "_s + nameOf(focused, w)));
        // Space works the pressed control: no popup opens from the one the keys had left.
        const QList<QObject *> already = openPopups(w);
        QTest::keyClick(w, Qt::Key_Space);
        settle(300);
        QVERIFY2(openPopups(w).size() <= already.size(), "Space opened a popup of the control the keys had left");
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(2, w->height() - 2));
        if (!openPopups(w).isEmpty())
            QTest::keyClick(w, Qt::Key_Escape);
    }

    // A key right after a click is the last input: the control that has the focus then shows
    // its ring, whether the window's own key took it (Return doing the default action) or the
    // clicked control did (Space).
    void keyAfterAClickShowsTheRing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<int>("key");
        QTest::newRow("guruDiscover, Auto clicked, then Return") << u"guruDiscover"_s << u"autoDiscover"_s << int(Qt::Key_Return);
        QTest::newRow("years, a scope pill clicked, then Return") << u"years"_s << u"scopePills"_s << int(Qt::Key_Return);
        QTest::newRow("guruDiscover, a familiarity pill clicked, then Space") << u"guruDiscover"_s << u"familiarityPills"_s
                                                                              << int(Qt::Key_Space);
    }
    void keyAfterAClickShowsTheRing()
    {
        QFETCH(QString, window);
        QFETCH(QString, pressed);
        QFETCH(int, key);
        QQuickWindow *w = openScene(window);
        QVERIFY(w);
        m_window = w;
        if (window == "guruDiscover"_L1) {
            view()->setAutoDiscover(false);
            QVERIFY(pump([&] { return !engine().isWorking(); }));
        }
        QQuickItem *target = toPress(w, pressed);
        QVERIFY2(target, qPrintable(u"nothing to press in "_s + pressed));
        QTest::mouseMove(w, centreOf(target));
        QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(target));
        QVERIFY(settleUntil([&] { return w->activeFocusItem() == target; }));
        QVERIFY2(!shownRing(w, target), "a ring is drawn after the click");
        QTest::keyClick(w, Qt::Key(key));
        QQuickItem *focused = nullptr;
        const bool ring = settleUntil([&] {
            focused = w->activeFocusItem();
            QQuickItem *shown = focused ? shownRing(w, focused) : nullptr;
            return shown && shown->isVisible() && sceneRect(shown).contains(sceneRect(focused).adjusted(1, 1, -1, -1));
        }, PatientWaits::limitMs());
        m_table << u"%1 | %2 clicked, then %3 | focus on %4%5"_s.arg(window, nameOf(target, w), QKeySequence(key).toString(),
                                                                   nameOf(focused, w), ring ? u", ring shown"_s : u", no ring"_s);
        QVERIFY(saveScreenshot(w, m_shots, u"focusreturn-key-after-click-%1.png"_s.arg(QTest::currentDataTag()).replace(u' ', u'-').remove(u',')));
        QVERIFY2(ring, qPrintable(u"no ring round "_s + nameOf(focused, w) + u" after the key"_s));
        // What the key started ends before the window closes.
        if (window == "guruDiscover"_L1) {
            view()->setAutoDiscover(false);
            QVERIFY(pump([&] { return !engine().isWorking(); }, 30000));
        }
        for (int i = 0; i < 3 && !openPopups(w).isEmpty(); ++i) {
            QTest::keyClick(w, Qt::Key_Escape);
            settle(200);
        }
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

    // A sheet whose page takes Return for its default (Done, Get Started) opened while the
    // keys are in use puts them on that default's button, its ring showing what Return does;
    // opened by the mouse the focus rests on the page, no ring drawn. Return closes it either way.
    void sheetOpenedByAKeyRingsItsDefault_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("button");
        QTest::newRow("Edit Names by Return on its button") << u"editNames"_s << true << u"done"_s;
        QTest::newRow("Edit Names by a click") << u"editNames"_s << false << u"done"_s;
        QTest::newRow("Unavailable Songs after a key") << u"unavailable"_s << true << u"doneUnavailable"_s;
        QTest::newRow("Delete 1★ Songs after a key") << u"deleteOneStar"_s << true << u"doneOneStar"_s;
        QTest::newRow("Delete 1★ Songs after a click") << u"deleteOneStar"_s << false << u"doneOneStar"_s;
        QTest::newRow("Welcome after a key") << u"welcome"_s << true << u"getStarted"_s;
    }
    void sheetOpenedByAKeyRingsItsDefault()
    {
        QFETCH(QString, sheet);
        QFETCH(bool, byKey);
        QFETCH(QString, button);
        QQuickWindow *w = openScene(u"main"_s);
        QVERIFY(w);
        AppModel &model = *m_f->h.model;
        if (sheet == "editNames"_L1) {
            if (byKey) {
                QVERIFY(ringedByKeys(w, u"editNames"_s));
                QTest::keyClick(w, Qt::Key_Return);
            } else {
                QQuickItem *opener = item(w, u"editNames"_s);
                QVERIFY(opener);
                QTest::mouseMove(w, centreOf(opener));
                QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(opener));
            }
        } else {
            if (byKey)
                QVERIFY(ringedByKeys(w, u"startControl"_s));
            else
                QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() - 4));
            if (sheet == "unavailable"_L1)
                model.setShowingUnavailable(true);
            else if (sheet == "deleteOneStar"_L1)
                model.setShowingDeleteOneStar(true);
            else
                model.setShowingWelcome(true);
        }
        QQuickItem *done = nullptr;
        QVERIFY2(settleUntil([&] { return (done = item(w, button)) && FocusRings::seen(done) && done->isEnabled(); }),
                 qPrintable(sheet + u" did not open"_s));
        // The sheet's enter transition ends before it hands on its focus.
        (void)settleUntil([&] {
            QQuickItem *now = w->activeFocusItem();
            return byKey ? now == done && ringOn(w, done) : now && FocusRings::wholeInside(now);
        });
        QVERIFY(saveScreenshot(w, screenshotFolder(), u"sheet-opened-%1-%2.png"_s.arg(sheet, byKey ? u"by-key"_s : u"by-mouse"_s)));
        QQuickItem *focused = w->activeFocusItem();
        m_table << u"%1 opened %2 | focus on %3%4"_s.arg(sheet, byKey ? u"after a key"_s : u"by the mouse"_s, nameOf(focused, w),
                                                           shownRing(w, focused) ? u", ring shown"_s : u", no ring"_s);
        if (byKey) {
            QVERIFY2(focused == done, qPrintable(u"the focus is on "_s + nameOf(focused, w)));
            QVERIFY2(ringOn(w, done), "no ring on the sheet's default");
        } else {
            QVERIFY2(FocusRings::wholeInside(focused), qPrintable(u"the focus is on "_s + nameOf(focused, w)));
            QVERIFY2(!shownRing(w, focused), "a ring after the mouse");
        }
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY2(settleUntil([&] { return openPopups(w).isEmpty(); }), "Return did not close the sheet");
        if (sheet == "welcome"_L1)
            model.setShowingWelcome(false);
    }

    // A window closed with a ring on a control and opened again by the mouse (a menu's choice
    // clicked) shows no ring: the last input was the pointer's. The next key shows it. The
    // focus goes to the window's default action (or rests on the window while it is
    // disabled), not back to Close.
    void reopenedByTheMouseShowsNoRing_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::newRow("Find Original Years, Close") << u"years"_s << u"closeYears"_s;
        QTest::newRow("Guru Discover, Close") << u"guruDiscover"_s << u"close"_s;
    }
    void reopenedByTheMouseShowsNoRing()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QQuickWindow *w = openScene(window);
        QVERIFY(w);
        QQuickItem *keyed = ringedByKeys(w, control);
        if (!keyed)
            return;
        QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
        QVERIFY(settleUntil([&] { return !w->isVisible(); }));
        QVERIFY(activate(m_main));
        // A click in the main window, then the window opened again as a menu's choice opens it.
        QTest::mouseClick(m_main, Qt::LeftButton, {}, QPoint(2, m_main->height() - 2));
        settle(200);
        QVERIFY(openScene(window) == w);
        settle(300);
        QQuickItem *focused = w->activeFocusItem();
        m_table << u"%1 | opened again by the mouse after a ring on %2 | focus on %3%4"_s.arg(
            window, control, nameOf(focused, w), shownRing(w, focused) ? u", ring shown"_s : u", no ring"_s);
        QVERIFY2(!shownRing(w, focused), qPrintable(u"a ring is drawn round "_s + nameOf(focused, w) + u" with no key since the click"_s));
        QVERIFY2(focused != keyed, qPrintable(u"the focus is back on "_s + nameOf(focused, w) + u", not on the window's default action"_s));
        QVERIFY(saveScreenshot(w, m_shots, u"focusreturn-reopened-by-mouse-%1.png"_s.arg(window)));
        // The next key shows the ring again.
        QTest::keyClick(w, Qt::Key_Tab);
        QVERIFY2(ringOn(w, w->activeFocusItem()), qPrintable(u"no ring round "_s + nameOf(w->activeFocusItem(), w) + u" after Tab"_s));
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestFocusReturnWindow>(argc, argv, u"Tavorin"_s, true);
}

#include "tst_focusreturnwindow.moc"
