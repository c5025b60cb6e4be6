#include "previewsound.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QFutureWatcher>
#include <QMediaDevices>
#include <QPromise>
#include <QThreadPool>
#include <QThread>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(previewLog, "com.velstrad.Tavorin.Preview", QtInfoMsg)

namespace PreviewSound {
namespace {

std::atomic<bool> soundOff{false};
void (*onOffHandler)() = nullptr;      // the GUI thread's
bool toldNoAnswer = false;             // the GUI thread's: said since the server last answered
std::atomic<long long> boundMs{serverBound.count()};
// What the sound thread waits on now, for the quit's word.
std::atomic<Waiting> soundThreadWaits{Waiting::nothing};

class WaitingOn
{
public:
    explicit WaitingOn(Waiting what) { soundThreadWaits = what; }
    ~WaitingOn() { soundThreadWaits = Waiting::nothing; }
    WaitingOn(const WaitingOn &) = delete;
    WaitingOn &operator=(const WaitingOn &) = delete;
};

// The sound server's sockets as libpulse finds them without a configuration file: the
// addresses in PULSE_SERVER, else the user's and the system's. Other kinds of address (a
// network server) are not known here.
QList<QByteArray> serverSockets()
{
    QList<QByteArray> sockets;
    const QByteArray named = qgetenv("PULSE_SERVER");
    if (!named.isEmpty()) {
        for (QByteArray address : named.simplified().split(' ')) {
            // An address may be preceded by the machine it is on, in braces.
            if (address.startsWith('{'))
                address = address.mid(address.indexOf('}') + 1);
            if (address.startsWith("unix:"))
                sockets.append(address.mid(5));
            else if (address.startsWith('/'))
                sockets.append(address);
        }
        return sockets;
    }
    QByteArray runtime = qgetenv("PULSE_RUNTIME_PATH");
    if (runtime.isEmpty() && !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        runtime = qgetenv("XDG_RUNTIME_DIR") + "/pulse";
    if (!runtime.isEmpty())
        sockets.append(runtime + "/native");
    sockets.append("/var/run/pulse/native");
    return sockets;
}

// Whether a sound server listens on one of its sockets, though it refused a connection:
// one that hangs refuses once its listen queue is full (of connections that wait on it),
// which is not one that has gone. Asked without waiting; a connection that got into the
// queue is closed at once.
bool serverListens()
{
    for (const QByteArray &path : serverSockets()) {
        sockaddr_un address{};
        if (path.isEmpty() || path.size() >= qsizetype(sizeof(address.sun_path)))
            continue;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address));
        const int error = errno;
        ::close(fd);
        // EAGAIN: the queue is full; anything but "nobody listens" or "no socket" is a server.
        if (result == 0 || error == EAGAIN || error == EINPROGRESS)
            return true;
    }
    return false;
}

// What the sound server answered the watch.
// full: a server that listens refused the connection, its listen queue full.
enum class Server { answers, absent, wentAway, silent, full };

// The previews' own connection to the sound server, on a libpulse event thread of its own.
// Each ask is bounded by a timer on that thread; a connection that did not answer in time
// is dropped, and the next ask connects afresh. Once the server has answered, the
// connection stays, and its end tells that the server went away.
class ServerWatch
{
public:
    static ServerWatch &shared()
    {
        static ServerWatch watch;
        return watch;
    }

    // On the sound thread (one caller at a time): whether the server answers a question
    // within `bound`. Connects first when not connected (without starting a server).
    Server ask(std::chrono::milliseconds bound)
    {
        const std::lock_guard guard(m_callers);
        if (!m_loop) {
            m_loop = pa_threaded_mainloop_new();
            if (!m_loop)
                return Server::absent;
            if (pa_threaded_mainloop_start(m_loop) < 0) {
                pa_threaded_mainloop_free(std::exchange(m_loop, nullptr));
                return Server::absent;
            }
        }
        pa_threaded_mainloop_lock(m_loop);
        // One still connecting, or asked before and not answered yet, is waited on again.
        if (!m_context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))) {
            dropContext();
            m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Tavorin previews");
            if (m_context) {
                pa_context_set_state_callback(m_context, &ServerWatch::onState, this);
                if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
                    dropContext();
            }
        }
        if (!m_context) {
            pa_threaded_mainloop_unlock(m_loop);
            // Refused at once: by a server whose listen queue is full, or by none.
            return serverListens() ? Server::full : Server::absent;
        }
        m_timedOut = false;
        pa_time_event *timer = pa_context_rttime_new(m_context, pa_rtclock_now() + pa_usec_t(bound.count()) * 1000,
                                                     &ServerWatch::onTimer, this);
        while (!m_timedOut && pa_context_get_state(m_context) != PA_CONTEXT_READY
               && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
            pa_threaded_mainloop_wait(m_loop);
        bool answered = false;
        if (!m_timedOut && pa_context_get_state(m_context) == PA_CONTEXT_READY) {
            // Ready once does not mean answering now: a server that hangs keeps its connections.
            m_answered = false;
            if (pa_operation *question = pa_context_get_server_info(m_context, &ServerWatch::onServerInfo, this)) {
                while (!m_timedOut && !m_answered && pa_operation_get_state(question) == PA_OPERATION_RUNNING)
                    pa_threaded_mainloop_wait(m_loop);
                if (pa_operation_get_state(question) == PA_OPERATION_RUNNING)
                    pa_operation_cancel(question);
                pa_operation_unref(question);
            }
            answered = m_answered;
        }
        if (timer)
            pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
        Server server = Server::answers;
        if (!answered && m_timedOut) {
            // The connection stays for the next ask: a server that hangs is not told as gone.
            server = Server::silent;
        } else if (!answered) {
            // A refusal from a server that still listens is one whose queue is full.
            server = m_reached ? Server::wentAway : serverListens() ? Server::full : Server::absent;
            dropContext();
        }
        pa_threaded_mainloop_unlock(m_loop);
        return server;
    }

    ~ServerWatch()
    {
        if (!m_loop)
            return;
        pa_threaded_mainloop_lock(m_loop);
        dropContext();
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

private:
    ServerWatch() = default;

    // With the loop locked.
    void dropContext()
    {
        if (!m_context)
            return;
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
        m_reached = false;
    }

    // On the connection's event thread, the loop locked.
    static void onState(pa_context *context, void *self)
    {
        auto *watch = static_cast<ServerWatch *>(self);
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY)
            watch->m_reached = true;
        else if (!PA_CONTEXT_IS_GOOD(state) && watch->m_reached)
            turnOff(Why::wentAway);
        pa_threaded_mainloop_signal(watch->m_loop, 0);
    }
    static void onServerInfo(pa_context *, const pa_server_info *info, void *self)
    {
        auto *watch = static_cast<ServerWatch *>(self);
        watch->m_answered = info != nullptr;
        pa_threaded_mainloop_signal(watch->m_loop, 0);
    }
    static void onTimer(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self)
    {
        auto *watch = static_cast<ServerWatch *>(self);
        watch->m_timedOut = true;
        pa_threaded_mainloop_signal(watch->m_loop, 0);
    }

    std::mutex m_callers;
    pa_threaded_mainloop *m_loop = nullptr;
    // With the loop locked:
    pa_context *m_context = nullptr;
    bool m_reached = false;  // the server answered on this connection
    bool m_answered = false; // it answered the question asked now
    bool m_timedOut = false; // the ask's time is up
};

// The sound thread: one thread that stays, where the server is asked and Qt's sound output
// is first used. It runs no event loop, so Qt's output, made there, never tries its server
// again on its own (each try would hold it for as long as a server that hangs takes).
QThreadPool *pool = nullptr; // made on the GUI thread at the first ask

QThreadPool *soundThread()
{
    if (pool)
        return pool;
    pool = new QThreadPool;
    pool->setObjectName(QStringLiteral("Preview sound"));
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    // Deleted once idle at the application's end; one that Qt's output still holds is left
    // to the process's end.
    qAddPostRoutine([] {
        if (pool && pool->waitForDone(2000))
            delete std::exchange(pool, nullptr);
    });
    return pool;
}

// On the sound thread.
Answer askOnSoundThread()
{
    if (soundOff.load())
        return Answer::off;
    Server server;
    {
        const WaitingOn waiting(Waiting::serverAnswer);
        // A full queue is tried again within the bound: a server that has just gone on
        // takes what waits there at once.
        const QDeadlineTimer deadline(std::chrono::milliseconds(boundMs.load()));
        do {
            server = ServerWatch::shared().ask(std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1)));
            if (server == Server::full && !deadline.hasExpired())
                QThread::msleep(100);
        } while (server == Server::full && !deadline.hasExpired());
    }
    switch (server) {
    case Server::full:
    case Server::silent:
        return Answer::noAnswer;
    case Server::absent:
        turnOff(Why::noOutput);
        return Answer::off;
    case Server::wentAway:
        turnOff(Why::wentAway);
        return Answer::off;
    case Server::answers:
        break;
    }
    // The server has just answered: Qt's output connects to it now, the first time.
    const WaitingOn waiting(Waiting::qtOutput);
    if (QMediaDevices::defaultAudioOutput().isNull())
        turnOff(Why::noOutput);
    return soundOff.load() ? Answer::off : Answer::plays;
}

void soundIsOff(Why why)
{
    if (why == Why::wentAway)
        qCInfo(previewLog, "The sound server went away: Guru previews play no sound until Tavorin starts again");
    else
        qCInfo(previewLog, "No sound output: Guru previews play no sound until Tavorin starts again");
    if (onOffHandler)
        onOffHandler();
}

} // namespace

QCoro::Task<Answer> ask()
{
    if (soundOff.load())
        co_return Answer::off;
    // One ask at a time on the sound thread: an ask made while the last one still waits
    // there (on the server, or on Qt's output) takes that one's answer.
    static QFuture<Answer> running;
    QFuture<Answer> future = running;
    if (!future.isValid() || future.isFinished()) {
        auto promise = std::make_shared<QPromise<Answer>>();
        future = promise->future();
        promise->start();
        soundThread()->start([promise] {
            promise->addResult(askOnSoundThread());
            promise->finish();
        });
        running = future;
    }
    QFutureWatcher<Answer> watcher;
    watcher.setFuture(future);
    if (!future.isFinished())
        co_await qCoro(&watcher, &QFutureWatcherBase::finished, answerBound);
    Answer answer = future.isFinished() && future.resultCount() > 0 ? future.result() : Answer::noAnswer;
    if (soundOff.load())
        answer = Answer::off;
    if (answer == Answer::noAnswer) {
        tellNoAnswer();
    } else if (answer == Answer::plays) {
        toldNoAnswer = false;
    }
    co_return answer;
}

bool isOff() { return soundOff.load(); }

void tellNoAnswer()
{
    if (!std::exchange(toldNoAnswer, true))
        qCInfo(previewLog, "The sound server does not answer: Guru previews play no sound while it does not");
}

void turnOff(Why why)
{
    if (soundOff.exchange(true))
        return;
    // From the thread that noticed it; said on the GUI thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [why] { soundIsOff(why); }, Qt::QueuedConnection);
}

void watch(void (*onOff)()) { onOffHandler = onOff; }

bool idleBeforeExit(QDeadlineTimer deadline)
{
    if (!pool)
        return true;
    const qint64 left = deadline.remainingTime();
    return pool->waitForDone(int(left < 0 ? 0 : left));
}

Waiting soundThreadWaitsOn() { return soundThreadWaits.load(); }

void setServerBound(std::chrono::milliseconds bound) { boundMs = bound.count(); }

} // namespace PreviewSound
