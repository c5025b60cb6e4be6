// The times that count while a song plays, in the interface font, whose own digits differ
// in width: the mini player's "3:08 / 4:20" beside its position bar, the main window's
// elapsed time and length around the scrubber, and the start pill's countdown. At every
// count of the same pattern they keep their width, and the bar's end and the scrubber stay
// where they are. The main window and the mini player on the app model with the player
// stand-in in the process, under Xvfb with OpenGL; screenshots in $SCREENSHOT_DIR; any
// warning fails.
#include "../columnfixture.h"
#include "../quickitems.h"
#include "../uimodelfixture.h"

#include "queueengine.h"
#include "scenes.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

class TestTimeTexts : public QObject
{
    Q_OBJECT

    // Where the counting parts lie, in their windows.
    struct Layout
    {
        QString text;
        qreal miniTimeLeft = 0;
        qreal miniTimeWidth = 0;
        qreal miniBarRight = 0;
        qreal elapsedLeft = 0;
        qreal elapsedWidth = 0;
        qreal scrubberLeft = 0;
        qreal scrubberRight = 0;
        qreal lengthLeft = 0;
        qreal lengthWidth = 0;
    };

    QDir m_shots;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<ColumnFixture> m_songs;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QString m_song;

    AppModel &model() const { return *m_base->model; }
    static QQuickWindow *mini() { return qobject_cast<QQuickWindow *>(Scenes::shared().window(QStringLiteral("mini"))); }
    static QRectF sceneRect(const QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }
    QQuickItem *item(QQuickWindow *window, const QString &name) const { return findQuickItem(window->contentItem(), name); }
    // Two frames drawn in each window: what changed before is laid out (rows place their
    // children, and take their size, when a frame is prepared).
    static bool framesDrawn(const QList<QQuickWindow *> &windows)
    {
        QObject context;
        QList<int> frames(windows.size(), 0);
        for (qsizetype i = 0; i < windows.size(); ++i) {
            QObject::connect(windows[i], &QQuickWindow::frameSwapped, &context, [&frames, i] { ++frames[i]; },
                             Qt::QueuedConnection);
        }
        return QTest::qWaitFor([&] {
            for (qsizetype i = 0; i < windows.size(); ++i)
                windows[i]->update();
            return std::all_of(frames.cbegin(), frames.cend(), [](int n) { return n >= 2; });
        }, 10000);
    }
    // The player paused at `position` in a song `duration` seconds long, and the model told.
    void showTime(double position, double duration)
    {
        m_base->standIn->withModel([&](PlayerModel &player) {
            // Paused first: a shorter song would have ended while it played.
            player.pause();
            player.libraryTrack(m_song)->duration = duration;
            player.setPlayerPosition(position);
        });
        QCoro::waitFor(model().refreshPosition(0));
    }
    // The layout once the texts show `text`.
    Layout layoutShowing(const QString &text)
    {
        Layout at;
        QQuickItem *time = item(mini(), QStringLiteral("miniTime"));
        QQuickItem *bar = item(mini(), QStringLiteral("miniPositionBar"));
        QQuickItem *elapsed = item(m_window, QStringLiteral("elapsed"));
        QQuickItem *scrubber = item(m_window, QStringLiteral("scrubber"));
        QQuickItem *length = item(m_window, QStringLiteral("length"));
        if (!time || !bar || !elapsed || !scrubber || !length)
            return at;
        if (!QTest::qWaitFor([&] { return time->property("text").toString() == text; }, 10000)
            || !framesDrawn({mini(), m_window})) {
            at.text = QStringLiteral("(showing \"%1\")").arg(time->property("text").toString());
            return at;
        }
        at.text = time->property("text").toString();
        at.miniTimeLeft = sceneRect(time).left();
        at.miniTimeWidth = time->width();
        at.miniBarRight = sceneRect(bar).right();
        at.elapsedLeft = sceneRect(elapsed).left();
        at.elapsedWidth = elapsed->implicitWidth();
        at.scrubberLeft = sceneRect(scrubber).left();
        at.scrubberRight = sceneRect(scrubber).right();
        at.lengthLeft = sceneRect(length).left();
        at.lengthWidth = length->implicitWidth();
        return at;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        m_shots = screenshotFolder();
        m_base = std::make_unique<UiModelFixture>(400);
        QVERIFY(m_base->load());
        m_songs = std::make_unique<ColumnFixture>(*m_base);
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_window);
        Scenes::shared().setUp(m_engine.get(), m_base->model.get());
        m_song = m_songs->songID(10);
        m_songs->play(10);
        QVERIFY(Scenes::shared().open(QStringLiteral("mini")));
        QTRY_VERIFY_WITH_TIMEOUT(mini() && mini()->isVisible(), 20000);
        QVERIFY(QTest::qWaitForWindowExposed(mini()));
        QTRY_VERIFY(item(mini(), QStringLiteral("miniTime")));
    }

    void init() { failOnAnyWarning(); }

    void cleanupTestCase()
    {
        if (QWindow *w = mini())
            w->close();
        Scenes::shared().setUp(nullptr, nullptr);
        m_engine.reset();
        m_songs.reset();
        m_base.reset();
    }

    // At each count the times keep the width they have at 0:00 / 0:00, so the mini
    // player's bar ends where it did, and the main window's scrubber lies where it did.
    void timesHoldStill_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("0:00 / 4:20") << 0.0 << 260.0 << "0:00 / 4:20";
        QTest::newRow("1:11 / 4:20") << 71.4 << 260.0 << "1:11 / 4:20";
        QTest::newRow("3:08 / 4:20") << 188.0 << 260.0 << "3:08 / 4:20";
        QTest::newRow("4:19 / 4:20") << 259.9 << 260.0 << "4:19 / 4:20";
        QTest::newRow("5:55 / 7:47") << 355.0 << 467.0 << "5:55 / 7:47";
        QTest::newRow("2:36 / 6:18") << 156.0 << 378.0 << "2:36 / 6:18";
        QTest::newRow("9:59 / 9:59") << 599.0 << 599.5 << "9:59 / 9:59";
    }
    void timesHoldStill()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(QString, text);
        showTime(0, 0.5);
        const Layout zero = layoutShowing(QStringLiteral("0:00 / 0:00"));
        QCOMPARE(zero.text, QStringLiteral("0:00 / 0:00"));
        showTime(position, duration);
        const Layout now = layoutShowing(text);
        QCOMPARE(now.text, text);
        QCOMPARE(now.miniTimeWidth, zero.miniTimeWidth);
        QCOMPARE(now.miniTimeLeft, zero.miniTimeLeft);
        QCOMPARE(now.miniBarRight, zero.miniBarRight);
        QCOMPARE(now.elapsedWidth, zero.elapsedWidth);
        QCOMPARE(now.lengthWidth, zero.lengthWidth);
        QCOMPARE(now.scrubberLeft, zero.scrubberLeft);
        QCOMPARE(now.scrubberRight, zero.scrubberRight);
        // All of the time inside the mini player.
        QVERIFY(now.miniTimeLeft + now.miniTimeWidth <= mini()->width() + 0.5);
        if (text == QLatin1String("1:11 / 4:20") || text == QLatin1String("3:08 / 4:20")) {
            const QString name = QString(text).replace(QLatin1Char(':'), QLatin1Char('-')).remove(QLatin1Char(' ')).replace(QLatin1Char('/'), QLatin1Char('_'));
            QVERIFY(saveScreenshot(mini(), m_shots, QStringLiteral("time-mini-%1.png").arg(name)));
            QVERIFY(saveScreenshot(m_window, m_shots, QStringLiteral("time-main-%1.png").arg(name)));
        }
    }

    // The start pill counting down to the end of the song the player plays ("In 3:19"):
    // through every digit in the last place, its text keeps its width and its place.
    void countdownHoldsStill()
    {
        m_base->standIn->withModel([&](PlayerModel &player) {
            player.libraryTrack(m_song)->duration = 260;
            player.setPlayerPosition(20);
            player.play();
        });
        m_songs->followPlayer();
        QCoro::waitFor(model().refreshPosition(0));
        QueueEngine *engine = model().engine();
        engine->runChained([engine] { return engine->start({}, false); });
        QTRY_VERIFY_WITH_TIMEOUT(engine->waitingToStart() && engine->startsAt().isValid(), 20000);
        QQuickItem *title = item(m_window, QStringLiteral("startTitle"));
        QVERIFY(title);
        // Read as each frame is prepared, once it is laid out and before it is drawn: every
        // count the window shows, however slowly the machine draws.
        struct Seen
        {
            QString text;
            qreal left = 0;
            qreal width = 0;
        };
        QList<Seen> seen;
        QMutex seenLock;
        const QMetaObject::Connection reading = connect(
            m_window, &QQuickWindow::beforeSynchronizing, this,
            [&] {
                const QMutexLocker locker(&seenLock);
                seen.append({title->property("text").toString(), sceneRect(title).left(), title->implicitWidth()});
            },
            Qt::DirectConnection);
        const auto stopReading = qScopeGuard([&] { disconnect(reading); });
        QTimer frames;
        connect(&frames, &QTimer::timeout, m_window, &QQuickWindow::update);
        frames.start(50);
        const QRegularExpression countdown(QStringLiteral("^In \\d:\\d\\d$"));
        const auto lastDigits = [&] {
            const QMutexLocker locker(&seenLock);
            QSet<QChar> digits;
            for (const Seen &s : std::as_const(seen)) {
                if (countdown.match(s.text).hasMatch())
                    digits.insert(s.text.back());
            }
            return digits.size();
        };
        QTRY_COMPARE_WITH_TIMEOUT(lastDigits(), 10, 60000);
        frames.stop();
        disconnect(reading);
        engine->cancelStart();
        QVERIFY(saveScreenshot(m_window, m_shots, QStringLiteral("time-start-pill.png")));
        std::optional<Seen> first;
        for (const Seen &s : std::as_const(seen)) {
            if (!countdown.match(s.text).hasMatch())
                continue;
            if (!first)
                first = s;
            QVERIFY2(s.left == first->left && s.width == first->width,
                     qPrintable(QStringLiteral("\"%1\" at %2, %3 wide; \"%4\" at %5, %6 wide")
                                    .arg(s.text).arg(s.left).arg(s.width).arg(first->text).arg(first->left).arg(first->width)));
        }
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestTimeTexts>(argc, argv, QStringLiteral("TavorinTimeTest"));
}

#include "tst_timetexts.moc"
