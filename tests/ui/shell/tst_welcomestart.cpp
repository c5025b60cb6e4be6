// The real app started after a quit while maximised, with the welcome sheet to show: on a
// screen 1080 high the sheet wants 940 of it, more than the normal frame has. Under openbox
// (which holds the window's state, read with xprop) the main window opens maximised as a
// start without the sheet does, and stays maximised after Get Started, as the stored state
// says; un-maximised it is back at its normal frame. Screenshots go to $SCREENSHOT_DIR; any
// QML warning fails.
#include "../appprocess.h"
#include "../qmlwarnings.h"
#include "../quickitems.h"

#include "windowframesaver.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <memory>

class TestWelcomeStart : public QObject
{
    Q_OBJECT

    QDir m_shots;
    WindowManager m_windowManager;
    std::unique_ptr<AppShell> m_shell;

    void shootScreen(QScreen *screen, const QString &file)
    {
        QTest::qWait(400);
        QVERIFY2(screen->grabWindow(0).save(m_shots.filePath(file)), qPrintable(m_shots.filePath(file)));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::install();
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        m_windowManager.start();
    }
    void init() { QmlWarnings::list().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }
    void cleanupTestCase()
    {
        if (m_shell)
            stopApp(m_shell);
        m_windowManager.stop();
    }

    void startsMaximisedUnderTheWelcome()
    {
        verifySessionWithoutStandIn();
        const QRect normal(120, 80, 1280, 800);
        QSettings settings;
        settings.setValue(QStringLiteral("windowFrame.main"), WindowFrameSaver::frameText(normal));
        settings.setValue(QStringLiteral("windowMaximized.main"), true);
        settings.setValue(QStringLiteral("welcomeShown"), false);
        settings.sync();

        m_shell = std::make_unique<AppShell>(AppShell::Options{});
        QVERIFY(m_shell->start());
        QQuickWindow *main = m_shell->window();
        QVERIFY(main);
        QVERIFY(QTest::qWaitForWindowExposed(main, 30000));
        QObject *sheet = main->findChild<QObject *>(QStringLiteral("welcome"));
        QVERIFY(sheet);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->property("opened").toBool(), 30000);
        QQuickItem *getStarted = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((getStarted = findQuickItem(main->contentItem(), QStringLiteral("getStarted"))), 30000);
        auto *saver = main->findChild<WindowFrameSaver *>();
        QVERIFY(saver);
        QTRY_VERIFY_WITH_TIMEOUT(saver->isAttached(), 10000);
        const QRect area = main->screen()->availableGeometry();
        QTRY_VERIFY_WITH_TIMEOUT(maximisedByTheWindowManager(main), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(main->geometry(), area, 10000);
        QVERIFY(waitAtRest(getStarted));
        shootScreen(main->screen(), QStringLiteral("welcome-start-maximised.png"));
        QVERIFY(maximisedByTheWindowManager(main));
        QCOMPARE(main->windowStates(), Qt::WindowStates(Qt::WindowMaximized));
        QCOMPARE(main->geometry(), area);

        QTest::mouseClick(main, Qt::LeftButton, {},
                          getStarted->mapToScene(QPointF(getStarted->width() / 2, getStarted->height() / 2)).toPoint());
        QTRY_VERIFY(!sheet->property("visible").toBool());
        shootScreen(main->screen(), QStringLiteral("welcome-get-started-maximised.png"));
        QVERIFY(maximisedByTheWindowManager(main));
        QCOMPARE(main->windowStates(), Qt::WindowStates(Qt::WindowMaximized));
        QCOMPARE(main->geometry(), area);
        QVERIFY(QSettings().value(QStringLiteral("windowMaximized.main")).toBool());
        QCOMPARE(QSettings().value(QStringLiteral("windowFrame.main")).toString(), WindowFrameSaver::frameText(normal));

        main->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!maximisedByTheWindowManager(main), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(main->geometry(), normal, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(QSettings().value(QStringLiteral("windowMaximized.main")).toBool(), false, 10000);
        stopApp(m_shell);
    }
};

int main(int argc, char *argv[])
{
    return runAppTest<TestWelcomeStart>(argc, argv);
}

#include "tst_welcomestart.moc"
