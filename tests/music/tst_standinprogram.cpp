// The music-standin program on a private session bus, driven as the app drives it: scripts
// through DBusScriptHost (which starts the program), notifications through the listener.
#include "appleeventdescriptor.h"
#include "bridgescripts.h"
#include "dbusscripthost.h"
#include "demolibrary.h"
#include "libraryfile.h"
#include "playerinfolistener.h"
#include "standinbus.h"
#include "../files/pipewatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#ifndef MUSIC_STANDIN_PATH
#error "MUSIC_STANDIN_PATH must name the music-standin program"
#endif

using namespace Qt::StringLiterals;

namespace {

const QString programPath = QStringLiteral(MUSIC_STANDIN_PATH);

QString playScript(const QString &playlist)
{
    return u"tell application \"Music\" to play user playlist \""_s + playlist + u"\" of source 1";
}

// The app's runner calls the host from one worker thread; so does this test.
class ScriptThread
{
public:
    ScriptThread()
    {
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }
    ~ScriptThread()
    {
        m_thread.quit();
        m_thread.wait();
    }

    ScriptResult run(ScriptHost &host, const QString &source)
    {
        std::atomic<bool> done = false;
        ScriptResult result = std::unexpected(ScriptError{0, u"the script did not finish"_s});
        QMetaObject::invokeMethod(&m_context, [&] {
            result = host.runScript(source);
            done = true;
        });
        // The main thread keeps serving its events (the listener) meanwhile.
        const QDeadlineTimer deadline(150000);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return result;
    }

private:
    QThread m_thread;
    QObject m_context;
};

bool nameIsOwned()
{
    const QDBusReply<bool> owned =
        QDBusConnection::sessionBus().interface()->isServiceRegistered(StandInBus::serviceName);
    return owned.isValid() && owned.value();
}

int savedVolume(const QString &libraryPath)
{
    const auto library = LibraryFile::read(libraryPath);
    return library ? library->value(u"player").toObject().value(u"soundVolume").toInt(-1) : -1;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program of an older build still holding the name: it answers in another reply form.
class OlderStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.velstrad.Tavorin.MusicStandIn")
public slots:
    Q_SCRIPTABLE QByteArray RunScript(const QString &) { return QByteArray("\x01\x00\x00\x00\x00", 5); }
};

// A program that shares its replies through something other than a memory file (a pipe
// that never ends), or not at all.
class OddSharingStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.velstrad.Tavorin.MusicStandIn")
public:
    ~OddSharingStandIn() override
    {
        for (const int end : m_pipe) {
            if (end >= 0)
                ::close(end);
        }
    }
    int runs = 0;
public slots:
    Q_SCRIPTABLE QDBusUnixFileDescriptor RunScriptShared(const QString &)
    {
        ++runs;
        if (m_pipe[0] < 0 && ::pipe(m_pipe) != 0)
            return {};
        return QDBusUnixFileDescriptor(m_pipe[0]);
    }
    Q_SCRIPTABLE QByteArray RunScript(const QString &)
    {
        ++runs;
        return AppleEventDescriptor::integer(5).serialize();
    }

private:
    int m_pipe[2] = {-1, -1};
};

} // namespace

class TestStandInProgram : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_libraryPath;
    std::unique_ptr<DBusScriptHost> m_host;
    std::unique_ptr<PlayerInfoListener> m_listener;
    ScriptThread m_scripts;
    // Another client on the bus: first the name's owner in the listener test, later a forger.
    QDBusConnection m_other{u"tst-standin-other"_s};

    ScriptResult run(const QString &source) { return m_scripts.run(*m_host, source); }

    // The script sent to a stand-in for the program that this process serves for the while.
    ScriptResult runAgainst(QObject &program, const QString &source)
    {
        auto release = qScopeGuard([this] {
            m_other.unregisterService(StandInBus::serviceName);
            m_other.unregisterObject(StandInBus::objectPath);
        });
        if (!m_other.registerObject(StandInBus::objectPath, &program, QDBusConnection::ExportScriptableSlots)
            || !m_other.registerService(StandInBus::serviceName))
            return std::unexpected(ScriptError{0, u"the stand-in could not be served"_s});
        return run(source);
    }

    static bool sendPlayerInfo(QDBusConnection &from, const QStringList &fields)
    {
        QDBusMessage signal = QDBusMessage::createSignal(StandInBus::objectPath, StandInBus::interfaceName,
                                                         StandInBus::playerInfoSignal);
        for (const QString &field : fields)
            signal << field;
        // A call after the signal returns only once the bus has taken the signal, so it is
        // routed before anything another connection sends later.
        return from.send(signal) && from.interface()->isServiceRegistered(u"org.freedesktop.DBus"_s).isValid();
    }

    // Stops the program that holds the name (started by the host, so not our child).
    void stopProgram()
    {
        const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(StandInBus::serviceName);
        QVERIFY(pid.isValid());
        QCOMPARE(::kill(pid_t(pid.value()), SIGTERM), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!nameIsOwned(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid.value()), 0) != 0, 10000);
    }

    // Starts the program as our own child, to see its exit code and messages.
    struct Outcome
    {
        int exitCode = -1;
        QString standardError;
    };
    Outcome runToExit(const QStringList &arguments)
    {
        QProcess process;
        process.start(programPath, arguments);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

private slots:
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            if (qEnvironmentVariableIntValue("REQUIRE_SESSION") == 1)
                QFAIL("No D-Bus session bus although REQUIRE_SESSION=1 (run inside scripts/with-session)");
            QSKIP("No D-Bus session bus: run inside scripts/with-session");
        }
        QVERIFY(QFileInfo(programPath).isExecutable());
        QVERIFY(!nameIsOwned());
        QVERIFY(m_dir.isValid());
        m_libraryPath = m_dir.filePath(u"data/library.json"_s); // its folder does not exist yet
        m_host = std::make_unique<DBusScriptHost>(programPath, QStringList{u"--library"_s, m_libraryPath});
        m_other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"tst-standin-other"_s);
        QVERIFY(m_other.isConnected());
        m_listener = std::make_unique<PlayerInfoListener>();
        QVERIFY(m_listener->isListening());
    }

    void cleanupTestCase()
    {
        if (m_host && nameIsOwned())
            stopProgram();
        QDBusConnection::disconnectFromBus(u"tst-standin-other"_s);
    }

    // Before the program runs, another connection holds the name: the listener follows
    // the owner and passes on only what is well formed.
    void listenerChecksTheFields_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("passed");
        QTest::newRow("playing") << QStringList{u"00000000000000FF"_s, u"Song"_s, u"A"_s, u"B"_s, u"Playing"_s} << true;
        QTest::newRow("stopped, no track") << QStringList{QString(), QString(), QString(), QString(), u"Stopped"_s} << true;
        QTest::newRow("paused, lower-case digits") << QStringList{u"abcdef0123456789"_s, u"S"_s, u""_s, u""_s, u"Paused"_s} << true;
        QTest::newRow("15 digits") << QStringList{u"00000000000000F"_s, u"S"_s, u""_s, u""_s, u"Playing"_s} << false;
        QTest::newRow("not hexadecimal") << QStringList{u"00000000000000FG"_s, u"S"_s, u""_s, u""_s, u"Playing"_s} << false;
        QTest::newRow("state in lower case") << QStringList{u"00000000000000FF"_s, u"S"_s, u""_s, u""_s, u"playing"_s} << false;
        QTest::newRow("unknown state") << QStringList{u"00000000000000FF"_s, u"S"_s, u""_s, u""_s, u"Fast Forwarding"_s} << false;
        QTest::newRow("four fields") << QStringList{u"00000000000000FF"_s, u"S"_s, u""_s, u"Playing"_s} << false;
    }
    void listenerChecksTheFields()
    {
        QFETCH(QStringList, fields);
        QFETCH(bool, passed);
        QVERIFY(m_other.registerService(StandInBus::serviceName));
        auto release = qScopeGuard([this] { m_other.unregisterService(StandInBus::serviceName); });
        QSignalSpy spy(m_listener.get(), &PlayerInfoListener::playerInfo);
        // Markers from the owner, each with its own name: once one arrives, the listener
        // follows the new owner, and a marker sent after the row's signal arrives after it.
        int markers = 0;
        auto sendMarker = [&] {
            return sendPlayerInfo(m_other, {QString(), u"marker %1"_s.arg(++markers), QString(), QString(), u"Stopped"_s});
        };
        auto heard = [&](const QString &name) {
            return std::count_if(spy.cbegin(), spy.cend(), [&](const QList<QVariant> &args) {
                return args.at(0).value<PlayerNotification>().name == name;
            });
        };
        QTRY_VERIFY(sendMarker() && spy.size() > 0);

        QVERIFY(sendPlayerInfo(m_other, fields));
        QVERIFY(sendMarker());
        QTRY_COMPARE(heard(u"marker %1"_s.arg(markers)), 1);
        QCOMPARE(heard(fields.at(1)), passed ? 1 : 0);
    }

    // A program from another build that still runs is named as the cause, not taken for
    // a broken reply.
    void programOfAnotherBuildIsNamed()
    {
        OlderStandIn older;
        const ScriptResult result = runAgainst(older, u"tell application \"Music\" to return 1"_s);
        QVERIFY(!result);
        QCOMPARE(result.error().number, -609);
        QVERIFY2(result.error().message.contains(u"from another build"), qPrintable(result.error().message));
    }

    // A reply shared as anything but a memory file is refused, not read; the script runs
    // once.
    void oddSharedReplyIsRefused()
    {
        OddSharingStandIn odd;
        const ScriptResult result = runAgainst(odd, u"tell application \"Music\" to return 5"_s);
        QVERIFY(!result);
        QCOMPARE(result.error().number, -609);
        QVERIFY2(result.error().message.contains(u"cannot be read"), qPrintable(result.error().message));
        QCOMPARE(odd.runs, 1);
    }

    // The app's first script starts the program, which makes the demo library on its
    // first start and saves it in a folder it creates.
    void firstScriptStartsTheProgram()
    {
        QVERIFY(!QFile::exists(m_libraryPath));
        const ScriptResult result = run(u"tell application \"Music\" to return sound volume"_s);
        QVERIFY2(result, result ? "" : qPrintable(result.error().message));
        QCOMPARE(result->int32Value(), 70);
        QVERIFY(nameIsOwned());
        QTRY_VERIFY(QFile::exists(m_libraryPath));
        const auto library = LibraryFile::read(m_libraryPath);
        QVERIFY(library);
        QCOMPARE(library->value(u"format").toString(), u"tavorin-music-library"_s);
        QCOMPARE(library->value(u"tracks").toArray().size(), DemoLibrary::defaultSongCount + DemoLibrary::defaultSongCount / 200);
    }

    void libraryReadOf23Columns()
    {
        const auto library = LibraryFile::read(m_libraryPath);
        QVERIFY(library);
        const QJsonArray tracks = library->value(u"tracks").toArray();

        const ScriptResult result = run(BridgeScripts::libraryRead());
        QVERIFY2(result, result ? "" : qPrintable(result.error().message));
        QCOMPARE(result->numberOfItems(), 23);
        for (qsizetype column = 1; column <= 23; ++column)
            QCOMPARE(result->descriptorAtIndex(column)->numberOfItems(), tracks.size());
        const AppleEventDescriptor ids = *result->descriptorAtIndex(1);
        const AppleEventDescriptor kinds = *result->descriptorAtIndex(17);
        for (qsizetype row : {qsizetype(0), tracks.size() / 2, tracks.size() - 1}) {
            const QJsonObject track = tracks.at(row).toObject();
            QCOMPARE(ids.descriptorAtIndex(row + 1)->stringValue(), track[u"persistentID"].toString());
            QCOMPARE(AppleEventDescriptor::fourCharString(kinds.descriptorAtIndex(row + 1)->enumCodeValue()),
                     track[u"mediaKind"].toString());
        }
    }

    // The library read shared as a memory file holds the very bytes the plain call sends.
    void sharedReplyHoldsTheSameBytes()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        const auto call = [&](const QString &method) {
            return bus.call(QDBusMessage::createMethodCall(StandInBus::serviceName, StandInBus::objectPath,
                                                           StandInBus::interfaceName, method)
                                << BridgeScripts::libraryRead(),
                            QDBus::Block, 60000);
        };
        const QDBusMessage plain = call(StandInBus::runScriptMethod);
        const QDBusMessage shared = call(StandInBus::runScriptSharedMethod);
        QCOMPARE(plain.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(shared.type(), QDBusMessage::ReplyMessage);
        const QByteArray bytes = plain.arguments().value(0).toByteArray();
        QVERIFY(bytes.size() > 1000);
        const auto file = shared.arguments().value(0).value<QDBusUnixFileDescriptor>();
        QVERIFY(file.isValid());
        QByteArray sharedBytes(bytes.size() + 1, Qt::Uninitialized);
        const ssize_t read = ::pread(file.fileDescriptor(), sharedBytes.data(), size_t(sharedBytes.size()), 0);
        QCOMPARE(qsizetype(read), bytes.size());
        sharedBytes.truncate(read);
        QCOMPARE(sharedBytes, bytes);
    }

    void scriptErrorsKeepTheirNumbers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("number");
        QTest::newRow("syntax error") << u"tell application \"Music\" to return {1, 2"_s << -2741;
        QTest::newRow("no such track")
            << u"tell application \"Music\" to return name of track id 999999999 of library playlist 1 of source 1"_s
            << -1728;
        QTest::newRow("lists nested past any limit")
            << u"set x to {}\nrepeat 5000 times\nset x to {x}\nend repeat\nreturn x"_s << -2706;
        QTest::newRow("an expression too deep to compile") << u"return 1"_s + QString(u" + 1"_s).repeated(50000) << -2741;
        QTest::newRow("a text doubled past what a script may hold")
            << u"set x to \"ab\"\nrepeat 40 times\nset x to x & x\nend repeat\nreturn x"_s << -108;
    }
    void scriptErrorsKeepTheirNumbers()
    {
        QFETCH(QString, script);
        QFETCH(int, number);
        const ScriptResult result = run(script);
        QVERIFY(!result);
        QCOMPARE(result.error().number, number);
        QVERIFY(!result.error().message.isEmpty());
    }

    // A reply as deep as a script can nest lists crosses the bus whole.
    void deepReplyCrossesTheBus()
    {
        const ScriptResult result = run(u"set x to 7\nrepeat 999 times\nset x to {x}\nend repeat\nreturn x"_s);
        QVERIFY2(result, result ? "" : qPrintable(result.error().message));
        AppleEventDescriptor d = *result;
        int levels = 0;
        while (d.isList()) {
            QCOMPARE(d.numberOfItems(), 1);
            d = *d.descriptorAtIndex(1);
            ++levels;
        }
        QCOMPARE(levels, 999);
        QCOMPARE(d.int32Value(), 7);
    }

    // Playing sends the notification; a look-alike signal from another connection is
    // dropped, however well formed.
    void playSendsThePlayerNotification()
    {
        QSignalSpy spy(m_listener.get(), &PlayerInfoListener::playerInfo);
        QVERIFY(sendPlayerInfo(m_other, {u"0123456789ABCDEF"_s, u"Forged"_s, u"X"_s, u"Y"_s, u"Playing"_s}));

        const ScriptResult played = run(playScript(u"Road Trip"_s));
        QVERIFY2(played, played ? "" : qPrintable(played.error().message));
        QTRY_VERIFY(!spy.isEmpty());
        const auto first = spy.first().at(0).value<PlayerNotification>();
        QCOMPARE(first.playerState, u"Playing"_s);
        QVERIFY(first.name != u"Forged");

        const ScriptResult current = run(
            u"tell application \"Music\" to return {persistent ID of current track, name of current track}"_s);
        QVERIFY(current);
        QCOMPARE(current->descriptorAtIndex(1)->stringValue(), first.persistentID);
        QCOMPARE(current->descriptorAtIndex(2)->stringValue(), first.name);

        spy.clear();
        QVERIFY(run(u"tell application \"Music\" to pause"_s));
        QTRY_VERIFY(!spy.isEmpty());
        QCOMPARE(spy.last().at(0).value<PlayerNotification>().playerState, u"Paused"_s);
        QCOMPARE(spy.last().at(0).value<PlayerNotification>().persistentID, first.persistentID);
    }

    void changesReachTheLibraryFile()
    {
        QVERIFY(run(u"tell application \"Music\" to set sound volume to 33"_s));
        QTRY_COMPARE(savedVolume(m_libraryPath), 33);
    }

    // However busy a client keeps the player, its changes reach the file in bounded time:
    // a change every 50 ms for 2.5 s, then a kill that leaves no chance of a last write,
    // and the file holds changes of that run, complete.
    void busyLibraryStillReachesTheFile()
    {
        const auto library = LibraryFile::read(m_libraryPath);
        QVERIFY(library);
        QJsonObject first;
        for (const QJsonValue &track : library->value(u"tracks").toArray()) {
            if (track.toObject().value(u"inLibrary").toBool(true)) {
                first = track.toObject();
                break;
            }
        }
        const QString persistentID = first.value(u"persistentID").toString();
        const auto setComment = [&](int change) {
            return run(u"tell application \"Music\" to set comment of track id %1 of library playlist 1 of source 1 to \"change %2\""_s
                           .arg(first.value(u"databaseID").toInteger())
                           .arg(change));
        };
        const auto savedComment = [&]() -> QString {
            const auto saved = LibraryFile::read(m_libraryPath);
            if (!saved)
                return u"unreadable: "_s + saved.error();
            for (const QJsonValue &track : saved->value(u"tracks").toArray()) {
                if (track.toObject().value(u"persistentID").toString() == persistentID)
                    return track.toObject().value(u"comment").toString();
            }
            return QString();
        };
        QVERIFY(setComment(0));
        QTRY_COMPARE(savedComment(), u"change 0"_s);

        QElapsedTimer busy;
        busy.start();
        int changes = 0;
        while (busy.elapsed() < 2500) {
            QVERIFY(setComment(++changes));
            QThread::msleep(50);
        }
        const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(StandInBus::serviceName);
        QVERIFY(pid.isValid());
        QCOMPARE(::kill(pid_t(pid.value()), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!nameIsOwned(), 10000);
        // The next script starts the program again, for the tests after this one.
        auto restart = qScopeGuard([this] { (void)run(u"tell application \"Music\" to return 1"_s); });

        const QString saved = savedComment();
        QVERIFY2(saved.startsWith(u"change "_s) && saved != u"change 0"_s, qPrintable(saved));
        QVERIFY2(saved.sliced(7).toInt() <= changes, qPrintable(saved));
    }

    void secondInstanceLeavesAtOnce()
    {
        const QString otherLibrary = m_dir.filePath(u"other.json"_s);
        const Outcome outcome = runToExit({u"--library"_s, otherLibrary});
        QCOMPARE(outcome.exitCode, 3);
        QVERIFY(outcome.standardError.contains(u"already running"));
        QVERIFY(!QFile::exists(otherLibrary));
        QVERIFY(run(u"tell application \"Music\" to return sound volume"_s)); // the first one serves on
    }

    void stopKeepsTheLibrary()
    {
        QVERIFY(run(u"tell application \"Music\" to set sound volume to 41"_s));
        stopProgram();
        QCOMPARE(savedVolume(m_libraryPath), 41);
        QCOMPARE(QDir(QFileInfo(m_libraryPath).path()).entryList(QDir::Files), QStringList{u"library.json"_s});

        // The next script starts it again, with the same library.
        const ScriptResult volume = run(u"tell application \"Music\" to return sound volume"_s);
        QVERIFY2(volume, volume ? "" : qPrintable(volume.error().message));
        QCOMPARE(volume->int32Value(), 41);
        stopProgram();
    }

    // With no script at all, the player moves to the next song when one ends.
    void songsEndInRealTime()
    {
        QJsonObject library = DemoLibrary::generate(12, 5);
        QJsonArray tracks = library[u"tracks"].toArray();
        QStringList songs;
        for (qsizetype i = 0; i < tracks.size(); ++i) {
            QJsonObject t = tracks[i].toObject();
            t[u"duration"] = 1.0;
            t[u"enabled"] = true;
            t[u"cloudStatus"] = u"kMat"_s;
            tracks[i] = t;
            if (t[u"mediaKind"].toString() == u"kMdS" && songs.size() < 3)
                songs << t[u"persistentID"].toString();
        }
        library[u"tracks"] = tracks;
        library[u"playlists"] = QJsonArray{QJsonObject{{u"name"_s, u"Short"_s},
                                                       {u"persistentID"_s, u"00000000000000AA"_s},
                                                       {u"trackIDs"_s, QJsonArray::fromStringList(songs)}}};
        const QString path = m_dir.filePath(u"short.json"_s);
        QVERIFY(LibraryFile::write(path, library));

        DBusScriptHost host(programPath, {u"--library"_s, path});
        QSignalSpy spy(m_listener.get(), &PlayerInfoListener::playerInfo);
        QVERIFY(m_scripts.run(host, playScript(u"Short"_s)));
        QTRY_VERIFY_WITH_TIMEOUT(spy.size() >= 4, 20000);
        QStringList heard;
        for (const auto &args : std::as_const(spy))
            heard << args.at(0).value<PlayerNotification>().persistentID + u' '
                    + args.at(0).value<PlayerNotification>().playerState;
        QCOMPARE(heard.mid(0, 4), (QStringList{songs[0] + u" Playing", songs[1] + u" Playing",
                                               songs[2] + u" Playing", u" Stopped"_s}));
        stopProgram();
    }

    // A library file the program cannot read stays exactly as it was; the program says
    // which file and why, and does not start.
    void unreadableLibraryIsKept_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cut short") << QByteArray("{\"format\":\"tavorin-music-library\",\"version\":1,\"tra")
                                   << u"not valid JSON"_s;
        QTest::newRow("empty") << QByteArray() << u"not valid JSON"_s;
        QTest::newRow("a list") << QByteArray("[1, 2]") << u"not a JSON object"_s;
        QTest::newRow("another format") << QByteArray("{\"format\":\"something-else\",\"version\":1}") << QString();
    }
    void unreadableLibraryIsKept()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QVERIFY(!nameIsOwned());
        const QString path = m_dir.filePath(u"broken/library.json"_s);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        const Outcome outcome = runToExit({u"--library"_s, path});
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY2(outcome.standardError.contains(path), qPrintable(outcome.standardError));
        QVERIFY2(outcome.standardError.contains(reason), qPrintable(outcome.standardError));
        QCOMPARE(fileBytes(path), content);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{u"library.json"_s});
        QVERIFY(!nameIsOwned());

        // The app's host reports it as a player that is not running, without waiting long,
        // and names the file and what is wrong with it (the program's own words go to a
        // terminal nobody reads).
        DBusScriptHost host(programPath, {u"--library"_s, path});
        const ScriptResult result = m_scripts.run(host, u"tell application \"Music\" to return 1"_s);
        QVERIFY(!result);
        QCOMPARE(result.error().number, -600);
        const QString message = result.error().message;
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(!message.contains(u"standard error"), qPrintable(message));
        QCOMPARE(fileBytes(path), content);
    }

    // A library file that leads to a pipe or a device is never waited on: the program
    // refuses it at once and says what it found, and so does the app's host; the pipe stays.
    void aLibraryThatIsNoFileIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a pipe") << u"pipe"_s << u"Is a pipe, not a file"_s;
        QTest::newRow("a link to a pipe") << u"link to pipe"_s << u"Is a pipe, not a file"_s;
        QTest::newRow("a link to a device") << u"link to device"_s << u"Is a device, not a file"_s;
    }
    void aLibraryThatIsNoFileIsRefusedAtOnce()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        QVERIFY(!nameIsOwned());
        const QDir folder(m_dir.filePath(u"no-file"_s));
        QVERIFY(folder.mkpath(u"."_s));
        const QString path = folder.filePath(u"library.json"_s);
        const QString pipe = folder.filePath(what == u"pipe" ? u"library.json"_s : u"pipe"_s);
        const auto cleanUp = qScopeGuard([&] {
            QFile::remove(path);
            QFile::remove(pipe);
        });
        if (what != u"link to device")
            QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        if (what.startsWith(u"link"))
            QVERIFY(QFile::link(what == u"link to pipe" ? pipe : u"/dev/null"_s, path));

        PipeWatch programWatch(pipe);
        const Outcome outcome = runToExit({u"--library"_s, path});
        QVERIFY2(!programWatch.end(), "the program waited on the pipe");
        QCOMPARE(outcome.exitCode, 2);
        QVERIFY2(outcome.standardError.contains(path + u": "_s + reason), qPrintable(outcome.standardError));
        QVERIFY(!nameIsOwned());

        PipeWatch hostWatch(pipe);
        DBusScriptHost host(programPath, {u"--library"_s, path});
        const ScriptResult result = m_scripts.run(host, u"tell application \"Music\" to return 1"_s);
        QVERIFY2(!hostWatch.end(), "the app's host waited on the pipe");
        QVERIFY(!result);
        QCOMPARE(result.error().number, -600);
        const QString message = result.error().message;
        QVERIFY2(message.contains(path + u": "_s + reason), qPrintable(message));

        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(S_ISLNK(info.st_mode), what.startsWith(u"link"));
        if (what != u"link to device") {
            QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &info), 0);
            QVERIFY(S_ISFIFO(info.st_mode));
        }
        QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
                 what == u"link to pipe" ? 2 : 1);
    }

    // At start the program removes what a killed write of its library left, says so, and
    // keeps the user's files beside the library whatever their names.
    void leftoversGoAndTheUsersFilesStay()
    {
        QVERIFY(!nameIsOwned());
        const QString path = m_dir.filePath(u"leftovers/library.json"_s);
        QVERIFY(LibraryFile::write(path, DemoLibrary::generate(12, 5)));
        const QDir folder = QFileInfo(path).absoluteDir();
        const QString leftover = u".library.json.tavorin-save-k1LLed"_s;
        const QStringList users{u"library.json.backup"_s, u"library.json.Backup"_s, u"library.json.old"_s};
        for (const QString &name : users + QStringList{leftover}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{\"tracks\":[");
        }

        QProcess process;
        process.start(programPath, {u"--library"_s, path});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(nameIsOwned(), 20000);
        process.terminate();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        const QString log = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(log.contains(u"music-standin: removed " + leftover), qPrintable(log));
        QVERIFY2(!log.contains(u"library.json.backup") && !log.contains(u"library.json.old"), qPrintable(log));
        QStringList expected = users + QStringList{u"library.json"_s};
        expected.sort();
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    void missingProgramIsReported()
    {
        DBusScriptHost host(m_dir.filePath(u"no-such-program"_s));
        const ScriptResult result = m_scripts.run(host, u"tell application \"Music\" to return 1"_s);
        QVERIFY(!result);
        QCOMPARE(result.error().number, -600);
        QVERIFY(result.error().message.startsWith(u"Application isn't running."));
    }
};

QTEST_GUILESS_MAIN(TestStandInProgram)
#include "tst_standinprogram.moc"
