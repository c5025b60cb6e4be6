// Windows that keep their frame across launches, under a window manager (openbox in Xvfb)
// whose own state the test reads with xprop: a window quit while maximised opens
// maximised again, and un-maximising gives back the normal frame it had before; the room
// the welcome sheet borrowed is given back, and never stored, when the sheet closed while the
// window was maximised; a start that shows the sheet opens maximised all the same.
// Screenshots go to $SCREENSHOT_DIR; any QML warning fails.
#include "renderloop.h"
#include "../appprocess.h"
#include "../qmlwarnings.h"
#include "../quickitems.h"

#include "uifonts.h"
#include "windowframesaver.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// The two ways a window is maximised, which tell its new frame and state in their own order.
void maximisedBy()
{
    QTest::addColumn<bool>("byWindowManager");
    QTest::newRow("maximised by the app") << false;
    QTest::newRow("maximised by the window manager") << true;
}
} // namespace

class TestWindowFrame : public QObject
{
    Q_OBJECT

    QDir m_shots;
    QQmlEngine m_engine;
    WindowManager m_windowManager;

    // A frameless window with its own frame saver, as the app's windows have.
    std::unique_ptr<QQuickWindow> open(const QString &name) { return openWith(name, QString()); }
    // The same window with the welcome sheet over it, shown on request.
    std::unique_ptr<QQuickWindow> openWithWelcome(const QString &name)
    {
        return openWith(name, QStringLiteral("    WelcomeSheet { appModel: null; frameSaver: saver; onDismissed: shown = false }\n"));
    }
    // The window of a start that shows the welcome sheet: from the first moment, or only
    // once the saver has put the stored frame (and state) back, before the window manager
    // has answered.
    std::unique_ptr<QQuickWindow> openWithWelcomeAtStart(const QString &name, bool afterRestore)
    {
        return openWith(name, QStringLiteral("    WelcomeSheet { id: sheet; appModel: null; frameSaver: saver; shown: %1; onDismissed: shown = false }\n"
                                             "    Connections { target: saver; enabled: %2; function onAttached() { sheet.shown = true } }\n")
                                  .arg(afterRestore ? QStringLiteral("false") : QStringLiteral("true"),
                                       afterRestore ? QStringLiteral("true") : QStringLiteral("false")));
    }
    std::unique_ptr<QQuickWindow> openWith(const QString &name, const QString &more)
    {
        QQmlComponent component(&m_engine);
        component.setData(QStringLiteral("import QtQuick\nimport Tavorin.Ui\n"
                                         "Window {\n"
                                         "    id: w\n"
                                         "    width: 1000; height: 640\n"
                                         "    flags: Qt.Window | Qt.FramelessWindowHint\n"
                                         "    color: Theme.background\n"
                                         "    visible: true\n"
                                         "    WindowFrameSaver { id: saver; window: w; name: \"%1\" }\n"
                                         "    Text { anchors.centerIn: parent; text: w.width + \" × \" + w.height; color: Theme.text; font.pixelSize: 24 }\n"
                                         "%2"
                                         "}\n")
                              .arg(name, more)
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
        if (!window)
            qWarning("%s", qPrintable(component.errorString()));
        return window;
    }
    static WindowFrameSaver *saverOf(QWindow *w) { return w->findChild<WindowFrameSaver *>(); }
    static QString storedFrame(const QString &name) { return QSettings().value(QStringLiteral("windowFrame.") + name).toString(); }
    // Asks the window manager to add or remove the window's maximised state.
    static int wmctrl(QWindow *w, const QString &change)
    {
        return QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"),
                                                            QStringLiteral("0x%1").arg(w->winId(), 0, 16), QStringLiteral("-b"),
                                                            change + QStringLiteral(",maximized_vert,maximized_horz")});
    }
    // The window's frame as the X server holds it now (its client area, where openbox
    // draws no decoration for a frameless window), read with xwininfo.
    static QRect serverFrame(QWindow *w)
    {
        QProcess xwininfo;
        xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->winId())});
        if (!xwininfo.waitForFinished(5000))
            return {};
        const QString out = QString::fromLatin1(xwininfo.readAllStandardOutput());
        const auto field = [&out](const char *name) {
            const QRegularExpression line(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
            return line.match(out).captured(1).toInt();
        };
        return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
    }
    void shootScreen(QScreen *screen, const QString &file)
    {
        QTest::qWait(300);
        QVERIFY2(screen->grabWindow(0).save(m_shots.filePath(file)), qPrintable(m_shots.filePath(file)));
        qInfo("screenshot: %s", qPrintable(m_shots.filePath(file)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        m_windowManager.start();
    }
    void cleanupTestCase()
    {
        m_windowManager.stop();
    }
    void init() { QmlWarnings::list().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }

    // Quit while maximised: the normal frame is what is kept, and the window opens
    // maximised over it; un-maximised, it is back at that frame. Quit normal: it opens
    // normal at its frame. Maximised by the program (the title bar's button) or by the
    // window manager (its keys and menus), which tells the new frame and state in its own
    // order.
    void quitMaximisedOpensMaximised_data() { maximisedBy(); }
    void quitMaximisedOpensMaximised()
    {
        QFETCH(bool, byWindowManager);
        const QString name = QStringLiteral("probe");
        QSettings().remove(QStringLiteral("windowFrame.") + name);
        QSettings().remove(QStringLiteral("windowMaximized.") + name);

        auto first = open(name);
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QTRY_VERIFY(saverOf(first.get())->isAttached());
        const QRect normal(90, 70, 900, 600);
        first->setGeometry(normal);
        QTRY_COMPARE_WITH_TIMEOUT(first->geometry(), normal, 10000);
        // The window system has told the move and resize, as it has long before a person
        // maximises a window they placed.
        QTRY_COMPARE_WITH_TIMEOUT(QSettings().value(QStringLiteral("windowFrame.") + name).toString(),
                                  WindowFrameSaver::frameText(normal), 10000);
        if (byWindowManager)
            QCOMPARE(wmctrl(first.get(), QStringLiteral("add")), 0);
        else
            first->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(maximisedByTheWindowManager(first.get()), 10000);
        const QRect area = first->screen()->availableGeometry();
        QTRY_COMPARE(first->geometry(), area);
        QVERIFY(area.width() > normal.width() + 100);
        // The app quitting, then the window going.
        QMetaObject::invokeMethod(saverOf(first.get()), "save");
        first->close();
        first.reset();
        QCOMPARE(QSettings().value(QStringLiteral("windowFrame.") + name).toString(), WindowFrameSaver::frameText(normal));

        auto second = open(name);
        QVERIFY(second);
        QVERIFY(QTest::qWaitForWindowExposed(second.get()));
        QTRY_VERIFY(saverOf(second.get())->isAttached());
        QTRY_VERIFY_WITH_TIMEOUT(maximisedByTheWindowManager(second.get()), 10000);
        QTRY_COMPARE(second->windowStates(), Qt::WindowStates(Qt::WindowMaximized));
        QTRY_COMPARE(second->geometry(), area);
        shootScreen(second->screen(), QStringLiteral("frame-reopened-maximised-%1.png").arg(byWindowManager ? "wm" : "app"));
        // The frame kept through it all is still the normal one.
        QCOMPARE(QSettings().value(QStringLiteral("windowFrame.") + name).toString(), WindowFrameSaver::frameText(normal));

        if (byWindowManager)
            QCOMPARE(wmctrl(second.get(), QStringLiteral("remove")), 0);
        else
            second->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!maximisedByTheWindowManager(second.get()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(second->geometry(), normal, 10000);
        shootScreen(second->screen(), QStringLiteral("frame-unmaximised-to-normal-%1.png").arg(byWindowManager ? "wm" : "app"));
        // Quit normal this time: it opens normal, where it was.
        QMetaObject::invokeMethod(saverOf(second.get()), "save");
        second->close();
        second.reset();
        QCOMPARE(QSettings().value(QStringLiteral("windowMaximized.") + name).toBool(), false);

        auto third = open(name);
        QVERIFY(third);
        QVERIFY(QTest::qWaitForWindowExposed(third.get()));
        QTRY_VERIFY(saverOf(third.get())->isAttached());
        QTRY_COMPARE_WITH_TIMEOUT(third->geometry(), normal, 10000);
        QVERIFY(!maximisedByTheWindowManager(third.get()));
        QCOMPARE(third->windowStates(), Qt::WindowStates(Qt::WindowNoState));
    }

    // A start with a stored frame draws its first frame there: the window is exposed for
    // the first time, by the X server, already at that frame, not first where the window
    // manager would place a new window and moved a moment later.
    void firstFrameAtTheStoredFrame()
    {
        const bool maximised = false;
        const QString name = QStringLiteral("firstframe");
        const QRect stored(150, 90, 900, 600);
        QSettings().setValue(QStringLiteral("windowFrame.") + name, WindowFrameSaver::frameText(stored));
        QSettings().setValue(QStringLiteral("windowMaximized.") + name, maximised);

        // Where the window is when it is first exposed, as the X server and as Qt hold it.
        struct FirstExpose : QObject
        {
            QRect server;
            QRect qt;
            bool seen = false;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                auto *w = qobject_cast<QQuickWindow *>(watched);
                if (!seen && w && event->type() == QEvent::Expose && w->isExposed()) {
                    seen = true;
                    server = serverFrame(w);
                    qt = w->geometry();
                }
                return false;
            }
        } first;
        qApp->installEventFilter(&first);
        auto window = open(name);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(first.seen, 10000);
        qApp->removeEventFilter(&first);
        const QRect expected = maximised ? window->screen()->availableGeometry() : stored;
        QCOMPARE(first.server, expected);
        QCOMPARE(first.qt, expected);
        QTRY_VERIFY(saverOf(window.get())->isAttached());
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), expected, 10000);
        QCOMPARE(maximisedByTheWindowManager(window.get()), maximised);
        shootScreen(window->screen(), QStringLiteral("frame-first-%1.png").arg(maximised ? "maximised" : "normal"));
        // The frame stays the stored one once everything has been told.
        QCOMPARE(storedFrame(name), WindowFrameSaver::frameText(stored));
        window->close();
    }

    // The welcome sheet grows a short window while it shows. Maximised meanwhile and the
    // sheet closed (Get Started), un-maximising gives the window its own frame, not the
    // grown one, and that is the frame stored and restored at the next start.
    void welcomeRoomComesBackAfterMaximised_data() { maximisedBy(); }
    void welcomeRoomComesBackAfterMaximised()
    {
        QFETCH(bool, byWindowManager);
        const QString name = QStringLiteral("sheeted");
        QSettings().remove(QStringLiteral("windowFrame.") + name);
        QSettings().remove(QStringLiteral("windowMaximized.") + name);
        const QString tag = byWindowManager ? QStringLiteral("wm") : QStringLiteral("app");

        auto window = openWithWelcome(name);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(saverOf(window.get())->isAttached());
        const QRect own(90, 70, 1000, 640);
        window->setGeometry(own);
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), own, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(storedFrame(name), WindowFrameSaver::frameText(own), 10000);

        QObject *sheet = window->findChild<QObject *>(QStringLiteral("welcome"));
        QVERIFY(sheet);
        sheet->setProperty("shown", true);
        QTRY_VERIFY(sheet->property("opened").toBool());
        // Too short for the sheet: the window grows (and moves up to stay on the screen).
        QTRY_VERIFY_WITH_TIMEOUT(window->height() > own.height(), 10000);
        const QRect grown = window->geometry();
        shootScreen(window->screen(), QStringLiteral("frame-welcome-grown-%1.png").arg(tag));
        QCOMPARE(storedFrame(name), WindowFrameSaver::frameText(own));

        if (byWindowManager)
            QCOMPARE(wmctrl(window.get(), QStringLiteral("add")), 0);
        else
            window->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(maximisedByTheWindowManager(window.get()), 10000);
        const QRect area = window->screen()->availableGeometry();
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), area, 10000);

        QQuickItem *getStarted = findQuickItem(window->contentItem(), QStringLiteral("getStarted"));
        QVERIFY(getStarted);
        QVERIFY(waitAtRest(getStarted));
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          getStarted->mapToScene(QPointF(getStarted->width() / 2, getStarted->height() / 2)).toPoint());
        QTRY_VERIFY(!sheet->property("visible").toBool());
        // Still maximised: what is stored is the window's own frame.
        QCOMPARE(storedFrame(name), WindowFrameSaver::frameText(own));
        QVERIFY(maximisedByTheWindowManager(window.get()));

        if (byWindowManager)
            QCOMPARE(wmctrl(window.get(), QStringLiteral("remove")), 0);
        else
            window->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!maximisedByTheWindowManager(window.get()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), own, 10000);
        QVERIFY(window->geometry() != grown);
        shootScreen(window->screen(), QStringLiteral("frame-welcome-unmaximised-%1.png").arg(tag));
        QTRY_COMPARE_WITH_TIMEOUT(storedFrame(name), WindowFrameSaver::frameText(own), 10000);
        QCOMPARE(QSettings().value(QStringLiteral("windowMaximized.") + name).toBool(), false);
        window->close();
        window.reset();
        QCOMPARE(storedFrame(name), WindowFrameSaver::frameText(own));

        // The next start opens at the window's own frame.
        auto next = open(name);
        QVERIFY(next);
        QVERIFY(QTest::qWaitForWindowExposed(next.get()));
        QTRY_VERIFY(saverOf(next.get())->isAttached());
        QTRY_COMPARE_WITH_TIMEOUT(next->geometry(), own, 10000);
        shootScreen(next->screen(), QStringLiteral("frame-welcome-next-start-%1.png").arg(tag));
    }

    // Quit maximised, with the welcome sheet to show at the next start: that start opens
    // maximised, as one without the sheet does; the sheet borrows no height from the
    // maximised window, which stays maximised after Get Started, as the stored state says,
    // and un-maximised it is back at its normal frame. The sheet shows from the window's
    // first moment, or only once the stored frame and state are back (before the window
    // manager has maximised the window).
    void welcomeAtStartOpensMaximised_data()
    {
        QTest::addColumn<bool>("afterRestore");
        QTest::newRow("sheet from the first moment") << false;
        QTest::newRow("sheet once the frame is back") << true;
    }
    void welcomeAtStartOpensMaximised()
    {
        QFETCH(bool, afterRestore);
        const QString name = QStringLiteral("welcomed");
        const QString tag = afterRestore ? QStringLiteral("after-restore") : QStringLiteral("at-once");
        QSettings().remove(QStringLiteral("windowFrame.") + name);
        QSettings().remove(QStringLiteral("windowMaximized.") + name);

        // Too short for the sheet at its normal frame; quit maximised.
        auto first = open(name);
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QTRY_VERIFY(saverOf(first.get())->isAttached());
        const QRect normal(90, 70, 900, 600);
        first->setGeometry(normal);
        QTRY_COMPARE_WITH_TIMEOUT(first->geometry(), normal, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(storedFrame(name), WindowFrameSaver::frameText(normal), 10000);
        first->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(maximisedByTheWindowManager(first.get()), 10000);
        const QRect area = first->screen()->availableGeometry();
        QTRY_COMPARE(first->geometry(), area);
        QMetaObject::invokeMethod(saverOf(first.get()), "save");
        first->close();
        first.reset();
        QVERIFY(QSettings().value(QStringLiteral("windowMaximized.") + name).toBool());

        auto window = openWithWelcomeAtStart(name, afterRestore);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(saverOf(window.get())->isAttached());
        QObject *sheet = window->findChild<QObject *>(QStringLiteral("welcome"));
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->property("opened").toBool());
        QQuickItem *getStarted = nullptr;
        QTRY_VERIFY((getStarted = findQuickItem(window->contentItem(), QStringLiteral("getStarted"))));
        QTRY_VERIFY_WITH_TIMEOUT(maximisedByTheWindowManager(window.get()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), area, 10000);
        QCOMPARE(window->windowStates(), Qt::WindowStates(Qt::WindowMaximized));
        shootScreen(window->screen(), QStringLiteral("frame-welcome-start-maximised-%1.png").arg(tag));
        // Still so once the window system has told everything it was asked.
        QVERIFY(maximisedByTheWindowManager(window.get()));
        QCOMPARE(window->geometry(), area);
        QCOMPARE(storedFrame(name), WindowFrameSaver::frameText(normal));

        QVERIFY(waitAtRest(getStarted));
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          getStarted->mapToScene(QPointF(getStarted->width() / 2, getStarted->height() / 2)).toPoint());
        QTRY_VERIFY(!sheet->property("visible").toBool());
        shootScreen(window->screen(), QStringLiteral("frame-welcome-get-started-maximised-%1.png").arg(tag));
        QVERIFY(maximisedByTheWindowManager(window.get()));
        QCOMPARE(window->windowStates(), Qt::WindowStates(Qt::WindowMaximized));
        QCOMPARE(window->geometry(), area);
        QVERIFY(QSettings().value(QStringLiteral("windowMaximized.") + name).toBool());
        QCOMPARE(storedFrame(name), WindowFrameSaver::frameText(normal));

        window->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(!maximisedByTheWindowManager(window.get()), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(window->geometry(), normal, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(storedFrame(name), WindowFrameSaver::frameText(normal), 10000);
        QCOMPARE(QSettings().value(QStringLiteral("windowMaximized.") + name).toBool(), false);
        window->close();
    }
};

int main(int argc, char *argv[])
{
    return runAppTest<TestWindowFrame>(argc, argv, AppTestProcess{.keepRunningWithoutWindows = false});
}

#include "tst_windowframe.moc"
