// The Guru Discover window's controls under Xvfb: the band above the results with All new
// and with Mix at the window's first size and at its smallest, the jewel's glint in this
// window and on the main window's cover, and the main window's Guru button, which is its
// badge's disc.
#include "guruwindowtest.h"

#include "featureusage.h"
#include "preferences.h"

#include <QScopeGuard>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using namespace GuruWindowParts;

class TestGuruControlsWindow : public GuruWindowTest
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpWindows("-gurucontrolswindow");
        openWindow();
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase() { tearDownWindows(); }

    // With All new chosen the stars pill goes; every control of the band above the results
    // stays inside the window and clear of the others, in a window opened with that choice at
    // its first size and at its smallest, and after a switch to the other choice there.
    void controlsFitTheWindow_data()
    {
        QTest::addColumn<QString>("familiarity");
        QTest::addColumn<QSize>("size");
        QTest::newRow("all new, first size") << u"new"_s << QSize(1240, 780);
        QTest::newRow("all new, smallest") << u"new"_s << QSize(680, 560);
        QTest::newRow("mix, first size") << u"mix"_s << QSize(1240, 780);
        QTest::newRow("mix, smallest") << u"mix"_s << QSize(680, 560);
    }

    void controlsFitTheWindow()
    {
        QFETCH(QString, familiarity);
        QFETCH(QSize, size);
        const QString other = familiarity == u"new"_s ? u"mix"_s : u"new"_s;
        view()->setFamiliarity(familiarity);
        // The frame the next window opens with.
        resizeWindow(size.width(), size.height());
        // A window opened with that choice already made, as at the next start.
        QQmlComponent component(m_engine.get(), QUrl(u"qrc:/Tavorin/Ui/guru/GuruDiscoverWindow.qml"_s));
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            {{u"appModel"_s, QVariant::fromValue<QObject *>(m_f->h.model.get())}}));
        auto *window = qobject_cast<QQuickWindow *>(made.get());
        QVERIFY2(window, qPrintable(component.errorString()));
        const auto restore = qScopeGuard([&] {
            window->close();
            view()->setFamiliarity(u"mix"_s);
            m_window->resize(1180, 860);
        });
        window->resize(size);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        settle(600); // the kept frame is put back
        QVERIFY2(settleUntil([&] { return window->size() == size && qRound(window->contentItem()->width()) == size.width(); }),
                 qPrintable(QString::number(window->width()) + u'x' + QString::number(window->height()) + u' '
                            + QString::number(window->contentItem()->width())));
        for (const QString &chosen : {familiarity, other}) {
            // The pointer off the band while the choice changes: resting on it, the band
            // would hold its layout.
            QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 2));
            GuruDiscoverView *shownView = window->findChild<GuruDiscoverView *>();
            shownView->setFamiliarity(chosen);
            QVERIFY(settleUntil([&] { return (chosen == u"new"_s) == visibleItems(window, u"starsPill"_s).isEmpty(); }));
            settle(600); // the pills' highlight slides to the new choice
            QTest::mouseMove(window, QPoint(window->width() / 2, 70));
            settle(300);
            QVERIFY(saveScreenshot(window, m_shots, u"guru-controls-"_s + familiarity + u"-then-"_s + chosen + u'-'
                                                        + QString::number(size.width()) + u".png"_s));
            const QStringList names{u"familiarityPills"_s, u"popularityPills"_s, u"autoDiscover"_s, u"layoutPills"_s,
                                    u"eraPill"_s, u"lengthPill"_s, u"starsPill"_s, u"discoverButton"_s, u"newPicks"_s};
            const qreal right = window->width() - 28;
            QList<QRectF> areas;
            for (const QString &name : names) {
                const QList<QQuickItem *> controls = visibleItems(window, name);
                // Each control shows exactly once, the stars pill only without All new.
                QCOMPARE(controls.size(), name == u"starsPill"_s && chosen == u"new"_s ? 0 : 1);
                for (QQuickItem *control : controls) {
                    const QRectF area = sceneRect(control);
                    QVERIFY2(area.left() >= 28 - 1 && area.right() <= right + 1,
                             qPrintable(chosen + u' ' + name + u' ' + QString::number(area.left()) + u".."_s
                                        + QString::number(area.right()) + u" in "_s + QString::number(window->width())));
                    // The segments of a pill stay inside it.
                    for (QQuickItem *part : control->findChildren<QQuickItem *>()) {
                        if (!part->isVisible() || part->width() <= 0 || !part->inherits("QQuickAbstractButton"))
                            continue;
                        QVERIFY2(sceneRect(part).right() <= area.right() + 1 && sceneRect(part).right() <= right + 1,
                                 qPrintable(chosen + u' ' + name + u" segment ends at "_s
                                            + QString::number(sceneRect(part).right())));
                    }
                    areas.append(area.adjusted(0.5, 0.5, -0.5, -0.5));
                }
            }
            // No two controls of the band overlap.
            for (qsizetype i = 0; i < areas.size(); ++i)
                for (qsizetype j = i + 1; j < areas.size(); ++j)
                    QVERIFY2(!areas[i].intersects(areas[j]), qPrintable(chosen + u' ' + QString::number(i) + u' ' + QString::number(j)));
        }
    }

    // The jewel's glint sweeps across its disc after each pause, in this window's top bar
    // and on the main window's cover alike: the badge drawn mid-sweep and a little later differ.
    void jewelGlintSweeps()
    {
        Preferences::setValue(u"guruStarStyle"_s, u"jewel"_s);
        for (QQuickWindow *window : {m_window, m_main}) {
            QQuickItem *badge = findQuickItem(item(window, u"guruStar"_s), u"guruStarBadge"_s);
            QVERIFY(badge);
            QVERIFY(settleUntil([&] { return badge->property("style").toString() == u"jewel"_s; }));
            QQuickItem *band = findQuickItem(badge, u"glintBand"_s);
            QVERIFY(band && band->isVisible());
            const qreal s = badge->width();
            // Where the band's centre stands from the disc's centre: -s before a sweep, +s after.
            const auto offset = [&] { return band->mapToItem(badge, band->boundingRect().center()).x() - s / 2; };
            const QRect area = badge->mapRectToScene(QRectF(0, 0, s, s)).toRect();
            QImage mid;
            qreal midOffset = 0;
            // A busy machine draws few frames of a 1.1 s sweep: any frame with the band on the
            // disc will do, and several sweeps may pass before one is caught.
            QVERIFY(settleUntil([&] {
                const qreal now = offset();
                if (std::abs(now) > 0.6 * s)
                    return false;
                midOffset = now;
                mid = window->grabWindow().copy(area);
                return true;
            }, 30000));
            const QString name = window == m_main ? u"main"_s : u"guru"_s;
            mid.scaled(mid.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                .save(m_shots.filePath(u"guru-glint-mid-sweep-"_s + name + u"-zoom.png"_s));
            QImage later;
            QVERIFY(settleUntil([&] {
                if (std::abs(offset() - midOffset) < 0.4 * s)
                    return false;
                later = window->grabWindow().copy(area);
                return true;
            }, 30000));
            QVERIFY(!mid.isNull() && mid.size() == later.size());
            QVERIFY2(mid != later, qPrintable(name));
        }
        // Another look and the jewel again: no new sweep; the band rests past the disc's
        // right edge, unseen, for longer than a pause and a sweep.
        Preferences::setValue(u"guruStarStyle"_s, u"orb"_s);
        settle(300);
        Preferences::setValue(u"guruStarStyle"_s, u"jewel"_s);
        for (QQuickWindow *window : {m_window, m_main}) {
            QQuickItem *badge = findQuickItem(item(window, u"guruStar"_s), u"guruStarBadge"_s);
            QVERIFY(settleUntil([&] { return badge->property("style").toString() == u"jewel"_s; }));
            QQuickItem *band = findQuickItem(badge, u"glintBand"_s);
            const qreal s = badge->width();
            QElapsedTimer timer;
            timer.start();
            while (timer.elapsed() < 4000) {
                const qreal offset = band->mapToItem(badge, band->boundingRect().center()).x() - s / 2;
                QVERIFY2(std::abs(offset - s) < 1, qPrintable(QString::number(offset)));
                settle(40);
            }
            const QImage still = window->grabWindow().copy(badge->mapRectToScene(QRectF(0, 0, s, s)).toRect());
            QVERIFY(still.scaled(still.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(m_shots.filePath(u"guru-glint-after-round-trip-"_s
                                               + (window == m_main ? u"main"_s : u"guru"_s) + u"-zoom.png"_s)));
        }
        Preferences::setValue(u"guruStarStyle"_s, u"aurora"_s);
    }

    // The main window's Guru button is its badge's disc: the pointer in a corner of its
    // square neither hovers it nor clicks or right-clicks it; on the disc it does.
    void mainGuruButtonIsItsDisc()
    {
        m_main->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_main));
        QQuickItem *star = item(m_main, u"guruStar"_s);
        QVERIFY(star && star->isVisible());
        QObject *menu = m_main->findChild<QObject *>(u"guruMenu"_s);
        QVERIFY(menu);
        QSignalSpy clicks(star, SIGNAL(clicked()));
        const QPoint corner = star->mapToScene(QPointF(2, 2)).toPoint();
        QTest::mouseMove(m_main, corner);
        settle(300);
        QVERIFY(!star->property("hovered").toBool());
        QTest::mouseClick(m_main, Qt::LeftButton, {}, corner);
        QTest::mouseClick(m_main, Qt::RightButton, {}, corner);
        settle(400);
        QCOMPARE(clicks.size(), 0);
        QVERIFY(!menu->property("opened").toBool());
        if (QObject *coverMenu = m_main->findChild<QObject *>(u"coverMenu"_s); coverMenu && coverMenu->property("opened").toBool())
            QTest::keyClick(m_main, Qt::Key_Escape);
        settle(300);
        // On the disc, a little inside its edge.
        const QPoint disc = star->mapToScene(QPointF(star->width() / 2 - 15, star->height() / 2)).toPoint();
        QTest::mouseMove(m_main, disc);
        QVERIFY(settleUntil([&] { return star->property("hovered").toBool(); }));
        QTest::mouseClick(m_main, Qt::RightButton, {}, disc);
        QVERIFY(settleUntil([&] { return menu->property("opened").toBool(); }));
        QTest::keyClick(m_main, Qt::Key_Escape);
        QVERIFY(settleUntil([&] { return !menu->property("opened").toBool(); }));
        QTest::mouseClick(m_main, Qt::LeftButton, {}, disc);
        QVERIFY(settleUntil([&] { return clicks.size() == 1; }));
    }

    // Beside the seed the menu row spans the options column: stars at its start, length at
    // its end, era between them; with All new (no stars pill) era and length stand side by
    // side at its end, the space before them.
    void menuRowSpreadsBesideTheSeed_data()
    {
        QTest::addColumn<QString>("familiarity");
        QTest::newRow("mix") << u"mix"_s;
        QTest::newRow("all new") << u"new"_s;
    }
    void menuRowSpreadsBesideTheSeed()
    {
        QFETCH(QString, familiarity);
        const auto restore = qScopeGuard([&] { view()->setFamiliarity(u"mix"_s); });
        resizeWindow(1240, 780);
        view()->setFamiliarity(familiarity);
        QVERIFY(settleUntil([&] {
            return shown(u"optionsColumn"_s) && (familiarity == u"new"_s) == visibleItems(u"starsPill"_s).isEmpty();
        }));
        QVERIFY(waitAtRest(item(u"optionsColumn"_s)));
        for (const QString &pill : {u"familiarityPills"_s, u"eraPill"_s, u"lengthPill"_s})
            QVERIFY2(waitAtRest(visibleItems(pill).value(0)), qPrintable(pill));
        const QRectF column = sceneRect(item(u"optionsColumn"_s));
        const QRectF pills = sceneRect(visibleItems(u"familiarityPills"_s).value(0));
        const QRectF era = sceneRect(visibleItems(u"eraPill"_s).value(0));
        const QRectF length = sceneRect(visibleItems(u"lengthPill"_s).value(0));
        const auto text = [](const QRectF &r) -> QString { return QString::number(r.left()) + u".."_s + QString::number(r.right()); };
        const QString where = u"column "_s + text(column) + u", era "_s + text(era) + u", length "_s + text(length);
        // The familiarity pills are stretched to the column's width.
        QVERIFY2(qAbs(pills.left() - column.left()) < 1 && qAbs(pills.right() - column.right()) < 1, qPrintable(where));
        QVERIFY2(qAbs(length.right() - column.right()) < 1, qPrintable(where));
        QVERIFY2(qAbs(era.top() - length.top()) < 1, qPrintable(where));
        if (familiarity == u"new"_s) {
            QVERIFY2(qAbs(length.left() - era.right() - 10) < 1, qPrintable(where));
            QVERIFY2(era.left() > column.left() + 10, qPrintable(where));
            QVERIFY(saveScreenshot(m_window, m_shots, u"guru-menu-row-all-new.png"_s));
        } else {
            const QRectF stars = sceneRect(visibleItems(u"starsPill"_s).value(0));
            QVERIFY2(qAbs(stars.left() - column.left()) < 1, qPrintable(where));
            // The era pill stands in the space between, apart from both.
            QVERIFY2(era.left() > stars.right() + 10 && era.right() < length.left() - 10, qPrintable(where));
        }
        resizeWindow(1180, 860);
    }

    // A control under a resting pointer stays where it is while its bar changes, in every
    // bar whose controls can move: Guru's top bar (⏭ brings "Discover from playing" in front
    // of the transport), the main window's header (a count of another width moves the
    // transport's end; the dashboard button going moves Settings) and the mini player (a
    // song outside the library has no favourite toggles). A second click lands where the
    // first did; once the pointer moves on, the bar takes its new layout. The pointer comes
    // to rest as a hand brings it, or in one jump from elsewhere with the click at once (a
    // flick, a busy machine merging the moves): Guru's top bar holds from the jump, so ⏭
    // clicked twice skips twice and "Discover from playing" clicked twice discovers once.
    void restingPointerKeepsTheBarsControls_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<bool>("oneJump");
        QTest::newRow("Guru's top bar: ⏭ twice") << u"guruTopBar"_s << false;
        QTest::newRow("Guru's top bar: ⏭ twice after one jump") << u"guruTopBar"_s << true;
        QTest::newRow("Guru's top bar: Discover from playing twice after one jump") << u"guruPlaying"_s << true;
        QTest::newRow("main header: the count changes") << u"headerCount"_s << false;
        QTest::newRow("main header: the dashboard button goes") << u"headerDashboard"_s << false;
        QTest::newRow("mini player: a song outside the library") << u"mini"_s << false;
        QTest::newRow("Guru's options: All new") << u"guruOptions"_s << false;
        QTest::newRow("Guru's footer: Clear empties the list") << u"guruFooter"_s << false;
    }
    void restingPointerKeepsTheBarsControls()
    {
        QFETCH(QString, bar);
        QFETCH(bool, oneJump);
        QQuickWindow *window = nullptr;
        QQuickItem *control = nullptr;
        std::function<void()> change;
        std::function<bool()> changed;
        std::function<bool()> relaidOut;
        const auto restore = qScopeGuard([&] {
            m_f->h.model->setFilter(FilterState());
            FeatureUsage::shared().setEnabled(true);
            if (QWindow *mini = Scenes::shared().window(u"mini"_s))
                mini->close();
            view()->setFamiliarity(u"mix"_s);
            playSong(5);
            runTask(m_f->h.model->start());
            settle(300); // the windows drawn as they were before the next case
        });
        const auto playing = [&] { return m_f->h.model->nowPlaying() ? m_f->h.model->nowPlaying()->id : QString(); };
        const QString first = playing();

        if (bar == u"guruTopBar"_s) {
            // The seed is the playing song, a list on show.
            QVERIFY(!view()->showsPlayingButton());
            discoverAndShow();
            window = m_window;
            control = item(window, u"next"_s);
            change = [&] { QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(control)); };
            changed = [&] { return playing() != first && view()->showsPlayingButton(); };
            relaidOut = [&] { return shown(u"discoverFromPlaying"_s); };
        } else if (bar == u"guruPlaying"_s) {
            // A list on show for the seed, another song playing: "Discover from playing" shows.
            window = m_window;
            QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 2));
            discoverAndShow();
            playSong(7);
            QVERIFY(settleUntil([&] { return view()->showsPlayingButton() && shown(u"discoverFromPlaying"_s); }));
            control = item(window, u"discoverFromPlaying"_s);
            change = [&] { QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(control)); };
            // The playing song is the seed now, and the discovery runs.
            changed = [&] { return !view()->showsPlayingButton(); };
            relaidOut = [&] { return !shown(u"discoverFromPlaying"_s); };
        } else if (bar == u"headerCount"_s || bar == u"headerDashboard"_s) {
            window = m_main;
            window->requestActivate();
            const bool count = bar == u"headerCount"_s;
            control = item(window, count ? u"volumeButton"_s : u"settingsButton"_s);
            QVERIFY(!count || item(window, u"dashboardButton"_s)->isVisible());
            const int matches = m_f->h.model->matchCount();
            const QString countText = item(window, u"matchCount"_s)->property("text").toString();
            change = [&, count] {
                if (count) {
                    FilterState filter;
                    filter.favorite = TriState::include;
                    m_f->h.model->setFilter(filter);
                } else {
                    FeatureUsage::shared().setEnabled(false);
                }
            };
            changed = [&, count, matches, countText] {
                return count ? m_f->h.model->matchCount() != matches
                                   && item(window, u"matchCount"_s)->property("text").toString() != countText
                             : !FeatureUsage::shared().enabled();
            };
            relaidOut = [&, count] {
                QQuickItem *header = item(window, u"header"_s);
                return count ? qAbs(sceneRect(item(window, u"headerMatches"_s)).right()
                                    - sceneRect(findQuickItem(header, u"batchButtons"_s)).right()) < 1
                                   && qAbs(sceneRect(item(window, u"headerMatches"_s)).left()
                                           - sceneRect(item(window, u"matchHeader"_s)).left()) < 1
                             : !item(window, u"dashboardButton"_s)->isVisible();
            };
        } else if (bar == u"guruFooter"_s) {
            // A list of ten songs or more, so that Play's count loses a digit as it empties.
            discoverAndShow();
            QVERIFY2(engine().list().size() >= 10, qPrintable(QString::number(engine().list().size())));
            window = m_window;
            control = item(window, u"clear"_s);
            change = [&] { QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(control)); };
            changed = [&] { return engine().list().isEmpty() && item(window, u"play"_s)->property("text").toString() == u"Play 0"_s; };
            relaidOut = [&] {
                QQuickItem *play = item(window, u"play"_s);
                QQuickItem *playAndClose = item(window, u"playAndClose"_s);
                return qAbs(play->width() - play->implicitWidth()) < 1 && qAbs(playAndClose->width() - playAndClose->implicitWidth()) < 1;
            };
        } else if (bar == u"guruOptions"_s) {
            // Beside the seed, the pointer on All new.
            window = m_window;
            view()->setFamiliarity(u"mix"_s);
            QVERIFY(settleUntil([&] { return shown(u"optionsColumn"_s) && !visibleItems(u"starsPill"_s).isEmpty(); }));
            control = visibleItems(u"familiarityPills"_s).value(0);
            QVERIFY(control);
            change = [&] {
                QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(control).topRight().toPoint() + QPoint(-30, int(control->height() / 2)));
            };
            changed = [&] { return view()->familiarity() == u"new"_s; };
            relaidOut = [&] { return visibleItems(u"starsPill"_s).isEmpty(); };
        } else {
            QVERIFY(Scenes::shared().open(u"mini"_s));
            QVERIFY(settleUntil([] { return Scenes::shared().window(u"mini"_s) && Scenes::shared().window(u"mini"_s)->isExposed(); }));
            window = qobject_cast<QQuickWindow *>(Scenes::shared().window(u"mini"_s));
            QVERIFY(settleUntil([&] { return item(window, u"heartButton"_s) && item(window, u"heartButton"_s)->isVisible(); }));
            control = item(window, u"shareButton"_s);
            change = [&] {
                runTask(m_f->h.model->nowPlayingChanged(NowPlayingInfo{u"ABCDEF0123456789"_s, u"Tide & Time"_s,
                                                                        u"Someone New"_s, u"Open Water"_s, u"Playing"_s}));
            };
            changed = [&] { return playing() == u"ABCDEF0123456789"_s; };
            relaidOut = [&] { return !item(window, u"heartButton"_s)->isVisible(); };
        }
        QVERIFY(window && control && control->isVisible());
        QVERIFY(waitAtRest(control));

        // The pointer comes to rest on the control, as a hand brings it there.
        const QPoint at = bar == u"guruOptions"_s ? sceneRect(control).topRight().toPoint() + QPoint(-30, int(control->height() / 2))
                                                  : centreOf(control);
        if (oneJump) {
            // The pointer off the bar, then on the control in one move, clicked at once.
            QTest::mouseMove(window, QPoint(window->width() / 2, window->height() / 2));
            settle(400);
            QTest::mouseMove(window, at);
        } else {
            QTest::mouseMove(window, at - QPoint(12, 0));
            settle(100);
            QTest::mouseMove(window, at);
            settle(400);
        }
        const QRectF before = sceneRect(control);
        const QRectF nextBefore = window == m_window ? sceneRect(item(window, u"next"_s)) : QRectF();
        change();
        QVERIFY2(pump(changed, 20000), qPrintable(bar));
        // A move of the control under the resting pointer that should not come has its chance to.
        settle(600);
        QVERIFY2(qAbs(sceneRect(control).left() - before.left()) < 1 && qAbs(sceneRect(control).right() - before.right()) < 1,
                 qPrintable(bar + u": "_s + QString::number(before.left()) + u".."_s + QString::number(before.right())
                            + u" → "_s + QString::number(sceneRect(control).left()) + u".."_s
                            + QString::number(sceneRect(control).right())));
        if (bar == u"guruTopBar"_s) {
            QVERIFY(saveScreenshot(window, m_shots, oneJump ? u"guru-top-bar-after-next-one-jump.png"_s : u"guru-top-bar-after-next.png"_s));
            // The second click is ⏭ again: another song, and the list stays.
            const QStringList list = listIDs();
            const QString second = playing();
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QVERIFY(pump([&] { return playing() != second; }, 20000));
            // A new list that should not come has its chance to.
            settle(600);
            QVERIFY(!engine().isWorking());
            QCOMPARE(listIDs(), list);
        }
        if (bar == u"guruPlaying"_s) {
            // The button keeps its room (unseen), so the transport beside it stays put.
            QVERIFY(control->isVisible());
            QVERIFY2(qAbs(sceneRect(item(window, u"next"_s)).left() - nextBefore.left()) < 1,
                     qPrintable(QString::number(nextBefore.left()) + u" → "_s
                                + QString::number(sceneRect(item(window, u"next"_s)).left())));
            QVERIFY(saveScreenshot(window, m_shots, u"guru-top-bar-after-discover-from-playing.png"_s));
            // The second click lands where "Discover from playing" was, held there unseen
            // while the discovery runs: the playing song plays on.
            const QString song = playing();
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            // A skip that should not come has its chance to.
            settle(600);
            QCOMPARE(playing(), song);
            QVERIFY2(pump([&] { return !engine().isWorking(); }), qPrintable(engine().statusText()));
            QCOMPARE(playing(), song);
        }
        if (bar == u"guruFooter"_s)
            QVERIFY(saveScreenshot(window, m_shots, u"guru-footer-after-clear.png"_s));
        // The pointer moves on: the bar takes its new layout.
        QTest::mouseMove(window, at + QPoint(0, 10));
        QVERIFY2(settleUntil(relaidOut, 5000), qPrintable(bar));
        if (bar == u"guruTopBar"_s || bar == u"guruPlaying"_s)
            QVERIFY(saveScreenshot(window, m_shots, (bar == u"guruTopBar"_s ? u"guru-top-bar-"_s : u"guru-top-bar-playing-"_s)
                                                        + (oneJump ? u"one-jump-"_s : QString()) + u"pointer-moved.png"_s));
        if (bar == u"guruFooter"_s)
            QVERIFY(saveScreenshot(window, m_shots, u"guru-footer-pointer-moved.png"_s));
    }
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruControlsWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_gurucontrolswindow.moc"
