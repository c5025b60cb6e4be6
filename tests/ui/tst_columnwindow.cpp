// The now-playing column and the this-song panel in the main window on the app model with
// the demo library, under Xvfb with OpenGL, while a list plays: driven by the mouse (a
// drag that reorders Up Next, a row's menu, pills that tag the shown song, a streamed
// song, the look-up pills and their menus, the crowd row's look-up against the web
// stand-in's Last.fm), and the column at start with the pointer resting over it.
// Screenshots go to $SCREENSHOT_DIR; the test asserts what a property can tell.
#include "quickitems.h"
#include "claudestripview.h"
#include "columnfixture.h"
#include "crowdrowsview.h"
#include "infoviews.h"
#include "lastfmmodule.h"
#include "mainviewstate.h"
#include "nowplayingview.h"
#include "secretstore.h"
#include "songinfoview.h"
#include "songnamesmodel.h"
#include "serviceendpoints.h"
#include "startcontrol.h"
#include "storedkeys.h"
#include "thissongview.h"
#include "uifonts.h"
#include "upnextview.h"
#include "weblibrary.h"
#include "webstandin.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSGRendererInterface>
#include <QTest>

#include <ranges>


class TestColumnWindow : public QObject
{
    Q_OBJECT

private:
    static QQuickItem *find(QQuickItem *root, const QString &name) { return findQuickItem(root, name); }
    QQuickItem *item(const QString &name) const { return find(m_window->contentItem(), name); }
    QPoint centreOf(QQuickItem *target) const
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    // Scrolls the right side so that the item is in view: a resting pointer keeps its
    // control in place there, so the panel may have scrolled since the last click.
    void reveal(QQuickItem *target)
    {
        QQuickItem *area = item(QStringLiteral("panelArea"));
        if (!area || !area->isAncestorOf(target))
            return;
        const QRectF r = target->mapRectToItem(area, QRectF(0, 0, target->width(), target->height()));
        const qreal contentY = area->property("contentY").toReal();
        if (r.top() < 0)
            area->setProperty("contentY", std::max<qreal>(0, contentY + r.top() - 8));
        else if (r.bottom() > area->height())
            area->setProperty("contentY", contentY + r.bottom() - area->height() + 8);
        settle(150);
    }
    void click(const QString &name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target && target->isVisible(), qPrintable(name));
        reveal(target);
        QTest::mouseClick(m_window, button, {}, centreOf(target));
        settle();
    }
    void settle(int ms = 400) { QTest::qWait(ms); }
    void shoot(const QString &file, bool moveAway = true)
    {
        if (moveAway) {
            QTest::mouseMove(m_window, QPoint(m_window->width() - 10, m_window->height() - 10));
            settle(300);
        }
        QVERIFY(saveScreenshot(m_window, m_shots, file));
    }
    // The text of the tooltip that shows now; empty when none does.
    QString shownTip() const
    {
        QList<QQuickItem *> todo{m_window->contentItem()};
        while (!todo.isEmpty()) {
            QQuickItem *at = todo.takeFirst();
            if (at->objectName() == QLatin1String("helpTip") && at->isVisible()) {
                for (QQuickItem *child : at->childItems()) {
                    if (child->inherits("QQuickText"))
                        return child->property("text").toString();
                }
            }
            todo << at->childItems();
        }
        return {};
    }
    // The first item of that name on screen (several controls share a name).
    QQuickItem *shownItem(const QString &name, QQuickItem *root = nullptr) const
    {
        root = root ? root : m_window->contentItem();
        if (!root->isVisible())
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = shownItem(name, child))
                return found;
        }
        return nullptr;
    }
    UpNextView *upNext() const { return m_window->findChild<UpNextView *>(); }
    ThisSongView *songView() const { return m_window->findChild<ThisSongView *>(); }
    NowPlayingView *nowView() const { return m_window->findChild<NowPlayingView *>(); }
    CrowdRowsView *crowdRows() const { return m_window->findChild<CrowdRowsView *>(); }
    QRectF sceneRect(QQuickItem *target) const
    {
        return target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
    }
    // The one menu on screen, if one is.
    QObject *openMenu() const
    {
        QObject *found = nullptr;
        for (QQuickItem *layer : m_window->contentItem()->childItems()) {
            if (!layer->inherits("QQuickOverlay"))
                continue;
            for (QQuickItem *popupItem : layer->childItems()) {
                QObject *popup = popupItem->parent();
                if (popupItem->isVisible() && popup && popup->inherits("QQuickMenu"))
                    found = found ? nullptr : popup;
            }
        }
        return found;
    }
    // The open menu's item titles, in order, each with whether it is enabled.
    QList<std::pair<QString, bool>> openMenuItems() const
    {
        QList<std::pair<QString, bool>> items;
        QObject *menu = openMenu();
        const int count = menu ? menu->property("count").toInt() : 0;
        for (int i = 0; i < count; ++i) {
            QQuickItem *it = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, it), Q_ARG(int, i));
            if (it && it->inherits("QQuickMenuItem") && !it->property("text").toString().isEmpty())
                items.append({it->property("text").toString(), it->isEnabled()});
        }
        return items;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        // Last.fm of the web stand-in, before the model makes its clients; the key in a
        // keyring entry of this test's own.
        qputenv(SecretStore::suffixVariable, "-columnwindow");
        m_web = std::make_unique<WebStandIn>();
        m_web->addModule(new LastFmModule(WebLibrary::fromJson(DemoLibrary::generate(DemoLibrary::defaultSongCount))));
        QVERIFY(m_web->listen() != 0);
        qputenv(ServiceEndpoints::standInVariable, m_web->baseUrl().toString().toUtf8());
        m_base = std::make_unique<UiModelFixture>();

        // The window opens before the library has loaded, with the pointer resting over the
        // right column, as a user's often does when the app starts.
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_window);
        // Tall enough for a few rows of Up Next under the cover.
        m_window->resize(1280, 1000);
        QTRY_COMPARE(m_window->height(), 1000);
        QTRY_VERIFY(item(QStringLiteral("panelArea")));
        QTest::mouseMove(m_window, centreOf(item(QStringLiteral("panelArea"))));
        settle(300);
        QVERIFY(m_base->load());
        m_base->reset();
        m_songs = std::make_unique<ColumnFixture>(*m_base);
        QCoro::waitFor(m_base->model->fetcher()->lastfm()->saveKey(QStringLiteral("0123456789abcdef0123456789abcdef")));
        m_keys = std::make_unique<StoredKeys>(*m_base->model);
        QTRY_VERIFY(m_keys->isRead() && m_keys->lastFMKeyStored());

        // A list plays: the first song plays, a hundred follow in Up Next.
        m_songs->play(0);
        m_songs->queue(1, 100);
        settle(800);
        QTRY_COMPARE_WITH_TIMEOUT(upNext()->count(), int(m_songs->upNextIDs().size()), 20000);
    }

    // Any warning of Qt or of the views fails the test that caused it.
    void init() { failOnAnyWarning(); }

    void cleanupTestCase()
    {
        if (m_base)
            QCoro::waitFor(m_base->model->fetcher()->lastfm()->removeKey());
        m_engine.reset();
        m_keys.reset();
        m_songs.reset();
        m_base.reset();
        m_web.reset();
        qunsetenv(ServiceEndpoints::standInVariable);
    }

    // The window opened and the library loaded under a resting pointer: the column stands
    // at its top, the this-song panel whole, and the backdrop takes just the room the two
    // panels leave (no band beyond it).
    void columnOpensAtItsTop()
    {
        QQuickItem *area = item(QStringLiteral("panelArea"));
        QQuickItem *thisSong = songView() ? item(QStringLiteral("thisSongPanel")) : nullptr;
        QQuickItem *glow = item(QStringLiteral("artworkGlow"));
        QQuickItem *panel = item(QStringLiteral("filterPanel"));
        QVERIFY(area && glow && panel);
        QCOMPARE(area->property("contentY").toReal(), 0.0);
        if (thisSong)
            QVERIFY(sceneRect(thisSong).top() >= sceneRect(area).top() - 0.5);
        const qreal room = std::max<qreal>(16, area->height() - sceneRect(glow).top() + sceneRect(area).top()
                                                   - panel->implicitHeight());
        QVERIFY2(qAbs(glow->height() - room) < 1.5,
                 qPrintable(QStringLiteral("backdrop %1 high, room %2").arg(glow->height()).arg(room)));
        QVERIFY(saveScreenshot(m_window, m_shots, QStringLiteral("column-at-start-pointer-over.png")));
    }

    // The list shows its top: the playing row whole above the queued songs, also after the
    // status banner came above the list and the playing row into its header.
    void columnWithUpNext()
    {
        QQuickItem *playing = item(QStringLiteral("playingRow"));
        QVERIFY(playing->isVisible());
        QQuickItem *list = item(QStringLiteral("upNextRows"));
        QVERIFY(list);
        QTRY_VERIFY2(sceneRect(playing).top() >= sceneRect(list).top() - 0.5,
                     qPrintable(QStringLiteral("playing row at %1, list at %2")
                                    .arg(sceneRect(playing).top()).arg(sceneRect(list).top())));
        QVERIFY(item(QStringLiteral("row:") + m_songs->songID(1)));
        QCOMPARE(songView()->songID(), m_songs->songID(0));
        shoot(QStringLiteral("column-upnext.png"));
    }

    void dragReorderReachesTheEngine()
    {
        const QString moved = m_songs->upNextIDs().at(0);
        QQuickItem *row = item(QStringLiteral("row:") + moved);
        QVERIFY(row);
        const QPoint from = centreOf(row);
        QTest::mousePress(m_window, Qt::LeftButton, {}, from);
        // Down two rows (56 points each), in small steps as a hand does.
        for (int dy = 4; dy <= 2 * 56; dy += 8) {
            QTest::mouseMove(m_window, from + QPoint(0, dy));
            QTest::qWait(10);
        }
        QTest::mouseMove(m_window, from + QPoint(0, 2 * 56));
        shoot(QStringLiteral("column-drag.png"), false);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, from + QPoint(0, 2 * 56));
        settle(500);
        QTRY_COMPARE_WITH_TIMEOUT(m_songs->upNextIDs().indexOf(moved), 2, 20000);
        shoot(QStringLiteral("column-after-drag.png"));
    }

    void rowContextMenu()
    {
        const QString id = m_songs->upNextIDs().at(1);
        click(QStringLiteral("row:") + id, Qt::RightButton);
        // The second row can move to the front; the first cannot.
        QQuickItem *playNext = item(QStringLiteral("menu:playNext"));
        QVERIFY(playNext && playNext->isVisible());
        QVERIFY(playNext->isEnabled());
        shoot(QStringLiteral("column-row-menu.png"), false);
        pressKey(m_window, Qt::Key_Escape);
        settle();
    }

    // With the list focused by a click on a row, Up and Down move the selection one row: the
    // this-song panel shows the song, and the list follows it (a row already in view stays
    // where it is). Up from the first row goes back to the playing song, Down from the
    // playing song to the first row; Down at the last row stays there.
    void arrowKeysMoveTheSelection_data()
    {
        QTest::addColumn<int>("from"); // a row's offset; -1: the playing row; -2: the last row
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("to"); // as `from`
        QTest::newRow("down from a row") << 2 << int(Qt::Key_Down) << 1 << 3;
        QTest::newRow("up from a row") << 2 << int(Qt::Key_Up) << 1 << 1;
        QTest::newRow("down three rows") << 0 << int(Qt::Key_Down) << 3 << 3;
        QTest::newRow("up from the first row") << 0 << int(Qt::Key_Up) << 1 << -1;
        QTest::newRow("down from the playing row") << -1 << int(Qt::Key_Down) << 1 << 0;
        QTest::newRow("up from the playing row") << -1 << int(Qt::Key_Up) << 1 << -1;
        QTest::newRow("down at the last row") << -2 << int(Qt::Key_Down) << 1 << -2;
        QTest::newRow("up from the last row") << -2 << int(Qt::Key_Up) << 1 << -3;
        // Below the fold: from the last row wholly in view (offset 100 stands for it).
        QTest::newRow("down past the fold") << 100 << int(Qt::Key_Down) << 2 << 102;
    }
    void arrowKeysMoveTheSelection()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, presses);
        QFETCH(int, to);
        m_songs->play(0);
        if (m_songs->upNextIDs().size() < 30)
            m_songs->queue(1, 100);
        QTRY_COMPARE_WITH_TIMEOUT(upNext()->count(), int(m_songs->upNextIDs().size()), 20000);
        const QStringList ids = m_songs->upNextIDs();
        const int count = int(ids.size());
        QQuickItem *list = item(QStringLiteral("upNextRows"));
        QVERIFY(list);
        const QRectF view = sceneRect(list);
        const auto wholeInView = [&](QQuickItem *row) {
            const QRectF r = sceneRect(row);
            return row->isVisible() && r.top() >= view.top() - 0.5 && r.bottom() <= view.bottom() + 0.5;
        };
        const auto rowOf = [&](int offset) { return item(QStringLiteral("row:") + ids.value(offset)); };
        const bool atEnd = from == -2 || to < -1;
        if (atEnd) {
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            to = to == -2 ? count - 1 : to == -3 ? count - 2 : to;
            from = count - 1;
        } else {
            QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        }
        QTRY_VERIFY(list->property(atEnd ? "atYEnd" : "atYBeginning").toBool() && !list->property("moving").toBool());
        if (from == 100) {
            from = 0;
            while (rowOf(from + 1) && wholeInView(rowOf(from + 1)))
                ++from;
            to = from + (to - 100);
        }

        // A click on the row (or the playing row) focuses the list.
        QQuickItem *start = from < 0 ? item(QStringLiteral("playingRow")) : rowOf(from);
        QVERIFY(start && wholeInView(start));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(start));
        QTRY_COMPARE(m_base->model->selectedID().value_or(QString()), from < 0 ? QString() : ids.at(from));
        QTRY_VERIFY(list->hasActiveFocus());
        QQuickItem *target = to < 0 ? item(QStringLiteral("playingRow")) : rowOf(to);
        const bool inViewBefore = target && wholeInView(target);
        const qreal contentY = list->property("contentY").toReal();

        for (int i = 0; i < presses; ++i)
            pressKey(m_window, Qt::Key(key));
        const QString shown = to < 0 ? QString() : ids.at(to);
        QTRY_COMPARE(m_base->model->selectedID().value_or(QString()), shown);
        QTRY_COMPARE(songView()->songID(), to < 0 ? m_songs->songID(0) : shown);
        // A scroll that should not come has its chance to.
        settle(300);
        target = to < 0 ? item(QStringLiteral("playingRow")) : rowOf(to);
        QVERIFY2(target && wholeInView(target), qPrintable(QStringLiteral("row %1 out of view").arg(to)));
        if (inViewBefore)
            QCOMPARE(list->property("contentY").toReal(), contentY);
        if (to >= 0)
            QVERIFY(target->property("selected").toBool());
        if (QByteArray(QTest::currentDataTag()) == "down past the fold")
            shoot(QStringLiteral("column-upnext-after-down.png"));
        pressKey(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!m_base->model->selectedID());
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        QTRY_VERIFY(list->property("atYBeginning").toBool() && !list->property("moving").toBool());
    }

    // The playing row's menu shows "1★ & Skip"'s help as its tooltip, under the pointer and
    // when the keys choose it: whole, inside the window, as plain text, beside the menu and
    // clear of its items.
    void songMenuItemShowsItsHelp_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("pointer") << false;
        QTest::newRow("keys") << true;
    }
    void songMenuItemShowsItsHelp()
    {
        QFETCH(bool, byKeys);
        const QString help = QStringLiteral("Rates the song 1★ (X - delete?) and skips it; Library › Delete 1★ Songs… "
                                            "deletes them later");
        m_songs->play(0);
        settle();
        click(QStringLiteral("playingRow"), Qt::RightButton);
        QTRY_VERIFY(openMenu());
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = item(QStringLiteral("menu:oneStarSkip"))) && entry->isVisible() && entry->height() > 0);
        if (byKeys) {
            // Down from nothing chosen to the item.
            for (int press = 0; press < 30 && !entry->property("highlighted").toBool(); ++press)
                pressKey(m_window, Qt::Key_Down);
            QVERIFY(entry->property("highlighted").toBool());
        } else {
            const QPoint at = centreOf(entry);
            QTest::mouseMove(m_window, at - QPoint(6, 0));
            QTest::mouseMove(m_window, at);
        }
        QTRY_COMPARE_WITH_TIMEOUT(shownTip(), help, 5000);
        QQuickItem *tip = shownItem(QStringLiteral("helpTip"));
        QVERIFY(tip);
        QTRY_COMPARE(tip->opacity(), 1.0);
        const QRectF shown = sceneRect(tip);
        QVERIFY2(QRectF(0, 0, m_window->width(), m_window->height()).contains(shown),
                 qPrintable(QStringLiteral("the tip lies at %1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        QObject *menu = openMenu();
        QVERIFY(menu);
        QQuickItem *frame = menu->property("contentItem").value<QQuickItem *>();
        QVERIFY(frame && frame->parentItem());
        const QRectF menuRect = sceneRect(frame->parentItem());
        QVERIFY2(!shown.intersects(menuRect),
                 qPrintable(QStringLiteral("the tip at %1,%2 %3x%4 lies over the menu at %5,%6 %7x%8")
                                .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())
                                .arg(menuRect.x()).arg(menuRect.y()).arg(menuRect.width()).arg(menuRect.height())));
        for (QQuickItem *child : tip->childItems()) {
            if (child->inherits("QQuickText")) {
                QCOMPARE(child->property("textFormat").toInt(), int(Qt::PlainText));
                QVERIFY(!child->property("truncated").toBool());
                QVERIFY(shown.contains(sceneRect(child)));
            }
        }
        shoot(byKeys ? QStringLiteral("column-menu-help-keys.png") : QStringLiteral("column-menu-help.png"), false);
        pressKey(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!openMenu());
        QTRY_VERIFY(shownTip().isEmpty());
        settle();
    }

    void tagsBeingSet()
    {
        // Selecting a queued song shows it in the panel, in blue.
        const QString id = m_songs->upNextIDs().at(0);
        click(QStringLiteral("row:") + id);
        QCOMPARE(songView()->songID(), id);
        QVERIFY(songView()->isOther());
        QQuickItem *pill = nullptr;
        for (const QString &key : m_base->model->shownNames(QStringLiteral("Vibe"))
                                      | std::views::transform([](const NameKey &k) { return k.rawValue(); })) {
            pill = item(QStringLiteral("songPill:") + key);
            if (pill && m_base->model->pillStateOf(key) == QLatin1String("off"))
                break;
        }
        QVERIFY(pill);
        const QString key = pill->objectName().mid(9);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(pill));
        settle();
        QTRY_COMPARE_WITH_TIMEOUT(m_base->model->pillStateOf(key), QStringLiteral("include"), 20000);
        QVERIFY(songView()->tagBlock().contains(QStringLiteral("+")));
        shoot(QStringLiteral("panel-tags.png"));
        click(QStringLiteral("backToPlaying"));
        QVERIFY(!songView()->isOther());
    }

    // A tag the player refuses (its Comments would grow too long) is told in red, and the
    // pill goes back to what the player holds.
    void refusedTagGoesBack()
    {
        const QString id = m_songs->upNextIDs().at(1);
        const QString held = QString(250, QLatin1Char('x'));
        QString before;
        m_base->standIn->withModel([&](PlayerModel &player) {
            before = player.libraryTrack(id)->comment;
            player.libraryTrack(id)->comment = held; // changed in Music since the app read it
        });
        const auto restore = qScopeGuard([&] {
            m_base->standIn->withModel([&](PlayerModel &player) { player.libraryTrack(id)->comment = before; });
        });
        click(QStringLiteral("row:") + id);
        QCOMPARE(songView()->songID(), id);
        QQuickItem *pill = nullptr;
        for (const NameKey &k : m_base->model->shownNames(QStringLiteral("Vibe"))) {
            pill = item(QStringLiteral("songPill:") + k.rawValue());
            if (pill && pill->isVisible() && m_base->model->pillStateOf(k.rawValue()) == QLatin1String("off"))
                break;
            pill = nullptr;
        }
        QVERIFY(pill);
        const QString key = pill->objectName().mid(9);
        reveal(pill);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(pill));
        QTRY_COMPARE(m_base->model->pillStateOf(key), QStringLiteral("include"));
        QTRY_COMPARE_WITH_TIMEOUT(m_base->model->saveState().kind, AppModel::SaveState::Kind::failed, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(m_base->model->pillStateOf(key), QStringLiteral("off"), 20000);
        QCOMPARE(m_base->model->tracks().value(id).comment, held);
        QTRY_VERIFY(item(QStringLiteral("statusTitle")) && item(QStringLiteral("statusTitle"))->isVisible());
        QTRY_VERIFY2(!songView()->tagBlock().contains(QLatin1Char('+')), qPrintable(songView()->tagBlock()));
        shoot(QStringLiteral("panel-tag-refused.png"));
        click(QStringLiteral("backToPlaying"));
    }

    void claudeSuggestions()
    {
        // Three open suggestions for the playing song: pills, then Accept All.
        const QString id = m_songs->songID(0);
        QStringList names;
        for (const NameKey &key : m_base->model->shownNames(QStringLiteral("Vibe"))) {
            if (m_base->model->pillStateOf(key.rawValue()) == QLatin1String("off"))
                names << m_base->model->displayName(key);
            if (names.size() == 3)
                break;
        }
        VibeLookupStore store = m_base->model->vibeStore()->data();
        for (const QString &name : names) {
            VibeSuggestion suggestion;
            suggestion.name = name;
            suggestion.status = SuggestionStatus::pending;
            // Claude's reason for the first; none for the others.
            if (name == names.first())
                suggestion.reason = QStringLiteral("Bright synths and a driving beat");
            store.songs[id].suggestions.append(suggestion);
        }
        m_base->model->vibeStore()->setData(store);
        settle();
        auto *strip = m_window->findChild<ClaudeStripView *>();
        QTRY_VERIFY_WITH_TIMEOUT((strip = m_window->findChild<ClaudeStripView *>()), 20000);
        QTRY_COMPARE(strip->mode(), QStringLiteral("suggestions"));
        QCOMPARE(strip->suggestions().size(), 3);
        shoot(QStringLiteral("panel-claude.png"));
        // The names' pills give Claude's reason in their tips, and read well without one.
        const QStringList tips{QStringLiteral("Suggested by Claude: Bright synths and a driving beat. Click to make it your tag."),
                               QStringLiteral("Suggested by Claude. Click to make it your tag.")};
        for (qsizetype i = 0; i < tips.size(); ++i) {
            QQuickItem *pill = item(QStringLiteral("songPill:") + NameKey(names.at(i)).rawValue());
            QVERIFY2(pill && pill->isVisible(), qPrintable(names.at(i)));
            reveal(pill);
            QTest::mouseMove(m_window, centreOf(pill));
            QTRY_COMPARE(shownTip(), tips.at(i));
            settle(); // the tip fades in
            shoot(QStringLiteral("panel-claude-tip-%1.png").arg(i + 1), false);
        }
        QTest::mouseMove(m_window, QPoint(m_window->width() - 10, m_window->height() - 10));
        QTRY_COMPARE(shownTip(), QString());
        click(QStringLiteral("acceptAll"));
        for (const QString &name : names)
            QTRY_COMPARE(m_base->model->pillStateOf(NameKey(name).rawValue()), QStringLiteral("include"));
        QTRY_COMPARE(strip->mode(), QStringLiteral("status"));
    }

    void streamedSong()
    {
        m_songs->playStreamed();
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("streamedRow")) && item(QStringLiteral("streamedRow"))->isVisible(), 20000);
        QVERIFY(songView()->streamedShown());
        QVERIFY(!songView()->pillsEnabled());
        shoot(QStringLiteral("column-streamed.png"));
    }

    // Whatever gives Up Next a new list, the list shows the playing row at its top again,
    // and every row it draws stands in a place of its own.
    void newListShowsThePlayingRow_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"start", "filter change", "reshuffle", "review list", "play now", "take over",
                                "filter change again"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }
    void newListShowsThePlayingRow()
    {
        QFETCH(QString, how);
        QueueEngine *engine = m_base->model->engine();
        QQuickItem *list = item(QStringLiteral("upNextRows"));
        QVERIFY(list);
        if (how == QLatin1String("start")) {
            QVERIFY(m_songs->startQueue());
            m_songs->followPlayer();
            QTRY_VERIFY(item(QStringLiteral("playingRow")) && item(QStringLiteral("playingRow"))->isVisible());
        }
        // Scrolled well down the list, as a user looking at later songs leaves it.
        QTRY_VERIFY(upNext()->count() > 40);
        settle(300);
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 40), Q_ARG(int, 1 /* Beginning */));
        QTRY_VERIFY(list->property("contentY").toReal() > list->property("originY").toReal() + 400);
        const QStringList before = m_songs->upNextIDs();

        if (how == QLatin1String("start")) {
            QVERIFY(m_songs->startQueue());
            m_songs->followPlayer();
        } else if (how.startsWith(QLatin1String("filter change"))) {
            FilterState filter = m_base->model->filter();
            filter.favorite = filter.favorite ? std::nullopt : std::optional<TriState>(TriState::exclude);
            m_base->model->setFilter(filter);
        } else if (how == QLatin1String("reshuffle")) {
            m_base->model->reshuffleNow();
        } else if (how == QLatin1String("review list")) {
            QList<Track> songs;
            for (int i = 200; i < 300; ++i)
                songs << m_songs->track(i);
            engine->startReviewList(QStringLiteral("Test list"), songs);
        } else if (how == QLatin1String("play now")) {
            upNext()->moveRow(5, 0);
            QTRY_VERIFY(engine->isEdited());
            upNext()->bannerAction();
            QTRY_COMPARE_WITH_TIMEOUT(engine->isEdited(), false, 10000);
            m_songs->followPlayer();
        } else if (how == QLatin1String("take over")) {
            m_songs->play(300); // the player plays a song of its own choosing
            QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::standingBy, 10000);
            upNext()->bannerAction();                      // Take Over: waits for the song's end
            QTRY_VERIFY_WITH_TIMEOUT(engine->waitingToStart(), 10000);
            upNext()->bannerAction();                      // Start Now
            QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::running, 15000);
            m_songs->followPlayer();
        }
        // The new list in place, and the engine done with it: a busy machine takes its time.
        QTRY_VERIFY_WITH_TIMEOUT(m_songs->upNextIDs() != before && !engine->isBusy(), ColumnFixture::startBoundMs);
        settle(800);

        // At the top, the playing row wholly in view.
        QQuickItem *playing = nullptr;
        QTRY_VERIFY((playing = item(QStringLiteral("playingRow"))) && playing->isVisible());
        QTRY_COMPARE(list->property("contentY").toReal(), list->property("originY").toReal());
        const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const QRectF row = playing->mapRectToScene(QRectF(0, 0, playing->width(), playing->height()));
        QVERIFY2(row.top() >= view.top() - 0.5 && row.bottom() <= view.bottom() + 0.5,
                 qPrintable(QStringLiteral("playing row %1–%2 in a list %3–%4")
                                .arg(row.top()).arg(row.bottom()).arg(view.top()).arg(view.bottom())));
        // The rows drawn in view are Up Next's first songs, each once, none over another.
        QList<std::pair<qreal, QString>> drawn;
        const auto *content = list->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : content->childItems()) {
            if (!child->objectName().startsWith(QLatin1String("row:")) || !child->isVisible())
                continue;
            const QRectF r = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
            if (r.bottom() > view.top() && r.top() < view.bottom())
                drawn.append({r.top(), child->objectName().mid(4)});
        }
        std::sort(drawn.begin(), drawn.end());
        QVERIFY(drawn.size() >= 3);
        const QStringList ids = m_songs->upNextIDs();
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            QCOMPARE(drawn.at(i).second, ids.value(i));
            if (i > 0)
                QVERIFY2(drawn.at(i).first - drawn.at(i - 1).first >= 40,
                         qPrintable(QStringLiteral("rows %1 and %2 overlap").arg(i - 1).arg(i)));
        }
        shoot(QStringLiteral("column-new-list-") + QString(how).replace(QLatin1Char(' '), QLatin1Char('-'))
              + QStringLiteral(".png"));
    }

    // While Up Next waits to start (rows dimmed), a queued song rated with the this-song
    // panel's stars shows its new rating on its row at once, as it does while the list plays.
    void waitingRowsFollowARating()
    {
        QueueEngine *engine = m_base->model->engine();
        if (engine->status().kind != QueueEngine::StatusKind::running) {
            QVERIFY(m_songs->startQueue());
            m_songs->followPlayer();
        }
        // The player plays a song of its own; Take Over waits for its end.
        m_songs->play(300);
        QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::standingBy, 10000);
        upNext()->bannerAction();
        QTRY_VERIFY_WITH_TIMEOUT(engine->waitingToStart(), 10000);
        const auto startNow = qScopeGuard([&] {
            // Start Now, once the engine has done what it was doing, also after a failed
            // check (where QTRY would no longer wait), so the next test finds the list playing.
            (void)QTest::qWaitFor([engine] { return !engine->isBusy(); }, 10000);
            upNext()->bannerAction();
            (void)QTest::qWaitFor([engine] { return engine->status().kind == QueueEngine::StatusKind::running; }, 15000);
            m_songs->followPlayer();
        });
        // The rows show the list the start filled and waits to play.
        QTRY_VERIFY_WITH_TIMEOUT(engine->pendingStart() && !engine->isBusy(), 10000);
        QTRY_COMPARE(upNext()->count(), int(engine->pendingStart()->list.size()));
        QVERIFY(upNext()->dimmed() && upNext()->count() > 4);

        // A row whose song is not rated four stars, clicked to show it in the panel.
        QString id;
        for (int i = 1; i < upNext()->count() && id.isEmpty(); ++i) {
            const QString key = upNext()->rows()->at(i).value(QStringLiteral("key")).toString();
            if (m_base->model->tracks().value(key).stars() != Stars::four)
                id = key;
        }
        QVERIFY(!id.isEmpty());
        QQuickItem *list = item(QStringLiteral("upNextRows"));
        QVERIFY(list);
        // The list's own row of the song, brought into view (a row of an earlier list, kept
        // in the list's pool, may bear the same name).
        const auto rowOf = [&]() -> QQuickItem * {
            const int index = upNext()->rows()->indexOf(id);
            if (!listRowInView(list, index, QStringLiteral("row:") + id, [this] { settle(150); }))
                return nullptr;
            QQuickItem *at = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, at), Q_ARG(int, index));
            return at;
        };
        QQuickItem *row = rowOf();
        QVERIFY(row);
        QCOMPARE(row->objectName(), QStringLiteral("row:") + id);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, row->mapToScene(QPointF(row->width() * 0.3, row->height() / 2)).toPoint());
        QTRY_COMPARE(songView()->songID(), id);
        QQuickItem *badge = find(row, QStringLiteral("badge"));
        QVERIFY(badge);
        const QString fourStars(4, QChar(0x2605));
        QVERIFY(badge->property("text").toString() != fourStars);

        QQuickItem *panelStars = item(QStringLiteral("panelStars"));
        QVERIFY(panelStars);
        QQuickItem *fourth = find(panelStars, QStringLiteral("star4"));
        QVERIFY(fourth && fourth->isVisible());
        reveal(fourth);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(fourth));
        QTRY_COMPARE(m_base->model->tracks().value(id).stars(), Stars::four);
        QVERIFY(engine->waitingToStart());
        // At once: the next frames, not the song's end.
        QTRY_COMPARE_WITH_TIMEOUT(upNext()->rows()->get(id).value(QStringLiteral("badge")).toString(), fourStars, 2000);
        row = rowOf();
        QVERIFY(row);
        QCOMPARE(find(row, QStringLiteral("badge"))->property("text").toString(), fourStars);
        shoot(QStringLiteral("column-waiting-row-rated.png"));
    }

    // The this-song panel's versions pill at rest and with its list open; Escape closes it.
    void panelVersionsPill()
    {
        const int index = m_songs->songWithVersions();
        QVERIFY(index >= 0);
        m_songs->play(index);
        settle();
        QQuickItem *pill = item(QStringLiteral("panelVersions"));
        QTRY_VERIFY_WITH_TIMEOUT((pill = item(QStringLiteral("panelVersions"))) && pill->isVisible(), 20000);
        reveal(pill);
        QCOMPARE(pill->height(), 22.0);
        shoot(QStringLiteral("panel-versions-pill.png"));
        click(QStringLiteral("panelVersions"));
        auto *popup = pill->findChild<QObject *>(QStringLiteral("versionsPopup"));
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        shoot(QStringLiteral("panel-versions-open.png"));
        pressKey(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QVERIFY(!pill->property("showingVersions").toBool());
    }

    // A song without artwork and album: the big cover shows the artist's initials.
    void coverWithoutAlbum()
    {
        m_songs->playStreamedWithoutAlbum();
        settle(600);
        QQuickItem *cover = item(QStringLiteral("cover"));
        QTRY_VERIFY_WITH_TIMEOUT((cover = item(QStringLiteral("cover"))), 20000);
        QQuickItem *placeholder = nullptr;
        QList<QQuickItem *> todo{cover};
        while (!todo.isEmpty() && !placeholder) {
            QQuickItem *next = todo.takeFirst();
            if (QString::fromLatin1(next->metaObject()->className()).startsWith(QLatin1String("ArtworkPlaceholder")))
                placeholder = next;
            todo << next->childItems();
        }
        QVERIFY(placeholder && placeholder->isVisible());
        QCOMPARE(placeholder->property("initials").toString(), QStringLiteral("MQ"));
        shoot(QStringLiteral("column-cover-no-album.png"));
    }

    // On hold while Music plays something else; once Music stops, neither the on-hold
    // banner nor Standby stays, and the header offers Start.
    void stoppedPlayerEndsTheHold()
    {
        QueueEngine *engine = m_base->model->engine();
        auto *control = m_window->findChild<StartControl *>();
        QVERIFY(control);
        m_songs->play(400);
        QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::standingBy, 10000);
        const auto onHold = [this] {
            return item(QStringLiteral("banner"))->isVisible()
                   && item(QStringLiteral("bannerText"))->property("text").toString().startsWith(QLatin1String("On hold"));
        };
        QTRY_VERIFY(onHold());
        QTRY_COMPARE(control->stateName(), QStringLiteral("standby"));
        shoot(QStringLiteral("column-on-hold.png"));
        m_base->standIn->withModel([](PlayerModel &player) { player.stop(); });
        m_songs->followPlayer();
        QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::idle, 10000);
        QTRY_VERIFY(!onHold());
        QTRY_COMPARE(control->stateName(), QStringLiteral("start"));
        QVERIFY(upNext()->count() > 0);
        shoot(QStringLiteral("column-music-stopped.png"));
    }

    // Start Now on a list waiting for the player's own song to end: from the click on, the
    // pill reads Feeding and Up Next shows the starting list, with no banner or hint of an
    // idle queue, through the fade into the list's first song.
    void startNowShowsTheStartingList()
    {
        QueueEngine *engine = m_base->model->engine();
        auto *control = m_window->findChild<StartControl *>();
        QVERIFY(control);
        if (engine->status().kind != QueueEngine::StatusKind::running) {
            QVERIFY(m_songs->startQueue());
            m_songs->followPlayer();
        }
        m_songs->play(401); // the player plays a song of its own choosing
        QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::standingBy, 10000);
        upNext()->bannerAction(); // Take Over: waits for the song's end
        QTRY_VERIFY_WITH_TIMEOUT(engine->waitingToStart(), 10000);
        QTRY_VERIFY(item(QStringLiteral("bannerText"))->property("text").toString().startsWith(QLatin1String("Your list")));
        const int waiting = upNext()->count();
        QVERIFY(waiting > 0);
        shoot(QStringLiteral("column-start-waiting.png"));

        control->click(); // Start Now
        QTRY_COMPARE(control->stateName(), QStringLiteral("feeding"));
        QTRY_VERIFY(!item(QStringLiteral("banner")) || !item(QStringLiteral("banner"))->isVisible());
        QVERIFY(upNext()->count() >= waiting - 1);
        QVERIFY(!upNext()->summary().startsWith(QLatin1String("0 songs")));
        QVERIFY(upNext()->hint().isEmpty());
        shoot(QStringLiteral("column-start-now-clicked.png"), false);
        QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::running, 15000);
        QTRY_VERIFY(!engine->starting());
        m_songs->followPlayer();
        QCOMPARE(control->stateName(), QStringLiteral("feeding"));
    }

    // A streamed song's dimmed look-up pills still show their tips and open their menus on
    // a right-click, with their items to choose; Escape closes them.
    void dimmedPillsOpenTheirMenus_data()
    {
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("first");
        QTest::newRow("Vibes") << QStringLiteral("vibesPill") << QStringLiteral("Look Up as Songs Play");
        QTest::newRow("Crowd") << QStringLiteral("crowdPill") << QStringLiteral("Fetch as Songs Play");
        QTest::newRow("Year") << QStringLiteral("yearPill") << QStringLiteral("Find Original Years for Album");
    }
    void dimmedPillsOpenTheirMenus()
    {
        QFETCH(QString, pill);
        QFETCH(QString, first);
        m_songs->playStreamed();
        settle();
        QQuickItem *target = item(pill);
        QTRY_VERIFY_WITH_TIMEOUT((target = item(pill)) && target->isVisible(), 20000);
        QVERIFY(!target->isEnabled());
        QCOMPARE(target->opacity(), 0.4);
        QTest::mouseMove(m_window, centreOf(target));
        const auto tipText = [this] {
            QQuickItem *tip = item(QStringLiteral("helpTip"));
            if (!tip || !tip->isVisible())
                return QString();
            for (QQuickItem *child : tip->childItems()) {
                if (child->inherits("QQuickText"))
                    return child->property("text").toString();
            }
            return QString();
        };
        QTRY_VERIFY2(tipText().endsWith(QStringLiteral(" · add the song to your library first")), qPrintable(tipText()));
        click(pill, Qt::RightButton);
        QTRY_VERIFY(openMenu());
        const auto items = openMenuItems();
        QVERIFY(!items.isEmpty());
        QCOMPARE(items.first().first, first);
        QVERIFY(items.first().second);
        shoot(QStringLiteral("column-streamed-menu-") + pill + QStringLiteral(".png"), false);
        pressKey(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!openMenu());
    }

    // Turning the crowd look-up as songs play on from the Crowd pill's menu shows on the
    // pill at once (its orange edge, its tip, its menu's item), and off again.
    void crowdPillFollowsTheSetting()
    {
        m_songs->play(0);
        settle();
        CrowdLookAhead *ahead = m_base->model->crowdAhead();
        QVERIFY(!ahead->isOn());
        QQuickItem *pill = item(QStringLiteral("crowdPill"));
        QVERIFY(pill && pill->isEnabled());
        QVERIFY(!pill->property("help").toString().contains(QStringLiteral("as songs play")));
        for (const bool on : {true, false}) {
            click(QStringLiteral("crowdPill"), Qt::RightButton);
            QTRY_VERIFY(openMenu());
            QCOMPARE(openMenuItems().first().first,
                     on ? QStringLiteral("Fetch as Songs Play") : QStringLiteral("Turn Off Fetch as Songs Play"));
            click(QStringLiteral("menu:crowdAsPlay"));
            QTRY_COMPARE(ahead->isOn(), on);
            QTRY_COMPARE(nowView()->crowdOn(), on);
            QCOMPARE(pill->property("help").toString().endsWith(QStringLiteral(" · as songs play: on")), on);
            const QColor edge = pill->property("borderColor").value<QColor>();
            QCOMPARE(edge.red() == 255 && edge.green() == 179 && edge.blue() == 64, on);
            if (on)
                shoot(QStringLiteral("column-crowd-pill-as-songs-play.png"));
        }
        click(QStringLiteral("crowdPill"), Qt::RightButton);
        QTRY_VERIFY(openMenu());
        QCOMPARE(openMenuItems().first().first, QStringLiteral("Fetch as Songs Play"));
        pressKey(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!openMenu());
    }

    // A streamed song the library holds in other versions: "N in library", Add and the
    // three look-ups all inside the 310-point column, every label whole.
    void streamedActionBarFits()
    {
        const int index = m_songs->songWithVersions();
        QVERIFY(index >= 0);
        const Track song = m_songs->track(index);
        QCoro::waitFor(m_base->model->nowPlayingChanged(NowPlayingInfo{QStringLiteral("ABCDEF0123456781"), song.title,
                                                                       song.artist, song.album, QStringLiteral("Playing")}));
        settle();
        QTRY_VERIFY_WITH_TIMEOUT(nowView()->streamed(), 20000);
        QVERIFY(nowView()->versionsShown());
        QQuickItem *bar = item(QStringLiteral("actionBar"));
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->width(), 310.0);
        const QRectF column = sceneRect(bar);
        for (const QString &name : {QStringLiteral("addPill"), QStringLiteral("vibesPill"), QStringLiteral("crowdPill"),
                                    QStringLiteral("yearPill")}) {
            QQuickItem *pill = item(name);
            QVERIFY2(pill && pill->isVisible(), qPrintable(name));
            const QRectF r = sceneRect(pill);
            QVERIFY2(r.left() >= column.left() - 0.5 && r.right() <= column.right() + 0.5,
                     qPrintable(QStringLiteral("%1 at %2–%3 in a bar %4–%5")
                                    .arg(name).arg(r.left()).arg(r.right()).arg(column.left()).arg(column.right())));
            QVERIFY2(pill->width() + 0.5 >= pill->implicitWidth(),
                     qPrintable(QStringLiteral("%1 cut: %2 of %3").arg(name).arg(pill->width()).arg(pill->implicitWidth())));
        }
        QCOMPARE(item(QStringLiteral("yearPill"))->property("text").toString(), QStringLiteral("Year"));
        shoot(QStringLiteral("column-streamed-action-bar.png"));
    }

    // "Fetch Now" with the look-up as songs play off: once the crowd data is in, the row
    // offers to fetch as songs play; taking the offer turns that on and the offer goes.
    void crowdRowOffersFetchingAsSongsPlay()
    {
        CrowdLookAhead *ahead = m_base->model->crowdAhead();
        ahead->setOn(false);
        CrowdRowsView *rows = crowdRows();
        QVERIFY(rows);
        bool found = false;
        for (int i = 600; i < 640 && !found; ++i) {
            m_songs->play(i);
            settle();
            if (rows->row() != QLatin1String("empty") || rows->button() != QLatin1String("Fetch Now"))
                continue;
            click(QStringLiteral("crowdButton"));
            QTRY_VERIFY_WITH_TIMEOUT(rows->row() != QLatin1String("fetching") && ahead->inFlight().isEmpty(), 10000);
            found = rows->row() == QLatin1String("data");
        }
        QVERIFY2(found, "Last.fm has crowd data for a song fetched by hand");
        QTRY_VERIFY(rows->showsOffer());
        QQuickItem *offer = item(QStringLiteral("crowdOffer"));
        QVERIFY(offer);
        reveal(offer);
        QTRY_VERIFY(offer->isVisible());
        QQuickItem *take = item(QStringLiteral("fetchAsSongsPlay"));
        QVERIFY(take && take->isVisible());
        QCOMPARE(take->property("text").toString(), QStringLiteral("Fetch as Songs Play"));
        shoot(QStringLiteral("panel-crowd-offer.png"));
        click(QStringLiteral("fetchAsSongsPlay"));
        QTRY_VERIFY(ahead->isOn());
        QTRY_VERIFY(!rows->showsOffer());
        QVERIFY(!offer->isVisible());
        ahead->setOn(false);
    }

    // A song whose Genre, read from the player, holds U+0000: its pill in the this-song
    // panel is dimmed, and its tip gives the name rule's own reason, not the forbidden
    // characters'.
    void untaggableGenreSaysWhy()
    {
        const QString id = m_songs->songID(7);
        const QString was = m_songs->track(7).genre;
        const QString genre = QStringLiteral("Velvet") + QChar(0) + QStringLiteral("Haze");
        const NameKey key(genre);
        auto restore = qScopeGuard([&] {
            m_base->model->setShown(key, false);
            m_base->standIn->withModel([&](PlayerModel &p) { p.libraryTrack(id)->genre = was; });
            QVERIFY(m_base->load());
        });
        m_base->standIn->withModel([&](PlayerModel &p) { p.libraryTrack(id)->genre = genre; });
        QVERIFY(m_base->load());
        QCOMPARE(m_base->model->tracks().value(id).genre, genre);
        m_base->model->setShown(key, true); // not hidden: the hidden tip would win
        m_songs->play(7);
        const QString name = QStringLiteral("songPill:") + key.rawValue();
        QTRY_VERIFY(item(name) && item(name)->isVisible());
        QQuickItem *pill = item(name);
        QCOMPARE(pill->opacity(), 0.5);
        reveal(pill);
        QTest::mouseMove(m_window, centreOf(pill));
        QTRY_COMPARE(shownTip(), QStringLiteral("Names can't hold the null character (U+0000)"));
        settle(); // the tip fades in
        shoot(QStringLiteral("panel-untaggable-genre-tip.png"), false);
        QTest::mouseMove(m_window, QPoint(m_window->width() - 10, m_window->height() - 10));
        QTRY_COMPARE(shownTip(), QString());
    }

    // A one-song review list plays: the column shows its song, with nothing queued after
    // it, and says what Start does once it ends. At its end Music stops, the review list is
    // over, the column offers Start, and Start plays a list from the filters.
    void reviewListToItsEnd()
    {
        QueueEngine *engine = m_base->model->engine();
        auto *control = m_window->findChild<StartControl *>();
        QVERIFY(control);
        m_base->standIn->withModel([](PlayerModel &player) { player.stop(); });
        m_songs->followPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(engine->status().kind != QueueEngine::StatusKind::running && !engine->isBusy(), 10000);

        const QString id = m_songs->songID(12);
        m_base->model->playReviewList({id}, QStringLiteral("no vibes found (1 songs)"));
        QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::running, 15000);
        // The fixture has no player notifications: the model is told what plays until it is
        // the review song, as the notification of the song's start would tell it. (Told
        // once, the model may have been told of the player before the song started.)
        const auto playingID = [this] {
            m_songs->followPlayer();
            return upNext()->playing().value(QStringLiteral("id")).toString();
        };
        QTRY_COMPARE(playingID(), id);
        QCOMPARE(upNext()->count(), 0);
        QCOMPARE(upNext()->summary(), QStringLiteral("0 songs \u00B7 0 min"));
        QCOMPARE(upNext()->hint(), UpNextView::lastOfReviewListHint());
        QTRY_VERIFY(item(QStringLiteral("playingRow")) && item(QStringLiteral("playingRow"))->isVisible());
        QQuickItem *hint = item(QStringLiteral("hint"));
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->property("text").toString(), UpNextView::lastOfReviewListHint());
        QQuickItem *row = item(QStringLiteral("playingRow"));
        QTRY_VERIFY2(sceneRect(hint).bottom() <= sceneRect(row).top() + 0.5,
                     qPrintable(QStringLiteral("hint ends at %1, playing row starts at %2")
                                    .arg(sceneRect(hint).bottom()).arg(sceneRect(row).top())));
        QTRY_COMPARE(control->stateName(), QStringLiteral("feeding"));
        shoot(QStringLiteral("column-review-list-last-song.png"));

        // Music reaches the end of the song, and of the list.
        m_base->standIn->withModel([](PlayerModel &player) {
            if (const MusicTrack *playing = player.currentTrack())
                player.setPlayerPosition(playing->duration - 0.3);
        });
        QTRY_VERIFY_WITH_TIMEOUT(m_base->standIn->withModel([](PlayerModel &player) { return !player.currentTrack(); }),
                                 10000);
        m_songs->followPlayer();
        QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::idle, 10000);
        QVERIFY(!engine->guruLabel()); // the review list is over: the filters choose again
        QTRY_COMPARE(control->stateName(), QStringLiteral("start"));
        QTRY_COMPARE(upNext()->hint(), QStringLiteral("Press Start to fill the queue from your filters."));
        QTRY_VERIFY(!item(QStringLiteral("playingRow"))->isVisible());
        shoot(QStringLiteral("column-review-list-ended.png"));

        // Start, clicked as a person does, plays from the filters.
        click(QStringLiteral("startControl"));
        QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::running, 15000);
        QTRY_VERIFY(!playingID().isEmpty());
        QTRY_VERIFY(upNext()->count() > 40);
        QTRY_VERIFY(item(QStringLiteral("playingRow"))->isVisible());
        QTRY_VERIFY(!item(QStringLiteral("hint"))->isVisible());
        QTRY_COMPARE(control->stateName(), QStringLiteral("feeding"));
        shoot(QStringLiteral("column-review-list-then-start.png"));
    }

    // A menu or list opened for the shown song in the column, the this-song panel or the
    // folded strip: once another song plays it is gone (its items were the other song's,
    // and a pick would have gone to the new one), and a menu goes with its window.
    void songMenusCloseWithTheirSong_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("rightClick");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<bool>("hideWindow");
        QTest::newRow("cover menu") << QStringLiteral("cover") << true << false << false;
        QTest::newRow("look-up pill menu") << QStringLiteral("vibesPill") << true << false << false;
        QTest::newRow("Claude strip menu") << QStringLiteral("wand") << true << false << false;
        QTest::newRow("share menu") << QStringLiteral("shareButton") << false << false << false;
        QTest::newRow("versions list") << QStringLiteral("panelVersions") << false << false << false;
        QTest::newRow("folded strip cover menu") << QStringLiteral("collapsedCover") << true << true << false;
        QTest::newRow("cover menu, window hidden") << QStringLiteral("cover") << true << false << true;
    }
    void songMenusCloseWithTheirSong()
    {
        QFETCH(QString, opener);
        QFETCH(bool, rightClick);
        QFETCH(bool, folded);
        QFETCH(bool, hideWindow);
        m_songs->reset();
        const int first = m_songs->songWithVersions();
        QVERIFY(first >= 0);
        m_songs->play(first);
        QTRY_COMPARE(nowView()->songID(), m_songs->songID(first));
        auto *layout = m_window->findChild<MainViewState *>();
        QVERIFY(layout);
        const auto unfold = qScopeGuard([layout] { layout->setColumnCollapsed(false); });
        layout->setColumnCollapsed(folded);
        QQuickItem *control = nullptr;
        QTRY_VERIFY((control = shownItem(opener)));
        settle();

        QObject *versions = item(QStringLiteral("panelVersions"))->findChild<QObject *>(QStringLiteral("versionsPopup"));
        QVERIFY(versions);
        const auto isOpen = [&] { return openMenu() != nullptr || versions->property("visible").toBool(); };
        // Nothing left open by an earlier case.
        for (int i = 0; i < 3 && isOpen(); ++i) {
            pressKey(m_window, Qt::Key_Escape);
            (void)QTest::qWaitFor([&] { return !isOpen(); }, 2000);
        }
        QVERIFY(!isOpen());
        reveal(control);
        QTest::mouseClick(m_window, rightClick ? Qt::RightButton : Qt::LeftButton, {}, centreOf(control));
        QTRY_VERIFY(isOpen());
        const QString file = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
                                 .remove(QLatin1Char(','));
        shoot(QStringLiteral("song-menu-open-") + file + QStringLiteral(".png"), false);

        if (hideWindow) {
            QGuiApplication::setQuitOnLastWindowClosed(false);
            const auto quits = qScopeGuard([] { QGuiApplication::setQuitOnLastWindowClosed(true); });
            m_window->hide();
            QTRY_VERIFY(!isOpen());
            m_window->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_window));
        } else {
            m_songs->play(first + 1);
            QTRY_COMPARE(nowView()->songID(), m_songs->songID(first + 1));
            QTRY_VERIFY(!isOpen());
        }
        shoot(QStringLiteral("song-menu-closed-") + file + QStringLiteral(".png"), false);
    }

    // The this-song panel's name pills and Claude's suggestion pills act on the song they
    // are drawn for: a click that arrives after the model moved on to another song, before
    // the panel has drawn that one, marks neither song.
    void panelPillsActOnTheSongTheyShow()
    {
        m_songs->reset();
        m_songs->play(60);
        const QString shown = m_songs->songID(60);
        const QString next = m_songs->songID(61);
        QTRY_COMPARE(songView()->songID(), shown);
        AppModel &model = *m_base->model;
        // Two vibes neither song has: one for a name pill, one Claude suggests for the shown song.
        QStringList untagged;
        for (const NameKey &key : model.shownNames(QStringLiteral("Vibe"))) {
            const QString name = model.displayName(key);
            if (model.pillStateOf(key.rawValue()) == QLatin1String("off")
                && !model.tracks().value(next).comment.contains(name, Qt::CaseInsensitive))
                untagged << key.rawValue();
            if (untagged.size() == 2)
                break;
        }
        QCOMPARE(untagged.size(), 2);
        const VibeLookupStore before = model.vibeStore()->data();
        const auto restore = qScopeGuard([&] {
            model.vibeStore()->setData(before);
            m_songs->reset();
        });
        VibeLookupStore store = before;
        VibeSuggestion suggestion;
        suggestion.name = model.displayName(NameKey::fromRawValue(untagged.at(1)));
        suggestion.status = SuggestionStatus::pending;
        store.songs[shown].suggestions.append(suggestion);
        model.vibeStore()->setData(store);

        auto *names = m_window->findChild<SongNamesModel *>();
        auto *strip = m_window->findChild<ClaudeStripView *>();
        QVERIFY(names && strip);
        QTRY_COMPARE(strip->suggestions().size(), 1);
        QTRY_VERIFY(item(QStringLiteral("songPill:") + untagged.at(0)));
        shoot(QStringLiteral("panel-pills-before-the-song-changes.png"));
        const QString comment = model.tracks().value(next).comment;

        // The model shows the next song; the panel draws it at the next turn of the event
        // loop, and the clicks come before that.
        model.selectSong(next);
        names->toggle(untagged.at(0));
        strip->accept(NameKey::fromRawValue(untagged.at(1)).rawValue());
        strip->acceptAll();
        for (const QString &key : untagged)
            QCOMPARE(model.pillStateOf(key), QStringLiteral("off"));
        QCOMPARE(model.saveState().kind, AppModel::SaveState::Kind::idle);
        QTRY_COMPARE(songView()->songID(), next);
        settle(2000); // longer than the tag write waits
        QCOMPARE(model.tracks().value(next).comment, comment);
        shoot(QStringLiteral("panel-pills-after-the-song-changed.png"));
    }

    // Song Info opened for the playing song stays that song's while the next one plays: it
    // names it, and its stars rate it. It closes with its window.
    void songInfoStaysWithItsSong()
    {
        m_songs->reset();
        m_songs->play(70);
        const QString first = m_songs->songID(70);
        const QString second = m_songs->songID(71);
        QTRY_COMPARE(nowView()->songID(), first);
        InfoViews::shared().openSongInfo(first, item(QStringLiteral("cover")));
        auto *popover = m_window->findChild<QObject *>(QStringLiteral("songInfo"));
        QVERIFY(popover);
        QTRY_VERIFY(popover->property("opened").toBool());
        SongInfoView *info = nullptr;
        QTRY_VERIFY((info = m_window->findChild<SongInfoView *>()));
        QTRY_COMPARE_WITH_TIMEOUT(info->state(), QStringLiteral("editing"), 20000);
        const QString title = m_songs->track(70).title;
        QCOMPARE(info->fields().value(QStringLiteral("title")).toString(), title);

        m_songs->play(71);
        QTRY_COMPARE(nowView()->songID(), second);
        settle();
        QVERIFY(popover->property("opened").toBool());
        QCOMPARE(info->songID(), first);
        QCOMPARE(info->fields().value(QStringLiteral("title")).toString(), title);
        const Stars secondStars = m_songs->track(71).stars();
        const int target = m_songs->track(70).stars() == Stars::four ? 2 : 4;
        info->rate(target);
        QTRY_COMPARE_WITH_TIMEOUT(int(m_songs->track(70).stars()), target, 20000);
        QCOMPARE(m_songs->track(71).stars(), secondStars);
        shoot(QStringLiteral("song-info-after-the-song-changed.png"), false);

        QGuiApplication::setQuitOnLastWindowClosed(false);
        const auto quits = qScopeGuard([] { QGuiApplication::setQuitOnLastWindowClosed(true); });
        m_window->hide();
        QTRY_VERIFY(!popover->property("visible").toBool());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QVERIFY(!popover->property("visible").toBool());
    }

private:
    std::unique_ptr<WebStandIn> m_web;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<ColumnFixture> m_songs;
    std::unique_ptr<StoredKeys> m_keys;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QDir m_shots;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestColumnWindow>(argc, argv, QStringLiteral("TavorinColumnTest"));
}

#include "tst_columnwindow.moc"
