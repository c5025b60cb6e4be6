// The bridge as the app runs it: every script through the runner to the music-standin
// program on the session bus (started by the first script), the player's notification
// back as the program's bus signal.
#include "applescriptrunner.h"
#include "awaittask.h"
#include "dbusscripthost.h"
#include "demolibrary.h"
#include "libraryreader.h"
#include "nowplayingobserver.h"
#include "processended.h"
#include "sessionguard.h"
#include "standinbus.h"
#include "transport.h"
#include "twinqueue.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#ifndef MUSIC_STANDIN_PATH
#error "MUSIC_STANDIN_PATH must name the music-standin program"
#endif

namespace {

const QString programPath = QStringLiteral(MUSIC_STANDIN_PATH);
const QString otherConnection = QStringLiteral("tst-bridgedbus-other");

bool nameIsOwned()
{
    const QDBusReply<bool> owned =
        QDBusConnection::sessionBus().interface()->isServiceRegistered(StandInBus::serviceName);
    return owned.isValid() && owned.value();
}

} // namespace

class TestBridgeDBus : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        TAVORIN_REQUIRE_SESSION(QDBusConnection::sessionBus().isConnected(), "The D-Bus session bus");
        QVERIFY(QFileInfo(programPath).isExecutable());
        QVERIFY(!nameIsOwned());
        QVERIFY(m_dir.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("velstrad"));
        QCoreApplication::setApplicationName(QStringLiteral("Tavorin"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    }

    // Stops the program the first script started (detached, so not our child) and waits for
    // its end: it saves its library on the way out, into this test's folder.
    void cleanupTestCase()
    {
        AppleScriptRunner::shared().setHost(nullptr);
        QDBusConnection::disconnectFromBus(otherConnection);
        const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(StandInBus::serviceName);
        if (!pid.isValid())
            return;
        QCOMPARE(::kill(pid_t(pid.value()), SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!nameIsOwned(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(processEnded(pid.value()), 10000);
    }

    void libraryReadSwitchAndNotification()
    {
        AppleScriptRunner::shared().setHost(std::make_shared<DBusScriptHost>(
            programPath, QStringList{QStringLiteral("--library"), m_dir.filePath(QStringLiteral("library.json"))}));
        NowPlayingObserver observer;
        QList<NowPlayingInfo> heard;
        observer.start([&](const NowPlayingInfo &info) { heard.append(info); });

        // The library: the first script starts the program, which makes its demo library.
        const QList<Track> library = awaitTask(LibraryReader::tracks());
        QCOMPARE(library.size(), DemoLibrary::defaultSongCount);
        QVERIFY(nameIsOwned());
        QList<Track> queue;
        for (const Track &track : library) {
            if (track.isPlayable && track.isEnabled && queue.size() < 3)
                queue.append(track);
        }
        QCOMPARE(queue.size(), 3);
        const QStringList ids{queue[0].id, queue[1].id, queue[2].id};

        // Fill a twin and switch to it.
        awaitTask(TwinQueue::ensurePlaylists());
        awaitTask(TwinQueue::fill(0, queue));
        QCOMPARE(awaitTask(TwinQueue::persistentIDs(0)), ids);
        const TwinQueue::SwitchResult switched = awaitTask(TwinQueue::switchTo(0, 0.0));
        QCOMPARE(switched, (TwinQueue::SwitchResult{70, 70, true, false}));
        QCOMPARE(QSettings().value(QStringLiteral("musicVolumeBeforeFade")).toInt(), 70);
        const TwinQueue::State state = awaitTask(TwinQueue::state());
        QCOMPARE(state.slot, std::optional(0));
        QCOMPARE(state.currentID, std::optional(ids[0]));
        QVERIFY(state.isPlaying);

        // The program's notification says the same, and so does the one-shot read.
        const NowPlayingInfo playing{ids[0], queue[0].title, queue[0].artist, queue[0].album,
                                     QStringLiteral("Playing")};
        QTRY_VERIFY(heard.contains(playing));
        QCOMPARE(awaitTask(NowPlayingObserver::current()), std::optional(playing));

        // A look-alike signal from another connection is not heard. The bus has taken it
        // before the pause is asked for, so it would arrive before the pause's notification.
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, otherConnection);
        QVERIFY(other.isConnected());
        QDBusMessage forged = QDBusMessage::createSignal(StandInBus::objectPath, StandInBus::interfaceName,
                                                         StandInBus::playerInfoSignal);
        forged << ids[1] << QStringLiteral("Forged") << QString() << QString() << QStringLiteral("Playing");
        QVERIFY(other.send(forged));
        QVERIFY(other.interface()->isServiceRegistered(StandInBus::serviceName).value());
        heard.clear();
        awaitTask(Transport::playPause());
        NowPlayingInfo paused = playing;
        paused.state = QStringLiteral("Paused");
        QTRY_COMPARE(heard, QList<NowPlayingInfo>{paused});
    }
};

QTEST_GUILESS_MAIN(TestBridgeDBus)
#include "tst_bridgedbus.moc"
