// The main window left alone while Music plays, under Xvfb with OpenGL (through Mesa's
// software rasteriser here): the frames it draws in seconds of playing stay within what
// the decorations' pace allows (a few a second where no GPU draws), while the Guru badge's
// aurora still turns with the clock and the backdrop's glow and texts still drift with it;
// paused, the backdrop stands and the aurora turns on; with the desktop's reduce-motion
// switch on (a settings portal of the test's own), both stand. Pictures of the window and
// the badge at two moments go to $SCREENSHOT_DIR; any warning fails.
#include "columnfixture.h"
#include "fakesettingsportal.h"
#include "mainwindowfixture.h"
#include "motion.h"
#include "qmlwarnings.h"
#include "quickitems.h"
#include "transporttimeline.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QElapsedTimer>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

class TestRestingWindow : public QObject
{
    Q_OBJECT

    QDir m_shots;
    PrivateBus m_bus;
    std::unique_ptr<FakeSettingsPortal> m_portal;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<ColumnFixture> m_songs;
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const QString &name) const { return findQuickItem(m_window->contentItem(), name); }
    static double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }
    // How far `angle` lies behind `ahead`, in degrees from 0 to 360.
    static double behind(double angle, double ahead) { return std::fmod(std::fmod(ahead - angle, 360.0) + 360.0, 360.0); }
    QImage badgePicture() const
    {
        QQuickItem *badge = item(u"guruStarBadge"_s);
        const QRect area = badge->mapRectToScene(QRectF(0, 0, badge->width(), badge->height())).toRect();
        const QImage image = m_window->grabWindow().copy(area);
        return image.scaled(image.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        // The desktop's settings come from a portal on the test's own bus, which starts
        // with none: motion is not reduced.
        const QString problem = m_bus.start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        DesktopMotion::followBus(m_bus.connect());
        QTRY_VERIFY(DesktopMotion::shared().answered());
        QVERIFY(!DesktopMotion::shared().reduced());
        openMainWindow(m_base, m_engine, m_window, 400, OtherWindows::none);
        QVERIFY(m_window);
        m_songs = std::make_unique<ColumnFixture>(*m_base);
        m_songs->play(0);
        QTRY_VERIFY(item(u"guruStarBadge"_s) && item(u"guruStarBadge"_s)->isVisible());
        // Large enough for the backdrop to show between the panels.
        m_window->resize(1920, 1080);
        QTRY_VERIFY(item(u"artworkGlow"_s) && item(u"artworkGlow"_s)->height() > 80);
    }

    void cleanup()
    {
        const QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }

    void cleanupTestCase()
    {
        m_songs.reset();
        closeMainWindow(m_base, m_engine);
        if (m_portal)
            m_portal->stop();
    }

    // Seconds of the window left alone in each state: the frames drawn, the aurora's angle
    // against the clock, the backdrop's clock against the wall's.
    void fewFramesWhileTheDecorationsMove_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<bool>("auroraTurns");
        QTest::addColumn<bool>("backdropMoves");
        QTest::newRow("playing, aurora") << u"aurora"_s << true << false << true << true;
        QTest::newRow("playing, orb") << u"orb"_s << true << false << false << true;
        QTest::newRow("paused, aurora") << u"aurora"_s << false << false << true << false;
        QTest::newRow("playing, the desktop reduces motion") << u"aurora"_s << true << true << false << false;
    }
    void fewFramesWhileTheDecorationsMove()
    {
        QFETCH(QString, style);
        QFETCH(bool, playing);
        QFETCH(bool, reduced);
        QFETCH(bool, auroraTurns);
        QFETCH(bool, backdropMoves);
        QQuickItem *badge = item(u"guruStarBadge"_s);
        QQuickItem *glow = item(u"artworkGlow"_s);
        QVERIFY(badge && glow);
        badge->setProperty("style", style);
        if (playing != model().isPlaying()) {
            if (playing) {
                m_songs->play(0);
            } else {
                m_base->standIn->withModel([](PlayerModel &player) { player.pause(); });
                QCoro::waitFor(model().nowPlayingChanged(NowPlayingInfo{m_songs->songID(0), {}, {}, {}, u"Paused"_s}));
            }
        }
        QTRY_COMPARE(glow->property("backdrop").value<QObject *>()->property("playing").toBool(), playing);
        if (reduced != DesktopMotion::shared().reduced()) {
            if (!m_portal) {
                m_portal = std::make_unique<FakeSettingsPortal>(m_bus.address());
                QVERIFY(m_portal->publish());
            }
            QVERIFY(m_portal->change(DesktopMotion::appearance, DesktopMotion::reducedMotionKey, reduced ? 1u : 0u));
            QTRY_COMPARE(DesktopMotion::shared().reduced(), reduced);
        }
        QQuickItem *aurora = item(u"aurora"_s);
        QVERIFY(aurora);
        QCOMPARE(aurora->isVisible(), style == u"aurora");
        QTRY_COMPARE(badge->property("reduceMotion").toBool(), reduced);

        // The changes above drawn and done with.
        QTest::qWait(1000);
        QAtomicInt frames;
        const QMetaObject::Connection counting = connect(
            m_window, &QQuickWindow::frameSwapped, m_window, [&frames] { frames.fetchAndAddRelaxed(1); },
            Qt::DirectConnection);
        const double angleBefore = badge->property("auroraAngle").toDouble();
        const double tBefore = glow->property("t").toDouble();
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u", "_s, u"-"_s).replace(u' ', u'-');
        QVERIFY(saveImage(badgePicture(), m_shots, u"resting-badge-"_s + name + u"-1-zoom.png"_s));
        QElapsedTimer wall;
        wall.start();
        // The window left alone for a while: what it draws meanwhile is what is measured.
        QTest::qWait(6000);
        const double seconds = double(wall.elapsed()) / 1000.0;
        const double angleAfter = badge->property("auroraAngle").toDouble();
        const double clockAfter = nowSeconds();
        const double tAfter = glow->property("t").toDouble();
        const int drawn = frames.loadRelaxed();
        disconnect(counting);
        QVERIFY(saveImage(badgePicture(), m_shots, u"resting-badge-"_s + name + u"-2-zoom.png"_s));
        QVERIFY(saveScreenshot(m_window, m_shots, u"resting-window-"_s + name + u".png"_s));

        // A step of the decorations a frame, the transport's time changing in a step's frame
        // (or once a second where nothing else moves); a little room for anything else.
        const int interval = Motion::ambientInterval();
        const bool moving = !reduced && (auroraTurns || backdropMoves || style == u"aurora");
        const double pace = moving ? 1000.0 / interval : playing ? 1.0 : 0.0;
        const double allowed = seconds * (pace + 0.25) + 2;
        QVERIFY2(drawn <= allowed, qPrintable(u"%1 frames in %2 s, at most %3 allowed (steps of %4 ms)"_s.arg(drawn)
                                                  .arg(seconds, 0, 'f', 1)
                                                  .arg(allowed, 0, 'f', 0)
                                                  .arg(interval)));
        qInfo("%d frames in %.1f s", drawn, seconds);

        // The aurora shows the clock's angle of a recent step (30 degrees a second), and
        // turned as far as the clock did; with reduce motion it stands.
        const double lag = 30.0 * (double(interval) / 1000.0 + 1.0); // a step, and a busy machine's delay
        if (auroraTurns) {
            const double late = behind(angleAfter, std::fmod(clockAfter, 12.0) * 30.0);
            QVERIFY2(late <= lag, qPrintable(u"the aurora stands %1 degrees behind the clock"_s.arg(late)));
            const double turned = std::fmod(angleAfter - angleBefore + 360.0, 360.0);
            const double expected = std::fmod(seconds * 30.0, 360.0);
            QVERIFY2(behind(turned, expected) <= lag || behind(expected, turned) <= lag,
                     qPrintable(u"turned %1 degrees in %2 s"_s.arg(turned).arg(seconds)));
        } else if (style == u"aurora") {
            QCOMPARE(angleAfter, angleBefore);
        }
        // The backdrop's clock moves as the wall's (at the default speed), or stands.
        if (backdropMoves)
            QVERIFY2(std::abs((tAfter - tBefore) - seconds) <= double(interval) / 1000.0 + 1.0,
                     qPrintable(u"the backdrop's clock moved %1 s in %2 s"_s.arg(tAfter - tBefore).arg(seconds)));
        else
            QCOMPARE(tAfter, tBefore);
    }

    // The elapsed time while playing, read every few milliseconds: never ahead of the song,
    // behind it by at most a step of the decorations' pace (and a busy machine's delay),
    // its changes landing on those steps; right again at once after a seek, and held while
    // paused.
    void theTimeKeepsToTheSteps()
    {
        QQuickItem *elapsed = item(u"elapsed"_s);
        QVERIFY(elapsed);
        const auto shown = [&] {
            const QStringList parts = elapsed->property("text").toString().split(u':');
            return parts.size() == 2 ? parts[0].toInt() * 60 + parts[1].toInt() : -1;
        };
        if (!model().isPlaying())
            m_songs->play(0);
        QTRY_VERIFY(model().isPlaying());
        const int interval = Motion::ambientInterval();
        const double slack = 0.25; // a busy machine's delay
        // A seek now and then, the time right at once each time.
        for (const double to : {30.4, 95.95, 12.0}) {
            model().seek(to);
            QTRY_COMPARE(shown(), int(std::floor(model().positionNow())));
            QElapsedTimer watch;
            watch.start();
            int changes = 0;
            int last = shown();
            int offGrid = 0;
            // Where each change of the text falls, taken as the timeline tells it.
            auto *timeline = item(u"transportBar"_s)->property("timeline").value<TransportTimeline *>();
            QVERIFY(timeline);
            const QMetaObject::Connection watching = connect(timeline, &TransportTimeline::changed, this, [&] {
                const int now = shown();
                if (now == last)
                    return;
                ++changes;
                const qint64 wall = QDateTime::currentMSecsSinceEpoch();
                if (wall - Motion::stepAtOrAfter(wall - interval + 1) > 60)
                    ++offGrid;
                last = now;
            });
            while (watch.elapsed() < 3500) {
                const double position = model().positionNow();
                const int now = shown();
                QVERIFY2(now <= int(std::floor(position)),
                         qPrintable(u"%1 s shown at %2 s of the song"_s.arg(now).arg(position, 0, 'f', 3)));
                const double late = position - (now + 1);
                QVERIFY2(late <= double(interval) / 1000.0 + slack,
                         qPrintable(u"%1 s shown at %2 s of the song: %3 s late (steps of %4 ms)"_s.arg(now)
                                        .arg(position, 0, 'f', 3)
                                        .arg(late, 0, 'f', 3)
                                        .arg(interval)));
                QTest::qWait(5);
            }
            disconnect(watching);
            QVERIFY2(changes >= 2, qPrintable(u"%1 changes in 3.5 s"_s.arg(changes)));
            // Most changes land on a step; a busy moment may delay one.
            QVERIFY2(offGrid * 2 < changes, qPrintable(u"%1 of %2 changes off the steps"_s.arg(offGrid).arg(changes)));
        }
        // Paused: the time holds.
        const double pausedAt = model().positionNow();
        m_base->standIn->withModel([](PlayerModel &player) { player.pause(); });
        QCoro::waitFor(model().nowPlayingChanged(NowPlayingInfo{m_songs->songID(0), {}, {}, {}, u"Paused"_s}));
        QTRY_VERIFY(!model().isPlaying());
        // The player's own position at the pause told (it may come a moment after the pause).
        QTRY_VERIFY(std::abs(model().positionNow() - pausedAt) < 1.0);
        QTRY_COMPARE(shown(), int(std::floor(model().positionNow())));
        const QString held = elapsed->property("text").toString();
        QTest::qWait(2500);
        QCOMPARE(elapsed->property("text").toString(), held);
        QVERIFY(saveScreenshot(m_window, m_shots, u"resting-window-time-paused.png"_s));
        m_songs->play(0);
        QTRY_VERIFY(model().isPlaying());
    }

    // Where a software rasteriser draws, the large panels that rarely change are kept as
    // pictures, so a step of the decorations does not draw them again: the This-song and
    // What-to-play panels, Up Next's rows, the header's groups around the transport. Kept,
    // they look as they do drawn directly: the same pixels (a rounding step apart at most),
    // none moved or blurred.
    void stillPanelsLookTheSameKept()
    {
        if (!Motion::keepsStillPanels())
            QSKIP("a GPU draws this window: every panel is drawn directly");
        QList<QQuickItem *> kept;
        for (const QString &name : {u"thisSongPanel"_s, u"filterPanel"_s, u"upNextRows"_s, u"headerLeading"_s,
                                    u"headerMatches"_s, u"headerTrailing"_s}) {
            QQuickItem *panel = item(name);
            QVERIFY2(panel, qPrintable(name));
            QVERIFY2(QQmlProperty::read(panel, u"layer.enabled"_s).toBool(), qPrintable(name + u" is drawn anew each frame"_s));
            kept.append(panel);
        }
        const auto pictures = [&] {
            // Grabbing draws the window as it stands now, layers made or dropped included.
            const QImage window = m_window->grabWindow();
            QList<QImage> parts;
            for (QQuickItem *at : std::as_const(kept)) {
                const QRectF area = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
                parts.append(window.copy(area.toAlignedRect().intersected(window.rect())));
            }
            return std::pair{window, parts};
        };
        const auto [keptWindow, keptParts] = pictures();
        for (QQuickItem *at : std::as_const(kept))
            QQmlProperty::write(at, u"layer.enabled"_s, false);
        const auto [drawnWindow, drawnParts] = pictures();
        for (QQuickItem *at : std::as_const(kept))
            QQmlProperty::write(at, u"layer.enabled"_s, true);
        QVERIFY(saveImage(keptWindow, m_shots, u"resting-window-panels-kept.png"_s));
        QVERIFY(saveImage(drawnWindow, m_shots, u"resting-window-panels-drawn.png"_s));
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const QImage &a = keptParts[i];
            const QImage &b = drawnParts[i];
            QCOMPARE(a.size(), b.size());
            int differing = 0;
            QString first;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    // A translucent edge blended twice may round a channel one step
                    // the other way.
                    const QRgb p = a.pixel(x, y);
                    const QRgb q = b.pixel(x, y);
                    if (std::abs(qRed(p) - qRed(q)) <= 2 && std::abs(qGreen(p) - qGreen(q)) <= 2
                        && std::abs(qBlue(p) - qBlue(q)) <= 2)
                        continue;
                    if (differing++ == 0)
                        first = u"first at %1,%2: %3 kept, %4 drawn"_s.arg(x)
                                    .arg(y)
                                    .arg(QColor(a.pixel(x, y)).name(), QColor(b.pixel(x, y)).name());
                }
            }
            QVERIFY2(differing == 0, qPrintable(u"%1 (%2): %3 of %4 pixels differ, %5"_s
                                                    .arg(kept[i]->objectName(), QString::fromLatin1(kept[i]->metaObject()->className()))
                                                    .arg(differing)
                                                    .arg(a.width() * a.height())
                                                    .arg(first)));
        }
    }

private:
    AppModel &model() const { return *m_base->model; }
};

int main(int argc, char *argv[]) { return runWindowTest<TestRestingWindow>(argc, argv, u"Tavorin"_s); }
#include "tst_restingwindow.moc"
