// The volume slider of the main window while its sound server hangs (a PulseAudio of the
// test's own, stopped as a server that no longer answers is), on the app model under Xvfb,
// driven by the mouse and the keys: the window is never held, the slider and the symbol
// follow the person at once, the server ends at the last level set once it answers, and
// the window goes within the server's bound while a write waits; a window opened while the
// server hangs follows the server once it answers. Any QML warning fails the test.
// Screenshots go to $SCREENSHOT_DIR.
#include "../../soundserver.h"
#include "../mainwindowfixture.h"
#include "../qmlwarnings.h"
#include "../quickitems.h"
#include "../uimodelfixture.h"
#include "volumecontrol.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The server's own command-line client, on the server the test's process uses.
std::optional<QString> pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(u"pactl"_s, arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The default sink's level in percent as the server tells it (the louder channel).
std::optional<int> serverLevel()
{
    const std::optional<QString> said = pactl({u"get-sink-volume"_s, u"@DEFAULT_SINK@"_s});
    if (!said)
        return std::nullopt;
    std::optional<int> level;
    for (auto it = QRegularExpression(u"(\\d+)%"_s).globalMatch(*said); it.hasNext();)
        level = std::max(level.value_or(0), it.next().captured(1).toInt());
    return level;
}

// How late a GUI-thread timer comes at worst while it runs: how long the window was held.
class Lateness : public QObject
{
public:
    Lateness()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(10);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            m_worst = std::max(m_worst, m_clock.elapsed() - m_last - m_tick.interval());
            m_last = m_clock.elapsed();
        });
        m_clock.start();
        m_tick.start();
    }
    qint64 worstMs()
    {
        m_tick.stop();
        return m_worst;
    }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

} // namespace

class TestVolumeWindow : public QObject
{
    Q_OBJECT

    QDir m_shots;
    QTemporaryDir m_folder;
    SoundServer m_sound;
    std::unique_ptr<UiModelFixture> m_base;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    QQuickItem *item(const QString &name) const { return findQuickItem(m_window->contentItem(), name); }
    VolumeControl *volume() const
    {
        QQuickItem *button = item(u"volumeButton"_s);
        return button ? button->property("control").value<VolumeControl *>() : nullptr;
    }
    QPoint at(QQuickItem *control, qreal x, qreal y) const { return control->mapToScene(QPointF(x, y)).toPoint(); }
    // The point of the slider's track at that share of it.
    QPoint onTrack(QQuickItem *slider, qreal share) const
    {
        const qreal left = slider->property("leftPadding").toReal();
        const qreal width = slider->property("availableWidth").toReal();
        return at(slider, left + share * width, slider->height() / 2);
    }
    // The volume popover opened by a click on the speaker; its slider, at rest.
    QQuickItem *openSlider()
    {
        QQuickItem *slider = item(u"volumeSlider"_s);
        if (!slider || !slider->isVisible()) {
            QQuickItem *button = item(u"volumeButton"_s);
            if (!button)
                return nullptr;
            QTest::mouseClick(m_window, Qt::LeftButton, {}, at(button, button->width() / 2, button->height() / 2));
            if (!QTest::qWaitFor([&] { return item(u"volumeSlider"_s) && item(u"volumeSlider"_s)->isVisible(); }, 10000))
                return nullptr;
            slider = item(u"volumeSlider"_s);
        }
        return waitAtRest(slider) ? slider : nullptr;
    }
    // What the person sees, the moment it is checked: the slider at the control's level and
    // the speaker's symbol for it.
    bool showsTheLevel(QQuickItem *slider) const
    {
        QQuickItem *symbol = item(u"volumeSymbol"_s);
        return qFuzzyCompare(slider->property("value").toReal() + 1, volume()->level() + 1) && symbol
            && symbol->property("name").toString() == VolumeControl::iconFor(volume()->level(), volume()->muted());
    }
    // Waits for the slider's level to rest long enough to go to the writes.
    bool written() const
    {
        return QTest::qWaitFor([this] { return !volume()->writePending(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(onXcb(), needsXcb);
        QmlWarnings::install();
        m_shots = screenshotFolder();
        QVERIFY2(m_sound.start(m_folder.filePath(u"sound"_s)), "a sound server of the test's own runs");
        // Before anything of the process reaches a sound server.
        qputenv("PULSE_SERVER", m_sound.address().toUtf8());
        QVERIFY(pactl({u"set-sink-volume"_s, u"@DEFAULT_SINK@"_s, u"30%"_s}));
        openMainWindow(m_base, m_engine, m_window, 40, OtherWindows::none);
        QVERIFY(m_window);
        QVERIFY(volume());
        QTRY_COMPARE_WITH_TIMEOUT(volume()->level(), 30.0, 10000);
    }

    void init() { failOnAnyWarning(); }

    void cleanup()
    {
        QVERIFY(m_sound.thaw());
        const QString warnings = QmlWarnings::take();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings));
    }

    void cleanupTestCase() { closeMainWindow(m_base, m_engine); }

    // A click on the track, the arrow keys and a drag of the handle while the server
    // hangs: each movement is written in turn, yet no timer of the window comes late, and
    // what is on screen follows each movement at once. Once the server answers, it ends at
    // the last level.
    void theSliderFollowsWhileTheServerHangs()
    {
        QQuickItem *slider = openSlider();
        QVERIFY(slider);
        QVERIFY(m_sound.freeze());
        Lateness lateness;

        QTest::mouseClick(m_window, Qt::LeftButton, {}, onTrack(slider, 0.7));
        QVERIFY(showsTheLevel(slider));
        QVERIFY(volume()->level() > 60);
        QVERIFY(written());
        QTest::qWait(100); // a hand's time between moves
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Right, Qt::Key_Left}) {
            const double before = volume()->level();
            QTest::keyClick(m_window, key);
            QVERIFY(volume()->level() != before);
            QVERIFY(showsTheLevel(slider));
            QVERIFY(written());
            QTest::qWait(100); // a hand's time between keys
        }
        // A drag of the handle down to a fifth, resting on the way.
        const qreal from = slider->property("visualPosition").toReal();
        QTest::mousePress(m_window, Qt::LeftButton, {}, onTrack(slider, from));
        for (int step = 1; step <= 5; ++step) {
            QTest::mouseMove(m_window, onTrack(slider, from + (0.2 - from) * step / 5));
            QVERIFY(showsTheLevel(slider));
            QTest::qWait(80);
        }
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, onTrack(slider, 0.2));
        QVERIFY(written());
        const int last = VolumeControl::rounded(volume()->level());
        QVERIFY2(last > 10 && last < 30, qPrintable(QString::number(last)));
        const qint64 held = lateness.worstMs();
        qInfo("a GUI-thread timer came at worst %lld ms late", held);
        QVERIFY2(held < 500, qPrintable(u"the window was held %1 ms"_s.arg(held)));

        // The popover as it stands while the server does not answer: the slider and the
        // level where the person left them, no error.
        QVERIFY(showsTheLevel(slider));
        QVERIFY(saveScreenshot(m_window, m_shots, u"volume-server-hangs.png"_s));

        QVERIFY(m_sound.thaw());
        QTRY_VERIFY2_WITH_TIMEOUT(serverLevel() == last,
                                  qPrintable(u"the server's level: %1"_s.arg(serverLevel().value_or(-1))), 30000);
        QCOMPARE(VolumeControl::rounded(volume()->level()), last);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!slider->isVisible());
    }

    // The window opens while the server hangs: the speaker and its slider answer the person
    // at once, and once the server answers, later than a call waits for it, the slider
    // follows the server's level set elsewhere.
    void theWindowOpensWhileTheServerHangs()
    {
        // The window again, on the same library.
        m_engine.reset();
        QVERIFY(m_sound.freeze());
        QElapsedTimer opening;
        opening.start();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_window = loadMainWindow(*m_engine, m_base->model.get());
        QVERIFY(m_window);
        qInfo("the window opened in %lld ms", opening.elapsed());
        QVERIFY(volume());
        Lateness lateness;
        QQuickItem *slider = openSlider();
        QVERIFY(slider);
        QVERIFY(showsTheLevel(slider));
        QTest::qWait(2500); // the server hangs longer than a call waits for it
        const qint64 held = lateness.worstMs();
        qInfo("a GUI-thread timer came at worst %lld ms late", held);
        QVERIFY2(held < 500, qPrintable(u"the window was held %1 ms"_s.arg(held)));
        // The picture once the timer is read: grabbing and saving it holds the GUI thread too.
        QVERIFY(saveScreenshot(m_window, m_shots, u"volume-opened-while-server-hangs.png"_s));

        QVERIFY(m_sound.thaw());
        QVERIFY(pactl({u"set-sink-volume"_s, u"@DEFAULT_SINK@"_s, u"65%"_s}));
        QTRY_COMPARE_WITH_TIMEOUT(volume()->level(), 65.0, 30000);
        QVERIFY(showsTheLevel(slider));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!slider->isVisible());
    }

    // The window goes (as at a quit) while a write waits on the server that hangs and more
    // wait behind it: it is gone within the server's bound (2 s), with room for a busy
    // machine, not after every write asked.
    void theWindowGoesWhileAWriteWaits()
    {
        QQuickItem *slider = openSlider();
        QVERIFY(slider);
        QVERIFY(m_sound.freeze());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, onTrack(slider, 0.5));
        QVERIFY(written());
        QTest::qWait(300); // a hand's time between moves
        QTest::keyClick(m_window, Qt::Key_Left);
        QVERIFY(written());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QElapsedTimer gone;
        gone.start();
        closeMainWindow(m_base, m_engine);
        qInfo("the window went after %lld ms", gone.elapsed());
        QVERIFY2(gone.elapsed() < 5000, qPrintable(u"the window went after %1 ms"_s.arg(gone.elapsed())));
    }
};

int main(int argc, char *argv[])
{
    return runWindowTest<TestVolumeWindow>(argc, argv, u"tst_volumewindow"_s, true);
}

#include "tst_volumewindow.moc"
