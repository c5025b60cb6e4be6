// The main window as a person meets it in the first minutes, on the app model with the
// demo library, under Xvfb with OpenGL, driven by mouse and keys: every menu shows its
// items whole and an open one follows its items' states, a right-click or a click on the
// window under a popover reaches nothing else, nor a click on the window while a tool
// window darkens it, Return in the Edit Names sheet only adds, the waiting start shows
// the list it will play, the song menus agree on every action, a resting pointer keeps
// its control while the right column changes, tooltips show over popups, the backdrop
// glows in the cover's colours, the year question shows its fields, Ctrl+Q quits from
// every window and over a sheet, and no window keeps a stock control look. Any QML warning
// fails the test. Screenshots go to $SCREENSHOT_DIR for people to look at.
#include "applescriptrunner.h"
#include "artworkcolours.h"
#include "backdrop.h"
#include "backdropsettings.h"
#include "dbusscripthost.h"
#include "demolibrary.h"
#include "focusdim.h"
#include "quickitems.h"
#include "columnfixture.h"
#include "qmlwarnings.h"
#include "popupguard.h"
#include "releasemarker.h"
#include "scenes.h"
#include "upnextview.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqml.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#ifndef MUSIC_STANDIN_PATH
#error "MUSIC_STANDIN_PATH must name the music-standin program"
#endif

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    QQuickItem *item(const QString &name) const { return findQuickItem(m_window->contentItem(), name); }
    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    void settle(int ms = 400) { QTest::qWait(ms); }
    static bool isAscii(const QString &text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; });
    }
    // Types the text key by key into the window's focused item.
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(m_window, c.toLatin1());
    }
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(target);
        QTest::mouseClick(m_window, button, {}, centreOf(target));
        settle();
    }
    void click(const QString &name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target && target->isVisible(), qPrintable(name));
        click(target, button);
    }
    void shoot(const QString &file, bool moveAway = true)
    {
        if (moveAway) {
            QTest::mouseMove(m_window, QPoint(m_window->width() - 10, m_window->height() - 10));
            settle(300);
        }
        QVERIFY(saveScreenshot(m_window, m_shots, file));
    }
    // Scrolls the right column so that the item is in view.
    void reveal(QQuickItem *target)
    {
        QQuickItem *area = item(QStringLiteral("panelArea"));
        const QRectF r = target->mapRectToItem(area, QRectF(0, 0, target->width(), target->height()));
        const qreal contentY = area->property("contentY").toReal();
        if (r.top() < 0)
            area->setProperty("contentY", contentY + r.top() - 8);
        else if (r.bottom() > area->height())
            area->setProperty("contentY", contentY + r.bottom() - area->height() + 8);
        settle(150);
    }

    // The menus on screen: the window's overlay holds one item per open popup.
    QList<QObject *> openMenus() const
    {
        QList<QObject *> menus;
        for (QQuickItem *layer : m_window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popupItem : layer->childItems()) {
                QObject *popup = popupItem->parent();
                if (popupItem->isVisible() && popup && popup->inherits("QQuickMenu"))
                    menus << popup;
            }
        }
        return menus;
    }
    // Whether a modal popup other than a menu holds the main window.
    bool modalSheetUp() const { return ::modalSheetUp(m_window); }
    static QList<QQuickItem *> menuItems(QObject *menu)
    {
        QList<QQuickItem *> items;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *it = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, it), Q_ARG(int, i));
            if (it)
                items << it;
        }
        return items;
    }
    // Every item of the menu shows its title (and shortcut) whole, inside the window.
    void checkWhole(QObject *menu)
    {
        // A menu that has just opened may make its items over the next frames.
        QTRY_VERIFY2(!menuItems(menu).isEmpty(),
                     qPrintable(QStringLiteral("empty menu '%1' (%2 items, %3 open)")
                                    .arg(menu->property("title").toString())
                                    .arg(menu->property("count").toInt())
                                    .arg(openMenus().size())));
        const auto items = menuItems(menu);
        for (QQuickItem *it : items) {
            if (!it->inherits("QQuickMenuItem"))
                continue;
            const QString text = it->property("text").toString();
            auto *label = it->property("contentItem").value<QQuickItem *>();
            QVERIFY2(label, qPrintable(text));
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(QStringLiteral("cut: ") + text));
            QVERIFY2(it->width() + 0.5 >= it->implicitWidth(), qPrintable(QStringLiteral("too narrow: ") + text));
            const QRectF r = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
            QVERIFY2(r.left() >= 0 && r.right() <= m_window->width(), qPrintable(QStringLiteral("off screen: ") + text));
        }
    }
    // The one open menu's items as title → enabled.
    std::map<QString, bool> openMenuEntries()
    {
        std::map<QString, bool> entries;
        if (!QTest::qWaitFor([this] { return openMenus().size() == 1; }, 30000))
            return entries;
        const auto menus = openMenus();
        if (menus.size() != 1)
            return entries;
        for (QQuickItem *it : menuItems(menus.first())) {
            const QString text = it->property("text").toString();
            if (it->inherits("QQuickMenuItem") && !text.isEmpty())
                entries[text] = it->isEnabled();
        }
        return entries;
    }
    void closeMenus()
    {
        for (int i = 0; i < 3 && !openMenus().isEmpty(); ++i) {
            const qsizetype open = openMenus().size();
            QTest::keyClick(m_window, Qt::Key_Escape);
            QTRY_VERIFY(openMenus().size() < open);
        }
        QVERIFY(openMenus().isEmpty());
    }
    // The first visible item at or below root whose name starts so.
    static QQuickItem *firstNamed(QQuickItem *root, const QString &prefix)
    {
        if (root->objectName().startsWith(prefix) && root->isVisible())
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = firstNamed(child, prefix))
                return found;
        }
        return nullptr;
    }
    // The first genre's pill of the What-to-play panel.
    QQuickItem *panelPill() const
    {
        return findQuickItem(item(QStringLiteral("filterPanel")), QStringLiteral("pill:") + firstGenreKey());
    }
    UpNextView *upNext() const { return m_window->findChild<UpNextView *>(); }
    QString firstGenreKey() const
    {
        const auto keys = m_base->model->shownNames(QStringLiteral("Genre"));
        return keys.isEmpty() ? QString() : keys.first().rawValue();
    }
    FocusDim *focusDim() const
    {
        return m_engine->singletonInstance<FocusDim *>(qmlTypeId("Tavorin.Ui", 1, 0, "FocusDim"));
    }
    // The What-to-play panel's star pill of that title ("4 ★").
    QQuickItem *ratingPill(const QString &title) const
    {
        QQuickItem *panel = item(QStringLiteral("filterPanel"));
        for (int i = 0; i < 8; ++i) {
            QQuickItem *pill = findQuickItem(panel, QStringLiteral("rating%1").arg(i));
            if (pill && pill->property("title").toString() == title)
                return pill;
        }
        return nullptr;
    }
    qreal sceneY(QQuickItem *target) const { return target->mapToScene(QPointF(0, 0)).y(); }
    static QSet<QWindow *> shownWindows()
    {
        QSet<QWindow *> shown;
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible())
                shown << w;
        }
        return shown;
    }
    // The window's tooltip bubble, which lies in the popup layer.
    QQuickItem *tipBubble() const { return findQuickItem(m_window->contentItem(), QStringLiteral("helpTip")); }

    // Every button, menu item, tick box and busy indicator at or below root (popups
    // included, open or not) whose background, content or indicator is still the one the
    // stock style draws.
    static QStringList stockLooks(QObject *root)
    {
        QStringList found;
        QSet<QObject *> seen;
        std::function<void(QObject *)> walk = [&](QObject *object) {
            if (!object || seen.contains(object))
                return;
            seen.insert(object);
            if (object->inherits("QQuickAbstractButton") || object->inherits("QQuickBusyIndicator")) {
                for (const char *part : {"background", "contentItem", "indicator"}) {
                    auto *drawn = object->property(part).value<QObject *>();
                    const QQmlContext *made = drawn ? qmlContext(drawn) : nullptr;
                    if (!made || !made->baseUrl().toString().contains(QLatin1String("/QtQuick/Controls/")))
                        continue;
                    const QQmlContext *used = qmlContext(object);
                    found << QStringLiteral("%1 '%2' in %3: stock %4")
                                 .arg(QString::fromLatin1(object->metaObject()->className()), object->objectName(),
                                      used ? used->baseUrl().fileName() : QStringLiteral("?"), QLatin1String(part));
                }
            }
            if (auto *it = qobject_cast<QQuickItem *>(object)) {
                for (QQuickItem *child : it->childItems())
                    walk(child);
            }
            for (QObject *child : object->children())
                walk(child);
            // A closed popup's items hang from the popup, outside the item tree.
            if (object->inherits("QQuickPopup")) {
                walk(object->property("contentItem").value<QObject *>());
                walk(object->property("background").value<QObject *>());
            }
        };
        walk(root);
        return found;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        m_base = std::make_unique<UiModelFixture>();
        QVERIFY(m_base->load());
        m_base->reset();
        m_songs = std::make_unique<ColumnFixture>(*m_base);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_window);
        QCOMPARE(m_window->size(), QSize(1280, 800));
        // The other windows open as in the app.
        Scenes::shared().setUp(m_engine.get(), m_base->model.get());
        Scenes::shared().adopt(QStringLiteral("main"), m_window);
        settle(800);
    }

    void cleanup()
    {
        QVERIFY2(QmlWarnings::text().isEmpty(), qPrintable(QmlWarnings::text()));
    }

    void cleanupTestCase()
    {
        Scenes::shared().setUp(nullptr, nullptr);
        m_engine.reset();
        m_songs.reset();
        m_base.reset();
    }

    // At 1280×800 the What-to-play panel's header is on screen at the first launch.
    void firstLaunch()
    {
        QQuickItem *panel = item(QStringLiteral("filterPanel"));
        QVERIFY(panel);
        QQuickItem *header = findQuickItem(panel, QStringLiteral("header"));
        QVERIFY(header);
        const QRectF r = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
        QVERIFY2(r.bottom() <= m_window->height(), qPrintable(QString::number(r.bottom())));
        shoot(QStringLiteral("mainwindow-first-launch.png"));
    }

    // Every submenu of the menu button and the song menus show their items whole.
    void menusShowItemsWhole()
    {
        click(QStringLiteral("appMenuButton"));
        QTRY_COMPARE(openMenus().size(), 1);
        const auto menus = openMenus();
        QObject *top = menus.first();
        checkWhole(top);
        const int count = top->property("count").toInt();
        QVERIFY(count >= 5);
        for (int i = 0; i < count; ++i) {
            QQuickItem *entry = menuItems(top).value(i);
            if (!entry)
                continue;
            click(entry);
            // On a busy machine the submenu before may still be closing, or this one opening.
            QTRY_VERIFY2(openMenus().size() == 2, qPrintable(entry->property("text").toString()));
            const auto shown = openMenus();
            for (QObject *menu : shown) {
                if (menu != top)
                    checkWhole(menu);
            }
            // The menus that name keys, for a person to look at.
            const QString title = entry->property("text").toString();
            if (QStringList{QStringLiteral("Song"), QStringLiteral("Library"), QStringLiteral("Window"), QStringLiteral("Help")}
                    .contains(title))
                shoot(QStringLiteral("mainwindow-menu-%1.png").arg(title.toLower()), false);
        }
        closeMenus();

        // A song plays: the big cover's menu and a row's menu.
        m_songs->play(0);
        m_songs->queue(1, 20);
        settle(600);
        click(QStringLiteral("cover"), Qt::RightButton);
        QTRY_COMPARE(openMenus().size(), 1);
        // The items of a menu filled as it opens belong to the menu: a garbage collection
        // while it is open takes none of them.
        m_engine->collectGarbage();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        checkWhole(openMenus().first());
        shoot(QStringLiteral("mainwindow-menu-cover.png"), false);
        closeMenus();
        click(QStringLiteral("row:") + m_songs->songID(2), Qt::RightButton);
        QTRY_COMPARE(openMenus().size(), 1);
        checkWhole(openMenus().first());
        closeMenus();
    }

    // With one of the menu button's submenus open, the pointer moved onto another top item
    // opens that item's submenu in place of the open one, as the desktop's menus do, and
    // moved back it opens the first again; no click is needed.
    void submenusFollowThePointer()
    {
        click(QStringLiteral("appMenuButton"));
        QTRY_COMPARE(openMenus().size(), 1);
        QObject *top = openMenus().first();
        const auto entries = menuItems(top);
        const auto entry = [&entries](const QString &title) -> QQuickItem * {
            const auto found = std::ranges::find_if(
                entries, [&title](QQuickItem *it) { return it->property("text").toString() == title; });
            return found == entries.end() ? nullptr : *found;
        };
        QQuickItem *view = entry(QStringLiteral("View"));
        QQuickItem *song = entry(QStringLiteral("Song"));
        QVERIFY(view && song);
        const auto submenu = [](QQuickItem *it) { return it->property("subMenu").value<QObject *>(); };
        QVERIFY(submenu(view) && submenu(song));
        const auto opened = [](QObject *menu) { return menu->property("opened").toBool(); };
        const auto visible = [](QObject *menu) { return menu->property("visible").toBool(); };
        // The pointer comes onto an item as a hand moves it: from its left, then onto it.
        const auto hover = [this](QQuickItem *it) {
            QTest::mouseMove(m_window, centreOf(it) - QPoint(6, 0));
            QTest::mouseMove(m_window, centreOf(it));
        };

        hover(view);
        QTRY_VERIFY(opened(submenu(view)));
        hover(song);
        QTRY_VERIFY(opened(submenu(song)));
        QTRY_VERIFY(!visible(submenu(view)));
        QCOMPARE(openMenus().size(), 2);
        QVERIFY(openMenus().contains(top));
        settle(300);
        shoot(QStringLiteral("mainwindow-menu-song-by-pointer.png"), false);
        hover(view);
        QTRY_VERIFY(opened(submenu(view)));
        QTRY_VERIFY(!visible(submenu(song)));
        QCOMPARE(openMenus().size(), 2);
        closeMenus();
    }

    // A menu that is open stays open while the states of its items change (a song starts,
    // a setting flips): its items change in place under the pointer.
    void openMenuFollowsStates()
    {
        click(QStringLiteral("appMenuButton"));
        QTRY_COMPARE(openMenus().size(), 1);
        QObject *top = openMenus().first();
        const auto entries = menuItems(top);
        const auto viewEntry = std::ranges::find_if(
            entries, [](QQuickItem *it) { return it->property("text").toString() == QLatin1String("View"); });
        QVERIFY(viewEntry != entries.end());
        click(*viewEntry);
        QTRY_COMPARE(openMenus().size(), 2);
        // Guarded: a menu made again would delete these under the test.
        const QPointer<QObject> view =
            openMenus().constFirst() == top ? openMenus().constLast() : openMenus().constFirst();
        const QPointer<QQuickItem> animate = menuItems(view).value(0);
        QVERIFY(animate);
        QCOMPARE(animate->property("text").toString(), QStringLiteral("Animate Background"));
        const auto checked = [&animate] {
            return animate && animate->property("entry").toMap().value(QStringLiteral("checked")).toBool();
        };

        BackdropSettings &settings = BackdropSettings::shared();
        const bool before = settings.animate();
        QCOMPARE(checked(), before);
        settings.setAnimate(!before);
        QTRY_COMPARE(checked(), !before);
        m_songs->play(0);
        settle(600);
        settings.setAnimate(before);
        QTRY_COMPARE(checked(), before);

        const auto still = openMenus();
        QCOMPARE(still.size(), 2);
        QVERIFY(view && animate);
        QVERIFY(still.contains(top) && still.contains(view.data()));
        QCOMPARE(menuItems(view).value(0), animate.data());
        checkWhole(view);
        closeMenus();
    }

    // A right-click on a pill opens its menu and changes no pill.
    void rightClickChangesNoPill()
    {
        m_base->reset();
        settle();
        QQuickItem *pill = panelPill();
        QVERIFY(pill);
        reveal(pill);
        const int before = m_base->model->matchCount();
        click(pill, Qt::RightButton);
        QTRY_COMPARE(openMenus().size(), 1);
        QCOMPARE(m_base->model->filter(), FilterState());
        QCOMPARE(m_base->model->matchCount(), before);
        closeMenus();
        QCOMPARE(m_base->model->filter(), FilterState());
    }

    // While a popover, a menu or a sheet is up, a click on the window under it only closes
    // it (or does nothing), and a right-click opens no menu of the window underneath.
    void coveredWindowTakesNoClick()
    {
        m_base->reset();
        settle();
        QQuickItem *pill = panelPill();
        reveal(pill);

        // The library search popover: a click on a pill closes it and turns nothing on.
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(item(QStringLiteral("librarySearchField")) && item(QStringLiteral("librarySearchField"))->isVisible());
        settle(300);
        click(pill);
        QTRY_VERIFY(!item(QStringLiteral("librarySearchField")) || !item(QStringLiteral("librarySearchField"))->isVisible());
        QCOMPARE(m_base->model->filter(), FilterState());

        // A menu: a click outside it closes it and goes no further.
        click(QStringLiteral("appMenuButton"));
        QTRY_COMPARE(openMenus().size(), 1);
        click(pill);
        QTRY_VERIFY(openMenus().isEmpty());
        QCOMPARE(m_base->model->filter(), FilterState());

        // The volume popover likewise.
        click(QStringLiteral("volumeButton"));
        QTRY_VERIFY(item(QStringLiteral("volumeSlider")) && item(QStringLiteral("volumeSlider"))->isVisible());
        QQuickItem *slider = item(QStringLiteral("volumeSlider"));
        click(pill);
        QTRY_VERIFY(!slider->isVisible());
        QCOMPARE(m_base->model->filter(), FilterState());

        // The Edit Names sheet: a right-click over the big cover opens no cover menu.
        click(QStringLiteral("editNames"));
        settle(400);
        QQuickItem *cover = item(QStringLiteral("cover"));
        QVERIFY(cover);
        click(cover, Qt::RightButton);
        QVERIFY(openMenus().isEmpty());
        // A right-click on a name opens that name's menu only.
        QTRY_VERIFY(item(QStringLiteral("column:Vibe")) && item(QStringLiteral("column:Vibe"))->isVisible());
        QQuickItem *vibes = item(QStringLiteral("column:Vibe"));
        QQuickItem *row = firstNamed(vibes, QStringLiteral("row:"));
        QVERIFY(row);
        click(row, Qt::RightButton);
        QTRY_COMPARE(openMenus().size(), 1);
        closeMenus();
        QTest::keyClick(m_window, Qt::Key_Escape);
        settle(400);
        QCOMPARE(m_base->model->filter(), FilterState());
    }

    // Return in the add field adds or refuses the name and leaves the sheet open.
    void returnKeepsTheSheet()
    {
        click(QStringLiteral("editNames"));
        QTRY_VERIFY(item(QStringLiteral("column:Vibe")) && item(QStringLiteral("column:Vibe"))->isVisible());
        settle(400);
        QQuickItem *vibes = item(QStringLiteral("column:Vibe"));
        QQuickItem *field = findQuickItem(vibes, QStringLiteral("addField"));
        QVERIFY(field);
        click(field);
        type(QStringLiteral("Bad;Name"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QQuickItem *note = findQuickItem(vibes, QStringLiteral("note"));
        QVERIFY(note);
        QTRY_VERIFY(note->isVisible() && !note->property("text").toString().isEmpty());
        QVERIFY(vibes->isVisible());
        shoot(QStringLiteral("mainwindow-edit-names-refused.png"));

        // A good name is added, and the sheet stays.
        field->setProperty("text", QString());
        click(field);
        type(QStringLiteral("Porch Evenings"));
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_VERIFY(m_base->model->shownNames(QStringLiteral("Vibe")).contains(NameKey(QStringLiteral("Porch Evenings"))));
        QVERIFY(vibes->isVisible());
        shoot(QStringLiteral("mainwindow-edit-names-added.png"));
        click(QStringLiteral("done"));
        QTRY_VERIFY(!vibes->isVisible());
    }

    // While the start waits for the player's own song to end, the column lists the songs
    // that will play.
    void waitingColumnListsTheList()
    {
        m_base->reset();
        QueueEngine &engine = *m_base->model->engine();
        m_songs->play(5); // the player plays a song of its own choosing, just begun
        settle(400);
        click(QStringLiteral("startControl"));
        QTRY_VERIFY_WITH_TIMEOUT(engine.waitingToStart(), 10000);
        QVERIFY(engine.pendingStart());
        const int chosen = int(engine.pendingStart()->list.size());
        QVERIFY(chosen > 0);
        QTRY_COMPARE(upNext()->count(), chosen);
        QTRY_COMPARE(upNext()->property("hint").toString(), QString());
        shoot(QStringLiteral("mainwindow-waiting.png"));
        engine.cancelStart();
        settle(300);
    }

    // Every song menu offers the song actions they share by the same rule: an action
    // enabled in one menu is enabled in every other menu for a library song.
    void songMenusAgree()
    {
        m_base->reset();
        m_songs->play(0);
        m_songs->queue(1, 20);
        settle(600);
        std::map<QString, std::map<QString, bool>> menus;
        click(QStringLiteral("cover"), Qt::RightButton);
        menus[QStringLiteral("cover")] = openMenuEntries();
        closeMenus();
        click(QStringLiteral("playingRow"), Qt::RightButton);
        menus[QStringLiteral("playing row")] = openMenuEntries();
        closeMenus();
        // A queued song near the top whose title and artist can be typed.
        int queued = 1;
        while (queued < 3 && !isAscii(m_songs->track(queued).title + m_songs->track(queued).artist))
            ++queued;
        click(QStringLiteral("row:") + m_songs->songID(queued), Qt::RightButton);
        menus[QStringLiteral("up next row")] = openMenuEntries();
        closeMenus();

        // The library search's row for the same song.
        QVERIFY(openMenus().isEmpty());
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(item(QStringLiteral("librarySearchField")) && item(QStringLiteral("librarySearchField"))->isVisible());
        settle(300);
        type(m_songs->track(queued).title + QLatin1Char(' ') + m_songs->track(queued).artist);
        settle(500);
        QTRY_VERIFY(item(QStringLiteral("librarySearchResults"))
                    && item(QStringLiteral("librarySearchResults"))->property("count").toInt() > 0);
        QQuickItem *results = item(QStringLiteral("librarySearchResults"));
        QTRY_COMPARE(results->property("contentY").toReal(), results->property("originY").toReal());
        QQuickItem *row = firstNamed(results, QStringLiteral("searchRow:") + m_songs->songID(queued));
        QVERIFY2(row, qPrintable(m_songs->track(queued).title));
        QQuickItem *guru = findQuickItem(row, QStringLiteral("searchGuru"));
        QVERIFY(guru);
        click(row, Qt::RightButton);
        menus[QStringLiteral("search row")] = openMenuEntries();
        checkWhole(openMenus().first());
        shoot(QStringLiteral("mainwindow-search-row-menu.png"), false);
        closeMenus();
        QTest::keyClick(m_window, Qt::Key_Escape);
        settle(300);

        // The folded strip's cover and a queued song's cover.
        QVERIFY(QMetaObject::invokeMethod(m_window->property("mainState").value<QObject *>(), "setColumnCollapsed",
                                          Q_ARG(bool, true)));
        QVERIFY(waitAtRest(item(QStringLiteral("collapsedCover"))));
        click(QStringLiteral("collapsedCover"), Qt::RightButton);
        menus[QStringLiteral("strip cover")] = openMenuEntries();
        closeMenus();
        QVERIFY(QMetaObject::invokeMethod(m_window->property("mainState").value<QObject *>(), "setColumnCollapsed",
                                          Q_ARG(bool, false)));
        settle(600);

        for (const QString &shared : {QStringLiteral("Get Song Info"), QStringLiteral("Get Album Info"),
                                      QStringLiteral("Open in Apple Music"), QStringLiteral("Guru Discover…"),
                                      QStringLiteral("Fetch Crowd Rating & Tags"), QStringLiteral("Find Original Year"),
                                      QStringLiteral("Find Original Years for Album")}) {
            std::optional<bool> enabled;
            for (const auto &[menu, entries] : menus) {
                const auto found = entries.find(shared);
                QVERIFY2(found != entries.end(), qPrintable(menu + QStringLiteral(" lacks ") + shared));
                if (!enabled)
                    enabled = found->second;
                QVERIFY2(found->second == *enabled, qPrintable(menu + QStringLiteral(": ") + shared));
            }
        }
        // The look-ups of a library song can be run from every menu, the year pill too.
        QVERIFY(menus[QStringLiteral("cover")][QStringLiteral("Find Original Year")]);
        QVERIFY(menus[QStringLiteral("cover")][QStringLiteral("Fetch Crowd Rating & Tags")]);
        QQuickItem *yearPill = item(QStringLiteral("yearPill"));
        QVERIFY(yearPill && yearPill->isEnabled());
    }

    // The folded strip's cover menu follows the playing song: every item with nothing
    // playing greyed, for a streamed song only Open in Apple Music and Guru Discover, for a
    // library song all of them; no vibe look-ups, as the big cover has.
    void stripMenuFollowsTheSong_data()
    {
        QTest::addColumn<QString>("playing");
        QTest::addColumn<QStringList>("enabled");
        const QStringList all{QStringLiteral("Get Song Info"), QStringLiteral("Get Album Info"),
                              QStringLiteral("Open in Apple Music"), QStringLiteral("Play Album Next"),
                              QStringLiteral("Guru Discover…"), QStringLiteral("Fetch Crowd Rating & Tags"),
                              QStringLiteral("Fetch Crowd Rating & Tags for Album"), QStringLiteral("Find Original Year"),
                              QStringLiteral("Find Original Years for Album")};
        QTest::newRow("nothing playing") << QStringLiteral("nothing") << QStringList();
        QTest::newRow("streamed song") << QStringLiteral("streamed")
                                       << QStringList{QStringLiteral("Open in Apple Music"), QStringLiteral("Guru Discover…")};
        QTest::newRow("library song") << QStringLiteral("library") << all;
    }
    void stripMenuFollowsTheSong()
    {
        QFETCH(QString, playing);
        QFETCH(QStringList, enabled);
        m_base->reset();
        if (playing == QLatin1String("nothing"))
            m_songs->stop();
        else if (playing == QLatin1String("streamed"))
            m_songs->playStreamed();
        else
            m_songs->play(0);
        QObject *state = m_window->property("mainState").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(state, "setColumnCollapsed", Q_ARG(bool, true)));
        auto unfold = qScopeGuard([state] { QMetaObject::invokeMethod(state, "setColumnCollapsed", Q_ARG(bool, false)); });
        // The strip slides and fades in: its cover is reached for once it is there.
        QVERIFY(waitAtRest(item(QStringLiteral("collapsedCover"))));
        click(QStringLiteral("collapsedCover"), Qt::RightButton);
        QTRY_COMPARE(openMenus().size(), 1);
        const auto menus = openMenus();
        checkWhole(menus.first());
        QStringList titles;
        QStringList on;
        for (QQuickItem *it : menuItems(menus.first())) {
            const QString text = it->property("text").toString();
            if (!it->inherits("QQuickMenuItem") || text.isEmpty())
                continue;
            titles << text;
            if (it->isEnabled())
                on << text;
        }
        QCOMPARE(titles, (QStringList{QStringLiteral("Get Song Info"), QStringLiteral("Get Album Info"),
                                      QStringLiteral("Open in Apple Music"), QStringLiteral("Play Album Next"),
                                      QStringLiteral("Guru Discover…"), QStringLiteral("Fetch Crowd Rating & Tags"),
                                      QStringLiteral("Fetch Crowd Rating & Tags for Album"),
                                      QStringLiteral("Find Original Year"), QStringLiteral("Find Original Years for Album")}));
        QCOMPARE(on, enabled);
        shoot(QStringLiteral("mainwindow-strip-menu-") + playing + QStringLiteral(".png"), false);
        closeMenus();
    }

    // The backdrop's menu closes once an item is chosen, and the choice is made.
    void backdropMenuClosesAfterAChoice()
    {
        m_base->reset();
        m_songs->play(0);
        settle(600);
        BackdropSettings &settings = BackdropSettings::shared();
        const bool before = settings.showsTitle();
        for (const bool shows : {!before, before}) {
            click(QStringLiteral("artworkGlow"), Qt::RightButton);
            QTRY_COMPARE(openMenus().size(), 1);
            QObject *menu = openMenus().first();
            QCOMPARE(menu->objectName(), QStringLiteral("backdropMenu"));
            const QString title = shows ? QStringLiteral("Title On") : QStringLiteral("Title Off");
            QQuickItem *choice = nullptr;
            for (QQuickItem *it : menuItems(menu)) {
                if (it->property("text").toString() == title)
                    choice = it;
            }
            QVERIFY2(choice, qPrintable(title));
            click(choice);
            QTRY_COMPARE(settings.showsTitle(), shows);
            QTRY_VERIFY(openMenus().isEmpty());
            if (shows != before)
                shoot(QStringLiteral("mainwindow-backdrop-menu-chosen.png"), false);
        }
    }

    // A chip row appearing above the pills, or a new song changing the panel above them,
    // leaves the pill under a resting pointer where it was.
    void restingPointerKeepsItsControl()
    {
        m_base->reset();
        settle(500);
        QQuickItem *pill = panelPill();
        QVERIFY(pill);
        reveal(pill);
        const QPoint at = centreOf(pill);
        QTest::mouseMove(m_window, at);
        settle(400);
        QVERIFY(waitAtRest(pill));
        const QPointF before = pill->mapToScene(QPointF(0, 0));

        FilterState filter;
        filter.favorite = TriState::include;
        m_base->model->setFilter(filter);
        settle(700);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("chips"))->isVisible(), 20000);
        QVERIFY(waitAtRest(pill));
        QVERIFY2(qAbs(pill->mapToScene(QPointF(0, 0)).y() - before.y()) < 1.5,
                 qPrintable(QStringLiteral("%1 → %2").arg(before.y()).arg(pill->mapToScene(QPointF(0, 0)).y())));

        m_songs->play(40);
        settle(800);
        QVERIFY(waitAtRest(pill));
        QVERIFY2(qAbs(pill->mapToScene(QPointF(0, 0)).y() - before.y()) < 1.5,
                 qPrintable(QStringLiteral("%1 → %2").arg(before.y()).arg(pill->mapToScene(QPointF(0, 0)).y())));
        shoot(QStringLiteral("mainwindow-chips-under-pointer.png"), false);
        m_base->reset();
        settle(300);
    }

    // The name search shows its clear button once it holds text, inside its capsule.
    void searchFieldClears()
    {
        QQuickItem *button = findQuickItem(item(QStringLiteral("filterPanel")), QStringLiteral("searchButton"));
        QVERIFY(button);
        reveal(button);
        click(button);
        shoot(QStringLiteral("mainwindow-name-search-open.png"), false);
        type(QStringLiteral("ro"));
        settle(300);
        QTRY_VERIFY(item(QStringLiteral("searchField")) && item(QStringLiteral("searchField"))->isVisible());
        QQuickItem *field = item(QStringLiteral("searchField"));
        QQuickItem *clear = findQuickItem(field, QStringLiteral("clearSearch"));
        QVERIFY(clear && clear->isVisible());
        const QRectF inField = clear->mapRectToItem(field, QRectF(0, 0, clear->width(), clear->height()));
        QVERIFY2(inField.right() <= field->width() && inField.left() >= 0,
                 qPrintable(QStringLiteral("%1 in %2 (%3)").arg(inField.right()).arg(field->width()).arg(field->implicitWidth())));
        shoot(QStringLiteral("mainwindow-name-search.png"), false);
        click(clear);
        QTRY_COMPARE(field->property("text").toString(), QString());
        QTRY_VERIFY(!clear->isVisible());
        QTest::keyClick(m_window, Qt::Key_Escape);
        settle(300);
        m_base->reset();
    }

    // While a tool window darkens the main window, a click on it changes nothing there:
    // not while the layer is up, and not when the window system hands the main window the
    // focus just before the click that asked for it. Once the layer is gone, clicks work.
    void dimmedWindowTakesNoClick_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("low") << 1;
        QTest::newRow("medium") << 2;
        QTest::newRow("high") << 3;
    }
    void dimmedWindowTakesNoClick()
    {
        QFETCH(int, level);
        m_base->reset();
        settle();
        FocusDim *dim = focusDim();
        QVERIFY(dim);
        const int before = dim->level();
        dim->setLevel(level);
        QQuickItem *four = ratingPill(QStringLiteral("4 ★"));
        QQuickItem *help = item(QStringLiteral("helpButton"));
        QVERIFY(four && help);
        reveal(four);
        const int count = m_base->model->matchCount();

        QQuickWindow tool;
        tool.setObjectName(QStringLiteral("testSettings"));
        tool.setTitle(QStringLiteral("Settings"));
        tool.resize(320, 200);
        tool.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tool));
        const QSet<QWindow *> windows = shownWindows();
        const auto toolInFront = [&] {
            tool.requestActivate();
            QTRY_VERIFY(dim->dimmed());
            QVERIFY(dim->holdsClicks());
            settle(300);
        };
        const auto nothingChanged = [&](const char *what) {
            QVERIFY2(m_base->model->filter() == FilterState(), what);
            QVERIFY2(m_base->model->matchCount() == count, what);
            QVERIFY2(shownWindows() == windows, what);
            QVERIFY2(openMenus().isEmpty(), what);
        };

        // The layer is up: the click brings the main window to the front, nothing more.
        toolInFront();
        if (level == 2)
            shoot(QStringLiteral("mainwindow-dimmed.png"), false);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(four));
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        settle(300);
        nothingChanged("click on the layer");

        // The window system's order: the focus first, then the click (on a pill, on Help,
        // a right-click on the cover).
        const QList<std::pair<QQuickItem *, Qt::MouseButton>> clicks{
            {four, Qt::LeftButton}, {help, Qt::LeftButton}, {item(QStringLiteral("cover")), Qt::RightButton}};
        for (const auto &[target, button] : clicks) {
            toolInFront();
            QMetaObject::Connection clickOnFocus;
            clickOnFocus = connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
                                   [&, target = target, button = button](QWindow *focused) {
                                       if (focused != m_window)
                                           return;
                                       disconnect(clickOnFocus);
                                       QTest::mouseClick(m_window, button, {}, centreOf(target));
                                   });
            m_window->requestActivate();
            QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
            disconnect(clickOnFocus);
            settle(300);
            nothingChanged(qPrintable(target->objectName()));
        }

        // Afterwards the window is itself again.
        settle(FocusDim::clickGraceMs + 100);
        click(four);
        QTRY_VERIFY(m_base->model->filter() != FilterState());
        tool.close();
        dim->setLevel(before);
        m_base->reset();
        settle(300);
    }

    // A row above a resting pointer stays where it is when a chip row or the hidden genres
    // (SHOW LESS) appear below it, and SHOW LESS stays under the pointer that clicked
    // "N MORE"; the column scrolls instead, and shows that it does. The backdrop takes up
    // the change once the pointer leaves.
    void restingPointerKeepsTheRowAbove()
    {
        m_base->reset();
        const QList<NameKey> genres = m_base->model->shownNames(QStringLiteral("Genre"));
        QVERIFY(genres.size() > 6);
        const QList<NameKey> hidden = genres.mid(genres.size() - 3);
        for (const NameKey &key : hidden)
            m_base->model->setShown(key, false);
        settle(600);
        QQuickItem *area = item(QStringLiteral("panelArea"));
        QQuickItem *panel = item(QStringLiteral("filterPanel"));
        auto *groups = panel->property("groups").value<QObject *>();
        QVERIFY(area && groups);
        area->setProperty("contentY", 0);
        settle(200);
        const auto more = [&] { return findQuickItem(panel, QStringLiteral("moreGenres")); };

        QQuickItem *four = ratingPill(QStringLiteral("4 ★"));
        QVERIFY(four);
        QTest::mouseMove(m_window, centreOf(four));
        settle(400);
        QVERIFY(waitAtRest(four));
        const qreal y = sceneY(four);
        // Where the target comes to rest once the change has played out.
        const auto stays = [&](QQuickItem *target, qreal at, const char *what) {
            QVERIFY2(waitAtRest(target), what);
            QVERIFY2(qAbs(sceneY(target) - at) < 1.5,
                     qPrintable(QStringLiteral("%1: %2 → %3").arg(QLatin1String(what)).arg(at).arg(sceneY(target))));
        };

        FilterState filter;
        filter.favorite = TriState::include;
        m_base->model->setFilter(filter);
        settle(700);
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("chips"))->isVisible(), 20000);
        stays(four, y, "chip row");
        QVERIFY(QMetaObject::invokeMethod(groups, "toggleAllGenres"));
        settle(700);
        stays(four, y, "hidden genres shown");
        shoot(QStringLiteral("mainwindow-rows-grown-under-pointer.png"), false);

        // The pointer leaves: the backdrop shrinks, the column fits again.
        QTest::mouseMove(m_window, centreOf(item(QStringLiteral("cover"))));
        settle(500);
        QTRY_COMPARE_WITH_TIMEOUT(area->property("contentY").toReal(), 0.0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("moreAbove"))->isVisible(), 20000);

        // Back to "3 MORE"; a click on it leaves SHOW LESS under the pointer.
        QVERIFY(QMetaObject::invokeMethod(groups, "toggleAllGenres"));
        m_base->model->setFilter(FilterState());
        settle(700);
        QTRY_VERIFY_WITH_TIMEOUT(more(), 20000);
        reveal(more());
        const QPoint at = centreOf(more());
        QTest::mouseMove(m_window, at);
        settle(400);
        QVERIFY(waitAtRest(more()));
        const qreal moreY = sceneY(more());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, at);
        settle(700);
        QTRY_VERIFY_WITH_TIMEOUT(more(), 20000);
        stays(more(), moreY, "SHOW LESS");
        if (area->property("contentY").toReal() > 1)
            QVERIFY(item(QStringLiteral("moreAbove"))->isVisible());
        shoot(QStringLiteral("mainwindow-show-less-under-pointer.png"), false);

        QTest::mouseMove(m_window, centreOf(item(QStringLiteral("cover"))));
        for (const NameKey &key : hidden)
            m_base->model->setShown(key, true);
        m_base->reset();
        settle(500);
    }

    // Tooltips lie above the popup their control is in, and a menu opening hides the tip
    // of the control it belongs to.
    void tipsShowAbovePopups()
    {
        m_base->reset();
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(item(QStringLiteral("librarySearchField")) && item(QStringLiteral("librarySearchField"))->isVisible());
        settle(300);
        type(m_songs->track(1).artist.left(4));
        settle(500);
        QTRY_VERIFY(item(QStringLiteral("librarySearchResults"))
                    && item(QStringLiteral("librarySearchResults"))->property("count").toInt() > 0);
        QQuickItem *results = item(QStringLiteral("librarySearchResults"));
        QQuickItem *row = firstNamed(results, QStringLiteral("searchRow:"));
        QVERIFY(row);
        QQuickItem *guru = findQuickItem(row, QStringLiteral("searchGuru"));
        QVERIFY(guru);
        QTest::mouseMove(m_window, centreOf(row));
        settle(200);
        QTest::mouseMove(m_window, centreOf(guru));
        QTRY_VERIFY(tipBubble() && tipBubble()->isVisible());
        QQuickItem *bubble = tipBubble();
        QVERIFY(bubble->parentItem() && bubble->parentItem()->inherits("QQuickOverlay"));
        for (QQuickItem *sibling : bubble->parentItem()->childItems()) {
            if (sibling != bubble && sibling->isVisible())
                QVERIFY2(sibling->z() < bubble->z(), sibling->metaObject()->className());
        }
        // The tip lies over the popover, wholly inside the window.
        const QRectF tip = bubble->mapRectToScene(QRectF(0, 0, bubble->width(), bubble->height()));
        QVERIFY(QRectF(0, 0, m_window->width(), m_window->height()).contains(tip));
        // The tip fades in; the picture shows it whole.
        QTRY_COMPARE(bubble->opacity(), 1.0);
        shoot(QStringLiteral("mainwindow-search-row-tip.png"), false);
        QTest::keyClick(m_window, Qt::Key_Escape);
        settle(300);

        // A pill's tip goes when its menu opens.
        QQuickItem *pill = panelPill();
        QVERIFY(pill);
        reveal(pill);
        QTest::mouseMove(m_window, centreOf(pill));
        QTRY_VERIFY(tipBubble()->isVisible());
        QTest::mouseClick(m_window, Qt::RightButton, {}, centreOf(pill));
        QTRY_COMPARE(openMenus().size(), 1);
        QTRY_VERIFY(!tipBubble()->isVisible());
        shoot(QStringLiteral("mainwindow-pill-menu-no-tip.png"), false);
        closeMenus();
    }

    // The Help button's tip names its keys, the desktop's F1 first, whole inside the window.
    void helpTipNamesItsKeys()
    {
        QQuickItem *help = item(QStringLiteral("helpButton"));
        QVERIFY(help && help->isVisible());
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, m_window->height() / 2));
        settle(200);
        QTest::mouseMove(m_window, centreOf(help));
        QTRY_VERIFY(tipBubble() && tipBubble()->isVisible());
        QQuickItem *bubble = tipBubble();
        QTRY_COMPARE(bubble->opacity(), 1.0);
        const QRectF tip = bubble->mapRectToScene(QRectF(0, 0, bubble->width(), bubble->height()));
        QVERIFY2(QRectF(0, 0, m_window->width(), m_window->height()).contains(tip), qPrintable(QDebug::toString(tip)));
        QCOMPARE(help->property("help").toString(), QStringLiteral("How Tavorin works (F1 or Ctrl+?)"));
        shoot(QStringLiteral("mainwindow-help-tip.png"), false);
        QTest::mouseMove(m_window, QPoint(m_window->width() / 2, m_window->height() / 2));
    }

    // The Guru button on the cover opens its own menu, not the cover's.
    void guruButtonMenuOpens()
    {
        m_base->reset();
        m_songs->play(0);
        settle(600);
        click(QStringLiteral("guruStar"), Qt::RightButton);
        QTRY_COMPARE(openMenus().size(), 1);
        const auto menus = openMenus();
        QCOMPARE(menus.first()->objectName(), QStringLiteral("guruMenu"));
        const auto entries = openMenuEntries();
        QVERIFY(entries.contains(QStringLiteral("Guru Me 25")));
        QVERIFY(entries.at(QStringLiteral("Guru Me 25")));
        QVERIFY(entries.contains(QStringLiteral("Style")));
        QVERIFY(entries.contains(QStringLiteral("Hide Guru Button")));
        checkWhole(menus.first());
        shoot(QStringLiteral("mainwindow-guru-button-menu.png"), false);
        closeMenus();
    }

    // Over a colourful cover the backdrop glows in the cover's colours: the view model hands
    // the shader the nine colours of that picture, and the band is coloured, brightest in
    // the middle (not a dark smudge on grey). The band is the main window's own backdrop in
    // a window of its own, tall enough to draw.
    void backdropGlowsInTheCoversColours()
    {
        m_base->reset();
        BackdropSettings &settings = BackdropSettings::shared();
        QVERIFY(settings.showsColours());
        const QByteArray png = DemoLibrary::artworkPng(0xFF5A1F, 0x8A2BE2, 32);
        const QString id = m_songs->songID(2);
        m_base->standIn->withModel([&](PlayerModel &player) { player.libraryTrack(id)->artworks = {png}; });
        m_songs->play(2);
        QTRY_VERIFY(m_base->model->artwork().has_value());
        const QList<QColor> expected = ArtworkColours::backdropColours(QImage::fromData(png));
        QCOMPARE(expected.size(), 9);
        QVERIFY(expected[4].hsvSaturationF() > 0.5);

        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Tavorin.Ui\n"
                          "Window { id: band; required property QtObject appModel\n"
                          "  width: 640; height: 300; visible: true; color: Theme.background\n"
                          "  ArtworkGlow { anchors.fill: parent; appModel: band.appModel } }",
                          QUrl(QStringLiteral("qrc:/test/BackdropBand.qml")));
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{QStringLiteral("appModel"), QVariant::fromValue<QObject *>(m_base->model.get())}}));
        auto *band = qobject_cast<QQuickWindow *>(made.get());
        QVERIFY2(band, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(band));
        QQuickItem *shader = findQuickItem(band->contentItem(), QStringLiteral("backdropColours"));
        QVERIFY(shader);
        QTRY_VERIFY(shader->isVisible());
        for (int i = 0; i < 9; ++i) {
            const QColor given = shader->property(qPrintable(QStringLiteral("c%1").arg(i))).value<QColor>();
            QVERIFY2(given.rgba() == expected[i].rgba(),
                     qPrintable(QStringLiteral("c%1: %2, not %3").arg(i).arg(given.name(), expected[i].name())));
        }
        // The colours fade in once the window knows it draws shaders, an animation that moves
        // on only as frames are drawn: on a busy machine a frame of the software rasteriser
        // takes longer than the whole fade, so the glow's pixels are waited for, not a time.
        QColor centre;
        QColor edge;
        const bool glows = QTest::qWaitFor(
            [&] {
                const QImage image = band->grabWindow();
                centre = image.pixelColor(image.width() / 2, image.height() / 2);
                edge = image.pixelColor(2, image.height() / 2);
                return centre.hsvSaturationF() > 0.3 && centre.valueF() > edge.valueF() + 0.1;
            },
            30000);
        QVERIFY2(glows, qPrintable(QStringLiteral("centre %1, edge %2; the colours' opacity %3, the layers' %4")
                                       .arg(centre.name(), edge.name())
                                       .arg(shader->opacity())
                                       .arg(shader->parentItem()->opacity())));
        QVERIFY(saveScreenshot(band, m_shots, QStringLiteral("mainwindow-backdrop-colours.png")));
        made.reset();
        m_songs->stop();
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        settle(300);
    }

    // At any width the header's icons lie inside the window, and each keeps its place when
    // the count of matching songs changes: a click meant for one never reaches another.
    void headerIconsKeepTheirPlaces_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1155") << 1155;
        QTest::newRow("1160") << 1160;
        QTest::newRow("1280") << 1280;
    }
    void headerIconsKeepTheirPlaces()
    {
        QFETCH(int, width);
        m_base->reset();
        const QSize before = m_window->size();
        m_window->resize(width, before.height());
        QTRY_COMPARE(m_window->width(), width);
        settle(500);
        const QStringList icons{QStringLiteral("searchButton"), QStringLiteral("reshuffle"),
                                QStringLiteral("settingsButton"), QStringLiteral("helpButton"),
                                QStringLiteral("appMenuButton")};
        const auto places = [&] {
            QMap<QString, QRectF> found;
            for (const QString &name : icons) {
                QQuickItem *icon = item(name);
                if (icon && icon->isVisible())
                    found.insert(name, icon->mapRectToScene(QRectF(0, 0, icon->width(), icon->height())));
            }
            return found;
        };
        const QMap<QString, QRectF> all = places();
        QCOMPARE(all.size(), icons.size());
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            QVERIFY2(it->left() >= 0 && it->right() <= m_window->width() - 24 + 0.5,
                     qPrintable(QStringLiteral("%1 at %2..%3").arg(it.key()).arg(it->left()).arg(it->right())));
        shoot(QStringLiteral("mainwindow-header-%1-all-songs.png").arg(width));

        // Another state: a genre filter leaves fewer songs, a shorter count.
        const QString count = item(QStringLiteral("matchCount"))->property("text").toString();
        m_base->model->cycleFilter(NameKey::fromRawValue(firstGenreKey()));
        QTRY_VERIFY(item(QStringLiteral("matchCount"))->property("text").toString() != count);
        settle(300);
        const QMap<QString, QRectF> filtered = places();
        for (const QString &name : icons)
            QVERIFY2(filtered.value(name) == all.value(name), qPrintable(name));
        shoot(QStringLiteral("mainwindow-header-%1-filtered.png").arg(width));
        m_base->reset();
        m_window->resize(before);
        QTRY_COMPARE(m_window->size(), before);
        settle(300);
    }

    // "Find Year" clicked twice quickly starts one look-up and reads "Looking up…" for 8
    // seconds of wall-clock time (the animations' clock, stepped per frame, runs ahead of
    // it); then "Find Year" again, as the song still has no year.
    void findYearReadsLookingUpForEightSeconds()
    {
        m_base->reset();
        int index = -1;
        for (int i = 0; i < 40 && index < 0; ++i) {
            const Track t = m_songs->track(i);
            if (!t.year && !ReleaseMarker::year(t.comment))
                index = i;
        }
        QVERIFY2(index >= 0, "the demo library has a song without a year");
        m_songs->play(index);
        // A tall window leaves the backdrop room to show the year.
        const QSize before = m_window->size();
        m_window->resize(1280, 1500);
        QTRY_COMPARE(m_window->height(), 1500);
        settle(600);
        QQuickWindow *band = m_window;
        QQuickItem *findYear = item(QStringLiteral("findYear"));
        QVERIFY(findYear);
        QTRY_VERIFY(findYear->isVisible());
        QQuickItem *label = nullptr;
        for (QQuickItem *child : findYear->childItems()) {
            if (child->inherits("QQuickText"))
                label = child;
        }
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QStringLiteral("Find Year"));
        auto *backdrop = qobject_cast<Backdrop *>(item(QStringLiteral("artworkGlow"))->property("backdrop").value<QObject *>());
        QVERIFY(backdrop);
        QVERIFY(!backdrop->lookingUp());
        int lookUps = 0;
        const auto counting = connect(m_base->model.get(), &AppModel::statusChanged, this, [&] {
            const auto &status = m_base->model->status();
            if (status && status->title.startsWith(QLatin1String("Looking up ")))
                ++lookUps;
        });
        // The eight seconds count from the moment the look-up starts, not from the click: the
        // label is read as the backdrop says the look-up started and as it says it ended.
        const auto shownText = [&] {
            return findYear->isVisible() ? label->property("text").toString() : QStringLiteral("(hidden)");
        };
        QElapsedTimer sinceStart;
        qint64 endedAfter = -1;
        QString readAtStart;
        QString readAtEnd;
        const auto watching = connect(backdrop, &Backdrop::lookingUpChanged, this, [&] {
            if (backdrop->lookingUp() && !sinceStart.isValid()) {
                sinceStart.start();
                readAtStart = shownText();
            } else if (!backdrop->lookingUp() && sinceStart.isValid() && endedAfter < 0) {
                endedAfter = sinceStart.elapsed();
                readAtEnd = shownText();
            }
        });
        const auto disconnectAll = qScopeGuard([&] {
            disconnect(counting);
            disconnect(watching);
        });
        // The year drifts: both clicks land where it is at that moment. A busy machine may move
        // it between the clicks' events, so the clicks are made again where it is then, until
        // the look-up starts (a look-up under way takes no further click).
        for (int attempt = 0; attempt < 3 && !sinceStart.isValid(); ++attempt) {
            QTest::mouseDClick(band, Qt::LeftButton, {},
                               findYear->mapToScene(QPointF(findYear->width() / 2, findYear->height() / 2)).toPoint());
            (void)QTest::qWaitFor([&] { return sinceStart.isValid(); }, 5000);
        }
        QVERIFY2(sinceStart.isValid(), "the double-click started no look-up");
        QCOMPARE(readAtStart, QStringLiteral("Looking up\u2026"));
        QVERIFY(saveScreenshot(band, m_shots, QStringLiteral("mainwindow-find-year-looking-up.png")));
        // It holds to just before the eight seconds are up ...
        const qint64 holdsTo = Backdrop::lookingUpMs - 100;
        while (sinceStart.elapsed() < holdsTo && endedAfter < 0) {
            QVERIFY2(shownText() == QStringLiteral("Looking up\u2026"),
                     qPrintable(QStringLiteral("\"%1\" after %2 ms").arg(shownText()).arg(sinceStart.elapsed())));
            QTest::qWait(50);
        }
        // ... and reads "Find Year" again once they are, as the song still has no year.
        QTRY_VERIFY2(endedAfter >= 0, "\"Looking up\u2026\" never ended");
        QVERIFY2(endedAfter >= holdsTo, qPrintable(QStringLiteral("ended after %1 ms").arg(endedAfter)));
        // A machine busy with other work runs the timer late, but not by seconds.
        QVERIFY2(endedAfter < Backdrop::lookingUpMs + 3000, qPrintable(QStringLiteral("ended after %1 ms").arg(endedAfter)));
        QCOMPARE(readAtEnd, QStringLiteral("Find Year"));
        QCOMPARE(shownText(), QStringLiteral("Find Year"));
        QCOMPARE(lookUps, 1);
        m_base->model->setStatus(std::nullopt);
        m_songs->stop();
        m_window->resize(before);
        QTRY_COMPARE(m_window->size(), before);
        settle(300);
    }

    // With nothing playing the column's stars do not react to the pointer (no filled star,
    // no word, no tip), and the cover's menu keeps its look-ups enabled.
    void nothingPlayingStarsAndCoverMenu()
    {
        m_base->reset();
        m_songs->stop();
        m_base->model->setSelectedID(std::nullopt);
        settle(500);
        QQuickItem *stars = item(QStringLiteral("columnStars"));
        QVERIFY(stars && stars->isVisible());
        QQuickItem *star3 = findQuickItem(stars, QStringLiteral("star3"));
        QVERIFY(star3);
        QTest::mouseMove(m_window, centreOf(star3));
        settle(1200);
        QCOMPARE(stars->property("shown").toInt(), 0);
        QCOMPARE(findQuickItem(stars, QStringLiteral("ratingWord"))->opacity(), 0.0);
        QQuickItem *tip = tipBubble();
        QVERIFY(!tip || !tip->isVisible());
        QVERIFY(saveScreenshot(m_window, m_shots, QStringLiteral("mainwindow-nothing-playing-star-hover.png")));

        click(QStringLiteral("cover"), Qt::RightButton);
        QTRY_COMPARE(openMenus().size(), 1);
        const auto entries = openMenuEntries();
        QCOMPARE(entries.at(QStringLiteral("Get Song Info")), false);
        for (const char *lookUp : {"Look Up Vibes with Claude", "Look Up Vibes for Album", "Fetch Crowd Rating & Tags",
                                   "Fetch Crowd Rating & Tags for Album", "Find Original Year",
                                   "Find Original Years for Album"}) {
            const auto found = entries.find(QLatin1String(lookUp));
            QVERIFY2(found != entries.end() && found->second, lookUp);
        }
        shoot(QStringLiteral("mainwindow-nothing-playing-cover-menu.png"), false);
        closeMenus();
    }

    // The header's sparkles open Guru Discover also when no song plays or is selected.
    void sparklesOpenGuruDiscoverWithoutASong()
    {
        m_songs->stop();
        m_base->model->setSelectedID(std::nullopt);
        settle(400);
        QQuickItem *sparkles = item(QStringLiteral("guruDiscoverButton"));
        QVERIFY(sparkles && sparkles->isEnabled());
        click(sparkles);
        QTRY_VERIFY(Scenes::shared().window(QStringLiteral("guruDiscover"))
                    && Scenes::shared().window(QStringLiteral("guruDiscover"))->isVisible());
        Scenes::shared().window(QStringLiteral("guruDiscover"))->close();
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        settle(300);
    }

    // One question: a card with the song's Year and its next version's year under their
    // headings; several: the table; both drawn with the app's own buttons.
    void yearQuestionShowsTheFields()
    {
        const Track song = m_songs->track(3);
        const Track other = m_songs->track(4);
        m_base->model->setYearQuestions(
            {{song.id, song.title, 1975, 1979, YearConfidence::medium, 1978}});
        settle(700);
        QTRY_VERIFY(item(QStringLiteral("yearField")) && item(QStringLiteral("nextVersion")));
        QQuickItem *yearField = item(QStringLiteral("yearField"));
        QQuickItem *nextVersion = item(QStringLiteral("nextVersion"));
        for (const auto &[field, expected] : {std::pair{yearField, QStringLiteral("1979")}, std::pair{nextVersion, QStringLiteral("1978")}}) {
            QQuickItem *value = findQuickItem(field, QStringLiteral("value"));
            QVERIFY(value && value->isVisible());
            QCOMPARE(value->property("text").toString(), expected);
            QVERIFY(value->width() > 0);
        }
        QQuickItem *card = item(QStringLiteral("skip"))->parentItem();
        QVERIFY(card);
        QCOMPARE(stockLooks(card->parentItem()), QStringList());
        shoot(QStringLiteral("mainwindow-year-card.png"), false);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(m_base->model->yearQuestions().isEmpty());

        // Three questions: the sheet is the table form's 340 high, its buttons inside it.
        const Track third = m_songs->track(5);
        m_base->model->setYearQuestions({{song.id, song.title, 1975, 1979, YearConfidence::medium, 1978},
                                         {other.id, other.title, 1968, std::nullopt, YearConfidence::low, std::nullopt},
                                         {third.id, third.title, 1990, std::nullopt, YearConfidence::low, std::nullopt}});
        settle(700);
        QTRY_VERIFY(item(QStringLiteral("yearTable")) && item(QStringLiteral("yearTable"))->isVisible());
        QQuickItem *table = item(QStringLiteral("yearTable"));
        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("yearQuestions"));
        QVERIFY(sheet);
        QCOMPARE(sheet->property("height").toReal(), 340.0);
        QQuickItem *closeButton = item(QStringLiteral("closeYears"));
        auto *sheetItem = sheet->property("contentItem").value<QQuickItem *>();
        QVERIFY(closeButton && sheetItem);
        QVERIFY(closeButton->mapToItem(sheetItem, QPointF(0, closeButton->height())).y() <= sheetItem->height());
        QCOMPARE(stockLooks(table->parentItem()), QStringList());
        shoot(QStringLiteral("mainwindow-year-table.png"), false);
        click(QStringLiteral("closeYears"));
        QTRY_VERIFY(m_base->model->yearQuestions().isEmpty());
    }

    // At the window's smallest size (its column folded) the table form is no wider than the
    // window less its margins: the song column gives way, the others keep their width, and
    // the sheet and every button lie inside the window.
    void yearTableFitsTheNarrowestWindow()
    {
        m_base->reset();
        QObject *state = m_window->property("mainState").value<QObject *>();
        QVERIFY(QMetaObject::invokeMethod(state, "setColumnCollapsed", Q_ARG(bool, true)));
        const QSize before = m_window->size();
        auto restore = qScopeGuard([this, state, before] {
            m_base->model->setYearQuestions({});
            QMetaObject::invokeMethod(state, "setColumnCollapsed", Q_ARG(bool, false));
            m_window->resize(before);
        });
        QTRY_VERIFY(m_window->minimumWidth() < 900);
        const int narrowest = m_window->minimumWidth();
        m_window->resize(narrowest, m_window->minimumHeight());
        QTRY_COMPARE(m_window->width(), narrowest);
        QList<AppModel::YearQuestion> questions;
        for (int i = 3; i < 6; ++i) {
            const Track song = m_songs->track(i);
            questions.append({song.id, song.title, 1975, std::nullopt, YearConfidence::low, std::nullopt});
        }
        m_base->model->setYearQuestions(questions);
        QQuickItem *table = nullptr;
        QTRY_VERIFY((table = item(QStringLiteral("yearTable"))) && table->isVisible());
        QObject *sheet = m_window->findChild<QObject *>(QStringLiteral("yearQuestions"));
        QVERIFY(sheet);
        auto *frame = sheet->property("contentItem").value<QQuickItem *>();
        QVERIFY(frame);
        const auto inside = [this](QQuickItem *it) {
            const QRectF r = it->mapRectToScene(QRectF(0, 0, it->width(), it->height()));
            return r.left() >= 0 && r.right() <= m_window->width() && r.top() >= 0 && r.bottom() <= m_window->height();
        };
        shoot(QStringLiteral("mainwindow-year-table-narrow.png"), false);
        QTRY_VERIFY2(inside(frame), qPrintable(QStringLiteral("sheet %1 wide in a window %2 wide")
                                                   .arg(frame->width()).arg(m_window->width())));
        for (const char *name : {"selectAll", "rejectSelected", "acceptSelected", "acceptAll", "closeYears"}) {
            QQuickItem *button = item(QLatin1String(name));
            QVERIFY2(button, name);
            const auto where = [&] {
                const QRectF r = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
                return QStringLiteral("%1 at (%2, %3)-(%4, %5) in a window of %6×%7")
                    .arg(QLatin1String(name)).arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom())
                    .arg(m_window->width()).arg(m_window->height());
            };
            QTRY_VERIFY2(inside(button), qPrintable(where()));
        }
        click(QStringLiteral("closeYears"));
        QTRY_VERIFY(m_base->model->yearQuestions().isEmpty());
    }

    // Ctrl+Q quits from any window of the app, also while a sheet holds the main window
    // (a window's own shortcuts wait behind its modal sheet; Quit does not).
    void quitFromAnywhere_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("from");
        QTest::newRow("main window") << QString() << QStringLiteral("main");
        QTest::newRow("welcome sheet") << QStringLiteral("welcome") << QStringLiteral("main");
        QTest::newRow("year question") << QStringLiteral("yearQuestion") << QStringLiteral("main");
        QTest::newRow("About window") << QString() << QStringLiteral("about");
        QTest::newRow("About over the welcome sheet") << QStringLiteral("welcome") << QStringLiteral("about");
    }
    void quitFromAnywhere()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, from);
        if (sheet == QLatin1String("welcome")) {
            m_base->model->setShowingWelcome(true);
        } else if (sheet == QLatin1String("yearQuestion")) {
            const Track song = m_songs->track(3);
            m_base->model->setYearQuestions({{song.id, song.title, 1975, 1979, YearConfidence::medium, 1978}});
        }
        settle(700);
        QTRY_COMPARE(modalSheetUp(), !sheet.isEmpty());
        QWindow *target = m_window;
        if (from != QLatin1String("main")) {
            QVERIFY(Scenes::shared().open(from));
            target = Scenes::shared().window(from);
            QVERIFY(target);
        }
        target->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), target);
        settle(300);

        QSignalSpy quit(m_engine.get(), &QQmlEngine::quit);
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        QTRY_COMPARE(quit.count(), 1);

        if (target != m_window)
            target->close();
        m_base->model->setShowingWelcome(false);
        m_base->model->setYearQuestions({});
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        settle(300);
    }

    // A library file the player stand-in cannot read: the banner names the file and what
    // is wrong with it, and Retry (the app's own button) loads the library once it can.
    void loadFailureNamesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"format\":\"tavorin-music-library\",\"version\":1,\"tra");
        file.close();
        AppleScriptRunner::shared().setHost(std::make_shared<DBusScriptHost>(
            QStringLiteral(MUSIC_STANDIN_PATH), QStringList{QStringLiteral("--library"), path}));
        QCoro::waitFor(m_base->model->loadLibrary());
        AppleScriptRunner::shared().setHost(std::shared_ptr<ScriptHost>(m_base->standIn.get(), [](ScriptHost *) {}));
        QQuickItem *banner = item(QStringLiteral("loadFailureBanner"));
        QTRY_VERIFY(banner && banner->isVisible());
        const QString message = banner->property("message").toString();
        QVERIFY2(message.contains(path) && message.contains(QStringLiteral("not valid JSON")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("standard error")), qPrintable(message));
        QCOMPARE(stockLooks(banner), QStringList());
        shoot(QStringLiteral("mainwindow-load-failure.png"));
        click(QStringLiteral("retryLoad"));
        QTRY_VERIFY_WITH_TIMEOUT(!banner->isVisible(), 20000);
        QVERIFY(m_base->model->trackCount() > 0);
        settle(400);
    }

    // No window keeps a stock button or busy indicator: every window of the app, opened
    // as the app opens it, and the main window with its popups.
    void noStockControlLooks()
    {
        QStringList found = stockLooks(m_window->contentItem());
        const QStringList ids{QStringLiteral("crowd"), QStringLiteral("vibes"), QStringLiteral("vibePilot"),
                              QStringLiteral("mini"), QStringLiteral("settings"), QStringLiteral("guruDiscover"),
                              QStringLiteral("years"), QStringLiteral("help"), QStringLiteral("about")};
        for (const QString &id : ids) {
            QVERIFY2(Scenes::shared().open(id), qPrintable(id));
            QWindow *opened = Scenes::shared().window(id);
            QVERIFY(opened);
            QVERIFY(QTest::qWaitForWindowExposed(opened));
            settle(300);
            if (auto *quick = qobject_cast<QQuickWindow *>(opened))
                found << stockLooks(quick->contentItem());
            opened->close();
        }
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

private:
    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<ColumnFixture> m_songs;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestMainWindow>(argc, argv, QStringLiteral("TavorinMainWindowTest"));
}

#include "tst_mainwindow.moc"
