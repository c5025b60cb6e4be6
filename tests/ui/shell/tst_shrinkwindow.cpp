// The this-song panel's cover, which shrinks the main window to the mini player, in the
// real app (the app shell on a private session bus with the Music stand-in program and its
// demo library) under Xvfb, driven by the mouse as a person does: Start, then straight to
// the cover while the panel fills with the song that began. Screenshots go to
// $SCREENSHOT_DIR; any QML warning fails.
#include "renderloop.h"
#include "../appprocess.h"
#include "../qmlwarnings.h"
#include "../quickitems.h"

#include "appmodel.h"
#include "appshell.h"
#include "claudestripview.h"
#include "scenes.h"
#include "startcontrol.h"
#include "uifonts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
}

class TestShrinkWindow : public QObject
{
    Q_OBJECT

    QDir m_shots;
    std::unique_ptr<AppShell> m_shell;

    QQuickWindow *main() const { return m_shell->window(); }
    static QQuickWindow *mini() { return qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("mini"))); }
    AppModel &model() const { return m_shell->model(); }
    QQuickItem *item(const QString &name) const { return findQuickItem(main()->contentItem(), name); }
    static QPointF centreOf(QQuickItem *target)
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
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
    }
    void init() { QmlWarnings::list().clear(); }
    void cleanup() { QVERIFY2(QmlWarnings::list().isEmpty(), qPrintable(QmlWarnings::text())); }
    void cleanupTestCase()
    {
        stopApp(m_shell);
    }

    // The pointer resting on the cover while the song that began fills the panel: a click
    // the moment the panel's rows change (here, the Claude line appearing below the cover)
    // opens the mini player, not what the rows will have moved away from the pointer a
    // frame later.
    void coverClickedAsPlayStartsOpensTheMiniPlayer()
    {
        waitForStartControlAtStart(main());
        if (QTest::currentTestFailed())
            return;
        auto *start = main()->findChild<StartControl *>();
        QVERIFY(!model().isPlaying());
        QQuickItem *startButton = item(QStringLiteral("startControl"));
        QQuickItem *thumb = item(QStringLiteral("thumb"));
        QQuickItem *strip = item(QStringLiteral("claudeStrip"));
        QVERIFY(startButton && thumb && strip);
        QVERIFY(!strip->isVisible());
        QVERIFY(!model().showingClaudeKey());

        // The click comes as the line appears, in the same turn of events.
        QPoint pointer;
        bool clicked = false;
        auto *stripView = strip->property("view").value<ClaudeStripView *>();
        QVERIFY(stripView);
        connect(stripView, &ClaudeStripView::changed, this, [&] {
            if (!strip->isVisible() || clicked || pointer.isNull())
                return;
            clicked = true;
            QTest::mouseClick(main(), Qt::LeftButton, {}, pointer);
        });
        // From the Start pill down to the cover as a hand goes, a few steps a frame apart;
        // then Start runs as its click does, with the pointer already resting on the cover
        // (a hand is often there before the song starts; here that order is sure).
        const QPoint from = centreOf(startButton).toPoint();
        QTest::mouseMove(main(), from);
        const QPointF to = centreOf(thumb);
        for (int step = 1; step <= 8; ++step) {
            QTest::mouseMove(main(), (QPointF(from) + (to - QPointF(from)) * step / 8.0).toPoint());
            QTest::qWait(16);
        }
        QCOMPARE(centreOf(thumb), to);
        QVERIFY(!strip->isVisible());
        pointer = to.toPoint();
        start->click();
        QTRY_VERIFY_WITH_TIMEOUT(clicked, 20000);
        QVERIFY(model().isPlaying());

        QTRY_VERIFY_WITH_TIMEOUT((mini() && mini()->isVisible()) || model().showingClaudeKey(), 20000);
        QVERIFY2(!model().showingClaudeKey(), "the click opened the Claude API Key sheet");
        QVERIFY(mini() && mini()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(mini()));
        QVERIFY(!model().showingClaudeKey());
        // The line sits below the cover, clear of it.
        const QRectF line = strip->mapRectToScene(QRectF(0, 0, strip->width(), strip->height()));
        const QRectF cover = thumb->mapRectToScene(QRectF(0, 0, thumb->width(), thumb->height()));
        QVERIFY2(line.top() >= cover.bottom(), qPrintable(QStringLiteral("line at %1, cover ends at %2").arg(line.top()).arg(cover.bottom())));
        QVERIFY(saveScreenshot(mini(), m_shots, QStringLiteral("shrink-at-play-start-mini.png")));
        // Back to the main window: the panel as it is after the click.
        Scenes::shared().open(QStringLiteral("main"));
        QMetaObject::invokeMethod(mini(), "close");
        QTRY_VERIFY(main()->isExposed());
        QTRY_VERIFY(!(main()->windowStates() & Qt::WindowMinimized));
        QVERIFY(saveScreenshot(main(), m_shots, QStringLiteral("shrink-at-play-start-main.png")));
    }
};

int main(int argc, char *argv[])
{
    return runAppTest<TestShrinkWindow>(argc, argv, AppTestProcess{.keyringSuffix = "-shrinkwindow"});
}

#include "tst_shrinkwindow.moc"
