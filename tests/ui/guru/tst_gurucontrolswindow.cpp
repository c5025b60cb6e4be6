// The Guru Discover window's controls under Xvfb: the band above the results with All new
// and with Mix at the window's first size and at its smallest, the jewel's glint in this
// window and on the main window's cover, and the main window's Guru button, which is its
// badge's disc.
#include "guruwindowtest.h"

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
};

int main(int argc, char *argv[]) { return runWindowTest<TestGuruControlsWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_gurucontrolswindow.moc"
