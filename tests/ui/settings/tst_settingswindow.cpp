// The Settings window and the mini player in the real app: the app shell on a private
// session bus with the Music stand-in program and its demo library, under Xvfb with
// OpenGL. Settings opens from the menu's shortcut on its remembered tab; in each pane one
// value is changed with the mouse and the running app follows it. The mini player opens
// from the this-song panel's thumbnail, plays, skips, rates, toggles a tag pill, opens an
// Up Next row's menu and goes back to the main window. Screenshots of every pane and of
// the mini player's states go to $SCREENSHOT_DIR; any QML warning fails.
#include "renderloop.h"
#include "../appprocess.h"
#include "../qmlwarnings.h"
#include "../quickitems.h"

#include "appmodel.h"
#include "appshell.h"
#include "backdropsettings.h"
#include "crowdfetcher.h"
#include "guidepanemodel.h"
#include "lastfm.h"
#include "featureusage.h"
#include "menucommands.h"
#include "miniplayersettings.h"
#include "miniplayerview.h"
#include "queuelogview.h"
#include "scenes.h"
#include "settingstabs.h"
#include "startcontrol.h"
#include "theme.h"
#include "uifonts.h"
#include "vibesettingsstore.h"
#include "vibespendbar.h"
#include "vibestore.h"

#include <QCoro/QCoroTask>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
}

class TestSettingsWindow : public QObject
{
    Q_OBJECT

    QDir m_shots;
    std::unique_ptr<AppShell> m_shell;

private:
    QQuickWindow *main() const { return m_shell->window(); }
    QQuickWindow *window(const QString &id) const { return qobject_cast<QQuickWindow *>(Scenes::shared().window(id)); }
    QQuickWindow *settings() const { return window(QStringLiteral("settings")); }
    QQuickWindow *mini() const { return window(QStringLiteral("mini")); }
    AppModel &model() const { return m_shell->model(); }

    // The visible item of that name (the first one shown, for names a list repeats).
    static QQuickItem *shown(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name && root->isVisible())
            return root;
        if (!root->isVisible())
            return nullptr;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = shown(child, name))
                return found;
        }
        return nullptr;
    }
    static QQuickItem *inside(QQuickItem *root, const QString &name) { return root ? shown(root, name) : nullptr; }
    QQuickItem *in(QQuickWindow *w, const QString &name) const { return shown(w->contentItem(), name); }

    // Scrolls a settings page so that the item is in view.
    void reveal(QQuickItem *target)
    {
        for (QQuickItem *p = target->parentItem(); p; p = p->parentItem()) {
            if (p->inherits("QQuickFlickable")) {
                const QRectF r = target->mapRectToItem(p, QRectF(0, 0, target->width(), target->height()));
                const qreal y = p->property("contentY").toReal();
                const qreal end = std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
                if (r.top() < 0 || r.bottom() > p->height())
                    p->setProperty("contentY", std::clamp<qreal>(y + r.top() - 60, 0, end));
                QTest::qWait(120);
                return;
            }
        }
    }
    void click(QQuickWindow *w, QQuickItem *target, Qt::MouseButton button = Qt::LeftButton, QPointF at = {-1, -1})
    {
        QVERIFY(target);
        QVERIFY2(target->isVisible() && target->isEnabled(), qPrintable(target->objectName()));
        reveal(target);
        const QPointF local = at.x() < 0 ? QPointF(target->width() / 2, target->height() / 2) : at;
        QTest::mouseClick(w, button, {}, target->mapToScene(local).toPoint());
        QTest::qWait(150);
    }
    // A segment of a picker row by its label.
    QQuickItem *segment(QQuickItem *row, const QString &label)
    {
        QQuickItem *picker = inside(row, QStringLiteral("picker"));
        if (!picker)
            return nullptr;
        QList<QQuickItem *> todo{picker};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->inherits("QQuickAbstractButton") && item->property("modelData").toMap().value(QStringLiteral("label")) == label)
                return item;
            todo << item->childItems();
        }
        return nullptr;
    }
    QQuickItem *switchOf(QQuickItem *row) { return inside(row, QStringLiteral("switch")); }
    // The menu window that is open now (the mini player's menus are windows of their own).
    static QQuickWindow *openMenu()
    {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && w->inherits("MenuWindow"))
                return qobject_cast<QQuickWindow *>(w);
        }
        return nullptr;
    }
    // The mini player is as tall as its content, and all of its content lies inside it.
    void miniFitsItsContent()
    {
        QTRY_COMPARE(mini()->height(), mini()->property("fitHeight").toInt());
        for (const QString &name : {QStringLiteral("miniTags"), QStringLiteral("miniUpNext")}) {
            QQuickItem *part = in(mini(), name);
            if (part && part->height() > 0)
                QVERIFY2(part->mapToScene(QPointF(0, part->height())).y() <= mini()->height(), qPrintable(name));
        }
    }
    // The main window in front, its dimming gone with the tool window.
    void focusMain()
    {
        main()->requestActivate();
        QTRY_VERIFY(main()->isActive());
        QTest::qWait(300);
    }
    void openTab(const QString &title)
    {
        click(settings(), in(settings(), QStringLiteral("tab:") + title));
        QTRY_COMPARE(QSettings().value(QStringLiteral("settingsTab")).toString(), title);
    }
    void shoot(QQuickWindow *w, const QString &file)
    {
        QTest::mouseMove(w, QPoint(w->width() - 6, w->height() - 6));
        QTest::qWait(450);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(image.save(m_shots.filePath(file)), qPrintable(m_shots.filePath(file)));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
    }
    void shootTop(QQuickWindow *w, QQuickItem *pageItem, const QString &file)
    {
        for (QQuickItem *p = pageItem; p; p = p->parentItem()) {
            if (p->inherits("QQuickFlickable")) {
                p->setProperty("contentY", 0);
                break;
            }
        }
        shoot(w, file);
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::install();
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        QSettings().setValue(QStringLiteral("settingsTab"), QStringLiteral("Mini Player"));
        startApp(m_shell);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(main()->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
    }

    void init() { QmlWarnings::list().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase()
    {
        stopApp(m_shell);
    }

    void settingsOpensFromTheMenuOnItsTab()
    {
        auto *commands = main()->findChild<MenuCommands *>();
        QVERIFY(commands);
        QVERIFY(commands->item(QStringLiteral("settings")).value(QStringLiteral("enabled")).toBool());
        main()->requestActivate();
        QTRY_VERIFY(main()->isActive());
        QElapsedTimer opening;
        opening.start();
        pressKey(main(), Qt::Key_Comma, Qt::ControlModifier); // the menu item's shortcut
        QTRY_VERIFY(settings() && settings()->isVisible());
        qInfo("Settings opened in %lld ms", opening.elapsed());
        QVERIFY(QTest::qWaitForWindowExposed(settings()));
        QCOMPARE(settings()->size(), QSize(900, 758));
        QVERIFY(in(settings(), QStringLiteral("miniPlayerPane"))); // the remembered tab
    }

    void miniPlayerPane()
    {
        QQuickItem *pane = in(settings(), QStringLiteral("miniPlayerPane"));
        shootTop(settings(), pane, QStringLiteral("settings-mini-player.png"));
        // The Window section says what Switch does here: the main window is minimised.
        QStringList footers;
        QList<QQuickItem *> todo{pane};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName() == QLatin1String("sectionFooter"))
                footers << item->property("text").toString();
            todo << item->childItems();
        }
        QVERIFY2(footers.contains(QStringLiteral("Switch: the main window is minimised while the Mini Player is open, and "
                                                 "comes back when you close it. Show both: both stay on screen. Open or "
                                                 "close the Mini Player with Ctrl+Alt+M. Right-click it for the same options.")),
                 qPrintable(footers.join(u'\n')));
        click(settings(), segment(inside(pane, QStringLiteral("miniOpacity")), QStringLiteral("70%")));
        QCOMPARE(MiniPlayerSettings::shared().opacity(), 0.7);
        click(settings(), segment(inside(pane, QStringLiteral("miniNextCount")), QStringLiteral("3")));
        QCOMPARE(MiniPlayerSettings::shared().nextCount(), 3);
        click(settings(), switchOf(inside(pane, QStringLiteral("miniOnTop"))));
        QVERIFY(MiniPlayerSettings::shared().onTop());
        click(settings(), switchOf(inside(pane, QStringLiteral("miniOnTop"))));
        QVERIFY(!MiniPlayerSettings::shared().onTop());
    }

    void backgroundPane()
    {
        openTab(QStringLiteral("Background"));
        QQuickItem *pane = in(settings(), QStringLiteral("backgroundPane"));
        QVERIFY(pane);
        QVERIFY(!inside(pane, QStringLiteral("resetBackground"))->isEnabled());
        auto *commands = main()->findChild<MenuCommands *>();
        click(settings(), switchOf(inside(pane, QStringLiteral("animateBackground"))));
        // The backdrop and the View menu's toggle follow at once.
        QVERIFY(!BackdropSettings::shared().animate());
        QTRY_VERIFY(!commands->item(QStringLiteral("animateBackground")).value(QStringLiteral("checked")).toBool());
        QVERIFY(!inside(pane, QStringLiteral("backgroundSpeed"))->isEnabled());
        QVERIFY(inside(pane, QStringLiteral("resetBackground"))->isEnabled());
        click(settings(), segment(inside(pane, QStringLiteral("focusDimLevel")), QStringLiteral("High")));
        QCOMPARE(QSettings().value(QStringLiteral("focusDimLevel")).toInt(), 3);
        shootTop(settings(), pane, QStringLiteral("settings-background.png"));
        click(settings(), inside(pane, QStringLiteral("resetBackground")));
        QVERIFY(BackdropSettings::shared().animate());
        QCOMPARE(QSettings().value(QStringLiteral("focusDimLevel")).toInt(), 3); // not part of the reset
        // A stored speed the picker does not offer (edited by hand) selects no segment;
        // choosing one replaces it.
        QSettings().setValue(QStringLiteral("backgroundSpeed"), 7);
        BackdropSettings::shared().setShowsYear(false); // the pane hears of the change
        BackdropSettings::shared().setShowsYear(true);
        QQuickItem *speed = inside(inside(pane, QStringLiteral("backgroundSpeed")), QStringLiteral("picker"));
        QTRY_COMPARE(speed->property("selectedIndex").toInt(), -1);
        QVERIFY(inside(pane, QStringLiteral("resetBackground"))->isEnabled());
        shootTop(settings(), pane, QStringLiteral("settings-background-speed-unknown.png"));
        click(settings(), segment(inside(pane, QStringLiteral("backgroundSpeed")), QStringLiteral("Faster")));
        QCOMPARE(QSettings().value(QStringLiteral("backgroundSpeed")).toInt(), 1);
        QCOMPARE(speed->property("selectedIndex").toInt(), 2);
        click(settings(), inside(pane, QStringLiteral("resetBackground")));
        QCOMPARE(speed->property("selectedIndex").toInt(), 1);
    }

    void libraryPane()
    {
        openTab(QStringLiteral("Library"));
        QQuickItem *pane = in(settings(), QStringLiteral("libraryPane"));
        QVERIFY(pane);
        QCOMPARE(inside(pane, QStringLiteral("lastBackup"))->property("valueText").toString(), QStringLiteral("None yet"));
        shootTop(settings(), pane, QStringLiteral("settings-library.png"));
        // Recently heard: the engine re-reads the hours at once.
        click(settings(), segment(inside(pane, QStringLiteral("recentlyHeardHours")), QStringLiteral("3 days")));
        QTRY_VERIFY(model().engine()->log().last().contains(QLatin1String("(last 72 h)")));
        // The Guru button leaves the main window's artwork at once.
        click(settings(), switchOf(inside(pane, QStringLiteral("showsGuruButton"))));
        QVERIFY(!QSettings().value(QStringLiteral("showsGuruButton")).toBool());
        QQuickItem *guruStar = findQuickItem(main()->contentItem(), QStringLiteral("guruStar"));
        QVERIFY(guruStar);
        QTRY_VERIFY(!guruStar->isVisible());
        click(settings(), switchOf(inside(pane, QStringLiteral("showsGuruButton"))));
        // Feature usage: reset behind its confirmation.
        FeatureUsage::shared().record(FeatureID::miniPlayer);
        QQuickItem *reset = inside(pane, QStringLiteral("resetCounts"));
        QTRY_VERIFY(reset->isEnabled());
        click(settings(), reset);
        QObject *dialog = settings()->findChild<QObject *>(QStringLiteral("resetConfirmation"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        shoot(settings(), QStringLiteral("settings-library-reset.png"));
        pressKey(settings(), Qt::Key_Escape); // cancel: nothing changes
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(!FeatureUsage::shared().log().uses.isEmpty());
        click(settings(), reset);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QQuickItem *confirm = findQuickItem(settings()->contentItem(), QStringLiteral("confirm"));
        click(settings(), confirm);
        QTRY_VERIFY(FeatureUsage::shared().log().uses.isEmpty());
        QTRY_VERIFY(!reset->isEnabled());
        // The lower sections.
        QQuickItem *songIDs = inside(pane, QStringLiteral("findSongIDs"));
        reveal(songIDs);
        shoot(settings(), QStringLiteral("settings-library-songids.png"));
        reveal(inside(pane, QStringLiteral("trackFeatureUse")));
        shoot(settings(), QStringLiteral("settings-library-end.png"));
    }

    void vibeLookupPane()
    {
        openTab(QStringLiteral("Vibe Lookup"));
        QQuickItem *pane = in(settings(), QStringLiteral("vibeLookupPane"));
        QVERIFY(pane);
        QVERIFY(inside(pane, QStringLiteral("keyWarning")));
        // The names the palette offers and this month's lines, also before any look-up.
        QCOMPARE(inside(pane, QStringLiteral("vibeNames"))->property("valueText").toString(),
                 QStringLiteral("Vibe (%1 names: Feel, Character, Occasion)").arg(model().vibeDefinitions().size()));
        QVERIFY(model().vibeDefinitions().size() > 0);
        QTRY_COMPARE(inside(pane, QStringLiteral("thisMonth"))->childItems().size(), 4); // three lines and the repeater
        // Test Models… waits for the pilot window.
        QCOMPARE(inside(pane, QStringLiteral("testModels"))->isEnabled(), Scenes::has(QStringLiteral("vibePilot")));
        const qint64 before = VibeSettingsStore::shared().value().suggestionsPerSong;
        click(settings(), inside(inside(pane, QStringLiteral("suggestionsPerSong")), QStringLiteral("stepUp")));
        QCOMPARE(VibeSettingsStore::shared().value().suggestionsPerSong, std::min<qint64>(5, before + 1));
        shootTop(settings(), pane, QStringLiteral("settings-vibe-lookup.png"));
        click(settings(), inside(inside(pane, QStringLiteral("vibeWebSearch")), QStringLiteral("menuButton")));
        QTest::qWait(300);
        shoot(settings(), QStringLiteral("settings-vibe-lookup-menu.png"));
        pressKey(settings(), Qt::Key_Escape);
        QTest::qWait(200);
        // This month's spend against the cap, beside Reset Counter.
        QQuickItem *spendBar = inside(pane, QStringLiteral("vibeSpendBar"));
        QVERIFY(spendBar);
        QVERIFY(inside(spendBar, QStringLiteral("spendMonth"))->property("text").toString().startsWith(QStringLiteral("This month")));
        reveal(inside(pane, QStringLiteral("resetCounter")));
        shoot(settings(), QStringLiteral("settings-vibe-lookup-end.png"));
        // Enter… opens the balance editor over the pane; Escape closes it.
        click(settings(), inside(spendBar, QStringLiteral("editBalance")));
        QObject *editor = settings()->findChild<QObject *>(QStringLiteral("balanceEditor"));
        QVERIFY(editor);
        QTRY_VERIFY(editor->property("visible").toBool());
        shoot(settings(), QStringLiteral("settings-vibe-lookup-balance.png"));
        // Amounts no balance can be are refused with a message, and Save stays off.
        QQuickItem *field = findQuickItem(settings()->contentItem(), QStringLiteral("balanceEntry"));
        QQuickItem *save = findQuickItem(settings()->contentItem(), QStringLiteral("saveBalance"));
        QQuickItem *error = findQuickItem(settings()->contentItem(), QStringLiteral("balanceError"));
        QVERIFY(field && save && error);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const QString &typed : {QStringLiteral("-5"), QStringLiteral("99999999999999999999")}) {
            pressKey(settings(), Qt::Key_A, Qt::ControlModifier);
            for (const QChar c : typed)
                QTest::keyClick(settings(), c.toLatin1());
            QTRY_VERIFY2(error->isVisible(), qPrintable(typed));
            QVERIFY(!save->isEnabled());
            pressKey(settings(), Qt::Key_Return); // refused: the editor stays
            QTest::qWait(100);
            QVERIFY(editor->property("visible").toBool());
            QVERIFY(!model().vibeStore()->data().balance);
            shoot(settings(), typed.startsWith(u'-') ? QStringLiteral("settings-vibe-lookup-balance-negative.png")
                                                     : QStringLiteral("settings-vibe-lookup-balance-huge.png"));
        }
        pressKey(settings(), Qt::Key_A, Qt::ControlModifier);
        for (const char c : {'4', '.', '5', '0'})
            QTest::keyClick(settings(), c);
        QTRY_VERIFY(!error->isVisible());
        QVERIFY(save->isEnabled());
        pressKey(settings(), Qt::Key_Escape);
        QTRY_VERIFY(!editor->property("visible").toBool());
        QVERIFY(!model().vibeStore()->data().balance);
    }

    // The balance editor of a spend bar near the window's bottom opens above its button,
    // whole: the amount, Save and Clear all in the window. Escape closes it.
    void balanceEditorOpensWhereItFits()
    {
        model().vibeStore()->setBalance(5.0); // so that Clear shows
        const auto noBalance = qScopeGuard([this] { model().vibeStore()->setBalance(std::nullopt); });
        openTab(QStringLiteral("Vibe Lookup"));
        QQuickItem *pane = in(settings(), QStringLiteral("vibeLookupPane"));
        QVERIFY(pane);
        QQuickItem *button = inside(inside(pane, QStringLiteral("vibeSpendBar")), QStringLiteral("editBalance"));
        QVERIFY(button);
        // The page scrolled so that the bar's button stands just above the window's bottom.
        QQuickItem *page = button->parentItem();
        while (page && !page->inherits("QQuickFlickable"))
            page = page->parentItem();
        QVERIFY(page);
        const qreal end = std::max<qreal>(0, page->property("contentHeight").toReal() - page->height());
        const QRectF inPage = button->mapRectToItem(page, QRectF(0, 0, button->width(), button->height()));
        page->setProperty("contentY", std::clamp<qreal>(page->property("contentY").toReal() + inPage.bottom() - page->height() + 20, 0, end));
        const auto buttonInWindow = [button] { return button->mapRectToScene(QRectF(0, 0, button->width(), button->height())); };
        QTRY_VERIFY(buttonInWindow().bottom() <= settings()->height());
        const QRectF buttonBox = buttonInWindow();

        click(settings(), button);
        QObject *editor = settings()->findChild<QObject *>(QStringLiteral("balanceEditor"));
        QVERIFY(editor);
        QTRY_VERIFY(editor->property("opened").toBool());
        auto *content = editor->property("contentItem").value<QQuickItem *>();
        auto *box = editor->property("background").value<QQuickItem *>(); // the popover as drawn
        QVERIFY(content && box);
        const QRectF window(0, 0, settings()->width(), settings()->height());
        const auto sceneBox = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        // No room for it below the button: it opens above, whole, over the button and
        // not on it.
        const qreal whole = editor->property("implicitHeight").toReal();
        QVERIFY2(settings()->height() - buttonBox.bottom() < whole,
                 qPrintable(QStringLiteral("%1 below, editor %2").arg(settings()->height() - buttonBox.bottom()).arg(whole)));
        QVERIFY2(sceneBox(box).bottom() <= buttonBox.top(),
                 qPrintable(QStringLiteral("editor %1 to %2, button at %3").arg(sceneBox(box).top()).arg(sceneBox(box).bottom()).arg(buttonBox.top())));
        QVERIFY(window.contains(sceneBox(box)));
        QCOMPARE(box->height(), whole);
        QVERIFY(editor->property("openedAbove").toBool());
        for (const char *name : {"balanceEntry", "saveBalance", "clearBalance"}) {
            QQuickItem *part = findQuickItem(content, QLatin1String(name));
            QVERIFY2(part && part->isVisible(), name);
            QVERIFY2(sceneBox(box).contains(sceneBox(part)), name);
        }
        QTRY_VERIFY(findQuickItem(content, QStringLiteral("balanceEntry"))->hasActiveFocus());
        shoot(settings(), QStringLiteral("settings-vibe-lookup-balance-above.png"));
        pressKey(settings(), Qt::Key_Escape);
        QTRY_VERIFY(!editor->property("visible").toBool());
    }

    void accountsPane()
    {
        openTab(QStringLiteral("Accounts"));
        QQuickItem *pane = in(settings(), QStringLiteral("accountsPane"));
        QVERIFY(pane);
        QTRY_COMPARE(inside(pane, QStringLiteral("lastFMStatus"))->property("valueText").toString(), QStringLiteral("No key"));
        shootTop(settings(), pane, QStringLiteral("settings-accounts.png"));
        // Crowd look-ups without a key: the main window's key sheet, the switch stays off.
        click(settings(), switchOf(inside(pane, QStringLiteral("crowdAsSongsPlay"))));
        QTRY_VERIFY(model().showingLastFMKey());
        QVERIFY(!inside(pane, QStringLiteral("crowdAsSongsPlay"))->property("checked").toBool());
        model().setShowingLastFMKey(false);
        // Each key sheet shows over the Settings window; closing it leaves the page as it was.
        for (const auto &[button, sheet] : {std::pair{"setUpClaude", "claudeKey"}, std::pair{"setUpLastFM", "lastFMKey"}}) {
            QTRY_VERIFY(inside(pane, QLatin1String(button))->isEnabled()); // the keyring read again
            click(settings(), inside(pane, QLatin1String(button)));
            QObject *dialog = settings()->findChild<QObject *>(QLatin1String(sheet));
            QVERIFY2(dialog, sheet);
            QTRY_VERIFY(dialog->property("visible").toBool());
            QTRY_VERIFY(dialog->property("sheet").value<QObject *>());
            shoot(settings(), QStringLiteral("settings-accounts-%1.png").arg(QLatin1String(sheet)));
            pressKey(settings(), Qt::Key_Escape);
            QTRY_VERIFY(!dialog->property("visible").toBool());
            QTRY_VERIFY(inside(pane, QLatin1String(button))->isEnabled());
        }
        QCOMPARE(inside(pane, QStringLiteral("claudeStatus"))->property("valueText").toString(), QStringLiteral("No key"));
    }

    void logPane()
    {
        openTab(QStringLiteral("Log"));
        QQuickItem *pane = in(settings(), QStringLiteral("queueLogPane"));
        QVERIFY(pane);
        auto *log = pane->findChild<QueueLogView *>();
        QVERIFY(log);
        QTRY_VERIFY_WITH_TIMEOUT(log->hasCheck() && !log->checking(), 20000);
        QVERIFY(model().engine()->log().last().contains(QLatin1String("Sound check: ")));
        shoot(settings(), QStringLiteral("settings-log.png"));
        click(settings(), in(settings(), QStringLiteral("copyLog")));
        QCOMPARE(QGuiApplication::clipboard()->text(), model().engine()->log().join(QLatin1Char('\n')));
        click(settings(), in(settings(), QStringLiteral("checkAgain")));
        QVERIFY(!in(settings(), QStringLiteral("fixSound"))->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!log->checking(), 20000);
        QVERIFY(in(settings(), QStringLiteral("fixSound"))->isEnabled());

        // The player stops answering (its process frozen): the check gives up after its
        // time-out, says so and gives the buttons back.
        const auto pid = QDBusConnection::sessionBus().interface()->servicePid(standInService);
        QVERIFY(pid.isValid() && pid.value() > 0);
        log->setTimeout(std::chrono::milliseconds(2000));
        QVERIFY(::kill(pid_t(pid.value()), SIGSTOP) == 0);
        click(settings(), in(settings(), QStringLiteral("checkAgain")));
        QVERIFY(log->checking());
        QTRY_VERIFY_WITH_TIMEOUT(!log->checking(), 10000);
        QQuickItem *gaveUp = in(settings(), QStringLiteral("gaveUp"));
        const bool said = gaveUp && gaveUp->property("text").toString().startsWith(QLatin1String("Music did not answer"));
        const bool notResponding = log->musicFindings().value(0).toMap().value(QStringLiteral("text")).toString()
                                   == QLatin1String("Music is not responding");
        if (said)
            shoot(settings(), QStringLiteral("settings-log-gave-up.png"));
        QVERIFY(::kill(pid_t(pid.value()), SIGCONT) == 0);
        QVERIFY(said);
        QVERIFY(notResponding);
        QVERIFY(in(settings(), QStringLiteral("checkAgain"))->isEnabled());
        log->setTimeout(QueueLogView::defaultTimeout);
        // Once the player answers again, a check clears the note.
        click(settings(), in(settings(), QStringLiteral("checkAgain")));
        QTRY_VERIFY_WITH_TIMEOUT(!log->checking() && log->gaveUpText().isEmpty(), 30000);
    }

    // "Vibe Lookup Settings…" of the vibe look-up views switches the open window to its pane.
    void vibeLookupSettingsOpensItsPane()
    {
        QCOMPARE(QSettings().value(QStringLiteral("settingsTab")).toString(), QStringLiteral("Log"));
        VibeSpendBar::openSettings();
        QTRY_VERIFY(in(settings(), QStringLiteral("vibeLookupPane")));
        QCOMPARE(QSettings().value(QStringLiteral("settingsTab")).toString(), QStringLiteral("Vibe Lookup"));
        QTRY_VERIFY(settings()->isActive());
    }

    void settingsRemembersItsTab()
    {
        openTab(QStringLiteral("Log"));
        settings()->close();
        QTRY_VERIFY(!settings()->isVisible());
        focusMain();
        click(main(), findQuickItem(main()->contentItem(), QStringLiteral("settingsButton")));
        QTRY_VERIFY_WITH_TIMEOUT(settings()->isVisible(), 3000);
        QVERIFY(in(settings(), QStringLiteral("queueLogPane")));
        QCOMPARE(QSettings().value(QStringLiteral("settingsTab")).toString(), QStringLiteral("Log")); // untouched
        openTab(QStringLiteral("Genre & Vibe"));
        shoot(settings(), QStringLiteral("settings-guide.png"));
        // The name editor inside Settings: each column's count clear of its sort pills.
        click(settings(), in(settings(), QStringLiteral("editNames")));
        QTest::qWait(400);
        int columns = 0;
        QList<QQuickItem *> todo{settings()->contentItem()};
        QList<QQuickItem *> found;
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName().startsWith(QLatin1String("column:")) && item->isVisible())
                found << item;
            todo << item->childItems();
        }
        for (QQuickItem *column : found) {
            QQuickItem *count = findQuickItem(column, QStringLiteral("shownCount"));
            QQuickItem *pills = findQuickItem(column, QStringLiteral("sortPills"));
            QVERIFY(count && pills);
            const QRectF a = count->mapRectToScene(QRectF(0, 0, count->width(), count->height()));
            const QRectF b = pills->mapRectToScene(QRectF(0, 0, pills->width(), pills->height()));
            QVERIFY2(!a.intersects(b), qPrintable(column->objectName()));
            ++columns;
        }
        QVERIFY(columns >= 3);
        shoot(settings(), QStringLiteral("settings-guide-name-editor.png"));
        pressKey(settings(), Qt::Key_Escape);
        QTest::qWait(300);
        settings()->close();

        // A link to a pane opens the closed window on that pane, with what changed
        // while it was closed.
        QTRY_VERIFY(!settings()->isVisible());
        QCoro::waitFor(model().makeBackup());
        QVERIFY(AppModel::lastBackupDate());
        SettingsTabs::openOn(QStringLiteral("Library"));
        QTRY_VERIFY(settings()->isVisible());
        QQuickItem *library = nullptr;
        QTRY_VERIFY((library = in(settings(), QStringLiteral("libraryPane"))));
        QTRY_VERIFY(inside(library, QStringLiteral("lastBackup"))->property("valueText").toString() != QLatin1String("None yet"));
        settings()->close();
    }

    // In the name editor inside Settings every name shows whole: the tag group beside a
    // name gives way first.
    void settingsNameEditorShowsWholeNames()
    {
        SettingsTabs::openOn(QStringLiteral("Genre & Vibe"));
        QTRY_VERIFY(settings()->isVisible());
        QTRY_VERIFY(in(settings(), QStringLiteral("editNames")));
        click(settings(), in(settings(), QStringLiteral("editNames")));
        QObject *sheet = settings()->findChild<QObject *>(QStringLiteral("guideNameEditor"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        int names = 0;
        QList<QQuickItem *> todo{settings()->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (!item->isVisible())
                continue;
            if (item->objectName() == QLatin1String("nameText")) {
                QVERIFY2(!item->property("truncated").toBool(), qPrintable(item->property("text").toString()));
                ++names;
            }
            todo << item->childItems();
        }
        QVERIFY(names > 20);
        shoot(settings(), QStringLiteral("settings-name-editor-whole-names.png"));
        pressKey(settings(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        settings()->close();
        QTRY_VERIFY(!settings()->isVisible());
    }

    // Settings opened again: the guide from its top with no row left open, and the keys
    // as the keyring holds them now, also one saved while the window was closed.
    void settingsReopenedStartsAfresh()
    {
        LastFm *lastfm = model().fetcher()->lastfm();
        const auto removeKey = qScopeGuard([lastfm] { QCoro::waitFor(lastfm->removeKey()); });
        QCoro::waitFor(lastfm->removeKey());
        // The Accounts pane made, without a key.
        SettingsTabs::openOn(QStringLiteral("Accounts"));
        QTRY_VERIFY(settings()->isVisible());
        QQuickItem *accounts = nullptr;
        QTRY_VERIFY((accounts = in(settings(), QStringLiteral("accountsPane"))));
        QTRY_COMPARE(inside(accounts, QStringLiteral("lastFMStatus"))->property("valueText").toString(), QStringLiteral("No key"));

        // A family of the genre guide opened, the page scrolled down.
        openTab(QStringLiteral("Genre & Vibe"));
        auto *guide = settings()->findChild<GuidePaneModel *>();
        QVERIFY(guide);
        guide->setShown(QStringLiteral("Genre"));
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = in(settings(), QStringLiteral("guideScroll"))));
        const QVariantList rows = GuidePaneModel::rows(QStringLiteral("Genre"));
        const auto taxonomy = std::ranges::find_if(rows, [](const QVariant &row) {
            return row.toMap().value(QStringLiteral("kind")) == QLatin1String("taxonomy");
        });
        QVERIFY(taxonomy != rows.end());
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, int(taxonomy - rows.begin())), Q_ARG(int, 0));
        QQuickItem *family = nullptr;
        QTRY_VERIFY((family = in(settings(), QStringLiteral("family1"))));
        click(settings(), findQuickItem(family, QStringLiteral("familyHeader")));
        QTRY_VERIFY(family->property("open").toBool());
        QVERIFY(list->property("contentY").toReal() > list->property("originY").toReal());

        // Closed with Escape; a key saved meanwhile; opened again from the main window.
        settings()->requestActivate();
        QTRY_VERIFY(settings()->isActive());
        pressKey(settings(), Qt::Key_Escape);
        QTRY_VERIFY(!settings()->isVisible());
        QCoro::waitFor(lastfm->saveKey(QStringLiteral("0123456789abcdef0123456789abcd1f")));
        focusMain();
        click(main(), findQuickItem(main()->contentItem(), QStringLiteral("settingsButton")));
        QTRY_VERIFY(settings()->isVisible());
        QTRY_VERIFY((list = in(settings(), QStringLiteral("guideScroll"))));
        QTRY_COMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        QTest::qWait(200);
        QList<QQuickItem *> todo{list};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->objectName().startsWith(QLatin1String("family")) && item->property("open").isValid())
                QVERIFY2(!item->property("open").toBool(), qPrintable(item->objectName()));
            todo << item->childItems();
        }
        shoot(settings(), QStringLiteral("settings-reopened-guide.png"));
        openTab(QStringLiteral("Accounts"));
        QTRY_VERIFY((accounts = in(settings(), QStringLiteral("accountsPane"))));
        QTRY_COMPARE(inside(accounts, QStringLiteral("lastFMStatus"))->property("valueText").toString(),
                     QStringLiteral("Key saved (\u2026cd1f)"));
        QCOMPARE(inside(accounts, QStringLiteral("setUpLastFM"))->property("text").toString(), QStringLiteral("Change Key\u2026"));
        shootTop(settings(), accounts, QStringLiteral("settings-reopened-accounts.png"));

        // Tab walks the Last.fm section from the top: its switch, then Change Key….
        QStringList order;
        QQuickItem *crowdSwitch = switchOf(inside(accounts, QStringLiteral("crowdAsSongsPlay")));
        QQuickItem *changeKey = inside(accounts, QStringLiteral("setUpLastFM"));
        for (int press = 0; press < 40 && !order.contains(QStringLiteral("setUpLastFM")); ++press) {
            pressKey(settings(), Qt::Key_Tab);
            QQuickItem *focused = settings()->activeFocusItem();
            if (focused == crowdSwitch)
                order << QStringLiteral("switch");
            else if (focused == changeKey)
                order << QStringLiteral("setUpLastFM");
        }
        QCOMPARE(order, (QStringList{QStringLiteral("switch"), QStringLiteral("setUpLastFM")}));
        settings()->close();
        QTRY_VERIFY(!settings()->isVisible());
    }

    void miniPlayerOpensFromTheColumn()
    {
        // Play first: the mini player follows the playing song.
        StartControl *start = main()->findChild<StartControl *>();
        QVERIFY(start);
        QTRY_VERIFY(!settings()->isVisible());
        focusMain();
        start->refresh();
        QTRY_COMPARE(start->stateName(), QStringLiteral("start"));
        click(main(), findQuickItem(main()->contentItem(), QStringLiteral("startControl")));
        QTRY_VERIFY_WITH_TIMEOUT(model().isPlaying() && model().nowPlaying(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!model().engine()->upcoming().isEmpty(), 15000);

        QElapsedTimer opening;
        opening.start();
        click(main(), findQuickItem(main()->contentItem(), QStringLiteral("thumb")));
        // The first open loads the mini player's QML types: slow on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(mini() && mini()->isVisible(), 20000);
        qInfo("mini player opened in %lld ms", opening.elapsed());
        QVERIFY(QTest::qWaitForWindowExposed(mini()));
        // "Switch" is on: the main window goes to the taskbar.
        QTRY_VERIFY(main()->windowStates() & Qt::WindowMinimized);
        QCOMPARE(mini()->opacity(), 0.7);
        auto *view = mini()->findChild<MiniPlayerView *>();
        QVERIFY(view);
        QTRY_COMPARE(view->songID(), model().nowPlaying()->id);
        QTRY_COMPARE(view->next().size(), std::min<qsizetype>(3, model().engine()->upcoming().size()));
        QCOMPARE(in(mini(), QStringLiteral("miniTitle"))->property("text").toString(), model().nowPlaying()->title);
        // With a song, its tags and Up Next, the window is taller than the bare top row.
        QVERIFY(mini()->height() > 200);
        miniFitsItsContent();
        shoot(mini(), QStringLiteral("mini-playing.png"));
    }

    void miniPlayerControls()
    {
        QVERIFY(mini());
        auto *view = mini()->findChild<MiniPlayerView *>();
        // Pause and play.
        click(mini(), in(mini(), QStringLiteral("miniPlayPause")));
        QTRY_VERIFY_WITH_TIMEOUT(!model().isPlaying(), 10000);
        shoot(mini(), QStringLiteral("mini-paused.png"));
        click(mini(), in(mini(), QStringLiteral("miniPlayPause")));
        QTRY_VERIFY_WITH_TIMEOUT(model().isPlaying(), 10000);
        // Skip to the first of Up Next.
        const QString next = model().engine()->upcoming().first().id;
        click(mini(), in(mini(), QStringLiteral("miniNext")));
        QTRY_COMPARE_WITH_TIMEOUT(model().nowPlaying()->id, next, 20000);
        QTRY_COMPARE(view->songID(), next);
        // Rate: a star other than the song's own (its own would clear the rating).
        const int own = int(model().tracks().value(next).stars());
        const int clicked = own == 4 ? 3 : 4;
        click(mini(), inside(in(mini(), QStringLiteral("ratingRow")), QStringLiteral("star%1").arg(clicked)));
        QTRY_COMPARE_WITH_TIMEOUT(model().tracks().value(next).rating, qint64(clicked * 20), 10000);
        // A tag pill moves the song's mark.
        const QVariantList pills = view->pills();
        if (!pills.isEmpty()) {
            const QString key = pills.first().toMap().value(QStringLiteral("key")).toString();
            const QString before = model().pillStateOf(key);
            click(mini(), in(mini(), QStringLiteral("miniPill:") + key));
            QTRY_VERIFY_WITH_TIMEOUT(model().pillStateOf(key) != before, 10000);
        } else {
            // No tag yet: add one from the Vibe menu, which the pill then shows.
            click(mini(), in(mini(), QStringLiteral("miniAdd:Vibe")));
            QQuickWindow *menu = nullptr;
            QTRY_VERIFY((menu = openMenu()));
            QTest::qWait(300);
            shoot(menu, QStringLiteral("mini-add-menu.png"));
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(!view->pills().isEmpty(), 10000);
        }
        shoot(mini(), QStringLiteral("mini-rated-tagged.png"));
    }

    void upNextRowMenu()
    {
        QVERIFY(mini());
        auto *view = mini()->findChild<MiniPlayerView *>();
        QTRY_VERIFY(!view->next().isEmpty());
        const QString id = view->next().first().toMap().value(QStringLiteral("id")).toString();
        QQuickItem *row = in(mini(), QStringLiteral("miniNext:") + id);
        QVERIFY(row);
        QTest::mouseMove(mini(), row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QTest::qWait(400);
        QVERIFY(mini()->grabWindow().save(m_shots.filePath(QStringLiteral("mini-row-hover.png"))));
        click(mini(), row, Qt::RightButton);
        QObject *menu = mini()->findChild<QObject *>(QStringLiteral("songMenu"));
        QTRY_VERIFY(menu->property("visible").toBool());
        QQuickWindow *menuWindow = openMenu();
        QVERIFY(menuWindow);
        QTest::qWait(300);
        shoot(menuWindow, QStringLiteral("mini-row-menu.png"));
        // The menu opens whole, on the screen, however short the mini player.
        QVERIFY(menuWindow->screen()->geometry().contains(menuWindow->geometry()));
        const int before = mini()->height();
        // "Show Up Next: 1 Song": the window lists one row and is shorter by the rows it lost.
        click(menuWindow, shown(menuWindow->contentItem(), QStringLiteral("menu:count:1")));
        QTRY_COMPARE(view->next().size(), 1);
        QTRY_VERIFY(!menu->property("visible").toBool());
        QCOMPARE(MiniPlayerSettings::shared().nextCount(), 1);
        QTRY_VERIFY(mini()->height() < before);
        miniFitsItsContent();
        // The window options from a right-click on the background.
        click(mini(), mini()->contentItem(), Qt::RightButton, QPointF(mini()->width() - 12, 20));
        QObject *options = mini()->findChild<QObject *>(QStringLiteral("windowOptions"));
        QTRY_VERIFY(options->property("visible").toBool());
        QQuickWindow *optionsWindow = openMenu();
        QVERIFY(optionsWindow);
        QTest::qWait(300);
        shoot(optionsWindow, QStringLiteral("mini-options.png"));
        // Every option, down to "Open Main Window", is in the menu's window.
        QQuickItem *last = shown(optionsWindow->contentItem(), QStringLiteral("menu:backToMain"));
        QVERIFY(last);
        QVERIFY(last->mapToScene(QPointF(0, last->height())).y() <= optionsWindow->height());
        QTest::keyClick(optionsWindow, Qt::Key_Escape);
        QTRY_VERIFY(!options->property("visible").toBool());
    }

    // Resting near the bottom of the screen, the mini player grows by two Up Next rows:
    // it moves up, so its last row stays on screen. A failed write to Music shows why, in red.
    void miniStaysOnScreenAndSaysWhyNotSaved()
    {
        QVERIFY(mini());
        auto *view = mini()->findChild<MiniPlayerView *>();
        QTRY_COMPARE(view->next().size(), 1);
        QVERIFY(model().engine()->upcoming().size() >= 3);
        const QRect area = mini()->screen()->availableGeometry();
        mini()->setY(area.y() + area.height() - mini()->height() - 4);
        QTRY_COMPARE(mini()->geometry().bottom(), area.bottom() - 4);
        const int before = mini()->height();
        MiniPlayerSettings::shared().setNextCount(3);
        QTRY_COMPARE(view->next().size(), 3);
        QTRY_VERIFY(mini()->height() > before);
        miniFitsItsContent();
        QTRY_VERIFY2(area.contains(mini()->geometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4").arg(mini()->x()).arg(mini()->y()).arg(mini()->width()).arg(mini()->height())));
        const QString last = view->next().last().toMap().value(QStringLiteral("id")).toString();
        QQuickItem *lastRow = in(mini(), QStringLiteral("miniNext:") + last);
        QVERIFY(lastRow);
        const QPoint rowBottom = lastRow->mapToGlobal(QPointF(lastRow->width() / 2, lastRow->height())).toPoint();
        QVERIFY2(area.contains(rowBottom), qPrintable(QString::number(rowBottom.y())));
        shoot(mini(), QStringLiteral("mini-grown-at-screen-bottom.png"));

        // The model posts the failure as an error status, which takes the pill's place.
        model().setSaveState({AppModel::SaveState::Kind::failed, QStringLiteral("Music didn't keep the rating.")});
        QTRY_COMPARE(view->pillText(), QStringLiteral("Not saved: Music didn't keep the rating."));
        // The pill fades in: its items are shown a moment after the text is set.
        QQuickItem *pill = nullptr;
        QTRY_VERIFY((pill = in(mini(), QStringLiteral("statusPill"))));
        QQuickItem *text = nullptr;
        QTRY_VERIFY((text = in(mini(), QStringLiteral("pillText"))));
        QCOMPARE(text->property("color").value<QColor>(), Theme::red());
        QTRY_COMPARE(pill->opacity(), 1.0);
        shoot(mini(), QStringLiteral("mini-not-saved.png"));
        model().setStatus(std::nullopt);
        model().setSaveState({AppModel::SaveState::Kind::idle, QString()});
        MiniPlayerSettings::shared().setNextCount(1);
    }

    void backToTheMainWindow()
    {
        click(mini(), in(mini(), QStringLiteral("miniArtwork")));
        QTRY_VERIFY(!mini()->isVisible());
        QTRY_VERIFY(!(main()->windowStates() & Qt::WindowMinimized));
        QVERIFY(main()->isVisible());
    }

    // The Vibes pill's menu opens the Look Up Vibes window ("… for Many Songs…").
    void vibesWindowFromTheVibesPill()
    {
        focusMain();
        QQuickItem *pill = findQuickItem(main()->contentItem(), QStringLiteral("vibesPill"));
        QVERIFY(pill);
        click(main(), pill, Qt::RightButton);
        QQuickItem *item = nullptr;
        QTRY_VERIFY((item = shown(main()->contentItem(), QStringLiteral("menu:window:vibes"))));
        QTest::qWait(300);
        shoot(main(), QStringLiteral("vibes-pill-menu.png"));
        click(main(), item);
        QQuickWindow *vibes = nullptr;
        QTRY_VERIFY((vibes = window(QStringLiteral("vibes"))) && vibes->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(vibes));
        QTest::qWait(500);
        shoot(vibes, QStringLiteral("vibes-from-the-pill-menu.png"));
        vibes->close();
        QTRY_VERIFY(!vibes->isVisible());
    }
};

int main(int argc, char *argv[])
{
    return runAppTest<TestSettingsWindow>(argc, argv, AppTestProcess{.keyringSuffix = "-settingswindow"});
}

#include "tst_settingswindow.moc"
