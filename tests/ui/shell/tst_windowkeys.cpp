// The app's window keys from every window, whatever is open in it: Ctrl+W closes the window
// in front with its popover, menu or sheet (a sheet that asks for a decision is cancelled:
// nothing it asks for is done) and leaves the main window open; Ctrl+Z and Ctrl+Shift+Z
// step the app's edits from every window while a text field keeps its own. The app model
// with the Music stand-in and the web stand-in's catalogue, the main window and the tool
// windows under Xvfb; any warning fails.
#include "../guru/guruwindowtest.h"

#include "featureusage.h"
#include "infoviews.h"
#include "miniplayerwindows.h"
#include "mini/miniplayerview.h"
#include "vibes/lookupvibescontrols.h"
#include "vibes/vibepilotview.h"
#include "care/originalyearsview.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

class TestWindowKeys : public GuruWindowTest
{
    Q_OBJECT

    AppModel &model() const { return *m_f->h.model; }
    static QQuickWindow *scene(const QString &id) { return qobject_cast<QQuickWindow *>(Scenes::shared().window(id)); }
    static bool shown(QQuickWindow *window) { return window && window->isVisible(); }

    // The window in front and holding the keys, as after a person's click on it.
    bool activate(QQuickWindow *window)
    {
        window->requestActivate();
        return settleUntil([window] { return QGuiApplication::focusWindow() == window; });
    }
    QQuickWindow *openScene(const QString &id)
    {
        if (id == "mini"_L1)
            MiniPlayerWindows::open();
        else if (id == "guruDiscover"_L1)
            Scenes::shared().commands()->trigger(id); // as Ctrl+G: the playing song is the seed
        else if (!Scenes::shared().open(id))
            return nullptr;
        QQuickWindow *window = nullptr;
        if (!settleUntil([&] { return shown(window = scene(id)); }) || !QTest::qWaitForWindowExposed(window) || !activate(window))
            return nullptr;
        settle(300);
        return window;
    }
    // A popup of the window by name, open and at rest. An open popup's item lies in the
    // window's overlay, which finds it where the QObject tree does not: a card made by a
    // view's delegate has no QObject parent, so its menu is not among the window's children.
    QObject *openPopup(QQuickWindow *window, const QString &name)
    {
        QObject *popup = nullptr;
        // Each card has a menu of that name: the open one.
        settleUntil([&] {
            QList<QObject *> candidates = window->findChildren<QObject *>(name);
            for (QQuickItem *layer : window->contentItem()->childItems()) {
                if (!layer->inherits("QQuickOverlay"))
                    continue;
                for (QQuickItem *popupItem : layer->childItems()) {
                    if (QObject *candidate = popupItem->parent(); candidate && candidate->objectName() == name)
                        candidates << candidate;
                }
            }
            for (QObject *candidate : std::as_const(candidates)) {
                if (candidate->property("opened").toBool())
                    popup = candidate;
            }
            return popup != nullptr;
        });
        return popup && popup->property("opened").toBool() ? popup : nullptr;
    }
    // A row of the window tables: the window and what is open (or focused) in it.
    static void row(const char *window, const char *what)
    {
        QTest::addRow("%s, %s", window, what) << QString::fromUtf8(window) << QString::fromUtf8(what);
    }
    // The first open popup of the window of a kind ("QQuickMenu", "QQuickPopup"), waited for.
    QObject *openPopupOfKind(QQuickWindow *window, const char *kind)
    {
        QObject *popup = nullptr;
        settleUntil([&] {
            for (QObject *candidate : window->findChildren<QObject *>()) {
                if (candidate->inherits(kind) && candidate->property("opened").toBool())
                    popup = candidate;
            }
            return popup != nullptr;
        });
        return popup;
    }
    // The key, sent where a person's key goes: the window holding the keys (a menu in a
    // window of its own holds them while it is open).
    static void press(const QKeySequence &key)
    {
        QWindow *front = QGuiApplication::focusWindow();
        QVERIFY(front);
        const QKeyCombination combination = key[0];
        QTest::keyClick(front, combination.key(), combination.keyboardModifiers());
    }
    Stars playingStars() const { return model().tracks().value(model().nowPlaying()->id).stars(); }
    // Every window but the main one closed, the main window in front with nothing over it.
    void backToMain()
    {
        for (const QString &id : {u"guruDiscover"_s, u"vibes"_s, u"settings"_s, u"help"_s, u"years"_s, u"vibePilot"_s,
                                  u"crowd"_s, u"about"_s}) {
            if (QQuickWindow *w = scene(id))
                w->close();
        }
        if (MiniPlayerWindows::miniShowing() || m_main->visibility() == QWindow::Minimized)
            MiniPlayerWindows::backToMainWindow();
        model().setShowingWelcome(false);
        m_main->showNormal();
        QVERIFY(activate(m_main));
        QVERIFY(settleUntil([&] { return !modalSheetUp(m_main); }));
    }

private slots:
    void initTestCase()
    {
        setUpWindows("windowkeys");
        // The main window, known as the app knows it: the mini player goes back to it.
        Scenes::shared().adopt(u"main"_s, m_main);
        QVERIFY(Scenes::shared().commands());
    }
    void init() { failOnAnyWarning(); }
    void cleanup()
    {
        backToMain();
        const QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }
    void cleanupTestCase() { tearDownWindows(); }

    // Ctrl+W with a popover, a menu or a sheet open closes the window with it; a sheet that
    // asks for a decision goes as its Cancel. The main window stays.
    void closeWithWhatIsOpen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("open");
        row("guruDiscover", "nothing");
        row("guruDiscover", "library search popover");
        row("guruDiscover", "length menu");
        row("guruDiscover", "Save as Playlist sheet");
        row("guruDiscover", "card's actions menu");
        row("vibes", "nothing");
        row("vibes", "Song Info, its title field typed in");
        row("vibes", "Song Info after a click on read-only text");
        row("vibes", "balance popover");
        row("vibes", "look-up confirmation sheet");
        row("settings", "nothing");
        row("settings", "balance editor popover");
        row("settings", "web search menu");
        row("settings", "reset confirmation sheet");
        row("help", "nothing");
        row("help", "page text clicked");
        row("years", "nothing");
        row("years", "look-up confirmation sheet");
        row("vibePilot", "run confirmation sheet");
        row("crowd", "nothing");
        row("mini", "nothing");
        row("mini", "window options menu");
        row("main", "Song Info");
        row("main", "nothing");
    }
    void closeWithWhatIsOpen()
    {
        QFETCH(QString, window);
        QFETCH(QString, open);
        const QString songID = model().nowPlaying()->id;
        const QString title = model().tracks().value(songID).title;
        QQuickWindow *w = window == "main"_L1 ? m_main : openScene(window);
        QVERIFY2(w, qPrintable(window));
        if (window == "guruDiscover"_L1 && open != "nothing"_L1) {
            m_window = w;
            resizeWindow(1180, 860);
            if (open.contains("card"_L1) || open.contains("Save"_L1))
                discoverAndShow();
            if (QTest::currentTestFailed())
                return;
        }

        QPointer<QObject> popup;       // what is open, when it is a popup of the window
        QWindow *menuWindow = nullptr; // what is open, when it is a menu in a window of its own
        std::function<bool()> nothingDone = [] { return true; };
        if (open == "library search popover"_L1) {
            click(w, u"guruStar"_s);
            popup = openPopup(w, u"librarySearch"_s);
        } else if (open == "card's actions menu"_L1) {
            // The first card, faded and slid in, right-clicked where the pointer rests on it.
            QQuickItem *card = item(w, u"card:"_s + listIDs().constFirst());
            QVERIFY(card);
            QQuickItem *title = findQuickItem(card, u"cardTitle"_s);
            QVERIFY(title && waitAtRest(title));
            QTest::mouseMove(w, centreOf(card));
            settle(150);
            QTest::mouseClick(w, Qt::RightButton, {}, centreOf(card));
            popup = openPopup(w, u"songActions"_s);
            QVERIFY(popup);
            QCOMPARE(popup->property("songID").toString(), listIDs().constFirst());
            // Its entries, read as it opened, on show.
            QVERIFY(settleUntil([&] {
                QQuickItem *playNext = item(w, u"action:playNext"_s);
                return playNext && playNext->isVisible();
            }));
        } else if (open == "length menu"_L1) {
            click(w, u"lengthPill"_s);
            popup = openPopupOfKind(w, "QQuickMenu");
        } else if (open == "Save as Playlist sheet"_L1) {
            click(w, u"saveAsPlaylist"_s);
            popup = openPopup(w, u"saveSheet"_s);
            nothingDone = [this] { return !view()->property("askingName").toBool() && view()->property("pendingAction").toString().isEmpty(); };
        } else if (open.startsWith("Song Info"_L1)) {
            InfoViews::shared().openSongInfo(songID, window == "main"_L1 ? item(w, u"cover"_s) : w->contentItem());
            popup = openPopup(w, u"songInfo"_s);
            QVERIFY(popup);
            if (open.contains("title"_L1)) {
                QQuickItem *field = nullptr;
                QVERIFY(settleUntil([&] { return (field = item(w, u"field:title"_s)) && waitAtRest(field); }));
                QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(field));
                QVERIFY(settleUntil([&] { return field->hasActiveFocus(); }));
                QTest::keyClick(w, Qt::Key_X);
                QTest::keyClick(w, Qt::Key_Y);
                QVERIFY(field->property("text").toString().endsWith("xy"_L1));
                // Cancelled: what was typed is not written.
                nothingDone = [this, songID, title] { return model().tracks().value(songID).title == title; };
            } else if (open.contains("read-only"_L1)) {
                QQuickItem *readOnly = nullptr;
                QVERIFY(settleUntil([&] {
                    for (QQuickItem *candidate : popup->findChildren<QQuickItem *>()) {
                        if (candidate->inherits("QQuickTextEdit") && candidate->property("readOnly").toBool() && candidate->isVisible()
                            && candidate->width() > 4)
                            readOnly = candidate;
                    }
                    return readOnly != nullptr;
                }));
                QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(readOnly));
                QVERIFY(settleUntil([&] { return readOnly->hasActiveFocus(); }));
            }
        } else if (open == "balance popover"_L1) {
            click(w, u"balancePill"_s);
            popup = openPopup(w, u"balancePopover"_s);
        } else if (open == "look-up confirmation sheet"_L1 && window == "vibes"_L1) {
            auto *controls = w->findChild<LookUpVibesControls *>();
            QVERIFY(controls);
            controls->setConfirming(true);
            popup = openPopup(w, u"lookUpConfirm"_s);
            nothingDone = [controls] { return !controls->confirming() && !controls->running(); };
        } else if (open == "balance editor popover"_L1 || open == "web search menu"_L1) {
            click(w, u"tab:Vibe Lookup"_s);
            QQuickItem *pane = nullptr;
            QVERIFY(settleUntil([&] { return (pane = item(w, u"vibeLookupPane"_s)) && pane->isVisible(); }));
            if (open == "web search menu"_L1) {
                QQuickItem *button = findQuickItem(findQuickItem(pane, u"vibeWebSearch"_s), u"menuButton"_s);
                QVERIFY(button);
                QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(button));
                popup = openPopupOfKind(w, "QQuickPopup");
            } else {
                QQuickItem *edit = findQuickItem(findQuickItem(pane, u"vibeSpendBar"_s), u"editBalance"_s);
                QVERIFY(edit);
                // Below the pane's fold: pressed as the keyboard presses it.
                QMetaObject::invokeMethod(edit, "clicked");
                popup = openPopup(w, u"balanceEditor"_s);
            }
        } else if (open == "reset confirmation sheet"_L1) {
            FeatureUsage::shared().record(FeatureID::miniPlayer);
            click(w, u"tab:Library"_s);
            QQuickItem *reset = nullptr;
            QVERIFY(settleUntil([&] { return (reset = item(w, u"resetCounts"_s)) && reset->isVisible() && reset->isEnabled(); }));
            QMetaObject::invokeMethod(reset, "clicked");
            popup = openPopup(w, u"resetConfirmation"_s);
            nothingDone = [] { return !FeatureUsage::shared().log().uses.isEmpty(); };
        } else if (open == "page text clicked"_L1) {
            QQuickItem *page = item(w, u"pageScroll"_s);
            QVERIFY(page);
            QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(page));
            settle(200);
        } else if (open == "look-up confirmation sheet"_L1) {
            auto *years = w->findChild<OriginalYearsView *>();
            QVERIFY(years);
            years->setConfirming(true);
            popup = openPopup(w, u"yearsConfirm"_s);
            nothingDone = [years] { return !years->confirming() && !years->isBusy(); };
        } else if (open == "run confirmation sheet"_L1) {
            auto *pilot = w->findChild<VibePilotView *>();
            QVERIFY(pilot);
            pilot->setConfirming(true);
            popup = openPopup(w, u"pilotConfirmation"_s);
            nothingDone = [pilot] { return !pilot->confirming() && !pilot->running(); };
        } else if (open == "window options menu"_L1) {
            QTest::mouseClick(w, Qt::RightButton, {}, QPoint(w->width() / 2, 3));
            QVERIFY(settleUntil([&] {
                menuWindow = w->findChild<QWindow *>(u"windowOptions"_s);
                return menuWindow && menuWindow->isVisible();
            }));
            QVERIFY(settleUntil([&] { return QGuiApplication::focusWindow() == menuWindow; }));
        }
        QVERIFY2(open == "nothing"_L1 || open == "page text clicked"_L1 || popup || menuWindow, qPrintable(open));
        if (window == "guruDiscover"_L1 && open == "length menu"_L1)
            QVERIFY(saveScreenshot(w, m_shots, u"windowkeys-guru-length-menu-before.png"_s));
        if (open == "card's actions menu"_L1)
            QVERIFY(saveScreenshot(w, m_shots, u"windowkeys-guru-card-menu-before.png"_s));

        press(QKeySequence::Close);
        if (window == "main"_L1) {
            // The main window stays, and so does what is open in it.
            settle(600);
            QVERIFY(m_main->isVisible());
            QVERIFY(!popup || popup->property("opened").toBool());
            if (popup)
                QMetaObject::invokeMethod(popup, "close");
            return;
        }
        QVERIFY2(settleUntil([&] { return !w->isVisible(); }), "Ctrl+W left the window open");
        if (popup)
            QVERIFY2(!popup->property("visible").toBool(), "what was open stayed open in the closed window");
        if (menuWindow)
            QVERIFY(!menuWindow->isVisible());
        QVERIFY(settleUntil(nothingDone));
        if (window == "guruDiscover"_L1 && open == "length menu"_L1)
            QVERIFY(saveScreenshot(m_main, m_shots, u"windowkeys-guru-length-menu-after-main.png"_s));

        // Opened again, the window shows nothing of what was open.
        w = openScene(window);
        QVERIFY(w);
        if (popup)
            QVERIFY(!popup->property("visible").toBool());
        QVERIFY(!modalSheetUp(w));
    }

    // Ctrl+Z and Ctrl+Shift+Z step the app's edits from every window, over what is open in
    // it; a text field with the focus keeps them for its own text.
    void undoFromEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        row("mini", "stars");
        row("main", "nothing");
        row("vibes", "nothing");
        row("guruDiscover", "nothing");
        row("settings", "nothing");
        row("help", "search field");
        row("vibes", "Song Info's title field");
    }
    void undoFromEveryWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        const QString songID = model().nowPlaying()->id;
        model().setSelectedID(std::nullopt);
        model().rateSelection(2);
        QVERIFY(pump([&] { return playingStars() == Stars::two; }));
        QQuickWindow *w = window == "main"_L1 ? m_main : openScene(window);
        QVERIFY(w);
        // The rating changed in this window (with the mini's stars) or in the main window.
        if (focus == "stars"_L1) {
            auto *mini = w->findChild<MiniPlayerView *>();
            QVERIFY(mini && mini->property("songID").toString() == songID);
            mini->rate(4);
        } else {
            model().rateSelection(4);
        }
        QVERIFY(pump([&] { return playingStars() == Stars::four; }));
        QVERIFY(activate(w));

        QQuickItem *field = nullptr;
        if (focus == "search field"_L1) {
            field = item(w, u"helpSearch"_s)->property("field").value<QQuickItem *>();
        } else if (focus == "Song Info's title field"_L1) {
            InfoViews::shared().openSongInfo(songID, w->contentItem());
            QVERIFY(openPopup(w, u"songInfo"_s));
            QVERIFY(settleUntil([&] { return (field = item(w, u"field:title"_s)) && waitAtRest(field); }));
        }
        QString before;
        if (field) {
            QTest::mouseClick(w, Qt::LeftButton, {}, centreOf(field));
            QVERIFY(settleUntil([&] { return field->hasActiveFocus(); }));
            before = field->property("text").toString();
            QTest::keyClick(w, Qt::Key_Q);
            QTest::keyClick(w, Qt::Key_W);
            QCOMPARE(field->property("text").toString(), before + "qw"_L1);
        }

        press(QKeySequence::Undo);
        if (field) {
            // The field's own undo; the rating stays.
            QVERIFY(settleUntil([&] { return field->property("text").toString() != before + "qw"_L1; }));
            settle(500);
            runDue();
            QCOMPARE(playingStars(), Stars::four);
            if (focus.startsWith("Song Info"_L1))
                QMetaObject::invokeMethod(w->findChild<QObject *>(u"songInfo"_s), "close");
            else
                field->setProperty("text", QString());
            return;
        }
        QVERIFY2(pump([&] { return playingStars() == Stars::two; }, 20000), "Ctrl+Z did not undo the rating");
        press(QKeySequence::Redo);
        QVERIFY2(pump([&] { return playingStars() == Stars::four; }, 20000), "Ctrl+Shift+Z did not redo the rating");
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestWindowKeys>(argc, argv, u"Tavorin"_s, true);
}

#include "tst_windowkeys.moc"
