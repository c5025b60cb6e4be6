// The app shell's rules that a property can tell: the start pill, the transport bar's
// times and scrubbing, the volume button's debounce and echo guard, the window frame,
// the status capsule, the menus, the year questions, the removal confirmation, the
// backdrop's settings and the artwork's colours.
#include "artworkcolours.h"
#include "backdrop.h"
#include "backdropsettings.h"
#include "capsulelooks.h"
#include "featureusage.h"
#include "helptopic.h"
#include "mainviewstate.h"
#include "menucommands.h"
#include "menuwindow.h"
#include "playermodel.h"
#include "qtfalsealarm.h"
#include "releasemarker.h"
#include "removalconfirmation.h"
#include "startcontrol.h"
#include "theme.h"
#include "transporttimeline.h"
#include "uimodelfixture.h"
#include "volumecontrol.h"
#include "windowframesaver.h"
#include "yearquestionsheet.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QKeySequence>
#include <QMutex>
#include <QPainter>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <atomic>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using Kind = QueueEngine::StatusKind;
using State = StartControl::State;
using OptRect = std::optional<QRect>;
// Checks the shell's rules, many of them as static functions called with plain values from data
// tables and the others on live objects, often over a UiModelFixture. A slot ending in _data fills
// the rows, and the slot of the same name fetches and checks them one row at a time; the types
// declared here as metatypes are those the rows may hold. initTestCase moves the settings to a
// temporary folder and init() empties them before each run, so no stored value passes from one
// test to the next. Usage counters are compared with a count taken beforehand, and VolumeOutput
// plays the sound server.
Q_DECLARE_METATYPE(QueueEngine::Status)
Q_DECLARE_METATYPE(StartControl::State)
Q_DECLARE_METATYPE(std::optional<QRect>)
Q_DECLARE_METATYPE(WindowFrameSaver::DoubleClick)

namespace {

// The volume button's output: the writes as they reach it, on the writes' thread. While
// `hung`, each write is held until let go or for `holdMs`, as a sound server that answers
// nothing holds it until its bound.
struct VolumeOutput
{
    // Guards writes and started, which the writes' thread changes while the test reads them.
    QMutex mutex;
    QStringList writes;
    // Counts writes as they begin, also those that are held or given up, so a test can tell a
    // write that was tried from one that got through.
    int started = 0;
    int uses = 0; // on the GUI thread
    // The clock handed to the control, in milliseconds. Tests move it by hand, so they can step
    // past the echo guard's time without waiting for it.
    qint64 now = 10'000;
    // Atomic because the test changes it while the writes' thread may be reading it.
    std::atomic<bool> hung = false;
    QSemaphore letGo;
    static constexpr int holdMs = 3000;

    // False when the hold ran out: the server did not answer.
    bool write(const QString &what)
    {
        {
            // Counted before the hold and under a lock of its own. If the mutex stayed locked
            // during the hold, written() and startedCount() would wait too, and the test with
            // them.
            QMutexLocker lock(&mutex);
            ++started;
        }
        // Waits for a permit from answer() for at most holdMs. When none comes, the write is
        // reported as failed and is not recorded.
        if (hung.load() && !letGo.tryAcquire(1, holdMs))
            return false;
        QMutexLocker lock(&mutex);
        writes << what;
        return true;
    }
    VolumeControl::Output output()
    {
        // In this order: write a level, write the mute, count a use, tell the time. The first two
        // pass on the result of write(), which is how the control learns that a write has failed.
        return {[this](int v) { return write(u"volume %1"_s.arg(v)); },
                [this](bool m) { return write(m ? u"mute"_s : u"unmute"_s); }, [this] { ++uses; },
                [this] { return now; }};
    }
    QStringList written()
    {
        // Returns a copy taken under the lock, so the caller can compare it while further writes
        // arrive.
        QMutexLocker lock(&mutex);
        return writes;
    }
    int startedCount()
    {
        QMutexLocker lock(&mutex);
        return started;
    }
    void answer()
    {
        // Cleared first, so writes that begin from now on are not held. The 100 permits then free
        // the write being held and leave plenty for any that had already seen the flag as true.
        hung = false;
        letGo.release(100);
    }
};

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private:
    // The shares should add up to 24, because a new QImage is not cleared and an uncovered column
    // would hold arbitrary pixels.
    static QImage filled(const QList<std::pair<QColor, int>> &bands)
    {
        // Vertical bands of colours, each given as a share of 24 columns.
        QImage image(48, 48, QImage::Format_RGB32);
        QPainter painter(&image);
        int x = 0;
        for (const auto &[colour, columns] : bands) {
            // Each share is 2 pixels wide: {blue 16, green 8} paints blue over x 0 to 31 and green
            // over x 32 to 47.
            painter.fillRect(QRect(x * 2, 0, columns * 2, 48), colour);
            x += columns;
        }
        return image;
    }

    // Makes a new status on each call; the capsule test relies on two of them with the same kind
    // still being told apart.
    AppStatus statusWith(AppStatus::Kind kind, const QStringList &added = {})
    {
        AppStatus s = AppStatus::make(kind, QStringLiteral("Title"));
        s.addedToLibrary = added;
        return s;
    }

private slots:
    void initTestCase()
    {
        // Without the temporary folder the tests would read, clear and write settings elsewhere,
        // so this check stands first.
        QVERIFY(m_settingsDir.isValid());
        // Format and path must be set before the first QSettings object is made, as they apply
        // only to objects made afterwards.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    // Qt Test calls this before each test function and before each row of a data table, so rows
    // cannot influence one another through the settings.
    void init() { QSettings().clear(); }

    // ---- Start control.

    void startState_data()
    {
        // The rows are chosen for precedence. Waiting wins even while the engine runs; standing
        // by, running and failed each win over an offer to resume; only an idle engine lets the
        // offer decide between resume and start.
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<QueueEngine::Status>("status");
        QTest::addColumn<bool>("offer");
        QTest::addColumn<State>("expected");
        QTest::newRow("waiting wins over running") << true << QueueEngine::Status::running() << false << State::waiting;
        QTest::newRow("standing by") << false << QueueEngine::Status::standingBy() << true << State::standby;
        QTest::newRow("running") << false << QueueEngine::Status::running() << true << State::feeding;
        QTest::newRow("failed") << false << QueueEngine::Status::failed(QStringLiteral("x")) << true << State::failed;
        QTest::newRow("idle with an offer") << false << QueueEngine::Status::idle() << true << State::resume;
        QTest::newRow("idle") << false << QueueEngine::Status::idle() << false << State::start;
    }
    void startState()
    {
        QFETCH(bool, waiting);
        QFETCH(QueueEngine::Status, status);
        QFETCH(bool, offer);
        QFETCH(State, expected);
        QCOMPARE(StartControl::stateFor(waiting, status, offer), expected);
    }

    void countdown_data()
    {
        // The smallest qint64 stands for "no target time", since a table column cannot leave a
        // number out.
        QTest::addColumn<qint64>("leftMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("no target") << std::numeric_limits<qint64>::min() << QStringLiteral("After song");
        QTest::newRow("in the past") << qint64(-5000) << QStringLiteral("In 0:00");
        // Rounds to the nearest second: 61.5 s becomes 62 s, written 1:02, while 59.4 s becomes
        // 0:59. Minutes are not carried into hours, so 3725 s reads 62:05.
        QTest::newRow("61.5 s rounds up") << qint64(61500) << QStringLiteral("In 1:02");
        QTest::newRow("59.4 s rounds down") << qint64(59400) << QStringLiteral("In 0:59");
        QTest::newRow("no hours") << qint64(3725000) << QStringLiteral("In 62:05");
    }
    void countdown()
    {
        QFETCH(qint64, leftMs);
        QFETCH(QString, text);
        // A fixed moment passed in as the present, so the result does not depend on when the test
        // runs.
        const QDateTime now(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        const auto at = leftMs == std::numeric_limits<qint64>::min() ? std::nullopt
                                                                     : std::optional<QDateTime>(now.addMSecs(leftMs));
        QCOMPARE(StartControl::countdownText(at, now), text);
    }

    void resumeText()
    {
        // In local time, since the offer names the hour as the user's clock showed it.
        const QDateTime saved(QDate(2026, 1, 1), QTime(21, 5), Qt::LocalTime);
        const QString tail = QStringLiteral(". If Music is playing something, Tavorin waits for that song to end. "
                                            "Right-click \u203a Start Fresh for a new list from your filters.");
        // The German locale gives a 24-hour time, and the number of songs stays 1234 without a
        // thousands separator.
        QCOMPARE(StartControl::resumeOfferText({1234, saved, std::nullopt}, QLocale(QLocale::German)),
                 QStringLiteral("Carry on with the 1234 songs you had queued at 21:05") + tail);
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // Only the start is fixed here. What follows 9:05 comes from the locale data of the Qt in
        // use, so the expected sentence below takes the time from the same locale.
        QVERIFY(us.toString(saved.time(), QLocale::ShortFormat).startsWith(QStringLiteral("9:05")));
        QCOMPARE(StartControl::resumeOfferText({12, saved, QStringLiteral("Guru: Blue")}, us),
                 QStringLiteral("Carry on with the 12 songs you had queued at ") + us.toString(saved.time(), QLocale::ShortFormat)
                     + QStringLiteral(" (Guru: Blue)") + tail);
    }

    void startControlOnTheModel()
    {
        // The fixture is built but not yet loaded, which is the state the first checks need.
        UiModelFixture fixture(300);
        StartControl control;
        control.setAppModel(fixture.model.get());
        // Before the first load: Start, blocked.
        QCOMPARE(control.stateName(), QStringLiteral("start"));
        QVERIFY(!control.isEnabled());
        QVERIFY(control.loading());
        QVERIFY(fixture.load());
        // The checks that follow read what refresh() took from the model, so it has to come after
        // load().
        control.refresh();
        QVERIFY(control.isEnabled());
        QCOMPARE(control.title(), QStringLiteral("Start"));
        QCOMPARE(control.symbol(), QStringLiteral("play.fill"));
        QCOMPARE(control.fillColour(), Theme::blue());
        QVERIFY(control.menuItems().isEmpty());
        // No song matches: Start is disabled.
        FilterState none;
        // Asks for songs that are both favourite and disliked, the pair least likely to have a
        // match.
        none.favorite = TriState::include;
        none.disliked = TriState::include;
        fixture.model->setFilter(none);
        control.refresh();
        // The demo library may still hold such a song, so the button is checked only when the
        // count really is zero.
        if (fixture.model->engine()->matchCount() == 0)
            QVERIFY(!control.isEnabled());
        // Cancel Start without a pending start logs nothing.
        const int lines = int(fixture.model->engine()->log().size());
        control.choose(QStringLiteral("Cancel Start"));
        QCOMPARE(int(fixture.model->engine()->log().size()), lines);
    }

    // ---- Transport bar.

    void timeText_data()
    {
        // Cuts the fraction off where the countdown rounds it: 59.9 s stays 0:59. Minutes run on
        // past 59, so 4500 s reads 75:00, and a value that is not a number reads as 0:00.
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0:00");
        QTest::newRow("59.9 rounds down") << 59.9 << QStringLiteral("0:59");
        QTest::newRow("over an hour") << 3725.0 << QStringLiteral("62:05");
        QTest::newRow("75 minutes") << 4500.0 << QStringLiteral("75:00");
        QTest::newRow("not a number") << std::nan("") << QStringLiteral("0:00");
    }
    void timeText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(TransportTimeline::timeText(seconds), text);
    }

    void scrub_data()
    {
        // The position is the share of the width times the duration, kept within the song: 50 /
        // 200 * 240 = 60, while x 500 gives 240 and x -20 gives 0. A bar without width gives 0
        // instead of a division by zero, and a duration of 0 gives no position at all.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("expected"); // -1: no scrub
        QTest::newRow("middle") << 50.0 << 200.0 << 240.0 << 60.0;
        QTest::newRow("beyond the right end") << 500.0 << 200.0 << 240.0 << 240.0;
        QTest::newRow("beyond the left end") << -20.0 << 200.0 << 240.0 << 0.0;
        QTest::newRow("zero width") << 0.0 << 0.0 << 240.0 << 0.0;
        QTest::newRow("nothing playing") << 50.0 << 200.0 << 0.0 << -1.0;
    }
    void scrub()
    {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(double, duration);
        QFETCH(double, expected);
        const auto at = TransportTimeline::scrubPosition(x, width, duration);
        // A real position is never negative, so -1 can stand for "no scrub" without being mistaken
        // for one.
        QCOMPARE(at.value_or(-1.0), expected);
    }

    void scrubSeeksOnlyOnRelease()
    {
        UiModelFixture fixture(50);
        TransportTimeline timeline;
        timeline.setAppModel(fixture.model.get());
        // Nothing plays: the drag shows nothing and sends nothing.
        timeline.drag(10, 100);
        QVERIFY(!timeline.scrubbing());
        QCOMPARE(timeline.elapsedText(), QStringLiteral("0:00"));
        QCOMPARE(timeline.lengthText(), QStringLiteral("0:00"));
        QCOMPARE(timeline.fraction(), 0.0);
        // Letting go after a drag that never started must not start a scrub either.
        timeline.release();
        QVERIFY(!timeline.scrubbing());
    }

    // ---- Volume button.

    void volumeIcon_data()
    {
        // The level is compared as it is, not rounded: 33.9 still shows one wave and 34 shows two,
        // while 0.5 shows the crossed-out speaker. Muted wins over the level, so 80 with mute
        // shows the crossed-out speaker too.
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("icon");
        QTest::newRow("start") << 50.0 << false << QStringLiteral("speaker.wave.2.fill");
        QTest::newRow("zero") << 0.0 << false << QStringLiteral("speaker.slash.fill");
        QTest::newRow("half") << 0.5 << false << QStringLiteral("speaker.slash.fill");
        QTest::newRow("one") << 1.0 << false << QStringLiteral("speaker.wave.1.fill");
        QTest::newRow("33.9") << 33.9 << false << QStringLiteral("speaker.wave.1.fill");
        QTest::newRow("34") << 34.0 << false << QStringLiteral("speaker.wave.2.fill");
        QTest::newRow("67") << 67.0 << false << QStringLiteral("speaker.wave.3.fill");
        QTest::newRow("muted") << 80.0 << true << QStringLiteral("speaker.slash.fill");
    }
    void volumeIcon()
    {
        QFETCH(double, level);
        QFETCH(bool, muted);
        QFETCH(QString, icon);
        QCOMPARE(VolumeControl::iconFor(level, muted), icon);
    }

    void volumeDebounceAndEchoGuard()
    {
        VolumeControl volume;
        VolumeOutput out;
        volume.setOutput(out.output());
        // The level shown before any reading has come in.
        QCOMPARE(volume.levelText(), QStringLiteral("50"));

        // A reading moves the slider and is not written back.
        volume.apply(30, false);
        QCOMPARE(volume.level(), 30.0);
        // Twice the 40 ms of rest after which a level is written, so a write that should not
        // happen would have shown by now.
        QTest::qWait(80);
        QVERIFY(out.written().isEmpty());

        // A drag writes only where it rests for 40 ms, rounded half away from zero.
        volume.setLevel(40);
        // Three moves in a row, each coming before the one before it has rested 40 ms, so only the
        // last is written: 62.5 as 63. They count as a single use.
        volume.setLevel(55);
        volume.setLevel(62.5);
        // Holds at once after the move, before anything has reached the output.
        QVERIFY(volume.writePending());
        QTRY_COMPARE(out.written(), QStringList{u"volume 63"_s});
        QCOMPARE(out.uses, 1);

        // A reading within 0.4 s of the drag changes only the mute.
        out.now += 200;
        // The drag starts the 0.4 s guard anew, and the reading comes at the same moment on the
        // test's clock. Its level of 20 is ignored but its mute is taken.
        volume.setLevel(70);
        volume.apply(20, true);
        QCOMPARE(volume.level(), 70.0);
        QVERIFY(volume.muted());
        QTRY_COMPARE(out.written(), (QStringList{u"volume 63"_s, u"volume 70"_s}));
        // Moving the slider while muted shows the unmuted symbol at once.
        out.now += 100;
        // 100 ms later, with the mute from the reading still set; moving the slider clears it
        // without waiting for the device to say so.
        volume.setLevel(71);
        QVERIFY(!volume.muted());
        QCOMPARE(volume.icon(), QStringLiteral("speaker.wave.3.fill"));
        QTRY_COMPARE(out.written().size(), 3);

        // Later, a reading takes over and cancels nothing it should not.
        out.now += 1000;
        // A full second has passed on the test's clock, beyond the 0.4 s guard, so the reading
        // sets the level again. It must not be sent back either, which is why the number of writes
        // stays at three.
        volume.apply(10, false);
        QCOMPARE(volume.level(), 10.0);
        QTest::qWait(80);
        QCOMPARE(out.written().size(), 3);

        // Mute twice: the device ends as it was (the mute may not be sent at all when the
        // unmute comes before it went), two uses counted.
        volume.toggleMute();
        volume.toggleMute();
        // Waits for the last write, as both permitted sequences end in unmute.
        QTRY_COMPARE(out.written().constLast(), u"unmute"_s);
        // mid(3) skips the three level writes made earlier in the test.
        QVERIFY(out.written().mid(3) == QStringList{u"unmute"_s}
                || out.written().mid(3) == (QStringList{u"mute"_s, u"unmute"_s}));
        // Three drags that came to rest, at 63, 70 and 71, and two clicks on mute. The readings
        // passed to apply() do not count.
        QCOMPARE(out.uses, 5);
    }

    // Changes made while a write waits on a server that does not answer: the window is not
    // held, and once the server answers, what was asked meanwhile reaches it in order with
    // only what decides the end state: the user's last level and mute. Each step is a level
    // the slider rests on ("40") or a click on mute ("m").
    void volumeWritesWhileTheServerHangs_data()
    {
        // In each row the first step's write has already gone out and is being held, so it always
        // stands first in what is expected. The later steps gather behind it and are reduced to
        // the final level and mute.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("levels: the last one follows")
            << QStringList{u"20"_s, u"30"_s, u"40"_s, u"55"_s} << QStringList{u"volume 20"_s, u"volume 55"_s};
        QTest::newRow("a mute after a level keeps both, in order")
            << QStringList{u"20"_s, u"30"_s, u"m"_s} << QStringList{u"volume 20"_s, u"volume 30"_s, u"mute"_s};
        // Setting 35 clears the mute asked for just before it. Mute and unmute cancel out, so
        // neither is sent and only the level follows.
        QTest::newRow("a level after a mute unmutes: the mute is not sent")
            << QStringList{u"20"_s, u"m"_s, u"35"_s} << QStringList{u"volume 20"_s, u"volume 35"_s};
        // The first click's mute is held; the other three end in unmuted, so a single unmute
        // follows it.
        QTest::newRow("mute and unmute while a mute waits")
            << QStringList{u"m"_s, u"m"_s, u"m"_s, u"m"_s} << QStringList{u"mute"_s, u"unmute"_s};
        QTest::newRow("levels while a mute waits")
            << QStringList{u"m"_s, u"25"_s, u"45"_s} << QStringList{u"mute"_s, u"volume 45"_s};
    }
    void volumeWritesWhileTheServerHangs()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, written);
        VolumeOutput out;
        // Set before the control has the output, so even the first write is caught.
        out.hung = true;
        {
            // The inner block destroys the control while the output still stands. The comparison
            // after it then also catches a write made on the way out.
            VolumeControl volume;
            volume.setOutput(out.output());
            // A GUI-thread timer: how late it comes is how long the window was held.
            QElapsedTimer clock;
            clock.start();
            qint64 last = 0;
            qint64 latest = 0;
            QTimer tick;
            tick.setTimerType(Qt::PreciseTimer);
            tick.setInterval(10);
            connect(&tick, &QTimer::timeout, this, [&] {
                // How late a tick comes is the time since the last one less the 10 ms interval: a
                // tick after 60 ms is 50 ms late. Only the longest delay is kept.
                latest = std::max(latest, clock.elapsed() - last - tick.interval());
                last = clock.elapsed();
            });
            // Set again just before the timer starts, so the set-up above is not taken for a
            // delay.
            last = clock.elapsed();
            tick.start();
            for (const QString &step : steps) {
                // Puts a second between the steps on the control's clock, so each one counts as a
                // change of its own.
                out.now += 1000;
                if (step == u"m"_s) {
                    const bool before = volume.muted();
                    volume.toggleMute();
                    QCOMPARE(volume.muted(), !before);
                } else {
                    volume.setLevel(step.toDouble());
                    QCOMPARE(volume.levelText(), step);
                    // Waits until the slider's rest is over and the level has been passed on.
                    // Taking the next step sooner would replace the level while it was still
                    // pending, and the queue would not be tested.
                    QTRY_VERIFY(!volume.writePending());
                }
                // The first write is under way, and held, before the next step is taken.
                QTRY_VERIFY(out.startedCount() >= 1);
                QTest::qWait(20);
            }
            tick.stop();
            // 500 ms lies far below the 3000 ms a held write takes, so a GUI thread that waited
            // for the server would show clearly, while an ordinary hiccup does not.
            QVERIFY2(latest < 500, qPrintable(u"the window was held %1 ms"_s.arg(latest)));
            out.answer();
            QTRY_COMPARE(out.written(), written);
        }
        // The same list as before the control was destroyed: its end must add nothing.
        QCOMPARE(out.written(), written);
    }

    // The control goes (the app quits) while a write waits on a server that does not
    // answer: it waits for that write only, and the writes queued behind it are dropped.
    void volumeGoesWhileAWriteWaits()
    {
        VolumeOutput out;
        out.hung = true;
        QElapsedTimer gone;
        {
            VolumeControl volume;
            volume.setOutput(out.output());
            volume.setLevel(20);
            // The first write must really be in its hold before the others are asked for;
            // otherwise they might replace it.
            QTRY_COMPARE(out.startedCount(), 1);
            volume.setLevel(30);
            QTRY_VERIFY(!volume.writePending());
            volume.toggleMute();
            // Started as the last thing in the block, so what is measured is the control's
            // destruction.
            gone.start();
        }
        // One write's hold at most, not the three writes' asked, and none tried again.
        QVERIFY2(gone.elapsed() < VolumeOutput::holdMs + 1500, qPrintable(u"%1 ms"_s.arg(gone.elapsed())));
        // Still one: neither the level of 30 nor the mute was tried, and the first write was not
        // repeated.
        QCOMPARE(out.startedCount(), 1);
        QVERIFY(out.written().isEmpty());
    }

    // A write the server did not answer within its bound is tried again until it answers.
    void volumeWriteTriedAgainUntilAnswered()
    {
        VolumeOutput out;
        out.hung = true;
        VolumeControl volume;
        volume.setOutput(out.output());
        volume.setLevel(20);
        // A second start can only come after the first hold of 3 s has run out, so the time
        // allowed is four holds, or 12 s.
        QTRY_VERIFY_WITH_TIMEOUT(out.startedCount() >= 2, 4 * VolumeOutput::holdMs);
        QVERIFY(out.written().isEmpty());
        out.answer();
        // The level is recorded once although it was tried at least twice, because the held
        // attempts returned before recording anything.
        QTRY_COMPARE(out.written(), QStringList{u"volume 20"_s});
    }

    // ---- Window frame.

    void parseFrame_data()
    {
        // The text holds {{x, y}, {width, height}}. Anything that does not match it to the end,
        // has no size or holds a number too large for a window gives no frame at all, not a partly
        // filled one.
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptRect>("frame");
        QTest::newRow("whole numbers") << QStringLiteral("{{10, 20}, {1100, 760}}") << OptRect(QRect(10, 20, 1100, 760));
        // Decimals are rounded to whole pixels: -12.5 becomes -13 and 900.4 becomes 900.
        QTest::newRow("decimals and negatives") << QStringLiteral("{{-12.5, 0}, {900.4, 700}}") << OptRect(QRect(-13, 0, 900, 700));
        QTest::newRow("empty") << QString() << OptRect();
        QTest::newRow("garbage") << QStringLiteral("{{a, b}, {c, d}}") << OptRect();
        QTest::newRow("missing part") << QStringLiteral("{{10, 20}, {1100}}") << OptRect();
        QTest::newRow("zero size") << QStringLiteral("{{10, 20}, {0, 760}}") << OptRect();
        QTest::newRow("absurdly large") << QStringLiteral("{{1e309, 0}, {1100, 760}}") << OptRect();
        QTest::newRow("huge width") << QStringLiteral("{{0, 0}, {99999999999, 760}}") << OptRect();
        QTest::newRow("trailing text") << QStringLiteral("{{0, 0}, {900, 700}} x") << OptRect();
    }
    void parseFrame()
    {
        QFETCH(QString, text);
        QFETCH(OptRect, frame);
        QCOMPARE(WindowFrameSaver::parseFrame(text), frame);
        // A frame that could be read must also survive being written and read again; rows that
        // expect nothing have no frame to write.
        if (frame)
            QCOMPARE(WindowFrameSaver::parseFrame(WindowFrameSaver::frameText(*frame)), frame);
    }

    void restorable_data()
    {
        // The stored text is given back as a frame only if it parses, is large enough and still
        // shows on one of the screens.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<OptRect>("restored");
        QTest::newRow("on screen") << QStringLiteral("{{100, 50}, {1200, 780}}") << OptRect(QRect(100, 50, 1200, 780));
        // On a screen 1920 wide, a left edge at 1800 leaves 120 pixels in view. That is enough,
        // and the frame is not moved.
        QTest::newRow("partly on screen") << QStringLiteral("{{1800, 50}, {1200, 780}}") << OptRect(QRect(1800, 50, 1200, 780));
        QTest::newRow("display gone") << QStringLiteral("{{5000, 50}, {1200, 780}}") << OptRect();
        QTest::newRow("100 wide") << QStringLiteral("{{100, 50}, {100, 780}}") << OptRect();
        QTest::newRow("malformed") << QStringLiteral("{{100, 50}, {1200}}") << OptRect();
    }
    void restorable()
    {
        QFETCH(QString, stored);
        QFETCH(OptRect, restored);
        // Takes a list of screen areas; a frame is lost only when none of them shows it, as with
        // the row at x 5000.
        QCOMPARE(WindowFrameSaver::restorable(stored, {QRect(0, 0, 1920, 1080)}), restored);
    }

    void widened_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<OptRect>("result");
        const QRect visible(0, 30, 1440, 870);
        QTest::newRow("grows in place") << QRect(100, 40, 900, 760) << OptRect(QRect(100, 40, 1100, 760));
        // Grown to 1100 in place, the right edge would come to 500 + 1100 = 1600, past 1440. The
        // frame therefore slides left to 1440 - 1100 = 340, with its top and height unchanged.
        QTest::newRow("slides left at the edge") << QRect(500, 40, 900, 760) << OptRect(QRect(340, 40, 1100, 760));
        // Already wider than 1100, so there is no result and the window is to be left alone.
        QTest::newRow("never narrows") << QRect(0, 40, 1400, 760) << OptRect();
        QTest::newRow("never past the left edge") << QRect(1000, 40, 300, 760) << OptRect(QRect(340, 40, 1100, 760));
        Q_UNUSED(visible)
    }
    void widened()
    {
        QFETCH(QRect, frame);
        QFETCH(OptRect, result);
        // The visible area here has to be the one the rows were worked out for: x 0 to 1440 and y
        // 30 to 900.
        QCOMPARE(WindowFrameSaver::widened(frame, 1100, QRect(0, 30, 1440, 870)), result);
        // A visible area narrower than the width: stops at its left edge.
        QCOMPARE(WindowFrameSaver::widened(QRect(50, 0, 500, 500), 1100, QRect(0, 0, 1000, 800)),
                 OptRect(QRect(0, 0, 1100, 500)));
    }

    // Placement: a frame kept wholly on the visible area, and a new window centred on the
    // main window (the visible area here: a 1920 x 1080 screen under a 30-point bar).
    void keptOnScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("kept");
        QTest::newRow("inside stays") << QRect(100, 100, 420, 272) << QRect(100, 100, 420, 272);
        // The area ends at y 1080, so a window 272 high can start at 1080 - 272 = 808 at the
        // lowest.
        QTest::newRow("below the bottom") << QRect(100, 950, 420, 272) << QRect(100, 808, 420, 272);
        QTest::newRow("under the bar") << QRect(100, 0, 420, 272) << QRect(100, 30, 420, 272);
        // In the same way the left edge can be at most 1920 - 900 = 1020.
        QTest::newRow("past the right") << QRect(1800, 100, 900, 680) << QRect(1020, 100, 900, 680);
        QTest::newRow("past the left") << QRect(-300, 100, 900, 680) << QRect(0, 100, 900, 680);
        // The one case where the size changes: 1400 does not fit into 1050, so the frame starts at
        // the top of the area and is cut to its height.
        QTest::newRow("taller than the area") << QRect(10, 10, 800, 1400) << QRect(10, 30, 800, 1050);
    }
    void keptOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, kept);
        QCOMPARE(WindowFrameSaver::keptOnScreen(frame, QRect(0, 30, 1920, 1050)), kept);
    }
    // While a sheet has grown the window, the user's frame is what is stored.
    void frameToStore_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("states");
        QTest::addColumn<bool>("lent");
        QTest::addColumn<QRect>("stored");
        // The window as the sheet has left it: its top is at 40 and its height is the 940 that the
        // loan names.
        const QRect grown(200, 40, 1280, 940);
        QTest::newRow("no sheet") << grown << int(Qt::WindowNoState) << false << grown;
        // The height still equals the loan's 940, so the top and height from before the sheet, 100
        // and 800, are stored. Left edge and width come from the window as it is now, so a
        // sideways move is kept.
        QTest::newRow("grown by the sheet") << grown << int(Qt::WindowNoState) << true << QRect(200, 100, 1280, 800);
        QTest::newRow("moved sideways meanwhile") << grown.translated(50, 0) << int(Qt::WindowNoState) << true
                                                  << QRect(250, 100, 1280, 800);
        // The height is 770 and no longer 940, so the user has resized the window since, and the
        // frame is stored as it stands.
        QTest::newRow("resized by the user") << QRect(200, 40, 1200, 770) << int(Qt::WindowNoState) << true
                                             << QRect(200, 40, 1200, 770);
        // A maximised window is stored unchanged even though the loan's height matches.
        QTest::newRow("maximised") << grown << int(Qt::WindowMaximized) << true << grown;
    }
    void frameToStore()
    {
        QFETCH(QRect, frame);
        QFETCH(int, states);
        QFETCH(bool, lent);
        QFETCH(QRect, stored);
        // Top and height before the sheet opened, then the height the sheet gave the window.
        // Without a loan the frame is passed through.
        const auto loan = lent ? std::optional(WindowFrameSaver::Loan{100, 800, 940}) : std::nullopt;
        QCOMPARE(WindowFrameSaver::frameToStore(frame, Qt::WindowStates(states), loan), stored);
    }
    void centredOn_data()
    {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("frame");
        // The main window's centre is at (960, 540); less half of 900 x 758 that gives (510, 161).
        QTest::newRow("on the main window") << QRect(320, 140, 1280, 800) << QSize(900, 758) << QRect(510, 161, 900, 758);
        QTest::newRow("main at the top-left") << QRect(0, 30, 1280, 800) << QSize(1000, 760) << QRect(140, 50, 1000, 760);
        // Centred, the frame would start at (1640, 620) and run past the right and bottom edges.
        // It is then pulled back to 1920 - 1000 = 920 and 1080 - 760 = 320.
        QTest::newRow("main partly off screen") << QRect(1500, 600, 1280, 800) << QSize(1000, 760) << QRect(920, 320, 1000, 760);
    }
    void centredOn()
    {
        QFETCH(QRect, main);
        QFETCH(QSize, size);
        QFETCH(QRect, frame);
        QCOMPARE(WindowFrameSaver::centredOn(size, main, QRect(0, 30, 1920, 1050)), frame);
    }
    // A menu in its own window opens below and right of the point where it fits, else
    // above or left of it, and always on the visible area.
    void menuPlacement_data()
    {
        // The menu is 200 x 300 and the area runs to x 1920 and y 1080. The two directions are
        // decided separately, so a menu may open to the left and still downwards.
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("room below") << QPoint(300, 200) << QRect(300, 200, 200, 300);
        // 900 + 300 = 1200 lies below 1080, so the menu ends at the point and starts at 600.
        QTest::newRow("near the bottom: above") << QPoint(300, 900) << QRect(300, 600, 200, 300);
        // 1850 + 200 = 2050 lies past 1920, so the menu's right edge is put at the point and it
        // starts at 1650.
        QTest::newRow("near the right: left of it") << QPoint(1850, 200) << QRect(1650, 200, 200, 300);
        QTest::newRow("bottom-right corner") << QPoint(1900, 1070) << QRect(1700, 770, 200, 300);
    }
    void menuPlacement()
    {
        QFETCH(QPoint, at);
        QFETCH(QRect, frame);
        QCOMPARE(MenuWindow::placed(at, QSize(200, 300), QRect(0, 30, 1920, 1050)), frame);
        // Taller than the area: from its top.
        QCOMPARE(MenuWindow::placed(QPoint(300, 500), QSize(200, 1200), QRect(0, 30, 1920, 1050)).top(), 30);
    }

    void fillToggle()
    {
        const QRect visible(0, 30, 1440, 870);
        const QRect frame(100, 100, 1100, 760);
        // A step returns the frame to set and the frame to remember for the next double click. The
        // caller has to pass the remembered one back in, as the function keeps nothing itself.
        auto step = WindowFrameSaver::fillStep(frame, visible, std::nullopt);
        QCOMPARE(step.frame, visible);
        QCOMPARE(step.remember, OptRect(frame));
        // Filling: the second double click puts the frame back and forgets it.
        step = WindowFrameSaver::fillStep(visible, visible, frame);
        QCOMPARE(step.frame, frame);
        QCOMPARE(step.remember, OptRect());
        // Within 4 points of the visible frame with nothing remembered: set exactly, and
        // that frame is what comes back.
        const QRect near(2, 32, 1437, 867);
        // The edges are 2 points off at the left and top and 1 point off at the right (1439
        // against 1440) and bottom (899 against 900). That counts as filling, but with no earlier
        // frame to return to the window is filled again.
        step = WindowFrameSaver::fillStep(near, visible, std::nullopt);
        QCOMPARE(step.frame, visible);
        QCOMPARE(step.remember, OptRect(near));
    }

    void doubleClickSetting_data()
    {
        // A missing setting and a word that is not known, such as Shade, both fall back to fill.
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<WindowFrameSaver::DoubleClick>("action");
        QTest::newRow("absent") << QVariant() << WindowFrameSaver::DoubleClick::fill;
        QTest::newRow("Fill") << QVariant(QStringLiteral("Fill")) << WindowFrameSaver::DoubleClick::fill;
        QTest::newRow("Maximize") << QVariant(QStringLiteral("Maximize")) << WindowFrameSaver::DoubleClick::maximize;
        QTest::newRow("Minimize") << QVariant(QStringLiteral("Minimize")) << WindowFrameSaver::DoubleClick::minimize;
        QTest::newRow("None") << QVariant(QStringLiteral("None")) << WindowFrameSaver::DoubleClick::none;
        QTest::newRow("other") << QVariant(QStringLiteral("Shade")) << WindowFrameSaver::DoubleClick::fill;
    }
    void doubleClickSetting()
    {
        QFETCH(QVariant, setting);
        QFETCH(WindowFrameSaver::DoubleClick, action);
        QCOMPARE(WindowFrameSaver::doubleClickAction(setting), action);
    }

    // ---- Status capsule.

    void capsule()
    {
        // Three statuses made once and used throughout, since a status keeps its identity only as
        // long as it is the same one.
        const AppStatus working = statusWith(AppStatus::Kind::working);
        const AppStatus guru = statusWith(AppStatus::Kind::guru);
        const AppStatus done = statusWith(AppStatus::Kind::success);
        // A run of working and guru statuses keeps one capsule; a result gets its own.
        QCOMPARE(CapsuleLooks::identity(working), QStringLiteral("busy"));
        QCOMPARE(CapsuleLooks::identity(guru), QStringLiteral("busy"));
        QCOMPARE(CapsuleLooks::identity(done), done.id.toString(QUuid::WithoutBraces));
        // Two results of the same kind and title still count as different, because the identity is
        // the status's own id.
        QVERIFY(CapsuleLooks::identity(done) != CapsuleLooks::identity(statusWith(AppStatus::Kind::success)));
        // The same rule reached through the QVariant form must give the same answer, or one status
        // would look like two.
        QCOMPARE(CapsuleLooks::identityOf(done.toVariant()), CapsuleLooks::identity(done));

        // Keep and Remove… only with added songs, whatever the kind.
        QVERIFY(!CapsuleLooks::showsKeepAndRemove(done.toVariant()));
        QVERIFY(CapsuleLooks::showsKeepAndRemove(statusWith(AppStatus::Kind::info, {QStringLiteral("A")}).toVariant()));
        // The dismiss button: never for work, else only when the host gives the action.
        QVERIFY(!CapsuleLooks::showsDismiss(working.toVariant(), true));
        QVERIFY(!CapsuleLooks::showsDismiss(guru.toVariant(), true));
        QVERIFY(CapsuleLooks::showsDismiss(done.toVariant(), true));
        QVERIFY(!CapsuleLooks::showsDismiss(done.toVariant(), false));

        // Elapsed seconds: work with a start only, the fraction cut off.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        AppStatus timed = working;
        // 59.9 seconds ago reads as 59, so a second is shown only once it is complete.
        timed.started = now.addMSecs(-59'900);
        QCOMPARE(CapsuleLooks::elapsedSeconds(timed, now), std::optional<qint64>(59));
        AppStatus timedDone = done;
        // A finished status may still carry its start time; it must show no elapsed time and,
        // below, no second line.
        timedDone.started = now.addSecs(-5);
        QCOMPARE(CapsuleLooks::elapsedSeconds(timedDone, now), std::optional<qint64>());
        QVERIFY(!CapsuleLooks::hasSecondLine(timedDone.toVariant()));
        QVERIFY(CapsuleLooks::hasSecondLine(timed.toVariant()));
        QCOMPARE(CapsuleLooks::kindColour(QStringLiteral("warning")), Theme::orange());
        QCOMPARE(CapsuleLooks::kindColour(QStringLiteral("guru")), Theme::purple());
        QCOMPARE(CapsuleLooks::badgeSymbol(QStringLiteral("error")), QStringLiteral("xmark"));
    }

    // ---- Menus.

    void menus()
    {
        // Not loaded yet, so the first checks see the menus in their loading state.
        UiModelFixture fixture(300);
        MenuCommands commands;
        commands.setAppModel(fixture.model.get());
        QCOMPARE(MenuCommands::rateTitle(3), QStringLiteral("Rate \u2605\u2605\u2605  Good"));
        QCOMPARE(commands.item(QStringLiteral("rate1")).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Rate \u2605  X - delete?"));
        // Loading: Restart and the library tools wait; Next Song and the rest do not.
        QVERIFY(!commands.item(QStringLiteral("restart")).value(QStringLiteral("enabled")).toBool());
        QVERIFY(!commands.item(QStringLiteral("rescan")).value(QStringLiteral("enabled")).toBool());
        QVERIFY(commands.item(QStringLiteral("nextSong")).value(QStringLiteral("enabled")).toBool());
        QVERIFY(!commands.item(QStringLiteral("endGuru")).value(QStringLiteral("enabled")).toBool());
        QVERIFY(!commands.item(QStringLiteral("backToPlaying")).value(QStringLiteral("enabled")).toBool());
        // trigger() tells whether the choice was taken; a disabled command is refused even when it
        // is called directly.
        QVERIFY(!commands.trigger(QStringLiteral("restart")));
        QVERIFY(fixture.load());
        // The enabled states checked next are those refresh() worked out, so it has to follow the
        // load.
        commands.refresh();
        QVERIFY(commands.item(QStringLiteral("restart")).value(QStringLiteral("enabled")).toBool());
        QVERIFY(commands.item(QStringLiteral("rescan")).value(QStringLiteral("enabled")).toBool());

        // The Song menu holds its own items and nothing else, in order.
        QStringList song;
        // Collects the entries of the menu titled Song, with "-" for each separator. If there were
        // no such menu the list would stay empty and the comparison would fail.
        for (const QVariant &menu : commands.menus()) {
            if (menu.toMap().value(QStringLiteral("title")) != QLatin1String("Song"))
                continue;
            for (const QVariant &entry : menu.toMap().value(QStringLiteral("items")).toList()) {
                const QVariantMap e = entry.toMap();
                song << (e.value(QStringLiteral("kind")) == QLatin1String("separator") ? QStringLiteral("-")
                                                                                        : e.value(QStringLiteral("title")).toString());
            }
        }
        QCOMPARE(song, (QStringList{QStringLiteral("Rate the song in the This-song panel"), MenuCommands::rateTitle(1),
                                    MenuCommands::rateTitle(2), MenuCommands::rateTitle(3), MenuCommands::rateTitle(4),
                                    MenuCommands::rateTitle(5), QStringLiteral("Clear Rating"), QStringLiteral("-"),
                                    QStringLiteral("Guru Discover…"), QStringLiteral("End Guru"), QStringLiteral("-"),
                                    QStringLiteral("Look Up Vibes as Songs Play"), QStringLiteral("-"),
                                    QStringLiteral("Restart"), QStringLiteral("-"), QStringLiteral("Back to Playing Song"),
                                    QStringLiteral("Next Song"), QStringLiteral("-"), QStringLiteral("Fix Sound")}));

        // Shortcuts, Ctrl for ⌘ and Alt for ⌥.
        QCOMPARE(commands.item(QStringLiteral("rate0")).value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+0"));
        QCOMPARE(commands.item(QStringLiteral("rate4")).value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+4"));
        QCOMPARE(commands.item(QStringLiteral("nextSong")).value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+Alt+N"));
        QCOMPARE(commands.item(QStringLiteral("rescan")).value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+R"));
        QCOMPARE(commands.item(QStringLiteral("quit")).value(QStringLiteral("shortcut")).toString(), QStringLiteral("Ctrl+Q"));
        // Help shows the desktop's F1 and takes Ctrl+? too; the others run by the key shown.
        QCOMPARE(commands.item(QStringLiteral("help")).value(QStringLiteral("shortcut")).toString(), QStringLiteral("F1"));
        QCOMPARE(commands.item(QStringLiteral("help")).value(QStringLiteral("keys")).toStringList(),
                 (QStringList{QStringLiteral("F1"), QStringLiteral("Ctrl+?")}));
        QCOMPARE(commands.item(QStringLiteral("nextSong")).value(QStringLiteral("keys")).toStringList(),
                 QStringList{QStringLiteral("Ctrl+Alt+N")});
        // A command without a shortcut has an empty list, not a list with an empty key in it.
        QCOMPARE(commands.item(QStringLiteral("restart")).value(QStringLiteral("keys")).toStringList(), QStringList());

        // Animate Background reads on while the key is absent and writes false.
        QVERIFY(commands.item(QStringLiteral("animateBackground")).value(QStringLiteral("checked")).toBool());
        // Depends on init() having cleared the settings; a stored value would turn this first
        // choice the other way round.
        QVERIFY(commands.trigger(QStringLiteral("animateBackground")));
        QCOMPARE(QSettings().value(QStringLiteral("animateBackground")), QVariant(false));
        commands.refresh();
        QVERIFY(!commands.item(QStringLiteral("animateBackground")).value(QStringLiteral("checked")).toBool());

        // Back Up Library runs once at a time and counts each accepted choice.
        const qint64 before = FeatureUsage::shared().uses(FeatureID::backUp);
        QVERIFY(commands.trigger(QStringLiteral("backUp")));
        QVERIFY(commands.backUpRunning());
        // Refreshed while the backup runs, so the refusal on the next line comes from the
        // command's disabled state. The refused choice is not counted, which the total of one more
        // confirms.
        commands.refresh();
        QVERIFY(!commands.trigger(QStringLiteral("backUp")));
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::backUp), before + 1);
        // The backup goes on after trigger() has returned; up to 20 s are allowed for it to
        // finish.
        QTRY_VERIFY_WITH_TIMEOUT(!commands.backUpRunning(), 20000);
        commands.refresh();
        QVERIFY(commands.item(QStringLiteral("backUp")).value(QStringLiteral("enabled")).toBool());

        // Rating from the menu with nothing selected or playing counts a use and writes nothing.
        const qint64 ratings = FeatureUsage::shared().uses(FeatureID::starRating);
        // The choice is accepted, so trigger() returns true and the use counts, even though there
        // is no song to rate.
        QVERIFY(commands.trigger(QStringLiteral("rate3")));
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::starRating), ratings + 1);
    }

    // Every key of the menus reaches the app on the desktops people use: none is a default
    // binding of the window manager or desktop shell (which take the key before any
    // window sees it), and none is a key text fields use for their own editing (which the
    // focused field would keep). The desktops' bindings as their packages ship them: GNOME 43
    // (gsettings-desktop-schemas, mutter, gnome-shell, gnome-settings-daemon), Xfce 4.18
    // (xfce4-keyboard-shortcuts.xml), Cinnamon 5.6 (cinnamon-desktop-data), MATE 1.26
    // (marco, mate-settings-daemon), openbox 3.6 (rc.xml); KDE Plasma 5.27 and 6 (KWin,
    // plasmashell, KRunner, ksmserver, Klipper, Spectacle, Konsole), whose defaults are
    // built into its programs. Meta is the Super (Windows) key.
    void menuKeysReachTheApp_data()
    {
        QTest::addColumn<QStringList>("taken");
        // Builds the twelve keys from F1 to F12 behind a prefix such as "Ctrl+Alt+".
        const auto ctrlF = [](const QString &prefix) {
            QStringList keys;
            for (int n = 1; n <= 12; ++n)
                keys << prefix + QStringLiteral("F%1").arg(n);
            return keys;
        };
        QTest::newRow("GNOME") << (QStringList{
            u"Ctrl+Alt+Left"_s, u"Ctrl+Alt+Right"_s, u"Ctrl+Alt+Up"_s, u"Ctrl+Alt+Down"_s,
            u"Ctrl+Shift+Alt+Left"_s, u"Ctrl+Shift+Alt+Right"_s, u"Ctrl+Shift+Alt+Up"_s, u"Ctrl+Shift+Alt+Down"_s,
            u"Meta+Alt+Left"_s, u"Meta+Alt+Right"_s, u"Meta+Alt+Up"_s, u"Meta+Alt+Down"_s, u"Meta+Shift+Alt+Left"_s,
            u"Meta+Shift+Alt+Right"_s, u"Meta+PgUp"_s, u"Meta+PgDown"_s, u"Meta+Shift+PgUp"_s, u"Meta+Shift+PgDown"_s,
            u"Meta+Home"_s, u"Meta+End"_s, u"Meta+Shift+Home"_s, u"Meta+Shift+End"_s, u"Meta+Up"_s, u"Meta+Down"_s,
            u"Meta+Left"_s, u"Meta+Right"_s, u"Meta+Shift+Left"_s, u"Meta+Shift+Right"_s, u"Meta+Shift+Up"_s,
            u"Meta+Shift+Down"_s, u"Meta+Tab"_s, u"Meta+Shift+Tab"_s, u"Alt+Tab"_s, u"Alt+Shift+Tab"_s,
            u"Meta+`"_s, u"Alt+`"_s, u"Ctrl+Alt+Tab"_s, u"Ctrl+Shift+Alt+Tab"_s, u"Alt+Esc"_s, u"Alt+Shift+Esc"_s,
            u"Ctrl+Alt+Esc"_s, u"Ctrl+Shift+Alt+Esc"_s, u"Alt+F2"_s, u"Alt+F4"_s, u"Alt+F5"_s, u"Alt+F6"_s,
            u"Alt+Shift+F6"_s, u"Alt+F7"_s, u"Alt+F8"_s, u"Alt+F10"_s, u"Alt+Space"_s, u"Meta+H"_s, u"Meta+Space"_s,
            u"Meta+Shift+Space"_s, u"Meta+P"_s, u"Meta+Esc"_s, u"Meta+F10"_s, u"Meta+A"_s, u"Meta+S"_s, u"Meta+V"_s,
            u"Meta+M"_s, u"Meta+N"_s, u"Meta+1"_s, u"Meta+9"_s, u"Ctrl+Shift+Alt+R"_s, u"Alt+Print"_s,
            u"Shift+Print"_s, u"Print"_s, u"Ctrl+Alt+Del"_s, u"Meta+L"_s, u"Meta+Alt+8"_s, u"Meta+Alt+S"_s,
            u"Meta+Alt+="_s, u"Meta+Alt+-"_s, u"Meta+F1"_s, u"Meta+O"_s} + ctrlF(u"Ctrl+Alt+"_s));
        QTest::newRow("KDE Plasma") << (QStringList{
            u"Meta+Ctrl+Left"_s, u"Meta+Ctrl+Right"_s, u"Meta+Ctrl+Up"_s, u"Meta+Ctrl+Down"_s, u"Ctrl+F1"_s,
            u"Ctrl+F2"_s, u"Ctrl+F3"_s, u"Ctrl+F4"_s, u"Ctrl+F7"_s, u"Ctrl+F8"_s, u"Ctrl+F9"_s, u"Ctrl+F10"_s,
            u"Ctrl+F12"_s, u"Alt+Tab"_s, u"Alt+Shift+Tab"_s, u"Alt+`"_s, u"Meta+Tab"_s, u"Meta+Shift+Tab"_s,
            u"Alt+F1"_s, u"Alt+F2"_s, u"Alt+Space"_s, u"Alt+F3"_s, u"Alt+F4"_s, u"Alt+F8"_s, u"Alt+Shift+F12"_s,
            u"Ctrl+Alt+Esc"_s, u"Ctrl+Esc"_s, u"Ctrl+Alt+A"_s, u"Ctrl+Alt+L"_s, u"Ctrl+Alt+T"_s, u"Ctrl+Alt+K"_s,
            u"Ctrl+Alt+V"_s, u"Ctrl+Alt+R"_s, u"Ctrl+Alt+X"_s, u"Ctrl+Alt+Del"_s, u"Ctrl+Alt+Shift+Del"_s,
            u"Ctrl+Alt+Shift+PgUp"_s, u"Ctrl+Alt+Shift+PgDown"_s, u"Meta+L"_s, u"Meta+D"_s, u"Meta+E"_s,
            u"Meta+P"_s, u"Meta+Q"_s, u"Meta+V"_s, u"Meta+W"_s, u"Meta+G"_s, u"Meta+1"_s, u"Meta+0"_s, u"Meta+="_s,
            u"Meta+-"_s, u"Meta+Alt+K"_s, u"Meta+Alt+S"_s, u"Meta+Ctrl+I"_s, u"Meta+PgUp"_s, u"Meta+PgDown"_s,
            u"Meta+Left"_s, u"Meta+Right"_s, u"Meta+Up"_s, u"Meta+Down"_s, u"Meta+Shift+Left"_s,
            u"Meta+Shift+Right"_s, u"Meta+Alt+Left"_s, u"Meta+Alt+Right"_s, u"Meta+Shift+S"_s, u"Print"_s,
            u"Shift+Print"_s, u"Meta+Print"_s, u"Meta+Shift+Print"_s, u"Meta+Ctrl+Print"_s});
        QTest::newRow("Xfce") << (QStringList{
            u"Ctrl+Alt+Left"_s, u"Ctrl+Alt+Right"_s, u"Ctrl+Alt+Up"_s, u"Ctrl+Alt+Down"_s, u"Ctrl+Alt+Home"_s,
            u"Ctrl+Alt+End"_s, u"Ctrl+Shift+Alt+Left"_s, u"Ctrl+Shift+Alt+Right"_s, u"Ctrl+Shift+Alt+Up"_s,
            u"Ctrl+Alt+Del"_s, u"Ctrl+Alt+Esc"_s, u"Ctrl+Alt+D"_s, u"Ctrl+Alt+F"_s, u"Ctrl+Alt+L"_s,
            u"Ctrl+Alt+T"_s, u"Ctrl+Esc"_s, u"Ctrl+Shift+Esc"_s, u"Alt+Tab"_s, u"Alt+Shift+Tab"_s, u"Alt+Space"_s,
            u"Alt+Del"_s, u"Alt+Ins"_s, u"Alt+F1"_s, u"Alt+F2"_s, u"Alt+F3"_s, u"Alt+F4"_s, u"Alt+F6"_s,
            u"Alt+F7"_s, u"Alt+F8"_s, u"Alt+F9"_s, u"Alt+F10"_s, u"Alt+F11"_s, u"Alt+F12"_s, u"Alt+Shift+PgUp"_s,
            u"Alt+Shift+PgDown"_s, u"Alt+Print"_s, u"Shift+Print"_s, u"Print"_s, u"Meta+Tab"_s, u"Meta+E"_s,
            u"Meta+P"_s, u"Meta+R"_s, u"Meta+Alt+S"_s} + ctrlF(u"Ctrl+"_s));
        QTest::newRow("Cinnamon") << (QStringList{
            u"Ctrl+Alt+Left"_s, u"Ctrl+Alt+Right"_s, u"Ctrl+Alt+Up"_s, u"Ctrl+Alt+Down"_s,
            u"Ctrl+Shift+Alt+Left"_s, u"Ctrl+Shift+Alt+Right"_s, u"Ctrl+Shift+Alt+Up"_s, u"Ctrl+Shift+Alt+Down"_s,
            u"Ctrl+Alt+Del"_s, u"Ctrl+Alt+End"_s, u"Ctrl+Alt+Esc"_s, u"Ctrl+Alt+L"_s, u"Ctrl+Alt+T"_s,
            u"Ctrl+Alt+Tab"_s, u"Ctrl+Shift+Alt+Tab"_s, u"Ctrl+Shift+Alt+R"_s, u"Ctrl+Alt+Print"_s,
            u"Ctrl+Print"_s, u"Ctrl+Shift+Print"_s, u"Alt+Print"_s, u"Shift+Print"_s, u"Alt+Tab"_s,
            u"Alt+Shift+Tab"_s, u"Alt+`"_s, u"Alt+Shift+`"_s, u"Alt+Space"_s, u"Alt+F1"_s, u"Alt+F2"_s,
            u"Alt+F4"_s, u"Alt+F5"_s, u"Alt+F7"_s, u"Alt+F8"_s, u"Alt+F10"_s, u"Meta+Left"_s, u"Meta+Right"_s,
            u"Meta+Up"_s, u"Meta+Down"_s, u"Meta+Shift+Left"_s, u"Meta+Shift+Right"_s, u"Meta+Shift+Up"_s,
            u"Meta+Shift+Down"_s, u"Meta+D"_s, u"Meta+E"_s, u"Meta+L"_s, u"Meta+S"_s, u"Meta+O"_s, u"Meta+P"_s,
            u"Meta+Alt+S"_s, u"Meta+Alt+="_s, u"Meta+Alt+-"_s});
        QTest::newRow("MATE") << (QStringList{
            u"Ctrl+Alt+Left"_s, u"Ctrl+Alt+Right"_s, u"Ctrl+Alt+Up"_s, u"Ctrl+Alt+Down"_s,
            u"Ctrl+Shift+Alt+Left"_s, u"Ctrl+Shift+Alt+Right"_s, u"Ctrl+Shift+Alt+Up"_s, u"Ctrl+Shift+Alt+Down"_s,
            u"Ctrl+Alt+Tab"_s, u"Ctrl+Alt+Esc"_s, u"Ctrl+Alt+D"_s, u"Ctrl+Alt+Del"_s, u"Ctrl+Alt+L"_s,
            u"Alt+Tab"_s, u"Alt+`"_s, u"Alt+Esc"_s, u"Alt+Space"_s, u"Alt+Print"_s, u"Print"_s, u"Alt+F1"_s,
            u"Alt+F2"_s, u"Alt+F4"_s, u"Alt+F5"_s, u"Alt+F6"_s, u"Alt+F7"_s, u"Alt+F8"_s, u"Alt+F9"_s,
            u"Alt+F10"_s});
        QTest::newRow("openbox") << (QStringList{
            u"Ctrl+Alt+Left"_s, u"Ctrl+Alt+Right"_s, u"Ctrl+Alt+Up"_s, u"Ctrl+Alt+Down"_s, u"Shift+Alt+Left"_s,
            u"Shift+Alt+Right"_s, u"Shift+Alt+Up"_s, u"Shift+Alt+Down"_s, u"Meta+F1"_s, u"Meta+F2"_s,
            u"Meta+F3"_s, u"Meta+F4"_s, u"Meta+D"_s, u"Alt+F4"_s, u"Alt+Esc"_s, u"Alt+Space"_s, u"Alt+Print"_s,
            u"Alt+Tab"_s, u"Alt+Shift+Tab"_s, u"Ctrl+Alt+Tab"_s, u"Meta+Shift+Right"_s, u"Meta+Shift+Left"_s,
            u"Meta+Shift+Up"_s, u"Meta+Shift+Down"_s, u"Meta+E"_s, u"Print"_s});
        // The virtual terminals of the X server.
        QTest::newRow("X server") << ctrlF(u"Ctrl+Alt+"_s);
        // Editing keys written out by hand, joined below by the standard ones Qt knows for the
        // platform the test runs on.
        QStringList editing{u"Ctrl+Left"_s, u"Ctrl+Right"_s, u"Ctrl+Up"_s, u"Ctrl+Down"_s, u"Ctrl+Shift+Left"_s,
                            u"Ctrl+Shift+Right"_s, u"Home"_s, u"End"_s, u"Shift+Home"_s, u"Shift+End"_s,
                            u"Ctrl+Home"_s, u"Ctrl+End"_s, u"Ctrl+Shift+Home"_s, u"Ctrl+Shift+End"_s,
                            u"Ctrl+Backspace"_s, u"Ctrl+Del"_s, u"Ctrl+K"_s, u"Ctrl+Ins"_s, u"Shift+Ins"_s,
                            u"Shift+Del"_s, u"Ctrl+Shift+U"_s};
        // One standard action can have several bindings, for example Copy with both Ctrl+C and
        // Ctrl+Ins on some platforms, so the inner loop takes each of them.
        for (const auto key : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                               QKeySequence::Undo, QKeySequence::Redo, QKeySequence::MoveToNextWord,
                               QKeySequence::MoveToPreviousWord, QKeySequence::SelectNextWord,
                               QKeySequence::SelectPreviousWord, QKeySequence::DeleteStartOfWord,
                               QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine})
            for (const QKeySequence &sequence : QKeySequence::keyBindings(key))
                editing << sequence.toString();
        QTest::newRow("text fields") << editing;
    }
    void menuKeysReachTheApp()
    {
        QFETCH(QStringList, taken);
        // Holds parsed sequences and not text, so Ctrl+Alt+Shift+Del and Ctrl+Shift+Alt+Del count
        // as the same key.
        QSet<QKeySequence> bound;
        for (const QString &key : std::as_const(taken)) {
            const QKeySequence sequence(key);
            // An entry that is not exactly one key press would match nothing and so hide a clash.
            // A mistake in the lists should fail here instead.
            QVERIFY2(!sequence.isEmpty() && sequence.count() == 1, qPrintable(key));
            bound.insert(sequence);
        }
        // Needs no app model: keys are read whether or not a command is enabled.
        MenuCommands commands;
        commands.refresh();
        int keys = 0;
        for (const QVariant &menu : commands.menus()) {
            for (const QVariant &entry : menu.toMap().value(u"items"_s).toList()) {
                const QVariantMap item = entry.toMap();
                for (const QString &key : item.value(u"keys"_s).toStringList()) {
                    ++keys;
                    QVERIFY2(!bound.contains(QKeySequence(key)),
                             qPrintable(item.value(u"title"_s).toString() + u": "_s + key + u" is taken"_s));
                }
            }
        }
        // Without this the test would also pass when the menus came back empty and nothing had
        // been compared.
        QVERIFY(keys > 10);
    }

    // Help's table of keys names every key of the menus (Quit aside, the desktop's own).
    void helpNamesTheMenuKeys()
    {
        // Gathers each key Help mentions in Qt's own spelling, to be compared below with the keys
        // of the menus.
        QStringList named;
        const std::optional<HelpTopic> topic = HelpTopic::find(u"shortcuts"_s);
        QVERIFY(topic);
        for (const HelpPart &part : topic->parts) {
            for (const auto &[keys, what] : part.keys) {
                // One table cell may hold several keys separated by " / ", each of which is taken
                // on its own.
                for (QString alternative : keys.split(u" / "_s)) {
                    // Help writes keys with spaces where Qt expects plus signs: "Ctrl R" becomes
                    // "Ctrl+R".
                    alternative.replace(u' ', u'+');
                    // "Ctrl 1 … Ctrl 5": each key of the range.
                    const QStringList range = alternative.split(u"+\u2026+"_s);
                    // After the replacement a range reads "Ctrl+1+…+Ctrl+5" and splits into
                    // "Ctrl+1" and "Ctrl+5". It counts as a range only if both ends are equal up
                    // to their last character.
                    if (range.size() == 2 && range[0].chopped(1) == range[1].chopped(1)) {
                        // Steps the last character from 1 to 5 and puts "Ctrl+" before it, so the
                        // five keys are entered one by one.
                        for (QChar c = range[0].back(); c <= range[1].back(); c = QChar(c.unicode() + 1))
                            named << QKeySequence(range[0].chopped(1) + c).toString();
                    } else {
                        // Going through QKeySequence gives both sides the same spelling and order
                        // of modifiers, so a difference in writing is not taken for a missing key.
                        named << QKeySequence(alternative).toString();
                    }
                }
            }
        }
        MenuCommands commands;
        commands.refresh();
        for (const QVariant &menu : commands.menus()) {
            for (const QVariant &entry : menu.toMap().value(u"items"_s).toList()) {
                const QVariantMap item = entry.toMap();
                // The only command left out; each other key in the menus has to be found in Help.
                if (item.value(u"id"_s) == u"quit"_s)
                    continue;
                for (const QString &key : item.value(u"keys"_s).toStringList())
                    QVERIFY2(named.contains(QKeySequence(key).toString()),
                             qPrintable(item.value(u"title"_s).toString() + u": Help does not name "_s + key));
            }
        }
    }

    // The window's Undo steps the model's stack and counts a use only when something was undone.
    void undoRedo()
    {
        UiModelFixture fixture(10);
        MainViewState state;
        state.setAppModel(fixture.model.get());
        QUndoStack *stack = fixture.model->undoManager();
        QVERIFY(stack);
        // Taken before the two attempts on the empty stack, which must return false and leave the
        // count as it is.
        const qint64 before = FeatureUsage::shared().uses(FeatureID::undo);
        QVERIFY(!state.undo());
        QVERIFY(!state.redo());
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::undo), before);

        int value = 0;
        // A minimal command whose effect can be seen in a local variable, so the test needs no
        // real rating.
        struct Step : QUndoCommand
        {
            int &target;
            explicit Step(int &t) : QUndoCommand(QStringLiteral("Rating")), target(t) {}
            void redo() override { target = 5; }
            void undo() override { target = 0; }
        };
        // push() runs redo() at once, which is why the value is 5 without any call to it. The
        // stack takes ownership of the command.
        stack->push(new Step(value));
        QCOMPARE(value, 5);
        QVERIFY(state.undo());
        QCOMPARE(value, 0);
        // Only the undo counts as a use: the redo below leaves the counter at the same value.
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::undo), before + 1);
        QVERIFY(state.redo());
        QCOMPARE(value, 5);
        QCOMPARE(FeatureUsage::shared().uses(FeatureID::undo), before + 1);
    }

    // ---- Year questions.

    void yearExplanation_data()
    {
        // Pairs each confidence with and without a next version where that matters; 0 stands for
        // none, as the column cannot hold an empty optional. High confidence is tested without
        // one.
        QTest::addColumn<int>("confidence");
        QTest::addColumn<int>("next"); // 0: none
        QTest::addColumn<QString>("text");
        QTest::newRow("high") << int(YearConfidence::high) << 0 << QStringLiteral("Several releases agree on 1971.");
        QTest::newRow("medium with next") << int(YearConfidence::medium) << 1972
                                          << QStringLiteral("The next version is 1972, so it's probably right.");
        QTest::newRow("medium without") << int(YearConfidence::medium) << 0
                                        << QStringLiteral("The next version is close, so it's probably right.");
        QTest::newRow("low with next") << int(YearConfidence::low) << 1990
                                       << QStringLiteral("The next version is 1990, far off, so it may be a different song with the same name.");
        QTest::newRow("low without") << int(YearConfidence::low) << 0
                                     << QStringLiteral("it may be a different song with the same name.");
    }
    void yearExplanation()
    {
        QFETCH(int, confidence);
        QFETCH(int, next);
        QFETCH(QString, text);
        // The fields are the song's ID, its title, the year proposed, the year it has now, the
        // confidence and the year of the next version.
        AppModel::YearQuestion q{QStringLiteral("0123456789ABCDEF"), QStringLiteral("Song"), 1971, std::nullopt,
                                 YearConfidence(confidence), next ? std::optional<int>(next) : std::nullopt};
        QCOMPARE(YearQuestionSheet::explanation(q), text);
    }

    void yearTableHeight()
    {
        // The results fit 230 plus 30 for each question, kept between 340 and 620: 5 questions
        // give 380 and 13 give 620, while 2 would give 290 and are raised to 340.
        QCOMPARE(YearQuestionSheet::tableHeightFor(0), 340);
        QCOMPARE(YearQuestionSheet::tableHeightFor(2), 340);
        QCOMPARE(YearQuestionSheet::tableHeightFor(5), 380);
        QCOMPARE(YearQuestionSheet::tableHeightFor(13), 620);
        QCOMPARE(YearQuestionSheet::tableHeightFor(20), 620);
    }

    void yearSheet()
    {
        UiModelFixture fixture(50);
        QVERIFY(fixture.load());
        // Real IDs from the loaded library, so the sheet can look the songs up; the card's artist,
        // checked below, is not part of the question.
        const QStringList ids = fixture.model->tracks().keys();
        const QString a = ids.at(0), b = ids.at(1), c = ids.at(2);
        YearQuestionSheet sheet;
        sheet.setAppModel(fixture.model.get());
        QVERIFY(!sheet.showing());

        // One question: the card, "Empty" for an empty Year field, "–" for no next version.
        fixture.model->setYearQuestions({{a, QStringLiteral("One"), 1970, std::nullopt, YearConfidence::medium, std::nullopt}});
        // The sheet works from what it last read, so each change to the model's questions is
        // followed by a refresh() before the checks.
        sheet.refresh();
        QVERIFY(sheet.isCard());
        QCOMPARE(sheet.card().value(QStringLiteral("current")).toString(), QStringLiteral("Empty"));
        QCOMPARE(sheet.card().value(QStringLiteral("next")).toString(), QStringLiteral("\u2013"));
        QCOMPARE(sheet.card().value(QStringLiteral("saveTitle")).toString(), QStringLiteral("Save 1970"));
        QCOMPARE(sheet.card().value(QStringLiteral("level")).toString(), QStringLiteral("Medium confidence"));
        QVERIFY(sheet.card().value(QStringLiteral("hasArtist")).toBool());

        // Three: the table, medium and high ticked by default, low not.
        fixture.model->setYearQuestions({
            {a, QStringLiteral("One"), 1970, std::nullopt, YearConfidence::medium, std::nullopt},
            {b, QStringLiteral("Two"), 1980, 1990, YearConfidence::low, 2001},
            {c, QStringLiteral("Three"), 1965, 1966, YearConfidence::high, 1966},
        });
        sheet.refresh();
        // One question is shown as a card and several as a table. The same missing year reads
        // "Empty" on the card and "–" in the table.
        QVERIFY(!sheet.isCard());
        // Ticked are a with medium and c with high confidence; b with low has to be chosen by the
        // user.
        QCOMPARE(sheet.tickedList(), (QStringList{a, c}));
        QCOMPARE(sheet.rows().at(0).toMap().value(QStringLiteral("current")).toString(), QStringLiteral("\u2013"));
        QCOMPARE(sheet.acceptSelectedTitle(), QStringLiteral("Accept Selected (2)"));
        QCOMPARE(sheet.selectAllTitle(), QStringLiteral("Select All"));
        // Two of three are ticked, so the first call ticks the remaining one and the title turns
        // to Select None. The second call then clears them all.
        sheet.selectAllOrNone();
        QCOMPARE(sheet.selectAllTitle(), QStringLiteral("Select None"));
        sheet.selectAllOrNone();
        QVERIFY(sheet.tickedList().isEmpty());
        QVERIFY(!sheet.selectionActionsEnabled());
        QCOMPARE(sheet.acceptSelectedTitle(), QStringLiteral("Accept Selected (0)"));

        // Reject one; the rest stay unticked and later changes tick nothing.
        sheet.setTicked(b, true);
        // Only b was ticked, so of three questions two remain. Those had been unticked by hand,
        // and the defaults must not be applied to them again.
        sheet.rejectSelected();
        QCOMPARE(fixture.model->yearQuestions().size(), 2);
        QVERIFY(sheet.tickedList().isEmpty());
        // Close drops the rest unsaved and the sheet goes.
        sheet.close();
        QVERIFY(fixture.model->yearQuestions().isEmpty());
        sheet.refresh();
        QVERIFY(!sheet.showing());
    }

    // ---- Removal confirmation.

    void removalAsksAboutExactlyTheShownSongs()
    {
        UiModelFixture fixture(50);
        QVERIFY(fixture.load());
        // Taken from the loaded library so that the removal has real songs to act on.
        const QStringList ids = fixture.model->tracks().keys();
        RemovalConfirmation removal;
        removal.setAppModel(fixture.model.get());

        // Only well-formed IDs, once each.
        fixture.model->setStatus(statusWith(AppStatus::Kind::success,
                                            {ids.at(0), QStringLiteral("\" & (do shell script \"x\") & \""), ids.at(1),
                                             ids.at(0), QStringLiteral("0123")}));
        // Takes its list of songs from the status at this moment and keeps it until the
        // confirmation ends.
        removal.ask();
        QVERIFY(removal.isOpen());
        // Five entries go in and two come out: the text that is no ID, the one that is too short
        // and the repeat are left out, and the order of the rest is kept.
        QCOMPARE(removal.songs(), (QStringList{ids.at(0), ids.at(1)}));
        QCOMPARE(removal.title(), QStringLiteral("Remove 2 songs from your library?"));

        // Another status arrives meanwhile: the confirmation still removes what it asked about.
        fixture.model->setStatus(statusWith(AppStatus::Kind::success, {ids.at(2)}));
        // Works on the list kept by ask(), not on the status that has replaced it since.
        removal.confirm();
        QVERIFY(!removal.isOpen());
        // The removal goes on after confirm() has returned, and its closing status is the sign
        // that it is done. The conditional covers moments with no status set.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.model->status() ? fixture.model->status()->title : QString(),
                                  QStringLiteral("Removed 2 songs from your library"), 10000);
        const QByteArray library = QJsonDocument(fixture.standIn->toJson()).toJson();
        QVERIFY(!library.contains(ids.at(0).toLatin1()));
        QVERIFY(!library.contains(ids.at(1).toLatin1()));
        // The song of the later status was never asked about and must still be there.
        QVERIFY(library.contains(ids.at(2).toLatin1()));

        // No status: nothing to remove, and the confirmation does nothing.
        fixture.model->setStatus(std::nullopt);
        removal.ask();
        QCOMPARE(removal.title(), QStringLiteral("Remove 0 songs from your library?"));
        // With an empty list nothing is started, so no status appears afterwards.
        removal.confirm();
        QVERIFY(!fixture.model->status());
    }

    // ---- Backdrop.

    void backdropSteps_data()
    {
        // A stored step is kept between -1 and 1, so 7 becomes 1 and -40 becomes -1. What is not a
        // number at all counts as absent and gives 0.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("step");
        QTest::newRow("absent") << QVariant() << 0;
        QTest::newRow("-1") << QVariant(-1) << -1;
        QTest::newRow("1") << QVariant(1) << 1;
        QTest::newRow("too big") << QVariant(7) << 1;
        QTest::newRow("too small") << QVariant(-40) << -1;
        QTest::newRow("text") << QVariant(QStringLiteral("fast")) << 0;
        QTest::newRow("not a number") << QVariant(std::nan("")) << 0;
    }
    void backdropSteps()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, step);
        QCOMPARE(BackdropSettings::clampedStep(stored), step);
        // For the "absent" row nothing is written, and init() has emptied the settings, so the key
        // really is missing.
        if (stored.isValid())
            QSettings().setValue(QStringLiteral("backgroundSpeed"), stored);
        // The step is moved up by one to serve as the index: -1 gives 0.6, 0 gives 1.0 and 1 gives
        // 1.6.
        const double factors[] = {0.6, 1.0, 1.6};
        // One object serves the whole process, so this also shows that it reads the value just
        // stored and not one from an earlier row.
        QCOMPARE(BackdropSettings::shared().speed(), factors[step + 1]);
    }

    void backdropMenu()
    {
        BackdropSettings &settings = BackdropSettings::shared();
        // Asks for the menu anew on each call, since its entries depend on the current settings.
        const auto titles = [&] {
            QStringList list;
            for (const QVariant &v : settings.menu())
                list << v.toMap().value(QStringLiteral("title")).toString();
            return list;
        };
        // The reset entry is found by its place at the end of the menu, so an entry added after it
        // would have to be allowed for here.
        const auto resetEnabled = [&] { return settings.menu().last().toMap().value(QStringLiteral("enabled")).toBool(); };
        QVERIFY(titles().contains(QStringLiteral("Slower")));
        QVERIFY(titles().contains(QStringLiteral("Faster")));
        QVERIFY(!resetEnabled());
        // At the lowest step Slower is no longer offered. Because something now differs from the
        // defaults, the reset entry becomes available.
        settings.perform(QStringLiteral("speed-"));
        QCOMPARE(settings.speedStep(), -1);
        QVERIFY(!titles().contains(QStringLiteral("Slower")));
        QVERIFY(titles().contains(QStringLiteral("Faster")));
        QVERIFY(resetEnabled());
        settings.perform(QStringLiteral("speed-")); // not offered at -1; the step stays within range
        QCOMPARE(settings.speedStep(), -1);
        // The title names what a choice would do: with the animation now off, the menu offers to
        // turn it on.
        settings.perform(QStringLiteral("animate"));
        QVERIFY(titles().contains(QStringLiteral("Animation On")));
        settings.perform(QStringLiteral("strength+"));
        // One step up multiplies both opacities by the same 1.35, so text and colours keep their
        // proportion.
        QCOMPARE(settings.textOpacity(), 1.35 * 0.072);
        QCOMPARE(settings.colourOpacity(), 1.35 * 0.55);
        // Also leaves the shared settings object at its defaults for whatever runs next.
        settings.resetToDefault();
        QVERIFY(settings.isDefault());
        QVERIFY(titles().contains(QStringLiteral("Animation Off")));
    }

    void backdropGeometry()
    {
        // Nine points for a grid of three by three, row by row: 0 is the top left corner, 4 the
        // middle and 8 the bottom right corner.
        const auto points = BackdropSettings::meshPoints(0);
        QCOMPARE(points.size(), 9);
        QCOMPARE(points[0], QPointF(0, 0));
        QCOMPARE(points[8], QPointF(1, 1));
        QCOMPARE(points[1].x(), double(float(0.5)));
        QCOMPARE(points[4].y(), double(float(0.5)));
        // A value past the end runs back from it: 25 is 5 beyond 20 and gives 15. Within the
        // range, 5 stays 5.
        QCOMPARE(BackdropSettings::bounce(25, 20), 15.0);
        QCOMPARE(BackdropSettings::bounce(5, 20), 5.0);
        QCOMPARE(BackdropSettings::titleBase(QStringLiteral("Short title"), 800), 64.0);
        QCOMPARE(BackdropSettings::titleBase(QStringLiteral("Short"), 400), 40.0);
        // About 27.6, against 64 for the short title at the same width: a long title gets a
        // smaller size. The quotient is not a round number, so it is compared with a tolerance.
        QVERIFY(std::abs(BackdropSettings::titleBase(QString(40, QLatin1Char('x')), 800) - 640 / 23.2) < 1e-9);
    }

    void backdropYear()
    {
        // A song with neither a year nor a comment to begin with; each source of a year is then
        // tried by itself.
        Track song;
        song.id = QStringLiteral("0123456789ABCDEF");
        QCOMPARE(Backdrop::yearShown(std::nullopt), std::optional<int>());
        QVERIFY(!Backdrop::canFindYear(std::nullopt, false));
        // The second argument tells whether the song is in the library. Without it a year cannot
        // be looked up, even though none is known.
        QVERIFY(Backdrop::canFindYear(song, true));
        QVERIFY(!Backdrop::canFindYear(song, false)); // streamed
        song.comment = QStringLiteral("great [rel: 1971]");
        // The marker in the comment is enough for a year to be shown while the year field is still
        // empty, and the search is then no longer offered.
        QCOMPARE(Backdrop::yearShown(song), std::optional<int>(1971));
        QVERIFY(!Backdrop::canFindYear(song, true));
        // Cleared so that the next result can only come from the year field.
        song.comment.clear();
        song.year = 1999;
        QCOMPARE(Backdrop::yearShown(song), std::optional<int>(1999));
        QVERIFY(!Backdrop::canFindYear(song, true));
    }

    // "Find Year": clicked again within 8 seconds it starts nothing more; another song
    // ends the wait at once, with its own "Find Year".
    void backdropFindYearWaits()
    {
        UiModelFixture fixture(400);
        QVERIFY(fixture.load());
        QStringList yearless;
        // A year may stand in the field or in the comment's marker, and a song with either would
        // not be offered Find Year. Only songs without both will do.
        for (const Track &t : fixture.model->tracks()) {
            if (yearless.size() < 2 && !t.year && !ReleaseMarker::year(t.comment))
                yearless << t.id;
        }
        QCOMPARE(yearless.size(), 2);
        const auto play = [&fixture](const QString &id) {
            fixture.standIn->withModel([id](PlayerModel &player) {
                const int slot = player.librarySlotsWithPersistentID(id).value(0, -1);
                player.playPlaylist(player.libraryPlaylistID(), player.trackAtSlot(slot).databaseID);
            });
            // Runs the event loop until the model has dealt with the change, so the backdrop can
            // be refreshed as soon as play() returns.
            QCoro::waitFor(fixture.model->nowPlayingChanged(NowPlayingInfo{id, {}, {}, {}, QStringLiteral("Playing")}));
        };
        play(yearless[0]);
        Backdrop backdrop;
        backdrop.setAppModel(fixture.model.get());
        backdrop.refresh();
        QVERIFY(backdrop.findYearOffered());
        QVERIFY(!backdrop.lookingUp());
        int lookUps = 0;
        // Counts the look-ups by the status that announces each of them, which shows a second one
        // even when lookingUp() does not change.
        connect(fixture.model.get(), &AppModel::statusChanged, &backdrop, [&] {
            const auto &status = fixture.model->status();
            if (status && status->title.startsWith(QLatin1String("Looking up ")))
                ++lookUps;
        });
        QSignalSpy changes(&backdrop, &Backdrop::lookingUpChanged);
        backdrop.findYear();
        // Comes straight after the first call and so well within the 8 seconds: still one look-up
        // and one change signal.
        backdrop.findYear();
        QVERIFY(backdrop.lookingUp());
        QCOMPARE(lookUps, 1);
        QCOMPARE(changes.size(), 1);
        play(yearless[1]);
        backdrop.refresh();
        // The wait belonged to the first song, so it ends with the change of song and not when its
        // 8 seconds are over.
        QVERIFY(!backdrop.lookingUp());
        QVERIFY(backdrop.findYearOffered());
        backdrop.findYear();
        QVERIFY(backdrop.lookingUp());
        QCOMPARE(lookUps, 2);
    }

    // ---- Artwork colours.

    void artworkPalette()
    {
        const QColor base = Theme::background();
        // Grey artwork: the fallback trio.
        const auto grey = ArtworkColours::backdropColours(filled({{QColor(128, 128, 128), 24}}));
        // The third colour of the fallback trio, written out here; green and blue come from the
        // theme.
        const QColor indigo(94, 92, 230);
        // Read as three rows of three: the four corners keep the background colour and the five
        // points between them share the trio.
        QCOMPARE(grey, (QList<QColor>{base, Theme::green(), base, indigo, Theme::blue(), Theme::blue(), base,
                                      Theme::green(), base}));
        // A null image gives an empty palette instead of failing.
        QVERIFY(ArtworkColours::artworkPalette(QImage()).isEmpty());

        // One strong colour: n = 1, every point but the corners takes it; brightness 1.0
        // comes out at 0.95 and saturation 0.95 at 1.
        const auto red = ArtworkColours::artworkPalette(filled({{QColor::fromHsvF(0, 0.95f, 1.0f), 24}}));
        // One hue gives one entry. The tint goes in with saturation 0.95 and brightness 1.0, and
        // the percentages are rounded because colours are stored in whole steps.
        QCOMPARE(red.size(), 1);
        QCOMPARE(qRound(red[0].valueF() * 100), 95);
        QCOMPARE(qRound(red[0].hsvSaturationF() * 100), 100);
        // The same case as a grid: the corner keeps the background colour, while the top, left,
        // middle and right points all share the one colour.
        const auto one = ArtworkColours::backdropColours(filled({{QColor(255, 0, 0), 24}}));
        QCOMPARE(one[0], base);
        QCOMPARE(one[4], one[1]);
        QCOMPARE(one[3], one[1]);
        QCOMPARE(one[5], one[1]);

        // A dim colour (brightness 0.3) comes out at 0.55.
        const auto dim = ArtworkColours::artworkPalette(filled({{QColor::fromHsvF(0.6f, 0.8f, 0.3f), 24}}));
        QCOMPARE(dim.size(), 1);
        // Together with the bright case above this shows both ends of the range: brightness is
        // raised to 0.55 or lowered to 0.95.
        QCOMPARE(qRound(dim[0].valueF() * 100), 55);

        // Two colours: the bigger first; middle row p0, p0, p1.
        const auto two = ArtworkColours::backdropColours(filled({{QColor(0, 0, 255), 16}, {QColor(0, 255, 0), 8}}));
        // Blue covers 16 of the 24 columns and comes first. Points 3 and 4 in the middle row take
        // it, and point 5 takes the green.
        QCOMPARE(two[3], two[4]);
        QVERIFY(two[5] != two[4]);
        // Blue lies at 240 of 360 degrees, a hue of 0.667; the range leaves room for rounding in
        // the adjustment.
        QVERIFY(two[4].hueF() > 0.6 && two[4].hueF() < 0.7);
        // A sector with fewer than 4 pixels is dropped.
        QImage speck = filled({{QColor(255, 0, 0), 24}});
        // A single green pixel on red is below the limit of four, so only red remains in the
        // palette.
        speck.setPixelColor(0, 0, QColor(0, 255, 0));
        QCOMPARE(ArtworkColours::artworkPalette(speck).size(), 1);
    }

    // Only Qt's animation clock's false alarm and its media backend's codec listing are
    // dropped: the same text from elsewhere, at another level or inside a longer line, and
    // every other message, are passed on, once each, also when the filter was installed twice.
    void qtFalseAlarmIsDropped_data()
    {
        // Each row that must be passed on differs from a dropped one in a single respect, be it
        // the category, the level or the text, so a filter that leaves one of them out fails.
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("passedOn");
        const QString alarm = u"QUnifiedTimer::stopAnimationDriver: driver is not running"_s;
        const QString codecs = u">>>> listing codecs"_s;
        QTest::newRow("the clock's false alarm") << QByteArray("default") << int(QtWarningMsg) << alarm << false;
        QTest::newRow("the clock's other warning")
            << QByteArray("default") << int(QtWarningMsg)
            << u"QUnifiedTimer::startAnimationDriver: driver is already running..."_s << true;
        QTest::newRow("same text, another category") << QByteArray("qt.quick") << int(QtWarningMsg) << alarm << true;
        QTest::newRow("same text, a note") << QByteArray("default") << int(QtInfoMsg) << alarm << true;
        QTest::newRow("inside a longer line") << QByteArray("default") << int(QtWarningMsg) << alarm + u" (once more)"_s
                                              << true;
        QTest::newRow("a warning of the app") << QByteArray("default") << int(QtWarningMsg) << u"Could not save the tags"_s
                                              << true;
        QTest::newRow("the media backend's codec listing") << QByteArray("default") << int(QtDebugMsg) << codecs << false;
        QTest::newRow("the codec listing as a warning") << QByteArray("default") << int(QtWarningMsg) << codecs << true;
        QTest::newRow("the codec listing, another category") << QByteArray("qt.multimedia") << int(QtDebugMsg) << codecs
                                                             << true;
        QTest::newRow("another debugging line") << QByteArray("default") << int(QtDebugMsg) << u">>>> listing formats"_s
                                                << true;
    }
    void qtFalseAlarmIsDropped()
    {
        QFETCH(QByteArray, category);
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(bool, passedOn);
        // Static because the handler must be a plain function pointer, and a lambda that captures
        // nothing can still reach a static variable. It outlives the row and is cleared for each
        // one.
        static QStringList passed;
        passed.clear();
        // Keeps Qt Test's own handler, to be put back at the end. The recording handler takes its
        // place and is what the filter should pass messages on to.
        const QtMessageHandler testHandler =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) { passed << text; });
        QtFalseAlarm::install();
        // The second call must not make the filter its own next handler, which would pass a
        // message round without end or deliver it twice.
        QtFalseAlarm::install();
        // A logger made by hand, since the category differs from row to row; "default" is the one
        // a plain qWarning() uses.
        QMessageLogger logger(__FILE__, __LINE__, Q_FUNC_INFO, category.constData());
        switch (QtMsgType(type)) {
        case QtWarningMsg:
            // The text goes in as an argument and not as the format, so a percent sign in it would
            // be left alone.
            logger.warning("%s", qPrintable(message));
            break;
        case QtDebugMsg:
            logger.debug("%s", qPrintable(message));
            break;
        default:
            logger.info("%s", qPrintable(message));
        }
        // Put back before the comparison, so that a failure is reported through Qt Test's handler
        // and later tests no longer have the filter in place.
        qInstallMessageHandler(testHandler);
        QCOMPARE(passed, passedOn ? QStringList{message} : QStringList{});
    }

private:
    // Made together with the test object, before initTestCase asks for its path. The folder and
    // the settings in it are deleted with the object once the tests are over.
    QTemporaryDir m_settingsDir;
};

int main(int argc, char *argv[])
{
    // QSettings() finds its file by these two names, so they are set before anything can make one,
    // and they keep the file apart from the app's own.
    QCoreApplication::setOrganizationName(QStringLiteral("velstrad-test"));
    QCoreApplication::setApplicationName(QStringLiteral("TavorinShellTest"));
    // Comes before the test object and before key bindings or images are used, both of which need
    // a running GUI application.
    QGuiApplication app(argc, argv);
    TestShell test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shell.moc"
