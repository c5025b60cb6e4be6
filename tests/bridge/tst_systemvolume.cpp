// Runs against the session's PulseAudio server and its null sink.
#include "../soundserver.h"
#include "sessionguard.h"
#include "systemvolume.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::Literals::StringLiterals;
using SystemVolume::Level;
using SystemVolume::Written;

namespace {

std::optional<Level> readNow()
{
    return QCoro::waitFor(SystemVolume::read());
}

// The server's own command-line client: an outside view of the sink, and a second
// client that changes it.
QString pactl(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        qWarning() << "pactl" << arguments << "failed:" << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestSystemVolume : public QObject
{
    Q_OBJECT

    // A sound server of the test's own, which the calls reach (through PULSE_SERVER) until
    // the scope ends.
    struct OwnServer
    {
        QTemporaryDir folder;
        SoundServer sound;
        const QByteArray before = qgetenv("PULSE_SERVER");
        bool start()
        {
            if (!sound.start(folder.filePath(QStringLiteral("sound"))))
                return false;
            qputenv("PULSE_SERVER", sound.address().toUtf8());
            return true;
        }
        ~OwnServer() { qputenv("PULSE_SERVER", before); }
    };

private slots:
    void initTestCase() { TAVORIN_REQUIRE_SESSION(soundServerRunning(), "The PulseAudio server"); }

    // A server that hangs (stopped: it keeps its connections and answers nothing) is given
    // up on within a bound, for a connection already made and for a new one: reads answer
    // nothing, writes do nothing, and once it answers again the next call reaches it. Asked
    // again and again while it hangs, the calls wait on the one connection the server has
    // not taken yet: its listen queue keeps room for the desktop's other programs. A server
    // of the test's own, which ends with the test: the calls after it connect anew. Runs
    // first, before any connection to the session's server exists.
    void aServerThatHangs()
    {
        OwnServer own;
        QVERIFY(own.start());
        SoundServer &sound = own.sound;
        QVERIFY(sound.freeze());
        for (int ask = 1; ask <= 8; ++ask)
            QVERIFY2(readNow() == std::nullopt, qPrintable(u"ask %1"_s.arg(ask)));
        {
            WaitingPrograms others;
            QVERIFY2(others.connect(sound.socket(), 4), "four other programs still get into the server's listen queue");
        }
        QVERIFY(sound.thaw());
        QVERIFY(readNow()); // the connection made, and kept
        for (const bool connected : {true, false}) {
            QVERIFY(sound.freeze());
            if (!connected) // given up on once, and asked again
                QCOMPARE(readNow(), std::nullopt);
            QFuture<std::optional<QString>> name = QtConcurrent::run(&SystemVolume::outputDeviceName);
            QFuture<Written> write = QtConcurrent::run([] { return SystemVolume::setVolume(40); });
            QTRY_VERIFY_WITH_TIMEOUT(name.isFinished() && write.isFinished(), 30000);
            QCOMPARE(name.result(), std::nullopt);
            QCOMPARE(write.result(), Written::unanswered);
            QVERIFY(sound.thaw());
        }
        const std::optional<Level> level = readNow();
        QVERIFY(level);
        QVERIFY(*level != (Level{40, false}));
    }

    // A watcher made while the server hangs: making it returns at once, and so does
    // destroying one that still waits for the server. The server answers later than any
    // call waits for it, and from then on the watcher watches: its first change says so,
    // and a change of the volume follows.
    void aWatcherWhileTheServerHangs()
    {
        OwnServer own;
        QVERIFY(own.start());
        SoundServer &sound = own.sound;
        QVERIFY(sound.freeze());
        QElapsedTimer clock;
        clock.start();
        SystemVolume::changes().reset();
        const auto watcher = SystemVolume::changes();
        const qint64 made = clock.elapsed();
        qInfo("two watchers made and one destroyed in %lld ms", made);
        QVERIFY2(made < 500, qPrintable(QStringLiteral("making the watchers took %1 ms").arg(made)));

        QSignalSpy spy(watcher.get(), &SystemVolume::Watcher::changed);
        QTest::qWait(2500); // the server hangs longer than a call waits for it
        QCOMPARE(spy.count(), 0);
        QVERIFY(sound.thaw());
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("33%")});
        QTRY_COMPARE(spy.count(), 2);
    }

    // Runs before any connection to the session's server exists.
    void withoutSoundServer()
    {
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/tavorin-no-sound-server");
        QCOMPARE(readNow(), std::nullopt);
        QCOMPARE(SystemVolume::outputDeviceName(), std::nullopt);
        QCOMPARE(SystemVolume::setVolume(40), Written::nowhere);
        QCOMPARE(SystemVolume::setMuted(true), Written::nowhere);
        const auto inert = SystemVolume::changes();
        QVERIFY(inert);
        qputenv("PULSE_SERVER", server);

        // The next call reaches the server, and the writes above changed nothing.
        const std::optional<Level> level = readNow();
        QVERIFY(level);
        QVERIFY(*level != (Level{40, true}));
    }

    void setAndReadBack_data()
    {
        QTest::addColumn<bool>("mutedBefore");
        QTest::addColumn<int>("percent");
        QTest::addColumn<Level>("expected");
        QTest::newRow("37 percent") << false << 37 << Level{37, false};
        QTest::newRow("setting a volume unmutes") << true << 60 << Level{60, false};
        QTest::newRow("0 sets silence and still unmutes") << true << 0 << Level{0, false};
        QTest::newRow("150 is clamped to full volume") << false << 150 << Level{100, false};
        QTest::newRow("-5 is clamped to silence") << true << -5 << Level{0, false};
    }
    void setAndReadBack()
    {
        QFETCH(bool, mutedBefore);
        QFETCH(int, percent);
        QFETCH(Level, expected);
        SystemVolume::setMuted(mutedBefore);
        QCOMPARE(readNow()->muted, mutedBefore);
        QCOMPARE(SystemVolume::setVolume(percent), Written::done);
        QCOMPARE(readNow(), expected);
        const QString outside = pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")});
        QVERIFY2(outside.contains(QStringLiteral(" %1% ").arg(expected.volume)), qPrintable(outside));
    }

    void muteReadBack()
    {
        SystemVolume::setVolume(45);
        QCOMPARE(SystemVolume::setMuted(true), Written::done);
        QCOMPARE(readNow(), (Level{45, true}));
        QCOMPARE(pactl({QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@")}).trimmed(),
                 QStringLiteral("Mute: yes"));
        SystemVolume::setMuted(false);
        QCOMPARE(readNow(), (Level{45, false}));
    }

    void setVolumeKeepsTheBalance()
    {
        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
               QStringLiteral("50%"), QStringLiteral("25%")});
        QCOMPARE(readNow()->volume, 50); // the louder channel
        SystemVolume::setVolume(80);
        const QString outside = pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")});
        QVERIFY2(outside.contains(QStringLiteral(" 80% ")) && outside.contains(QStringLiteral(" 40% ")),
                 qPrintable(outside));
        SystemVolume::setVolume(50);
    }

    void changeEvents()
    {
        const auto watcher = SystemVolume::changes();
        QSignalSpy spy(watcher.get(), &SystemVolume::Watcher::changed);
        QTRY_COMPARE(spy.count(), 1); // watching began
        spy.clear();

        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("33%")});
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(readNow()->volume, 33);
        SystemVolume::setMuted(true);
        QTRY_COMPARE(spy.count(), 2);
        SystemVolume::setMuted(false);
        QTRY_COMPARE(spy.count(), 3);

        // Another output becomes the default: one event, and from then on the new
        // device is watched, not the old one.
        const QString module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                      QStringLiteral("sink_name=second"),
                                      QStringLiteral("sink_properties=device.description=Second")})
                                   .trimmed();
        QVERIFY(!module.isEmpty());
        const QString before = SystemVolume::outputDeviceName().value_or(QString());
        pactl({QStringLiteral("set-default-sink"), QStringLiteral("second")});
        QTRY_COMPARE(spy.count(), 4);
        QCOMPARE(SystemVolume::outputDeviceName(), std::optional(QStringLiteral("Second")));

        // The server reports changes in order, so when the new device's event is in,
        // an event for the old one would have come first.
        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("null"), QStringLiteral("12%")});
        pactl({QStringLiteral("set-sink-volume"), QStringLiteral("second"), QStringLiteral("21%")});
        QTRY_COMPARE(spy.count(), 5);
        QCOMPARE(readNow()->volume, 21);

        pactl({QStringLiteral("set-default-sink"), QStringLiteral("null")});
        QTRY_COMPARE(spy.count(), 6);
        QCOMPARE(SystemVolume::outputDeviceName(), std::optional(before));
        pactl({QStringLiteral("unload-module"), module});
    }
};

QTEST_GUILESS_MAIN(TestSystemVolume)
#include "tst_systemvolume.moc"
