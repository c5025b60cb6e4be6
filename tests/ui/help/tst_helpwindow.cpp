// The help windows in the app's company under Xvfb, driven by mouse and keys: the welcome
// sheet at a first launch, its backup row writing a backup file, "Don't show this again"
// keeping it away at the next launch; the Help window from the header's button with its
// search, highlight, pages, previous and next, the dashboard and its "Try it" and "Read
// more"; About from the menu. Screenshots go to $SCREENSHOT_DIR; any QML warning fails.
#include "desktopopener.h"
#include "../qmlwarnings.h"
#include "../quickitems.h"
#include "../uimodelfixture.h"

#include "aboutinfo.h"
#include "crowdstore.h"
#include "featuredashboardmodel.h"
#include "genredata.h"
#include "guidepanemodel.h"
#include "featureusage.h"
#include "helptext.h"
#include "helpwindowmodel.h"
#include "librarybackup.h"
#include "scenes.h"
#include "servicekeys.h"
#include "windowframesaver.h"
#include "playermodel.h"
#include "welcomesheetmodel.h"

#include <QPointer>
#include <QDir>
#include <algorithm>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

class TestHelpWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_main = nullptr;
    QDir m_shots;
    QList<QUrl> m_opened;

    QQuickWindow *helpWindow() const { return qobject_cast<QQuickWindow *>(Scenes::shared().window(u"help"_s)); }
    QQuickItem *item(QQuickWindow *window, const QString &name) const
    {
        return window ? findQuickItem(window->contentItem(), name) : nullptr;
    }
    QQuickItem *inMain(const QString &name) const
    {
        // Popups live on the window's overlay, which the content item does not hold.
        if (QQuickItem *found = findQuickItem(m_main->contentItem(), name))
            return found;
        return findQuickItem(m_main->contentItem()->parentItem(), name);
    }
    // Scrolls the nearest scroll area that holds the item until the item is in view.
    static void reveal(QQuickItem *target)
    {
        for (QQuickItem *p = target->parentItem(); p; p = p->parentItem()) {
            if (!p->inherits("QQuickFlickable"))
                continue;
            QQuickItem *content = p->property("contentItem").value<QQuickItem *>();
            const QRectF r = target->mapRectToItem(content, QRectF(0, 0, target->width(), target->height()));
            const qreal y = p->property("contentY").toReal();
            if (r.top() < y || r.bottom() > y + p->height()) {
                // A list's header lies above its origin.
                const qreal origin = p->property("originY").toReal();
                const qreal most = origin + std::max<qreal>(0, p->property("contentHeight").toReal() - p->height());
                p->setProperty("contentY", std::clamp<qreal>(r.top() - 40, origin, most));
                QTest::qWait(100);
            }
            return;
        }
    }
    void click(QQuickWindow *window, QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY2(target->isVisible() && target->isEnabled(), qPrintable(target->objectName()));
        reveal(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        QTest::qWait(60);
    }
    void shoot(QQuickWindow *window, const QString &file)
    {
        QTest::mouseMove(window, QPoint(window->width() - 4, window->height() - 4));
        QTest::qWait(450);
        QVERIFY(saveScreenshot(window, m_shots, file));
    }
    static void type(QWindow *window, const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window, *c);
    }
    static QQuickWindow *scene(const QString &id) { return qobject_cast<QQuickWindow *>(Scenes::shared().window(id)); }
    // Opens a window as the menus do and waits until it is on screen and in front.
    static QQuickWindow *openScene(const QString &id)
    {
        if (!Scenes::shared().open(id))
            return nullptr;
        QQuickWindow *w = scene(id);
        if (!w || !QTest::qWaitForWindowExposed(w))
            return nullptr;
        w->requestActivate();
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }
    // Every text item of a window, its popups included.
    static QList<QQuickItem *> textItems(QQuickWindow *window)
    {
        QList<QQuickItem *> found;
        QList<QQuickItem *> todo{window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *item = todo.takeFirst();
            if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit"))
                found << item;
            todo << item->childItems();
        }
        return found;
    }
    // A shown text item of the window that reads exactly this.
    static QQuickItem *shownText(QQuickWindow *window, const QString &text)
    {
        for (QQuickItem *item : textItems(window)) {
            if (item->isVisible() && item->property("text").toString() == text && item->opacity() > 0)
                return item;
        }
        return nullptr;
    }

    QObject *welcomeSheet() const { return m_main->findChild<QObject *>(u"welcome"_s); }
    WelcomeSheetModel *welcome() const { return m_main->findChild<WelcomeSheetModel *>(); }
    HelpWindowModel *help() const { return helpWindow() ? helpWindow()->findChild<HelpWindowModel *>() : nullptr; }

    // A launch: a new app model (it reads "welcomeShown" as it is made) and the main window.
    void launch()
    {
        if (m_engine) {
            Scenes::shared().setUp(nullptr, nullptr);
            m_engine.reset();
            m_main = nullptr;
        }
        m_base->model = std::make_unique<AppModel>(&m_base->clock);
        m_base->model->setObserverStarter([](NowPlayingObserver &, NowPlayingObserver::Callback) {});
        QVERIFY(m_base->load());
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_main = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_main);
        Scenes::shared().setUp(m_engine.get(), m_base->model.get());
        Scenes::shared().adopt(u"main"_s, m_main);
        QTest::qWait(300);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        QmlWarnings::install();
        DesktopOpener::setLauncher([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
        m_base = std::make_unique<UiModelFixture>(400);
        QVERIFY(Scenes::has(u"help"_s) && Scenes::has(u"about"_s) && Scenes::hostsSheet(u"welcome"_s));
    }
    void init() { QmlWarnings::list().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }
    void cleanupTestCase()
    {
        for (const QString &id : {u"help"_s, u"about"_s, u"crowd"_s})
            if (QWindow *w = Scenes::shared().window(id))
                w->close();
        Scenes::shared().setUp(nullptr, nullptr);
        m_engine.reset();
        DesktopOpener::setLauncher({});
        m_base.reset();
    }

    void firstLaunchShowsTheWelcomeSheet()
    {
        QSettings().remove(u"welcomeShown"_s);
        launch();
        QVERIFY(m_base->model->showingWelcome());
        QTRY_VERIFY(welcomeSheet()->property("opened").toBool());
        QVERIFY(welcome());
        QVERIFY(!inMain(u"dontShowAgain"_s)->property("checked").toBool());
        shoot(m_main, u"welcome.png"_s);
    }

    void theBackupRowWritesABackup()
    {
        const QDir backups(LibraryBackup::backupsFolder());
        const qsizetype before = backups.entryList({u"library-backup-*.json"_s}, QDir::Files).size();
        click(m_main, inMain(u"backUpNow"_s));
        // While it runs, Get Started is dimmed and does not answer.
        if (welcome()->backup() == u"running") {
            QVERIFY(!inMain(u"getStarted"_s)->isEnabled());
            QTest::keyClick(m_main, Qt::Key_Return);
            QVERIFY(m_base->model->showingWelcome());
        }
        QTRY_COMPARE_WITH_TIMEOUT(welcome()->backup(), u"done"_s, 20000);
        QTRY_VERIFY(inMain(u"backupDone"_s)->isVisible());
        QCOMPARE(QDir(LibraryBackup::backupsFolder()).entryList({u"library-backup-*.json"_s}, QDir::Files).size(),
                 before + 1);
        // Scroll the rows into view for the picture.
        QQuickItem *scroll = inMain(u"welcomeScroll"_s);
        scroll->setProperty("contentY", scroll->property("contentHeight").toReal() - scroll->height());
        shoot(m_main, u"welcome-backup-done.png"_s);
        click(m_main, inMain(u"showBackups"_s));
        QCOMPARE(m_opened.last(), QUrl::fromLocalFile(LibraryBackup::backupsFolder()));
    }

    void dontShowAgainKeepsItAway()
    {
        click(m_main, inMain(u"dontShowAgain"_s));
        QCOMPARE(QSettings().value(u"welcomeShown"_s).toBool(), true);
        QTest::keyClick(m_main, Qt::Key_Return); // Get Started is the default button
        QTRY_VERIFY(!m_base->model->showingWelcome());
        QTRY_VERIFY(!welcomeSheet()->property("visible").toBool());
        launch();
        QVERIFY(!m_base->model->showingWelcome());
        QTest::qWait(300);
        QVERIFY(!welcomeSheet()->property("visible").toBool());
        shoot(m_main, u"main-after-welcome.png"_s);
    }

    // A later launch with "Don't show this again" left unticked: the user's stored frame
    // comes back a moment after the sheet opened, and the window grows from it to make
    // room for the sheet, as at the first launch; Get Started gives the user's frame back.
    void welcomeAtALaterLaunchGrowsTheWindow()
    {
        QSettings().setValue(u"welcomeShown"_s, false);
        const auto restore = qScopeGuard([] { QSettings().setValue(u"welcomeShown"_s, true); });
        const QRect user(30, 20, 1280, 760);
        QSettings().setValue(u"windowFrame.main"_s, WindowFrameSaver::frameText(user));
        launch();
        QVERIFY(m_base->model->showingWelcome());
        auto *saver = m_main->findChild<WindowFrameSaver *>();
        QVERIFY(saver);
        QTRY_VERIFY(saver->isAttached());
        QTRY_VERIFY(welcomeSheet()->property("opened").toBool());
        const int room = m_main->screen()->availableGeometry().height();
        const int sheetHeight = WelcomeSheetModel::sheetHeight(room);
        QVERIFY(sheetHeight + 40 > user.height());
        QTRY_COMPARE(m_main->height(), std::min(sheetHeight + 40, room));
        QTRY_COMPARE(welcomeSheet()->property("height").toInt(), sheetHeight);
        shoot(m_main, u"welcome-later-launch.png"_s);
        // Quitting now would store the user's frame, not the grown one.
        QMetaObject::invokeMethod(saver, "save");
        QCOMPARE(WindowFrameSaver::parseFrame(QSettings().value(u"windowFrame.main"_s).toString())->height(), user.height());
        click(m_main, inMain(u"getStarted"_s));
        QTRY_VERIFY(!welcomeSheet()->property("visible").toBool());
        QTRY_COMPARE(m_main->height(), user.height());
    }

    void helpOpensFromTheHeader()
    {
        QSettings().remove(u"helpPage"_s);
        click(m_main, inMain(u"helpButton"_s));
        QTRY_VERIFY(helpWindow() && helpWindow()->isExposed());
        QVERIFY(QTest::qWaitForWindowExposed(helpWindow()));
        QCOMPARE(helpWindow()->title(), u"Tavorin Help"_s);
        QCOMPARE(help()->page(), u"welcome"_s);
        QVERIFY(item(helpWindow(), u"welcomeEntry"_s)->isVisible());
        QVERIFY(!item(helpWindow(), u"previous"_s)->isEnabled());
        shoot(helpWindow(), u"help-welcome.png"_s);
        // The About card's and feedback card's links.
        click(helpWindow(), item(helpWindow(), u"feedbackLink"_s));
        QCOMPARE(m_opened.last().scheme(), u"mailto"_s);
    }

    void searchFindsAndHighlights()
    {
        click(helpWindow(), item(helpWindow(), u"helpSearch"_s));
        type(helpWindow(), "up next");
        QTRY_COMPARE(help()->query(), u"up next"_s);
        QVERIFY(!item(helpWindow(), u"welcomeEntry"_s)->isVisible());
        QTRY_VERIFY(item(helpWindow(), u"row:queue"_s));
        click(helpWindow(), item(helpWindow(), u"row:queue"_s));
        QCOMPARE(help()->page(), u"queue"_s);
        QTRY_VERIFY(item(helpWindow(), u"highlightedBullet"_s));
        shoot(helpWindow(), u"help-search.png"_s);
        // A search for nothing.
        click(helpWindow(), item(helpWindow(), u"helpSearch"_s));
        QTest::keyClick(helpWindow(), Qt::Key_End);
        type(helpWindow(), " zqxj");
        QTRY_VERIFY(item(helpWindow(), u"noTopics"_s)->isVisible());
        QCOMPARE(help()->shownTopic(), u"queue"_s);
        shoot(helpWindow(), u"help-nothing-found.png"_s);
        // Clear it: select all, delete.
        click(helpWindow(), item(helpWindow(), u"helpSearch"_s));
        QTest::keyClick(helpWindow(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(helpWindow(), Qt::Key_Backspace);
        QTRY_COMPARE(help()->query(), QString());
        QVERIFY(item(helpWindow(), u"welcomeEntry"_s)->isVisible());
    }

    void previousNextAndKeys()
    {
        click(helpWindow(), item(helpWindow(), u"row:shortcuts"_s));
        QCOMPARE(help()->page(), u"shortcuts"_s);
        QTRY_VERIFY(!item(helpWindow(), u"next"_s)->isEnabled());
        shoot(helpWindow(), u"help-keys.png"_s);
        // The rest of the table, Help's own keys among them.
        QQuickItem *keys = item(helpWindow(), u"pageScroll"_s);
        QVERIFY(keys);
        keys->setProperty("contentY", std::max(0.0, keys->property("contentHeight").toReal() - keys->height()));
        QTest::qWait(100);
        shoot(helpWindow(), u"help-keys-end.png"_s);
        keys->setProperty("contentY", 0);
        click(helpWindow(), item(helpWindow(), u"previous"_s));
        QCOMPARE(help()->page(), u"settings"_s);
        QTest::keyClick(helpWindow(), Qt::Key_BracketRight, Qt::ControlModifier);
        QCOMPARE(help()->page(), u"shortcuts"_s);
        QTest::keyClick(helpWindow(), Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(help()->page(), u"settings"_s);
        QCOMPARE(QSettings().value(u"helpPage"_s).toString(), u"settings"_s);
        // See also.
        QQuickItem *seeAlso = nullptr;
        QTRY_VERIFY((seeAlso = item(helpWindow(), u"seeAlso"_s)) && seeAlso->isVisible());
        // The queue's page names Next Song's key.
        click(helpWindow(), item(helpWindow(), u"row:queue"_s));
        QTRY_COMPARE(help()->page(), u"queue"_s);
        QTest::qWait(100);
        shoot(helpWindow(), u"help-queue.png"_s);
    }

    // A page's See also followed by the keys (the ring on it, Return): the next page shows,
    // and the keys are left on a control the user sees, inside the window and the page's view,
    // that Tab goes on from; never on one of the page's paragraphs below the fold.
    void seeAlsoByKeys_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::newRow("keyboard shortcuts") << u"shortcuts"_s;
        QTest::newRow("the queue") << u"queue"_s;
        QTest::newRow("settings") << u"settings"_s;
    }
    void seeAlsoByKeys()
    {
        QFETCH(QString, topic);
        QQuickWindow *w = helpWindow();
        click(w, item(w, u"row:"_s + topic));
        QTRY_COMPARE(help()->page(), topic);
        QQuickItem *scroll = nullptr;
        QTRY_VERIFY((scroll = item(w, u"pageScroll"_s)) && scroll->property("contentHeight").toReal() > 0);
        // The page's end in view, where See also lies.
        scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toReal() - scroll->height()));
        QQuickItem *link = nullptr;
        const auto firstLink = [&]() -> QQuickItem * {
            QQuickItem *row = item(w, u"seeAlso"_s);
            const QList<QQuickItem *> links = row ? row->childItems() : QList<QQuickItem *>();
            const auto it = std::ranges::find_if(links, [](QQuickItem *i) { return i->objectName().startsWith(u"seeAlso:"_s) && i->isVisible(); });
            return it == links.end() ? nullptr : *it;
        };
        QTRY_VERIFY((link = firstLink()));
        const QString next = link->objectName().section(u':', 1);
        // Reached by the keys: from it on and back.
        link->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Tab);
        QTRY_VERIFY(w->activeFocusItem() != link);
        QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(w->activeFocusItem() == link && link->property("visualFocus").toBool());
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_COMPARE(help()->page(), next);
        QTest::qWait(500); // the new page lays out; a focus move that should not come has its chance
        QQuickItem *focused = w->activeFocusItem();
        QVERIFY2(focused && focused != w->contentItem(), "the keys went nowhere");
        const QString what = QString::fromLatin1(focused->metaObject()->className()) + u' ' + focused->objectName();
        QVERIFY2(!(focused->inherits("QQuickTextEdit") && focused->property("readOnly").toBool()), qPrintable(u"the keys are on a paragraph: "_s + what));
        const QRectF place = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
        QVERIFY2(place.intersects(QRectF(0, 0, w->width(), w->height())), qPrintable(what + u" lies outside the window"_s));
        if (scroll = item(w, u"pageScroll"_s); scroll && scroll->isAncestorOf(focused)) {
            const QRectF view = scroll->mapRectToScene(QRectF(0, 0, scroll->width(), scroll->height()));
            QVERIFY2(place.intersects(view), qPrintable(what + u" lies outside the page's view"_s));
        }
        shoot(w, u"help-see-also-by-keys-%1.png"_s.arg(topic));
        // Tab goes on from there.
        QTest::keyClick(w, Qt::Key_Tab);
        QTRY_VERIFY(w->activeFocusItem() && w->activeFocusItem() != focused);
    }

    void dashboardTryItAndReadMore()
    {
        click(helpWindow(), item(helpWindow(), u"row:dashboard"_s));
        QVERIFY(help()->showsDashboard());
        QTRY_VERIFY(item(helpWindow(), u"tryIt:reviewLists"_s));
        QVERIFY(!item(helpWindow(), u"next"_s)->property("help").toString().isEmpty());
        shoot(helpWindow(), u"help-dashboard.png"_s);
        {
            const QSize size = helpWindow()->size();
            for (const QSize shot : {QSize(1280, 800), helpWindow()->screen()->availableSize()}) {
                helpWindow()->resize(shot);
                QTest::qWait(300);
                shoot(helpWindow(), u"help-dashboard-%1x%2.png"_s.arg(shot.width()).arg(shot.height()));
            }
            helpWindow()->resize(size);
            QTest::qWait(300);
        }
        // The open dashboard's key badges follow a key saved or removed anywhere.
        {
            const bool stored = ServiceKeys::shared().lastFMKeyStored();
            const auto badgeText = [&] {
                QQuickItem *badge = item(helpWindow(), u"badge:crowdBatch"_s);
                return badge ? badge->property("text").toString() : QString();
            };
            ServiceKeys::shared().setLastFMKeyStored(false);
            QTRY_COMPARE(badgeText(), u"Needs Last.fm key"_s);
            ServiceKeys::shared().setLastFMKeyStored(true);
            QTRY_VERIFY(!badgeText().isEmpty() && !badgeText().startsWith(u"Needs"_s));
            ServiceKeys::shared().setLastFMKeyStored(false);
            QTRY_COMPARE(badgeText(), u"Needs Last.fm key"_s);
            ServiceKeys::shared().setLastFMKeyStored(stored);
        }
        // A built feature opens its window.
        click(helpWindow(), item(helpWindow(), u"tryIt:reviewLists"_s));
        // Its first opening compiles the window: give a busy machine time.
        QTRY_VERIFY_WITH_TIMEOUT(Scenes::shared().window(u"crowd"_s) && Scenes::shared().window(u"crowd"_s)->isVisible(), 15000);
        Scenes::shared().window(u"crowd"_s)->close();
        QTRY_VERIFY(!m_base->model->showingFetch());
        // One whose window is not built yet is greyed.
        if (!Scenes::has(u"years"_s))
            QVERIFY(!item(helpWindow(), u"tryIt:originalYears"_s)->isEnabled());
        // Undo has no button.
        QVERIFY(!item(helpWindow(), u"tryIt:undo"_s)->isVisible());
        // A filter with the mouse.
        auto *board = helpWindow()->findChild<FeatureDashboardModel *>();
        QVERIFY(board);
        board->setShow(u"tried"_s);
        QTest::qWait(200);
        shoot(helpWindow(), u"help-dashboard-tried.png"_s);
        board->setShow(u"all"_s);
        QTest::qWait(300); // the cards laid out again
        // Read more opens the topic at its heading, which flashes.
        QTRY_VERIFY(item(helpWindow(), u"readMore:whatToPlay"_s));
        click(helpWindow(), item(helpWindow(), u"readMore:whatToPlay"_s));
        QCOMPARE(help()->page(), u"filters"_s);
        QTRY_VERIFY(help()->heading().isEmpty());
        QQuickItem *block = item(helpWindow(), u"part:h:Pills"_s);
        QVERIFY(block);
        QTRY_COMPARE(block->property("flashing").toBool(), true);
        shoot(helpWindow(), u"help-heading-flash.png"_s);
        QTRY_COMPARE_WITH_TIMEOUT(block->property("flashing").toBool(), false, 4000);
    }

    // Review Crowd Ratings with no unrated song that has a crowd rating: a notice that
    // informs, not a success.
    void crowdReviewWithNothingToReview()
    {
        click(helpWindow(), item(helpWindow(), u"row:dashboard"_s));
        QTRY_VERIFY(item(helpWindow(), u"tryIt:reviewCrowd"_s));
        QVERIFY(m_base->model->crowd()->scores().isEmpty());
        click(helpWindow(), item(helpWindow(), u"tryIt:reviewCrowd"_s));
        QQuickItem *capsule = nullptr;
        QTRY_VERIFY((capsule = inMain(u"statusCapsule"_s)) && capsule->isVisible());
        QCOMPARE(inMain(u"statusTitle"_s)->property("text").toString(),
                 u"No unrated songs with a crowd rating. Fetch crowd data first."_s);
        QCOMPARE(capsule->property("kind").toString(), u"info"_s);
        QVERIFY(m_base->model->ratingProposals().isEmpty());
        shoot(m_main, u"crowd-review-nothing.png"_s);
    }

    void requestsFromOtherWindows()
    {
        // The menu's dashboard item while another topic shows.
        QMetaObject::invokeMethod(m_main->findChild<QObject *>(u"appMenuButton"_s)->property("commands").value<QObject *>(),
                                  "trigger", Q_ARG(QString, u"dashboard"_s));
        QTRY_VERIFY(help()->showsDashboard());
        m_base->model->setHelpHeading(u"Before you start"_s);
        m_base->model->setHelpTopic(u"start"_s);
        QTRY_COMPARE(help()->page(), u"start"_s);
        QTRY_VERIFY(!m_base->model->helpTopic().has_value());
    }

    void welcomeScreenFromHelp()
    {
        click(helpWindow(), item(helpWindow(), u"welcomeEntry"_s));
        QVERIFY(m_base->model->showingWelcome());
        QTRY_VERIFY(welcomeSheet()->property("opened").toBool());
        QVERIFY(inMain(u"dontShowAgain"_s)->property("checked").toBool()); // ticked earlier
        QCOMPARE(welcome()->backup(), u"none"_s); // a new presentation starts afresh
        // Open Help closes the sheet and shows "First Steps".
        click(m_main, inMain(u"openHelp"_s));
        QTRY_VERIFY(!m_base->model->showingWelcome());
        QTRY_COMPARE(help()->page(), u"start"_s);
    }

    // A window too short for the sheet grows while it shows; afterwards it gets its
    // height back, unless the user has resized it meanwhile.
    void welcomeGivesTheWindowBack_data()
    {
        QTest::addColumn<QSize>("meanwhile");
        QTest::addColumn<int>("heightAfter");
        QTest::newRow("left as the sheet made it") << QSize() << 760;
        QTest::newRow("resized by the user") << QSize(1200, 770) << 770;
    }
    void welcomeGivesTheWindowBack()
    {
        QFETCH(QSize, meanwhile);
        QFETCH(int, heightAfter);
        const QSize before = m_main->size();
        const auto restore = qScopeGuard([&] {
            m_base->model->setShowingWelcome(false);
            m_main->resize(before);
        });
        // The shortest main window; the sheet wants the screen's height less 20.
        m_main->resize(1280, 760);
        QTRY_COMPARE(m_main->height(), 760);
        const auto storedHeight = [] {
            const auto frame = WindowFrameSaver::parseFrame(QSettings().value(u"windowFrame.main"_s).toString());
            return frame ? frame->height() : -1;
        };
        QObject *saver = m_main->findChild<WindowFrameSaver *>();
        QVERIFY(saver);
        QMetaObject::invokeMethod(saver, "save");
        QTRY_COMPARE(storedHeight(), 760);
        m_base->model->setShowingWelcome(true);
        QTRY_VERIFY(welcomeSheet()->property("opened").toBool());
        QTRY_VERIFY(m_main->height() > 760);
        if (meanwhile.isValid()) {
            m_main->resize(meanwhile);
            QTRY_COMPARE(m_main->size(), meanwhile);
        }
        // Quitting now stores the user's frame, not the one the sheet grew.
        QMetaObject::invokeMethod(saver, "save");
        QCOMPARE(storedHeight(), heightAfter);
        click(m_main, inMain(u"openHelp"_s));
        QTRY_VERIFY(!welcomeSheet()->property("visible").toBool());
        QTest::qWait(200);
        QCOMPARE(m_main->height(), heightAfter);
        QTRY_COMPARE(storedHeight(), heightAfter);
    }

    void narrowHelp()
    {
        helpWindow()->resize(760, 480);
        QTest::qWait(300);
        shoot(helpWindow(), u"help-narrow.png"_s);
        helpWindow()->resize(1000, 760);
    }

    // The guide as the Settings window will host it: the pane alone in a plain window.
    void guidePane()
    {
        QSettings().remove(u"guideShown"_s);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Tavorin.Ui\n"
                          "Window { id: test; width: 1280; height: 800; visible: true; color: Theme.background;"
                          " required property QtObject appModel;"
                          " GuidePane { objectName: \"pane\"; anchors.fill: parent; model: test.appModel } }",
                          QUrl(u"qrc:/guidetest.qml"_s));
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{u"appModel"_s, QVariant::fromValue<QObject *>(m_base->model.get())}}));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // In front, as Settings is when its pane is used: keys go to it.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *guide = window->findChild<GuidePaneModel *>();
        QVERIFY(guide);
        QCOMPARE(guide->shown(), u"Genre"_s);
        QCOMPARE(item(window, u"guideTitle"_s)->property("text").toString(), u"Music Genres & Subgenres"_s);
        shoot(window, u"guide-genre.png"_s);
        // Only the rows on screen are made: the taxonomy's row is brought to the top, and
        // its first family found there.
        // Brings the page's first block of a kind to the top of the view.
        const auto showBlock = [&](const QString &page, const QString &kind) {
            const QVariantList rows = GuidePaneModel::rows(page);
            const auto found = std::ranges::find_if(
                rows, [&](const QVariant &row) { return row.toMap().value(u"kind"_s) == kind; });
            QQuickItem *scroll = item(window, u"guideScroll"_s);
            if (found == rows.end() || !scroll)
                return false;
            QMetaObject::invokeMethod(scroll, "positionViewAtIndex", Q_ARG(int, int(found - rows.begin())),
                                      Q_ARG(int, 0 /* ListView.Beginning */));
            QTest::qWait(200);
            return true;
        };
        // Pages down through the whole page, a screenshot for each screenful.
        const auto shootPages = [&](const QString &prefix) {
            QQuickItem *list = item(window, u"guideScroll"_s);
            list->setProperty("contentY", list->property("originY").toReal());
            for (int page = 1; page <= 14 && !list->property("atYEnd").toBool(); ++page) {
                const qreal end = list->property("originY").toReal() + list->property("contentHeight").toReal()
                                  - list->height();
                list->setProperty("contentY", std::min(list->property("contentY").toReal() + 640, end));
                QTest::qWait(150);
                shoot(window, u"%1-%2.png"_s.arg(prefix).arg(page, 2, 10, QLatin1Char('0')));
            }
        };
        const auto firstFamily = [&]() -> QQuickItem * {
            return showBlock(u"Genre"_s, u"taxonomy"_s) ? item(window, u"family1"_s) : nullptr;
        };
        QQuickItem *family = firstFamily();
        QVERIFY(family);
        // Closed: every subgenre in one line, the chevron pointing right; open: the count
        // of subgenres, the chevron down and the chips under the name.
        const QStringList subs = GenreData::taxonomy().first().second;
        QQuickItem *summary = findQuickItem(family, u"familySummary"_s);
        QQuickItem *chevron = findQuickItem(family, u"familyChevron"_s);
        QVERIFY(summary && chevron);
        QCOMPARE(summary->property("text").toString(), subs.join(u" \u00B7 "_s));
        QCOMPARE(chevron->rotation(), 0.0);
        // A click on the header opens the family; one on the chevron closes it again
        // (the middle of an open family lies on its chips, which take no clicks).
        QQuickItem *header = findQuickItem(family, u"familyHeader"_s);
        QVERIFY(header);
        click(window, header);
        QTRY_VERIFY(family->property("open").toBool());
        QQuickItem *second = item(window, u"family2"_s);
        QVERIFY(second && !second->property("open").toBool());
        QCOMPARE(summary->property("text").toString(), QString::number(subs.size()) + u" subgenres"_s);
        QTRY_COMPARE(chevron->rotation(), 90.0);
        QQuickItem *chips = findQuickItem(family, u"familyChips"_s);
        QVERIFY(chips && chips->isVisible());
        QCOMPARE(chips->x(), 30.0);
        shoot(window, u"guide-taxonomy-open.png"_s);
        click(window, chips);
        QVERIFY(family->property("open").toBool());
        click(window, chevron);
        QTRY_VERIFY(!family->property("open").toBool());
        QTRY_COMPARE(chevron->rotation(), 0.0);
        QVERIFY(!chips->isVisible());
        QCOMPARE(summary->property("text").toString(), subs.join(u" \u00B7 "_s));
        shootPages(u"guide-genre"_s);
        // The other page starts at its top; back again, every family is closed.
        guide->setShown(u"Vibe"_s);
        QTRY_COMPARE(item(window, u"guideTitle"_s)->property("text").toString(), u"Music Vibe Taxonomy"_s);
        QQuickItem *scroll = item(window, u"guideScroll"_s);
        QVERIFY(scroll->property("atYBeginning").toBool());
        // The three dimensions' cards: Feel's tile draws a heartbeat line.
        QVERIFY(showBlock(u"Vibe"_s, u"dimensions"_s));
        QQuickItem *heartbeat = nullptr;
        QTRY_VERIFY((heartbeat = item(window, u"heartbeatGlyph"_s)) && heartbeat->isVisible());
        QVERIFY(heartbeat->width() > 10 && heartbeat->height() > 8);
        shoot(window, u"guide-vibe-dimensions.png"_s);
        scroll->setProperty("contentY", scroll->property("originY").toReal());
        QTest::qWait(200);
        shoot(window, u"guide-vibe.png"_s);
        // The Feel grid: every cell at least 44 high, the three cells of a row sharing
        // the width right of the labels' column, so the grid fills its card.
        QVERIFY(showBlock(u"Vibe"_s, u"feelGrid"_s));
        {
            QList<QQuickItem *> cells;
            QList<QQuickItem *> todo{window->contentItem()};
            while (!todo.isEmpty()) {
                QQuickItem *next = todo.takeFirst();
                if (next->objectName() == u"feelCell"_s && next->isVisible())
                    cells << next;
                todo << next->childItems();
            }
            QCOMPARE(cells.size(), 9);
            const qreal pageRight = scroll->width() - 28;
            for (QQuickItem *cell : std::as_const(cells)) {
                QVERIFY(cell->height() >= 44);
                QCOMPARE(cell->width(), cells.first()->width());
            }
            const QRectF first = cells.first()->mapRectToItem(scroll, QRectF(0, 0, cells.first()->width(), 1));
            const QRectF last = cells.last()->mapRectToItem(scroll, QRectF(0, 0, cells.last()->width(), 1));
            QCOMPARE(first.left(), 28.0 + 14 + 110 + 6);
            QCOMPARE(last.right(), pageRight - 14);
        }
        shoot(window, u"guide-vibe-feel-grid.png"_s);
        QVERIFY(showBlock(u"Vibe"_s, u"seedColumns"_s));
        shoot(window, u"guide-vibe-seeds.png"_s);
        // An example's caps labels sit in their box beside the chips, not above them.
        QVERIFY(showBlock(u"Vibe"_s, u"examples"_s));
        {
            QQuickItem *label = item(window, u"exampleLabel"_s);
            QVERIFY(label);
            QCOMPARE(label->width(), 74.0);
            const QList<QQuickItem *> line = label->parentItem()->childItems();
            const auto chips = std::ranges::find_if(line, [&](QQuickItem *i) { return i != label; });
            QVERIFY(chips != line.end());
            QCOMPARE((*chips)->x(), 74.0 + 8);
            QVERIFY(label->y() < (*chips)->y() + 20);
        }
        shoot(window, u"guide-vibe-examples.png"_s);
        shootPages(u"guide-vibe"_s);
        guide->setShown(u"Genre"_s);
        QTRY_COMPARE(item(window, u"guideTitle"_s)->property("text").toString(), u"Music Genres & Subgenres"_s);
        family = firstFamily();
        QVERIFY(family);
        QVERIFY(!family->property("open").toBool());
        // The name editor from the pane counts a use; its button is as high as every
        // settings button.
        const qint64 before = FeatureUsage::shared().uses(FeatureID::editNames);
        QCOMPARE(item(window, u"editNames"_s)->height(), 30.0);
        click(window, item(window, u"editNames"_s));
        QTRY_COMPARE(FeatureUsage::shared().uses(FeatureID::editNames), before + 1);
        QTest::qWait(300);
        shoot(window, u"guide-name-editor.png"_s);
        // The open sheet follows the window down to a small size and back.
        QObject *sheet = window->findChild<QObject *>(u"guideNameEditor"_s);
        QVERIFY(sheet && sheet->property("visible").toBool());
        for (const QSize size : {QSize(900, 620), QSize(1280, 800)}) {
            window->resize(size);
            QTRY_VERIFY(sheet->property("height").toReal() <= size.height() - 24);
        }
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY2(!sheet->property("visible").toBool(),
                     qPrintable(window->activeFocusItem() ? window->activeFocusItem()->metaObject()->className()
                                                          : "no focus"));
        window->resize(640, 700);
        QTest::qWait(300);
        shoot(window, u"guide-narrow.png"_s);
        window->close();
    }

    void aboutFromTheMenu()
    {
        m_main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        click(m_main, inMain(u"appMenuButton"_s));
        // Each key once the menu it goes to is open, however busy the machine.
        const auto openMenu = [&](const QString &title) -> bool {
            const QList<QObject *> all = m_main->findChildren<QObject *>();
            return std::any_of(all.cbegin(), all.cend(), [&](QObject *o) {
                return o->inherits("QQuickMenu") && o->property("opened").toBool()
                    && (title.isEmpty() ? o->objectName() == u"appMenu"_s : o->property("title").toString() == title);
            });
        };
        QTRY_VERIFY(openMenu(QString()));
        QTest::keyClick(m_main, Qt::Key_Down);
        QTest::keyClick(m_main, Qt::Key_Right);
        QTRY_VERIFY(openMenu(u"Tavorin"_s));
        QTest::qWait(100);
        QTest::keyClick(m_main, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(Scenes::shared().window(u"about"_s), 15000);
        auto *about = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"about"_s));
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QCOMPARE(about->title(), u"About Tavorin"_s);
        QCOMPARE(item(about, u"aboutVersion"_s)->property("text").toString(), AboutInfo::versionLine());
        shoot(about, u"about.png"_s);
        click(about, item(about, u"credit1"_s));
        QCOMPARE(m_opened.last(), QUrl(u"https://musicbrainz.org/"_s));
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY(!about->isVisible());
    }

    // A new window opens centred on the main window, wholly on screen; About centred on the
    // screen; a remembered frame that lies partly off screen comes back on it; a window
    // closed and opened again comes back where it was.
    void windowsOpenInPlace()
    {
        const QRect screen = m_main->screen()->availableGeometry();
        m_main->showNormal();
        m_main->setGeometry(60, 100, 1280, 800);
        QTRY_COMPARE(m_main->geometry(), QRect(60, 100, 1280, 800));
        const QRect mainFrame = m_main->geometry();
        // The mini player was last closed low on the screen, its stored frame taller than it is.
        QSettings().setValue(u"windowFrame.mini"_s, u"{{100, 950}, {420, 560}}"_s);
        QSettings().setValue(u"windowFrame.years"_s, u"{{900, -40}, {1000, 700}}"_s);
        for (const QString &id : {u"settings"_s, u"years"_s, u"mini"_s}) {
            QQuickWindow *w = openScene(id);
            QVERIFY2(w, qPrintable(id));
            const QRect frame = w->geometry();
            QVERIFY2(screen.contains(frame), qPrintable(id + u": "_s + WindowFrameSaver::frameText(frame)));
            if (id == u"settings"_s) {
                QCOMPARE(frame.center().x(), mainFrame.center().x());
                QVERIFY2(std::abs(frame.center().y() - mainFrame.center().y()) <= 1,
                         qPrintable(WindowFrameSaver::frameText(frame) + u" / "_s + WindowFrameSaver::frameText(mainFrame)));
            } else if (id == u"years"_s) {
                QCOMPARE(frame, QRect(screen.right() + 1 - 1000, screen.top(), 1000, 700));
            } else {
                // Its place and width come back, its height stays its content's.
                QCOMPARE(frame.x(), 100);
                QCOMPARE(frame.bottom(), screen.bottom());
                QCOMPARE(frame.height(), w->property("fitHeight").toInt());
            }
            w->close();
            QTRY_VERIFY(!w->isVisible());
        }
        // About: centred on the screen at its own size.
        QQuickWindow *about = openScene(u"about"_s);
        QVERIFY(about);
        QCOMPARE(about->width(), 680);
        QVERIFY(std::abs(about->geometry().center().x() - screen.center().x()) <= 1);
        about->close();
        // Help, moved and closed, opens where it was closed, with the search cleared.
        QQuickWindow *help = openScene(u"help"_s);
        QVERIFY(help);
        QVERIFY(screen.contains(help->geometry()));
        click(help, item(help, u"helpSearch"_s));
        type(help, "pills");
        QTRY_COMPARE(this->help()->query(), u"pills"_s);
        help->setPosition(150, 130);
        QTRY_COMPARE(help->position(), QPoint(150, 130));
        help->close();
        QTRY_VERIFY(!help->isVisible());
        QVERIFY(openScene(u"help"_s));
        QCOMPARE(help->position(), QPoint(150, 130));
        QCOMPARE(this->help()->query(), QString());
        QCOMPARE(item(help, u"helpSearch"_s)->property("text").toString(), QString());
        QTRY_COMPARE(WindowFrameSaver::parseFrame(QSettings().value(u"windowFrame.help"_s).toString()).value_or(QRect()).topLeft(),
                     QPoint(150, 130));
    }

    // The search field shows the model's query also when a request clears it.
    void requestsClearTheSearchField()
    {
        QQuickWindow *help = openScene(u"help"_s);
        QVERIFY(help);
        click(help, item(help, u"helpSearch"_s));
        type(help, "tags");
        QTRY_COMPARE(this->help()->query(), u"tags"_s);
        m_base->model->setHelpTopic(this->help()->page());
        QTRY_COMPARE(this->help()->query(), QString());
        QCOMPARE(item(help, u"helpSearch"_s)->property("text").toString(), QString());
        // The list starts at its top again: the fixed entries whole below the field.
        QQuickItem *welcomeEntry = item(help, u"welcomeEntry"_s);
        QQuickItem *field = item(help, u"helpSearch"_s);
        QTRY_VERIFY(welcomeEntry->mapToScene(QPointF(0, 0)).y() >= field->mapToScene(QPointF(0, field->height())).y());
    }

    // The tooltips of the Help and Find Original Years windows show in those windows.
    void tooltipsShow_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("control");
        QTest::newRow("help next") << u"help"_s << u"next"_s;
        QTest::newRow("years close") << u"years"_s << u"closeYears"_s;
    }
    void tooltipsShow()
    {
        QFETCH(QString, scene);
        QFETCH(QString, control);
        QQuickWindow *w = openScene(scene);
        QVERIFY(w);
        QQuickItem *target = item(w, control);
        // On the last page "Next" has no tip; "Previous" has one then.
        if (target && target->property("help").toString().isEmpty() && control == u"next"_s)
            target = item(w, u"previous"_s);
        QVERIFY(target && target->isVisible());
        const QString tip = target->property("help").toString();
        QVERIFY(!tip.isEmpty());
        QTest::mouseMove(w, QPoint(2, w->height() / 2));
        QTest::qWait(100);
        QTest::mouseMove(w, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(shownText(w, tip), 3000);
        shoot(w, scene + u"-tooltip.png"_s);
        QTest::mouseMove(w, QPoint(2, w->height() / 2));
        w->close();
    }

    // The menus' shortcuts work from every window, not only the main one.
    void shortcutsFromEveryWindow_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("opens");
        QTest::newRow("Ctrl+? in the mini player") << u"mini"_s << int(Qt::Key_Question) << int(Qt::ControlModifier) << u"help"_s;
        QTest::newRow("Ctrl+, in Help") << u"help"_s << int(Qt::Key_Comma) << int(Qt::ControlModifier) << u"settings"_s;
        QTest::newRow("Ctrl+? in About") << u"about"_s << int(Qt::Key_Question) << int(Qt::ControlModifier) << u"help"_s;
        QTest::newRow("F1 in the mini player") << u"mini"_s << int(Qt::Key_F1) << int(Qt::NoModifier) << u"help"_s;
        QTest::newRow("F1 in Settings") << u"settings"_s << int(Qt::Key_F1) << int(Qt::NoModifier) << u"help"_s;
        QTest::newRow("Ctrl+Alt+M in Settings") << u"settings"_s << int(Qt::Key_M) << int(Qt::ControlModifier | Qt::AltModifier)
                                                << u"mini"_s;
    }
    void shortcutsFromEveryWindow()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, opens);
        if (QWindow *target = Scenes::shared().window(opens))
            target->close();
        QQuickWindow *w = openScene(from);
        QVERIFY(w);
        QTest::keyClick(w, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(scene(opens) && scene(opens)->isVisible());
        for (const QString &id : {from, opens})
            scene(id)->close();
        m_main->showNormal();
    }

    // Help's page keys and Ctrl+W work after a click on the page, not only from the search field.
    void helpKeysAfterAClickOnThePage()
    {
        QQuickWindow *help = openScene(u"help"_s);
        QVERIFY(help);
        click(help, item(help, u"row:settings"_s));
        QTRY_COMPARE(this->help()->page(), u"settings"_s);
        QTest::qWait(200);
        // A bullet's selectable text.
        QQuickItem *page = item(help, u"pageScroll"_s);
        QVERIFY(page);
        QTest::mouseClick(help, Qt::LeftButton, {}, page->mapToScene(QPointF(page->width() / 2, page->height() / 2)).toPoint());
        QTest::qWait(100);
        QTest::keyClick(help, Qt::Key_BracketRight, Qt::ControlModifier);
        QTRY_COMPARE(this->help()->page(), u"shortcuts"_s);
        // Each page is made anew.
        QTest::qWait(200);
        page = item(help, u"pageScroll"_s);
        QVERIFY(page);
        QTest::mouseClick(help, Qt::LeftButton, {}, page->mapToScene(QPointF(page->width() / 2, page->height() / 2)).toPoint());
        QTest::keyClick(help, Qt::Key_BracketLeft, Qt::ControlModifier);
        QTRY_COMPARE(this->help()->page(), u"settings"_s);
        QTest::keyClick(help, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(item(help, u"helpSearch"_s)->property("field").value<QQuickItem *>()->hasActiveFocus());
        // Ctrl+W closes the window while the page's text holds the keys.
        page = item(help, u"pageScroll"_s);
        QTest::mouseClick(help, Qt::LeftButton, {}, page->mapToScene(QPointF(page->width() / 2, page->height() / 2)).toPoint());
        QTest::qWait(100);
        QTest::keyClick(help, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!help->isVisible());
    }

    // Song, album and artist texts with markup in them show the markup as text in every
    // view: the main window, its Delete 1-star sheet and the mini player.
    void userTextShowsAsText()
    {
        const QString title = u"<b>Bold</b> & \"Q\""_s;
        const QString album = u"<i>Tags</i>"_s;
        QString id;
        m_base->standIn->withModel([&](PlayerModel &model) {
            MusicTrack &track = model.trackAtSlot(0);
            track.name = title;
            track.album = album;
            track.rating = 20;
            track.ratingComputed = false;
            id = track.persistentID;
        });
        QVERIFY(m_base->load());
        QCOMPARE(m_base->model->tracks().value(id).title, title);
        m_main->showNormal();
        m_main->requestActivate();
        m_base->model->selectSong(id);
        m_base->model->setShowingDeleteOneStar(true);
        QQuickWindow *mini = openScene(u"mini"_s);
        QVERIFY(mini);
        QTest::qWait(800);
        // The views that show the song's title or album, and those of them that would draw
        // the markup as formatting.
        const auto views = [&](QQuickWindow *w, QStringList *drawn) {
            int seen = 0;
            for (QQuickItem *text : textItems(w)) {
                const QString shown = text->property("text").toString();
                if (!text->isVisible() || (!shown.contains(u"<b>Bold</b>"_s) && !shown.contains(album)))
                    continue;
                ++seen;
                if (text->property("textFormat").toInt() != 0)
                    *drawn << text->objectName() + u": "_s + shown;
            }
            return seen;
        };
        QStringList drawn;
        // The this-song panel and the Delete 1-star sheet's row, its title and its album.
        QTRY_VERIFY_WITH_TIMEOUT(views(m_main, &drawn) >= 3, 8000);
        drawn.clear();
        views(m_main, &drawn);
        QVERIFY2(drawn.isEmpty(), qPrintable(drawn.join(u"; "_s)));
        QTRY_VERIFY_WITH_TIMEOUT(shownText(mini, title), 5000);
        views(mini, &drawn);
        QVERIFY2(drawn.isEmpty(), qPrintable(drawn.join(u"; "_s)));
        shoot(m_main, u"markup-as-text-main.png"_s);
        shoot(mini, u"markup-as-text-mini.png"_s);
        m_base->model->setShowingDeleteOneStar(false);
        mini->close();
    }

    // Return on the Welcome sheet is Get Started's, the sheet's default, also with the
    // keyboard's focus on "Don't show this again": the box is set with Space only.
    void returnOnTheTickBoxGetsStarted()
    {
        QSettings().remove(u"welcomeShown"_s);
        launch();
        m_main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QTRY_VERIFY(welcomeSheet()->property("opened").toBool());
        QQuickItem *box = inMain(u"dontShowAgain"_s);
        QVERIFY(box);
        for (int tab = 0; tab < 40 && !box->hasActiveFocus(); ++tab)
            QTest::keyClick(m_main, Qt::Key_Tab);
        QVERIFY2(box->hasActiveFocus(), "Tab reaches the tick box");
        const QPointer<QQuickItem> tick = box;
        QTest::keyClick(m_main, Qt::Key_Return);
        // The sheet is gone and the box was left as it was: the next start shows it again.
        QTRY_VERIFY(!m_base->model->showingWelcome());
        QVERIFY(!tick || !tick->property("checked").toBool());
        QVERIFY(!QSettings().value(u"welcomeShown"_s).toBool());
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestHelpWindow>(argc, argv, u"Tavorin"_s);
}

#include "tst_helpwindow.moc"
