// The real app, end to end: the app shell on a private session bus with the Music stand-in
// program and its demo library, under Xvfb with OpenGL. The window appears, the library
// loads, Start feeds the player with Up Next filled, a pill click rebuilds Up Next, a song
// ends and the next one plays from the list, and after a quit a second start takes the
// session up again. Screenshots of each state go to $SCREENSHOT_DIR; any QML warning fails.
#include "renderloop.h"
#include "appprocess.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "appmodel.h"
#include "appshell.h"
#include "startcontrol.h"
#include "uifonts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QSettings>
#include <QTest>

#include <csignal>

namespace {


QStringList ids(const QList<Track> &tracks)
{
    QStringList list;
    for (const Track &t : tracks)
        list << t.id;
    return list;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    static QQuickItem *find(QQuickItem *root, const QString &name) { return findQuickItem(root, name); }
    QQuickItem *item(const QString &name) const { return find(m_shell->window()->contentItem(), name); }
    QQuickItem *firstItemStartingWith(QQuickItem *root, const QString &prefix) const
    {
        if (root->objectName().startsWith(prefix) && root->isVisible())
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = firstItemStartingWith(child, prefix))
                return found;
        }
        return nullptr;
    }
    // Scrolls the right side so that the item is in view.
    void reveal(QQuickItem *target)
    {
        QQuickItem *area = item(QStringLiteral("panelArea"));
        if (!area || !area->isAncestorOf(target))
            return;
        const QRectF r = target->mapRectToItem(area, QRectF(0, 0, target->width(), target->height()));
        const qreal contentY = area->property("contentY").toReal();
        if (r.top() < 0 || r.bottom() > area->height())
            area->setProperty("contentY", std::max<qreal>(0, contentY + r.top() - 40));
        QTest::qWait(100);
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY(target->isVisible());
        reveal(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, centre.toPoint());
    }
    void shoot(const QString &file)
    {
        QTest::mouseMove(m_shell->window(), QPoint(m_shell->window()->width() - 30, m_shell->window()->height() - 8));
        QTest::qWait(400);
        const QImage image = m_shell->window()->grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY2(image.save(m_shots.filePath(file)), qPrintable(m_shots.filePath(file)));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
    }
    // Starts the app as the executable does and waits for its library.
    void launch()
    {
        m_shell = std::make_unique<AppShell>(AppShell::Options{});
        QVERIFY(m_shell->start());
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QCOMPARE(m_shell->window()->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        AppModel &model = m_shell->model();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoading() && model.trackCount() > 0, 30000);
        QVERIFY2(model.loadError().value_or(QString()).isEmpty(), qPrintable(model.loadError().value_or(QString())));
    }
    StartControl *startControl() const { return m_shell->window()->findChild<StartControl *>(); }

    // Quits the app. The engine may go while a list still makes a delegate in the background;
    // Qt's notice of that at teardown is not a fault of the window and is not counted.
    void quitApp()
    {
        m_shell.reset();
        QmlWarnings::list().removeIf([](const QString &warning) {
            return warning.contains(QLatin1String("items in the process of being created at engine destruction"));
        });
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::install();
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "run under Xvfb with QT_QPA_PLATFORM=xcb: the offscreen platform draws no effects");
        verifySessionWithoutStandIn();
        if (QTest::currentTestFailed())
            return;
        m_shots.setPath(qEnvironmentVariable("SCREENSHOT_DIR", QDir::currentPath() + QStringLiteral("/screenshots")));
        QVERIFY(m_shots.mkpath(QStringLiteral(".")));
        // The welcome sheet has its own test; here the main window stands alone.
        QSettings(QStringLiteral("velstrad"), QStringLiteral("Tavorin")).setValue(QStringLiteral("welcomeShown"), true);
    }

    void init() { QmlWarnings::list().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    void cleanupTestCase()
    {
        quitApp();
        stopStandIn();
    }

    void windowAppearsAndLibraryLoads()
    {
        launch();
        StartControl *control = startControl();
        QVERIFY(control);
        control->refresh();
        QCOMPARE(control->stateName(), QStringLiteral("start"));
        QVERIFY(control->isEnabled());
        QVERIFY(!item(QStringLiteral("loadingCard"))->isVisible());
        // At the first launch the What-to-play panel's header is on screen.
        QCOMPARE(m_shell->window()->size(), QSize(1280, 800));
        QQuickItem *header = find(item(QStringLiteral("filterPanel")), QStringLiteral("header"));
        QVERIFY(header);
        const QRectF r = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
        QVERIFY2(r.bottom() <= m_shell->window()->height(), qPrintable(QString::number(r.bottom())));
        shoot(QStringLiteral("e2e-loaded.png"));
    }

    void startFeedsThePlayer()
    {
        click(item(QStringLiteral("startControl")));
        AppModel &model = m_shell->model();
        QueueEngine *engine = model.engine();
        QTRY_COMPARE_WITH_TIMEOUT(engine->status().kind, QueueEngine::StatusKind::running, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->upcoming().isEmpty(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(startControl()->title(), QStringLiteral("Feeding"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(model.isPlaying() && model.nowPlaying(), 15000);
        shoot(QStringLiteral("e2e-feeding.png"));
    }

    void pillClickRebuildsUpNext()
    {
        AppModel &model = m_shell->model();
        QueueEngine *engine = model.engine();
        const QStringList before = ids(engine->upcoming());
        const int matches = engine->matchCount();
        QQuickItem *pill = firstItemStartingWith(item(QStringLiteral("filterPanel")), QStringLiteral("pill:"));
        QVERIFY(pill);
        click(pill);
        QTRY_VERIFY_WITH_TIMEOUT(engine->matchCount() != matches, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(ids(engine->upcoming()) != before && !engine->upcoming().isEmpty(), 15000);
        // Every song of the new Up Next passes the filters.
        const QStringList matching = ids(engine->matchingTracks());
        for (const Track &t : engine->upcoming())
            QVERIFY2(matching.contains(t.id), qPrintable(t.title));
        item(QStringLiteral("panelArea"))->setProperty("contentY", 0);
        shoot(QStringLiteral("e2e-pill-rebuilt.png"));
    }

    void songEndsAndTheNextPlaysFromTheList()
    {
        AppModel &model = m_shell->model();
        QueueEngine *engine = model.engine();
        // Up Next settles: the rebuild after the pill's edit has run and nothing waits.
        QTest::qWait(1500);
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isBusy(), 15000);
        const QString playing = model.nowPlaying()->id;
        QTRY_VERIFY_WITH_TIMEOUT(model.duration() > 30, 5000);
        const QString next = engine->upcoming().first().id;
        // Every song the player moves to from here on, in order.
        QStringList played;
        QObject scope;
        QObject::connect(&model, &AppModel::nowPlayingValueChanged, &scope, [&] {
            const QString id = model.nowPlaying() ? model.nowPlaying()->id : QString();
            if (!id.isEmpty() && id != playing && (played.isEmpty() || played.last() != id))
                played << id;
        });
        // 20 s before the end, ahead of the switch point 13 s before it (the player's
        // crossfade, the switch's fade and a second to spare): the engine switches to the
        // rebuilt Up Next under its fade, and the first song the player moves to is that
        // list's first. (From past the switch point the old list's next song would start
        // and the engine would then correct it, as it must.)
        model.seek(model.duration() - 20);
        QTRY_VERIFY_WITH_TIMEOUT(!played.isEmpty(), 30000);
        QVERIFY2(played.first() == next, qPrintable(QStringLiteral("played %1, expected %2; the engine's log ends: %3")
                                                       .arg(played.join(u' '), next,
                                                            engine->log().mid(engine->log().size() - 6).join(u'\n'))));
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isBusy(), 10000);
        QCOMPARE(model.nowPlaying()->id, next);
        QCOMPARE(engine->current()->id, next);
        QVERIFY(model.isPlaying());
        shoot(QStringLiteral("e2e-next-song.png"));
    }

    void secondStartRestoresTheSession()
    {
        QueueEngine *engine = m_shell->model().engine();
        QTRY_VERIFY_WITH_TIMEOUT(!engine->isBusy(), 10000);
        const QString playing = m_shell->model().nowPlaying()->id;
        const QStringList upNext = ids(engine->upcoming());
        quitApp(); // the session is saved; the player plays on
        QTest::qWait(300);

        launch();
        AppModel &model = m_shell->model();
        QTRY_COMPARE_WITH_TIMEOUT(model.engine()->status().kind, QueueEngine::StatusKind::running, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(startControl()->title(), QStringLiteral("Feeding"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(model.nowPlaying(), 10000);
        // The same list carries on: the song that played then, or the next of its Up Next.
        QVERIFY(model.nowPlaying()->id == playing || upNext.contains(model.nowPlaying()->id));
        QVERIFY(!model.engine()->upcoming().isEmpty());
        QVERIFY(upNext.contains(model.engine()->upcoming().first().id));
        shoot(QStringLiteral("e2e-restored.png"));
    }

private:
    QDir m_shots;
    std::unique_ptr<AppShell> m_shell;
};

int main(int argc, char *argv[])
{
    return runAppTest<TestEndToEnd>(argc, argv);
}

#include "tst_endtoend.moc"
