// The mini player in the real app: the app shell on a private session bus with the Music
// stand-in program and its demo library, under Xvfb with OpenGL, driven by the mouse and
// the keys. An Up Next row's menu near the screen's bottom opens upwards, whole; a lasting
// failure or warning in the status pill leaves the last row clear and goes with a click; crowd data
// that arrives while the window is open shows at once; and with the main window
// maximised, a round trip through the mini player (which sends the main window to the
// taskbar) brings it back maximised, under a window manager. Screenshots go to
// $SCREENSHOT_DIR; any QML warning fails.
#include "renderloop.h"
#include "../appprocess.h"
#include "../qmlwarnings.h"
#include "../quickitems.h"

#include "appmodel.h"
#include "appshell.h"
#include "crowdstore.h"
#include "miniplayersettings.h"
#include "miniplayerview.h"
#include "scenes.h"
#include "startcontrol.h"
#include "uifonts.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <utility>

namespace {
}

class TestMiniWindow : public QObject
{
    Q_OBJECT

    QDir m_shots;
    std::unique_ptr<AppShell> m_shell;

private:
    QQuickWindow *main() const { return m_shell->window(); }
    static QQuickWindow *mini() { return qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("mini"))); }
    AppModel &model() const { return m_shell->model(); }
    static MiniPlayerView *view() { return mini() ? mini()->findChild<MiniPlayerView *>() : nullptr; }

    // The visible item of that name (the first one shown, for names a list repeats).
    static QQuickItem *shown(QQuickItem *root, const QString &name)
    {
        if (!root || !root->isVisible())
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = shown(child, name))
                return found;
        }
        return nullptr;
    }
    static QQuickItem *in(QQuickWindow *w, const QString &name) { return shown(w->contentItem(), name); }

    // A click where the target is drawn: a control the strip has just made again (the add
    // buttons, whenever the names or the song's tags change) has its place only once the strip
    // lays it out for the next frame, and until then a click at it lands on another.
    static void click(QQuickWindow *w, QQuickItem *target, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(target);
        QVERIFY2(waitAtRest(target), qPrintable(target->objectName()));
        QVERIFY2(target->isVisible() && target->isEnabled(), qPrintable(target->objectName()));
        QTest::mouseClick(w, button, {}, target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    // The menu window that is open now (the mini player's menus are windows of their own).
    static QQuickWindow *openMenu()
    {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->isVisible() && w->inherits("MenuWindow"))
                return qobject_cast<QQuickWindow *>(w);
        }
        return nullptr;
    }
    static QString geometryText(const QRect &r)
    {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    // The mini player resting on the screen's bottom edge, showing three Up Next rows.
    void miniAtTheBottomWithThreeRows()
    {
        MiniPlayerSettings::shared().setNextCount(3);
        QTRY_COMPARE(view()->next().size(), 3);
        QTRY_COMPARE(mini()->height(), mini()->property("fitHeight").toInt());
        const QRect area = mini()->screen()->availableGeometry();
        mini()->setY(area.y() + area.height() - mini()->height());
        QTRY_COMPARE(mini()->geometry().bottom(), area.bottom());
    }
    QQuickItem *lastRow() const
    {
        const QString id = view()->next().last().toMap().value(QStringLiteral("id")).toString();
        return in(mini(), QStringLiteral("miniNext:") + id);
    }
    void shoot(QQuickWindow *w, const QString &file)
    {
        QTest::qWait(400);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(image.save(m_shots.filePath(file)), qPrintable(m_shots.filePath(file)));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
    }
    // The whole screen, for what lies across windows (a menu beside the mini player).
    void shootScreen(QScreen *screen, const QString &file)
    {
        QTest::qWait(400);
        QVERIFY2(screen->grabWindow(0).save(m_shots.filePath(file)), qPrintable(m_shots.filePath(file)));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
    }
    // Shrinks to the mini player as a person does from the main window: Ctrl+Alt+M.
    void openMini()
    {
        main()->requestActivate();
        QTRY_VERIFY(main()->isActive());
        QVERIFY(!model().showingClaudeKey());
        QTest::keyClick(main(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
        // The first open loads the mini player's QML types: slow on a busy machine.
        QTRY_VERIFY_WITH_TIMEOUT(mini() && mini()->isVisible(), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(mini()));
        QTRY_VERIFY(view() && view()->hasSong());
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::install();
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        startApp(m_shell);
        if (QTest::currentTestFailed())
            return;

        // Playing, with songs in Up Next, the mini player open.
        waitForStartControlAtStart(main());
        if (QTest::currentTestFailed())
            return;
        click(main(), findQuickItem(main()->contentItem(), QStringLiteral("startControl")));
        QTRY_VERIFY_WITH_TIMEOUT(model().isPlaying() && model().nowPlaying(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(model().engine()->upcoming().size() >= 3, 15000);
        openMini();
    }

    void init() { QmlWarnings::list().clear(); }
    void cleanup()
    {
        QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text()));
        // A test's tag edits are written before the next one starts: one still under way
        // would end while the next test's song shows and mark that song's save state.
        if (m_shell)
            QTRY_VERIFY(model().saveState().kind != AppModel::SaveState::Kind::saving);
    }

    void cleanupTestCase()
    {
        stopApp(m_shell);
    }

    // The Guru button is its badge's disc: the pointer in a corner of its square neither
    // hovers nor clicks it; on the disc it hovers.
    void guruButtonIsItsDisc()
    {
        QQuickItem *guru = in(mini(), QStringLiteral("miniGuru"));
        QVERIFY(guru && guru->isEnabled());
        QSignalSpy clicks(guru, SIGNAL(clicked()));
        const QPoint corner = guru->mapToScene(QPointF(1, 1)).toPoint();
        QTest::mouseMove(mini(), corner);
        QTest::qWait(200);
        QVERIFY(!guru->property("hovered").toBool());
        QTest::mouseClick(mini(), Qt::LeftButton, {}, corner);
        QTest::qWait(200);
        QCOMPARE(clicks.size(), 0);
        QTest::mouseMove(mini(), guru->mapToScene(QPointF(guru->width() / 2, guru->height() / 2)).toPoint());
        QTRY_VERIFY(guru->property("hovered").toBool());
        QTest::mouseMove(mini(), QPoint(mini()->width() / 2, 4));
    }

    // A right-click on the last Up Next row of a mini player resting on the screen's bottom
    // edge: the menu opens upwards from the pointer, every item on the screen.
    void rowMenuNearTheBottomOpensUpwards()
    {
        miniAtTheBottomWithThreeRows();
        QQuickItem *row = lastRow();
        QVERIFY(row);
        const QPoint pointer = row->mapToGlobal(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        // The menu opens where the pointer is: the real one, moved over the row as a hand would.
        QCursor::setPos(mini()->screen(), pointer);
        QTRY_COMPARE(QCursor::pos(), pointer);
        QTest::mouseMove(mini(), mini()->mapFromGlobal(pointer));
        click(mini(), row, Qt::RightButton);
        QQuickWindow *menu = nullptr;
        QTRY_VERIFY((menu = openMenu()));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QRect area = mini()->screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(menu->geometry()), qPrintable(geometryText(menu->geometry())));
        QVERIFY2(menu->geometry().bottom() < pointer.y(),
                 qPrintable(geometryText(menu->geometry()) + QStringLiteral(" pointer y %1").arg(pointer.y())));
        // Its first and last items, "Play Now" and the last Up Next count, are inside it.
        for (const QString &name : {QStringLiteral("menu:playNow"), QStringLiteral("menu:count:3")}) {
            QQuickItem *item = in(menu, name);
            QVERIFY2(item, qPrintable(name));
            const QRectF inMenu = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(QRectF(0, 0, menu->width(), menu->height()).contains(inMenu), qPrintable(name));
        }
        shootScreen(mini()->screen(), QStringLiteral("mini-row-menu-at-screen-bottom.png"));
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
    }

    // A failure or a warning stays in the pill until its cause goes or the user clicks it:
    // meanwhile the window makes room for it below the last row, and a click takes it
    // away, as the main window's capsule dismisses it.
    void lastingStatusLeavesTheLastRowClearAndGoesWithAClick_data()
    {
        QTest::addColumn<bool>("warning"); // Fix Sound's "Still off", else a failed write
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shots"); // the screenshots' name
        QTest::newRow("failed write") << false << QStringLiteral("Not saved: Music didn't keep the rating.")
                                      << QStringLiteral("error");
        QTest::newRow("still off") << true << QStringLiteral("Still off: Music is paused") << QStringLiteral("still-off");
    }
    void lastingStatusLeavesTheLastRowClearAndGoesWithAClick()
    {
        QFETCH(bool, warning);
        QFETCH(QString, text);
        QFETCH(QString, shots);
        miniAtTheBottomWithThreeRows();
        const int before = mini()->height();
        if (warning) {
            model().setStatus(AppStatus::make(AppStatus::Kind::warning, text,
                                              QStringLiteral("Found: Music is paused. Did: nothing to do. "
                                                             "Details in Settings › Log")));
        } else {
            // The model posts a failed write as an error status, which the pill shows in red.
            model().setSaveState({AppModel::SaveState::Kind::failed, QStringLiteral("Music didn't keep the rating.")});
        }
        QTRY_COMPARE(view()->pillText(), text);
        QQuickItem *pill = nullptr;
        QTRY_VERIFY((pill = in(mini(), QStringLiteral("statusPill"))));
        QTRY_COMPARE(pill->opacity(), 1.0);
        QTRY_VERIFY(mini()->height() > before);
        QTRY_COMPARE(mini()->height(), mini()->property("fitHeight").toInt());
        // Still on screen after growing, and the pill clear of the last row's second line.
        const QRect area = mini()->screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(mini()->geometry()), qPrintable(geometryText(mini()->geometry())));
        QQuickItem *row = lastRow();
        QVERIFY(row);
        const qreal rowBottom = row->mapToScene(QPointF(0, row->height())).y();
        QVERIFY2(rowBottom <= pill->y(), qPrintable(QStringLiteral("row ends at %1, pill starts at %2").arg(rowBottom).arg(pill->y())));
        shoot(mini(), QStringLiteral("mini-%1-pill-below-the-rows.png").arg(shots));

        click(mini(), pill);
        QTRY_VERIFY(view()->pillText().isEmpty());
        QTRY_VERIFY(!in(mini(), QStringLiteral("statusPill")));
        QVERIFY(!model().status());
        // The room it had goes with it.
        QTRY_COMPARE(mini()->height(), before);
        shoot(mini(), QStringLiteral("mini-%1-pill-clicked-away.png").arg(shots));
        model().setSaveState({AppModel::SaveState::Kind::idle, QString()});
    }

    // A crowd fetch finishing while the mini player is open: the unrated song's crowd score
    // and the crowd's suggested tags show without the window being reopened.
    void crowdDataShowsWhileOpen()
    {
        MiniPlayerSettings::shared().setNextCount(1);
        QTRY_COMPARE(view()->next().size(), 1);
        const QString id = view()->songID();
        QVERIFY(model().tracks().contains(id));
        // The song unrated, so the crowd's score is what shows.
        if (model().tracks().value(id).stars() != Stars::unrated) {
            model().writeRating(id, 0, false, QStringLiteral("Rating"));
            QTRY_VERIFY_WITH_TIMEOUT(model().tracks().value(id).stars() == Stars::unrated, 10000);
        }
        QTRY_VERIFY(!in(mini(), QStringLiteral("miniCrowd")));
        QVERIFY(!model().crowdScore(id));
        // A vibe the song has no mark of, which the crowd's tags will suggest.
        QString vibe;
        for (const QString &name : model().vibeNames()) {
            if (model().pillState(NameKey(name)) == AppModel::PillState::off) {
                vibe = name;
                break;
            }
        }
        QVERIFY(!vibe.isEmpty());
        const auto suggested = [&] {
            const QVariantList pills = view()->pills();
            return std::any_of(pills.cbegin(), pills.cend(), [&](const QVariant &p) {
                return p.toMap().value(QStringLiteral("key")).toString() == NameKey(vibe).rawValue()
                    && p.toMap().value(QStringLiteral("state")).toInt() == int(AppModel::PillState::suggested);
            });
        };
        QVERIFY(!suggested());

        // Crowd data for the rest of the library, fetched earlier.
        const auto record = [](qint64 listeners, const QString &genre) {
            CrowdRecord r;
            r.fetchedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
            r.lastfmChecked = true;
            r.listeners = listeners;
            r.playcount = listeners * 6;
            r.appleGenre = genre;
            return r;
        };
        qint64 listeners = 1000;
        for (const Track &song : model().tracks()) {
            if (song.id != id)
                model().crowd()->setRecord(record(listeners += 1500, song.genre), song.id);
        }
        model().crowdDataChanged();
        QVERIFY(!model().crowdScore(id));
        QTRY_VERIFY(!in(mini(), QStringLiteral("miniCrowd")));
        // Then the fetch of the shown song finishes: the most heard of all, tagged with the vibe.
        CrowdRecord shownSong = record(5'000'000, model().tracks().value(id).genre);
        shownSong.songTags = LastFm::TagMap{{vibe.toLower(), 100}};
        model().crowd()->setRecord(shownSong, id);
        model().crowdDataChanged();
        QVERIFY(model().crowdScore(id));

        QQuickItem *crowd = nullptr;
        QTRY_VERIFY((crowd = in(mini(), QStringLiteral("miniCrowd"))));
        QCOMPARE(crowd->property("text").toString(), QStringLiteral("Crowd ") + QString::number(*model().crowdScore(id), 'f', 1));
        QTRY_VERIFY(suggested());
        QTRY_VERIFY(in(mini(), QStringLiteral("miniPill:") + NameKey(vibe).rawValue()));
        QTRY_COMPARE(mini()->height(), mini()->property("fitHeight").toInt());
        shoot(mini(), QStringLiteral("mini-crowd-data-while-open.png"));
    }

    // A vibe with a very long name, suggested by the crowd for the shown song: its pill is
    // cut at its end inside the mini player's row, not drawn past the window's edge.
    void longNamePillStaysInTheRow()
    {
        QVERIFY(MiniPlayerSettings::shared().showsTags());
        const QString id = view()->songID();
        QVERIFY(model().tracks().contains(id));
        QString name;
        while (name.size() < 300)
            name += QStringLiteral("Slow burning midnight drive ");
        name = name.left(300).trimmed();
        QCOMPARE(model().addNameNow(name, QStringLiteral("Vibe")).value(QStringLiteral("outcome")).toString(),
                 QStringLiteral("added"));
        const QString key = NameKey(name).rawValue();
        CrowdRecord record;
        record.fetchedAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        record.lastfmChecked = true;
        record.listeners = 40'000;
        record.playcount = 240'000;
        record.appleGenre = model().tracks().value(id).genre;
        record.songTags = LastFm::TagMap{{name.toLower(), 100}};
        model().crowd()->setRecord(record, id);
        model().crowdDataChanged();
        QTRY_COMPARE(model().pillState(NameKey(name)), AppModel::PillState::suggested);

        QQuickItem *pill = nullptr;
        QTRY_VERIFY((pill = in(mini(), QStringLiteral("miniPill:") + key)));
        QQuickItem *tags = in(mini(), QStringLiteral("miniTags"));
        QVERIFY(tags);
        QTRY_COMPARE(mini()->height(), mini()->property("fitHeight").toInt());
        const QRectF row = tags->mapRectToScene(QRectF(0, 0, tags->width(), tags->height()));
        QTRY_VERIFY2(pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height())).right() <= row.right() + 0.5,
                     qPrintable(QStringLiteral("pill %1 wide in a row ending at %2").arg(pill->width()).arg(row.right())));
        QVERIFY(row.right() <= mini()->width());
        QVERIFY(pill->width() > 100);
        shoot(mini(), QStringLiteral("mini-long-name-pill.png"));

        model().deleteName(key);
        QTRY_VERIFY(!in(mini(), QStringLiteral("miniPill:") + key));
    }

    // A tag pill reached by Tab keeps the keyboard focus and its ring as Space or Return
    // moves its mark (included to excluded), as the main window's pills do; pressed again,
    // the pill leaves the strip and the focus goes to the pill now in its place.
    void tagPillKeepsTheFocusByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
    }
    void tagPillKeepsTheFocusByKeys()
    {
        QFETCH(int, key);
        QVERIFY(MiniPlayerSettings::shared().showsTags());
        QVERIFY(model().tracks().contains(view()->songID()));
        // Three vibes of the song included; the middle one (not the strip's first) is pressed.
        QStringList included;
        for (const QString &name : model().vibeNames()) {
            if (included.size() < 3 && model().pillState(NameKey(name)) == AppModel::PillState::off)
                included << NameKey(name).rawValue();
        }
        QCOMPARE(included.size(), 3);
        const auto unmarked = qScopeGuard([&] {
            for (const QString &k : std::as_const(included)) {
                for (int i = 0; i < 3 && model().pillState(NameKey::fromRawValue(k)) != AppModel::PillState::off; ++i)
                    model().togglePill(NameKey::fromRawValue(k));
            }
        });
        for (const QString &k : std::as_const(included))
            model().togglePill(NameKey::fromRawValue(k));
        for (const QString &k : std::as_const(included))
            QTRY_VERIFY(in(mini(), QStringLiteral("miniPill:") + k));
        // The pressed pill is neither the strip's first nor its last; the pill after it takes
        // its place as it goes.
        QStringList strip;
        for (const QVariant &p : view()->pills())
            strip << p.toMap().value(QStringLiteral("key")).toString();
        QString pressed;
        for (const QString &k : std::as_const(included)) {
            if (const qsizetype at = strip.indexOf(k); pressed.isEmpty() && at > 0 && at + 1 < strip.size())
                pressed = k;
        }
        QVERIFY2(!pressed.isEmpty(), qPrintable(strip.join(u' ')));
        const QString after = strip.at(strip.indexOf(pressed) + 1);
        QQuickItem *pill = in(mini(), QStringLiteral("miniPill:") + pressed);
        QVERIFY(pill);
        QCOMPARE(model().pillState(NameKey::fromRawValue(pressed)), AppModel::PillState::include);

        mini()->requestActivate();
        QTRY_VERIFY(mini()->isActive());
        pill->forceActiveFocus(Qt::TabFocusReason);
        QTRY_COMPARE(mini()->activeFocusItem(), pill);
        // The pill that holds the focus once it has settled, with its ring.
        const auto focusedPill = [&]() -> QString {
            QQuickItem *focused = mini()->activeFocusItem();
            if (!focused || !focused->objectName().startsWith(QStringLiteral("miniPill:")) || !focused->property("visualFocus").toBool())
                return {};
            return focused->objectName().mid(int(qstrlen("miniPill:")));
        };

        QTest::keyClick(mini(), Qt::Key(key));
        QTRY_COMPARE(model().pillState(NameKey::fromRawValue(pressed)), AppModel::PillState::exclude);
        QTRY_VERIFY(!focusedPill().isEmpty());
        QCOMPARE(focusedPill(), pressed);
        if (key == Qt::Key_Space)
            shoot(mini(), QStringLiteral("mini-pill-ring-after-space.png"));

        QTest::keyClick(mini(), Qt::Key(key));
        QTRY_COMPARE(model().pillState(NameKey::fromRawValue(pressed)), AppModel::PillState::off);
        QTRY_VERIFY(!in(mini(), QStringLiteral("miniPill:") + pressed));
        QTRY_VERIFY(!focusedPill().isEmpty());
        QCOMPARE(focusedPill(), after);
        if (key == Qt::Key_Space)
            shoot(mini(), QStringLiteral("mini-pill-ring-after-leaving.png"));
    }

    // A vibe with a 300-character name in the "+ Vibe" menu: the menu stays on the screen,
    // no wider than it, and the name ends in "…" inside it; Escape closes it with nothing
    // chosen.
    void longNameInTheAddMenuFitsTheScreen()
    {
        QVERIFY(MiniPlayerSettings::shared().showsTags());
        QString name;
        while (name.size() < 300)
            name += QStringLiteral("QUIET RAINY MORNING WALK ");
        name = name.left(300).trimmed();
        QCOMPARE(model().addNameNow(name, QStringLiteral("Vibe")).value(QStringLiteral("outcome")).toString(),
                 QStringLiteral("added"));
        const QString key = NameKey(name).rawValue();
        const auto removeName = qScopeGuard([&] { model().deleteName(key); });

        // The "+ Vibe" menu offers the new name.
        const auto offered = [&] {
            for (const QVariant &menu : view()->property("addMenus").toList()) {
                for (const QVariant &item : menu.toMap().value(QStringLiteral("items")).toList()) {
                    if (item.toMap().value(QStringLiteral("key")).toString() == key)
                        return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(offered(), 15000);
        QQuickItem *add = nullptr;
        // The button as the strip lays it out (made again as the new name came), where the
        // click lands on it.
        QTRY_VERIFY((add = in(mini(), QStringLiteral("miniAdd:Vibe"))) && waitAtRest(add));
        QTRY_COMPARE(mini()->height(), mini()->property("fitHeight").toInt());
        click(mini(), add);
        QQuickWindow *menu = nullptr;
        QTRY_VERIFY((menu = openMenu()));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = in(menu, QStringLiteral("menu:") + key)));

        const QRect area = menu->screen()->availableGeometry();
        QTRY_VERIFY2(area.contains(menu->geometry()),
                     qPrintable(geometryText(menu->geometry()) + QStringLiteral(" on ") + geometryText(area)));
        QVERIFY2(menu->width() < area.width(), qPrintable(geometryText(menu->geometry())));
        // The name's row lies inside the menu, its title cut at its end.
        const QRectF inMenu = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
        QVERIFY2(QRectF(0, 0, menu->width(), menu->height()).contains(inMenu), qPrintable(key));
        QQuickItem *title = findQuickItem(entry, QStringLiteral("menuTitle"));
        QVERIFY(title);
        QTRY_VERIFY(title->property("truncated").toBool());
        QVERIFY(title->mapRectToScene(QRectF(0, 0, title->width(), title->height())).right() <= menu->width());
        shootScreen(menu->screen(), QStringLiteral("mini-long-name-add-menu.png"));

        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QCOMPARE(model().pillState(NameKey(name)), AppModel::PillState::off);
    }

    // A menu the mini player opened for the shown song ("+ Vibe" with the names the song
    // lacks, the artwork's song menu) closes when the next song starts, and nothing is
    // written to the next song.
    void songMenusCloseWhenTheNextSongStarts_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("rightClick");
        QTest::newRow("+ Vibe") << QStringLiteral("miniAdd:Vibe") << false;
        QTest::newRow("artwork menu") << QStringLiteral("miniArtwork") << true;
    }
    void songMenusCloseWhenTheNextSongStarts()
    {
        QFETCH(QString, opener);
        QFETCH(bool, rightClick);
        QVERIFY(MiniPlayerSettings::shared().showsTags());
        QTRY_COMPARE(mini()->height(), mini()->property("fitHeight").toInt());
        const QString first = view()->songID();
        QVERIFY(model().tracks().contains(first));
        QQuickItem *control = nullptr;
        QTRY_VERIFY((control = in(mini(), opener)) && waitAtRest(control));
        if (rightClick)
            QTest::mouseMove(mini(), control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint());
        click(mini(), control, rightClick ? Qt::RightButton : Qt::LeftButton);
        QQuickWindow *menu = nullptr;
        QTRY_VERIFY((menu = openMenu()));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        const QString file = QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char('+')).trimmed()
                                 .replace(QLatin1Char(' '), QLatin1Char('-')).toLower();
        shootScreen(mini()->screen(), QStringLiteral("mini-") + file + QStringLiteral("-open.png"));

        model().skip();
        QTRY_VERIFY_WITH_TIMEOUT(!view()->songID().isEmpty() && view()->songID() != first, 20000);
        const QString next = view()->songID();
        const QString comment = model().tracks().value(next).comment;
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(!openMenu());
        shootScreen(mini()->screen(), QStringLiteral("mini-") + file + QStringLiteral("-after-the-song-changed.png"));
        QCOMPARE(model().saveState().kind, AppModel::SaveState::Kind::idle);
        QCOMPARE(model().tracks().value(next).comment, comment);
    }

    // Switch mode with the main window maximised: opening the mini player sends the main
    // window to the taskbar; going back brings it back maximised, not at a normal size.
    void maximisedMainWindowComesBackMaximised()
    {
        WindowManager windowManager;
        windowManager.start();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(MiniPlayerSettings::shared().switches());

        // Back to the main window, then maximise it.
        click(mini(), in(mini(), QStringLiteral("miniArtwork")));
        QTRY_VERIFY(!mini()->isVisible());
        QTRY_VERIFY(main()->isVisible() && !(main()->windowStates() & Qt::WindowMinimized));
        // A normal frame smaller than the screen, so that maximised shows.
        const QRect normal(60, 30, 1100, 760);
        main()->setGeometry(normal);
        QTRY_COMPARE_WITH_TIMEOUT(main()->geometry(), normal, 10000);
        main()->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(maximisedByTheWindowManager(main()), 10000);
        QTRY_COMPARE(main()->geometry(), main()->screen()->availableGeometry());
        QTRY_VERIFY(main()->windowStates() & Qt::WindowMaximized);
        const QRect maximised = main()->frameGeometry();
        QTRY_VERIFY(main()->isExposed());

        // Into the mini player: the main window leaves for the taskbar.
        openMini();
        QTRY_VERIFY_WITH_TIMEOUT(main()->windowStates() & Qt::WindowMinimized, 10000);
        QTRY_VERIFY(!main()->isExposed());
        shootScreen(mini()->screen(), QStringLiteral("mini-switched-from-maximised-main.png"));

        // And back: the main window maximised again, over the whole screen.
        click(mini(), in(mini(), QStringLiteral("miniArtwork")));
        QTRY_VERIFY(!mini()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(main()->isExposed(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(maximisedByTheWindowManager(main()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(main()->windowStates(), Qt::WindowStates(Qt::WindowMaximized), 10000);
        QTRY_COMPARE(main()->frameGeometry(), maximised);
        shootScreen(main()->screen(), QStringLiteral("main-maximised-after-the-mini-player.png"));

        // Once more, coming back through the taskbar instead: maximised too.
        openMini();
        QTRY_VERIFY_WITH_TIMEOUT(main()->windowStates() & Qt::WindowMinimized, 10000);
        QTRY_VERIFY(!main()->isExposed());
        QCOMPARE(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"),
                                                              QStringLiteral("0x%1").arg(main()->winId(), 0, 16)}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(main()->isExposed(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(maximisedByTheWindowManager(main()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(main()->windowStates(), Qt::WindowStates(Qt::WindowMaximized), 10000);
        QTRY_COMPARE(main()->frameGeometry(), maximised);
        shootScreen(main()->screen(), QStringLiteral("main-maximised-from-the-taskbar.png"));
        // The mini player, still open, goes back to the main window as it is.
        click(mini(), in(mini(), QStringLiteral("miniArtwork")));
        QTRY_VERIFY(!mini()->isVisible());
        QVERIFY(maximisedByTheWindowManager(main()));
        QTRY_COMPARE(main()->windowStates(), Qt::WindowStates(Qt::WindowMaximized));
        main()->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!(main()->windowStates() & Qt::WindowMaximized), 10000);
    }

    // A "+ Genre" menu open when the window manager closes the mini player goes with it.
    void addMenuClosesWithTheWindow()
    {
        WindowManager windowManager;
        windowManager.start();
        if (QTest::currentTestFailed())
            return;
        if (!mini()->isVisible())
            openMini();
        QVERIFY(QTest::qWaitForWindowExposed(mini()));
        QTRY_COMPARE(mini()->height(), mini()->property("fitHeight").toInt());
        QQuickItem *add = nullptr;
        QTRY_VERIFY((add = in(mini(), QStringLiteral("miniAdd:Genre"))));
        click(mini(), add);
        QQuickWindow *menu = nullptr;
        QTRY_VERIFY((menu = openMenu()));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QCOMPARE(menu->transientParent(), mini());
        shootScreen(mini()->screen(), QStringLiteral("mini-genre-menu-open.png"));

        QCOMPARE(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                                              QStringLiteral("0x%1").arg(mini()->winId(), 0, 16)}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!mini()->isVisible(), 10000);
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(!openMenu());
        shootScreen(mini()->screen(), QStringLiteral("mini-closed-by-the-window-manager.png"));
    }
};

int main(int argc, char *argv[])
{
    return runAppTest<TestMiniWindow>(argc, argv, AppTestProcess{.keyringSuffix = "-miniwindow"});
}

#include "tst_miniwindow.moc"
