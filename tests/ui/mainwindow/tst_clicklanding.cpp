// A click lands only on what the person sees, in the main window and the mini player on the
// app model with the Music stand-in, under Xvfb with OpenGL, driven by the real mouse: a
// click on a floating pill (the status capsule, a lasting notice, the mini player's status
// pill) stays on the pill and does what that pill does, and never reaches the control that
// lies hidden under it; a right-click on an Up Next row right after the list was scrolled
// opens the row's menu. Any warning fails the test. Screenshots go to $SCREENSHOT_DIR.
#include "columnfixture.h"
#include "capsuleitems.h"
#include "mainwindowfixture.h"
#include "miniplayersettings.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "scenes.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

class TestClickLanding : public QObject
{
    Q_OBJECT

    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<ColumnFixture> m_songs;
    QQuickWindow *m_window = nullptr;

    AppModel &model() const { return *m_base->model; }
    static QQuickWindow *mini() { return qobject_cast<QQuickWindow *>(Scenes::shared().window(u"mini"_s)); }
    QQuickItem *item(const QString &name) const { return findQuickItem(m_window->contentItem(), name); }
    static QRectF sceneRect(const QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }
    // The panel's model, which holds what the years section shows.
    QObject *panelModel() const
    {
        QQuickItem *header = item(u"yearsHeader"_s);
        return header ? header->property("panel").value<QObject *>() : nullptr;
    }
    static bool menuOpen(QObject *menu) { return menu && (menu->property("opened").toBool() || menu->property("visible").toBool()); }

    // Scrolls the right column so that `control` lies under `pill` as much as it can, and
    // returns the point of the pill's title (else the pill) that lies over the control;
    // null when the column cannot bring the control there.
    std::optional<QPoint> underThePill(QQuickItem *pill, QQuickItem *spot, QQuickItem *control)
    {
        QQuickItem *area = item(u"panelArea"_s);
        if (!area)
            return std::nullopt;
        const qreal shift = sceneRect(control).center().y() - sceneRect(spot).center().y();
        const qreal most = std::max(0.0, area->property("contentHeight").toReal() - area->height());
        const qreal to = std::clamp(area->property("contentY").toReal() + shift, 0.0, most);
        area->setProperty("contentY", to);
        if (!waitAtRest(control) || !waitAtRest(pill))
            return std::nullopt;
        // The part of the spot over the control, inside the window.
        const QRectF over = sceneRect(spot).intersected(sceneRect(control)).intersected(sceneRect(pill));
        if (over.width() < 2 || over.height() < 2)
            return std::nullopt;
        return over.center().toPoint();
    }

    // The years section opened or closed, at rest.
    bool yearsOpen(bool open)
    {
        QObject *panel = panelModel();
        if (!panel)
            return false;
        if (panel->property("yearsExpanded").toBool() != open)
            QMetaObject::invokeMethod(panel, "toggleYearsExpanded");
        QQuickItem *boxes = item(u"yearBoxes"_s);
        QQuickItem *header = item(u"yearsHeader"_s);
        return boxes && header && panel->property("yearsExpanded").toBool() == open
            && QTest::qWaitFor([&] { return open ? boxes->height() > 40 : !boxes->isVisible(); }, 10000)
            && waitAtRest(open ? boxes : header);
    }

    // Three steps of the mouse wheel down at the point, as a mouse's wheel sends them.
    void wheelDown(QPoint at, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            QWheelEvent wheel(QPointF(at), m_window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(m_window, &wheel);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        openMainWindow(m_base, m_engine, m_window, 400, OtherWindows::asInTheApp);
        QVERIFY(m_window);
        m_songs = std::make_unique<ColumnFixture>(*m_base);
        m_songs->play(0);
        m_songs->queue(1, 60);
        QTRY_VERIFY(m_songs->upNextIDs().size() >= 40); // the engine may leave a song out
    }

    void init() { failOnAnyWarning(); }

    void cleanup()
    {
        // The mini player's menus are windows of their own.
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w != m_window && w->isVisible())
                w->close();
        }
        model().setStatus(std::nullopt);
        model().setNotice(u"test"_s, std::nullopt);
        const QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }

    void cleanupTestCase()
    {
        m_songs.reset();
        closeMainWindow(m_base, m_engine);
    }

    // A click on a pill of the main window, over a control of the right column: the control
    // stays as it was, and the pill does what a click on it does. The status capsule clears
    // what the mini player's pill clears (any status but work in progress); a lasting
    // notice goes only by its own close button.
    void aClickOnAMainWindowPillStaysOnIt_data()
    {
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("under");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("goes");

        const int left = Qt::LeftButton;
        const int right = Qt::RightButton;
        const QString stillOff = u"Still off: Music is paused"_s;
        QTest::newRow("status, over the closed years header") << "warning" << stillOff << "yearsHeader" << left << true;
        QTest::newRow("status, over Use original year") << "warning" << stillOff << "useOriginalYear" << left << true;
        QTest::newRow("status, right-click over the years header") << "warning" << stillOff << "yearsHeader" << right << false;
        QTest::newRow("saved to music, over Use original year") << "success" << u"Saved to Music"_s << "useOriginalYear"
                                                               << left << true;
        QTest::newRow("work in progress, over the years header") << "working" << u"Fixing sound\u2026"_s << "yearsHeader"
                                                                << left << false;
        QTest::newRow("lasting notice, over Use original year") << "notice" << u"Not saved"_s << "useOriginalYear" << left
                                                               << false;
    }
    void aClickOnAMainWindowPillStaysOnIt()
    {
        QFETCH(QString, pill);
        QFETCH(QString, title);
        QFETCH(QString, under);
        QFETCH(int, button);
        QFETCH(bool, goes);

        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QVERIFY(yearsOpen(under == u"useOriginalYear"));
        if (pill == u"notice")
            model().setNotice(u"test"_s, AppStatus::make(AppStatus::Kind::error, title, u"Music didn't answer in time."_s));
        else
            model().setStatus(AppStatus::make(pill == u"warning"   ? AppStatus::Kind::warning
                                              : pill == u"success" ? AppStatus::Kind::success
                                                                   : AppStatus::Kind::working,
                                              title));
        QQuickItem *capsule = nullptr;
        QTRY_VERIFY((capsule = capsuleShowing(m_window->contentItem(), title)) != nullptr);
        QTRY_COMPARE(capsule->opacity(), 1.0);
        QQuickItem *control = item(under);
        QVERIFY(control && control->isVisible());
        const auto at = underThePill(capsule, findQuickItem(capsule, u"statusTitle"_s), control);
        QVERIFY2(at, "the right column cannot bring the control under the pill");
        QVERIFY(sceneRect(capsule).contains(*at) && sceneRect(control).contains(*at));
        QObject *panel = panelModel();
        const bool expanded = panel->property("yearsExpanded").toBool();
        const bool original = panel->property("useOriginalYear").toBool();
        const QString picture = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(u"[^a-z]+"_s), u"-"_s);
        QVERIFY(saveScreenshot(m_window, m_shots, u"clicklanding-%1-before.png"_s.arg(picture)));

        QTest::mouseClick(m_window, Qt::MouseButton(button), {}, *at);
        QTest::qWait(500); // what the click could set off has happened
        QVERIFY(waitAtRest(control));
        QCOMPARE(panel->property("yearsExpanded").toBool(), expanded);
        QCOMPARE(panel->property("useOriginalYear").toBool(), original);
        if (goes)
            QTRY_VERIFY2(!model().status(), "the click on the capsule left its status");
        else if (pill == u"notice")
            QCOMPARE(model().notices().size(), 1);
        else
            QVERIFY(model().status() && model().status()->title == title);
        QVERIFY(saveScreenshot(m_window, m_shots, u"clicklanding-%1-after.png"_s.arg(picture)));
        if (panel->property("useOriginalYear").toBool() != original)
            QMetaObject::invokeMethod(panel, "setUseOriginalYear", Q_ARG(bool, original));
    }

    // The mini player's status pill over its last Up Next row ("Saved to Music", which
    // does not make room of its own): a click clears it, a right-click opens no menu of the
    // row under it, and the row is not touched either way.
    void aClickOnTheMiniPillStaysOnIt_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("click") << int(Qt::LeftButton);
        QTest::newRow("right-click") << int(Qt::RightButton);
    }
    void aClickOnTheMiniPillStaysOnIt()
    {
        QFETCH(int, button);
        MiniPlayerSettings::shared().setNextCount(3);
        QVERIFY(Scenes::shared().open(u"mini"_s));
        QTRY_VERIFY_WITH_TIMEOUT(mini() && mini()->isVisible(), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(mini()));
        mini()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(mini()));
        model().setStatus(AppStatus::make(AppStatus::Kind::success, u"Saved to Music"_s));
        QQuickItem *pill = nullptr;
        QTRY_VERIFY((pill = findQuickItem(mini()->contentItem(), u"statusPill"_s)) && pill->opacity() == 1.0);
        QVERIFY(waitAtRest(pill));
        // The last row the pill lies over.
        const QString lastID = m_songs->upNextIDs().value(2);
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = findQuickItem(mini()->contentItem(), u"miniNext:"_s + lastID)) && row->isVisible());
        QVERIFY(waitAtRest(row));
        const QRectF over = sceneRect(pill).intersected(sceneRect(row));
        QVERIFY2(over.height() >= 2, "the pill does not lie over the last row");
        QObject *menu = mini()->findChild<QObject *>(u"songMenu"_s);
        QVERIFY(menu && !menuOpen(menu));
        QVERIFY(saveScreenshot(mini(), m_shots, u"clicklanding-mini-pill-over-the-last-row.png"_s));

        QTest::mouseClick(mini(), Qt::MouseButton(button), {}, QPoint(int(sceneRect(pill).center().x()), int(over.center().y())));
        if (button == Qt::LeftButton)
            QTRY_VERIFY(!model().status());
        else
            QTest::qWait(500); // a menu the click opened would be open now
        QVERIFY2(!menuOpen(menu), "the right-click opened the menu of the row under the pill");
        if (button == Qt::RightButton)
            QVERIFY(model().status() && model().status()->title == u"Saved to Music");
        QCOMPARE(m_songs->upNextIDs().value(2), lastID);
    }

    // Up Next scrolled by three steps of the wheel and at once right-clicked: the row under
    // the pointer opens its menu, for its own song, with no warning. A row that went out of
    // view while the list moved is gone from it by then.
    void upNextMenuOpensRightAfterAScroll()
    {
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QQuickItem *list = item(u"upNextRows"_s);
        QQuickItem *upNext = item(u"upNext"_s);
        QVERIFY(list && upNext);
        QObject *menu = upNext->property("menu").value<QObject *>();
        QVERIFY(menu);
        const QRectF shown = sceneRect(list);
        const QPoint at(int(shown.center().x()) - 40, int(shown.top() + shown.height() * 0.6));
        for (int attempt = 0; attempt < 24; ++attempt) {
            // Among the queued rows, below the card that heads the list.
            list->setProperty("contentY", list->property("originY").toReal() + 700 + 20 * (attempt % 8));
            QTRY_VERIFY(!list->property("moving").toBool());
            QVERIFY(waitAtRest(list));
            wheelDown(at, 3);
            QTest::mouseClick(m_window, Qt::RightButton, {}, at);
            QTRY_VERIFY2(menuOpen(menu), qPrintable(u"attempt %1: no menu (list at %2 from %3)"_s.arg(attempt + 1)
                                                        .arg(list->property("contentY").toReal())
                                                        .arg(list->property("originY").toReal())));
            const QString songID = menu->property("songID").toString();
            QVERIFY2(m_songs->upNextIDs().contains(songID), qPrintable(u"attempt %1: the menu is for %2"_s.arg(attempt + 1).arg(songID)));
            if (attempt == 0)
                QVERIFY(saveScreenshot(m_window, m_shots, u"clicklanding-upnext-menu-after-a-scroll.png"_s));
            QMetaObject::invokeMethod(menu, "close");
            QTRY_VERIFY(!menuOpen(menu));
            const QString warnings = QmlWarnings::take();
            QVERIFY2(warnings.isEmpty(), qPrintable(u"attempt %1: %2"_s.arg(attempt + 1).arg(warnings)));
        }
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestClickLanding>(argc, argv, u"tst_clicklanding"_s, true);
}

#include "tst_clicklanding.moc"
