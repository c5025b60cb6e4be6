// Keyboard focus in every window: Tab moves the focus from control to control, and each
// focused control is drawn with a ring in the accent colour around it (the window's ring,
// or the control's own), in the main window and in each window the app opens.
// Screenshots go to $SCREENSHOT_DIR; any QML warning fails the test.
#include "mainwindowfixture.h"
#include "playermodel.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "scenes.h"
#include "theme.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFocusRingWindow : public QObject
{
    Q_OBJECT

private:
    static QQuickItem *ringOf(QQuickWindow *window)
    {
        // The ring lies in the window's popup layer while it shows, under the root item.
        return findQuickItem(window->contentItem(), u"windowFocusRing"_s);
    }
    static QQuickItem *ownRingOf(QQuickItem *item)
    {
        return item ? item->findChild<QQuickItem *>(u"focusRing"_s) : nullptr;
    }
    static QRectF sceneRect(QQuickItem *item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // Presses Tab until the focus has visited `steps` controls, checking at each that a
    // ring is drawn around the focused control, its own or the window's (what is wrong
    // goes to `problems`). Returns how many controls it visited.
    int tabThrough(QQuickWindow *window, const QString &id, int steps, QStringList &problems)
    {
        int visited = 0;
        for (int press = 0; press < steps * 2 && visited < steps; ++press) {
            QTest::keyClick(window, Qt::Key_Tab);
            QTest::qWait(150);
            QQuickItem *focused = window->activeFocusItem();
            if (!focused || focused == window->contentItem() || !focused->isVisible())
                continue;
            ++visited;
            const QString name = id + u": "_s + QString::fromLatin1(focused->metaObject()->className()) + u' '
                + focused->objectName();
            if (QQuickItem *own = ownRingOf(focused); own && own->isVisible())
                continue;
            QQuickItem *ring = ringOf(window);
            if (!ring || !ring->isVisible()) {
                problems << name + u" has the focus with no ring drawn"_s;
                continue;
            }
            if (!sceneRect(ring).contains(sceneRect(focused)))
                problems << name + u": the ring does not surround it"_s;
            const auto *border = ring->property("border").value<QObject *>();
            if (!border || border->property("color").value<QColor>() != Theme::blue())
                problems << name + u": the ring is not in the accent colour"_s;
        }
        return visited;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        openMainWindow(m_base, m_engine, m_window, DemoLibrary::defaultSongCount, OtherWindows::asInTheApp);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(800);
    }

    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::take())); }

    void cleanupTestCase()
    {
        closeMainWindow(m_base, m_engine);
    }

    // The start pill is the main window's first control: the first Tab from a window with
    // nothing focused reaches it, with its ring; the keys work it as a click does.
    void tabReachesTheStartPillFirst()
    {
        m_window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), m_window);
        m_window->contentItem()->forceActiveFocus();
        QTRY_COMPARE(m_window->activeFocusItem(), m_window->contentItem());

        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *pill = findQuickItem(m_window->contentItem(), u"startControl"_s);
        QVERIFY(pill);
        QTRY_COMPARE(m_window->activeFocusItem(), pill);
        QQuickItem *ring = ownRingOf(pill);
        QVERIFY(ring);
        QTRY_VERIFY(ring->isVisible());
        QVERIFY(sceneRect(ring).contains(sceneRect(pill)));
        QCOMPARE(ring->property("border").value<QObject *>()->property("color").value<QColor>().rgb(), Theme::blue().rgb());
        // Only the pill's own ring, not the window's as well.
        QQuickItem *windowRing = ringOf(m_window);
        QTRY_VERIFY(!windowRing || !windowRing->isVisible());
        QTest::qWait(300);
        QVERIFY(saveScreenshot(m_window, m_shots, u"focus-start-pill.png"_s));

        // Shift+Tab goes round to the window's last control; Tab comes back to the pill.
        QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(m_window->activeFocusItem() != pill);
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_COMPARE(m_window->activeFocusItem(), pill);

        // The column toggle stands before the pill but comes right after it: Tab reaches
        // it, with the window's ring, and goes on to the search button; Shift+Tab walks
        // the same way back.
        QQuickItem *toggle = findQuickItem(m_window->contentItem(), u"columnToggle"_s);
        QQuickItem *search = findQuickItem(m_window->contentItem(), u"searchButton"_s);
        QVERIFY(toggle && search);
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_COMPARE(m_window->activeFocusItem(), toggle);
        QTRY_VERIFY(windowRing = ringOf(m_window));
        QTRY_VERIFY(windowRing->isVisible());
        QTRY_VERIFY(sceneRect(windowRing).contains(sceneRect(toggle)));
        QVERIFY(saveScreenshot(m_window, m_shots, u"focus-column-toggle.png"_s));
        QTest::keyClick(m_window, Qt::Key_Tab);
        QTRY_COMPARE(m_window->activeFocusItem(), search);
        QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(m_window->activeFocusItem(), toggle);
        QTest::keyClick(m_window, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_COMPARE(m_window->activeFocusItem(), pill);

        // Space and Return each do what a click on the pill does in its state: with a song
        // playing, Space starts (waiting for the song's end), Return then starts at once.
        QObject *control = pill->property("control").value<QObject *>();
        QVERIFY(control);
        QCOMPARE(control->property("state").toString(), u"start"_s);
        const QString id = m_base->model->tracks().cbegin().key();
        m_base->standIn->withModel([&id](PlayerModel &player) {
            const int slot = player.librarySlotsWithPersistentID(id).value(0, -1);
            player.playPlaylist(player.libraryPlaylistID(), player.trackAtSlot(slot).databaseID);
        });
        QTest::keyClick(m_window, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(control->property("state").toString(), u"waiting"_s, 15000);
        QCOMPARE(m_window->activeFocusItem(), pill);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(control->property("state").toString(), u"feeding"_s, 15000);
    }

    void tabDrawsTheRing_data()
    {
        QTest::addColumn<QString>("id");
        for (const char *id : {"main", "settings", "crowd", "vibes", "vibePilot", "mini", "guruDiscover", "years",
                               "help", "about"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }
    void tabDrawsTheRing()
    {
        QFETCH(QString, id);
        QQuickWindow *window = m_window;
        if (id != u"main") {
            QVERIFY2(Scenes::shared().open(id), qPrintable(id));
            window = qobject_cast<QQuickWindow *>(Scenes::shared().window(id));
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QTest::qWait(400);

        QStringList problems;
        const int visited = tabThrough(window, id, 6, problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY2(visited > 0 || id == u"about", qPrintable(id + u": Tab reached no control"_s));
        QTest::qWait(300);
        QVERIFY(saveScreenshot(window, m_shots, u"focus-ring-"_s + id + u".png"_s));

        if (window != m_window)
            window->close();
        QTest::qWait(200);
    }

private:
    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestFocusRingWindow>(argc, argv, u"TavorinFocusRingTest"_s);
}

#include "tst_focusringwindow.moc"
