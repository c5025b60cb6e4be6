#include "systemvolume.h"

#include <QByteArray>
#include <QCoro/QCoroFuture>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>
#include <pulse/thread-mainloop.h>
#include <pulse/volume.h>

#include <algorithm>
#include <cmath>

// The sound server's side. The volume watcher below holds a connection and a sink, and
// its type has linkage, so theirs does too: a namespace of their own, not an anonymous one.
namespace SystemVolume::Pulse {

// The default sink: the sound server resolves this name to whichever sink is the
// default at the moment of the request.
constexpr const char *defaultSinkName = "@DEFAULT_SINK@";

struct Sink
{
    quint32 index = PA_INVALID_INDEX;
    QString name;
    pa_cvolume volume{};
    bool muted = false;
};

Sink sinkFrom(const pa_sink_info &info)
{
    Sink sink;
    sink.index = info.index;
    const char *shown = info.description && *info.description ? info.description : info.name;
    sink.name = QString::fromUtf8(shown ? shown : "");
    sink.volume = info.volume;
    sink.muted = info.mute != 0;
    return sink;
}

// The volume as a percent of the device's nominal full volume: the loudest channel, a
// fraction capped at 1.0, times 100 rounded with halves away from zero.
int percentOf(const pa_cvolume &volume)
{
    const float fraction = std::min(1.0f, float(pa_cvolume_max(&volume)) / float(PA_VOLUME_NORM));
    return int(std::lround(fraction * 100.0f));
}

class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop *loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

// The longest a call waits for the sound server: one that hangs keeps its connections
// open and answers nothing.
constexpr pa_usec_t answerBound = 2 * PA_USEC_PER_SEC;

// One client connection to the sound server with its own event thread. Every wait for
// the server ends within answerBound; a connection whose server did not answer in time is
// given up for that use (its later steps end at once), and the next use waits on it again:
// a server that hangs takes no new connection, and each one dropped and made anew would
// stay in its listen queue until that is full for every program of the desktop.
class PulseConnection
{
public:
    PulseConnection()
        : m_loop(pa_threaded_mainloop_new())
    {
        pa_threaded_mainloop_start(m_loop);
    }

    ~PulseConnection()
    {
        {
            LoopLock lock(m_loop);
            if (m_connecting)
                pa_threaded_mainloop_get_api(m_loop)->defer_free(m_connecting);
            if (m_context) {
                pa_context_set_state_callback(m_context, nullptr, nullptr);
                pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
                pa_context_disconnect(m_context);
                pa_context_unref(m_context);
            }
        }
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
    }

    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    pa_threaded_mainloop *loop() const { return m_loop; }
    pa_context *context() const { return m_context; }

    // Connects without starting a server of its own; false when none answers in time.
    // Call with the loop lock held.
    bool connect()
    {
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Tavorin");
        if (!m_context)
            return false;
        pa_context_set_state_callback(m_context, &PulseConnection::signal, m_loop);
        if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        return awaitReady();
    }

    // Starts connecting without waiting, and without starting a server of its own. The
    // client side is set up here, on the calling thread, which is where the server's
    // address is taken from the environment; the connecting itself, and every answer from
    // then on, happens on the event thread, where onState follows it. False when no
    // connection can be set up at all. Call with the loop lock held.
    bool connectInBackground(pa_context_notify_cb_t onState, void *data)
    {
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Tavorin");
        if (!m_context)
            return false;
        pa_context_set_state_callback(m_context, onState, data);
        m_connecting = pa_threaded_mainloop_get_api(m_loop)->defer_new(
            pa_threaded_mainloop_get_api(m_loop), &PulseConnection::connectNow, this);
        return m_connecting != nullptr;
    }

    // Whether a wait for the server ran out of time. Call with the loop lock held.
    bool unanswered() const { return m_unanswered; }

    // Whether the connection is still under way or made: not failed, not ended. Call with
    // the loop lock held.
    bool isAlive() const { return m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)); }

    // Waits again, within answerBound, for a connection the server had not answered: true
    // once it is ready. Call with the loop lock held.
    bool awaitReady()
    {
        m_unanswered = false;
        return waitForServer([this] {
                   return !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context))
                       || pa_context_get_state(m_context) == PA_CONTEXT_READY;
               })
            && pa_context_get_state(m_context) == PA_CONTEXT_READY;
    }

    // Waits until the operation has ended (done, or cancelled by a lost connection), or
    // cancels it when the server did not answer in time. Call with the loop lock held;
    // takes the operation's reference.
    void finish(pa_operation *operation)
    {
        if (!operation)
            return;
        pa_operation_set_state_callback(operation, &PulseConnection::signalOperation, m_loop);
        if (!waitForServer([operation] { return pa_operation_get_state(operation) != PA_OPERATION_RUNNING; }))
            pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }

    // The default sink as the server sees it now. Call with the loop lock held.
    std::optional<Sink> defaultSink()
    {
        std::optional<Sink> sink;
        finish(pa_context_get_sink_info_by_name(
            m_context, defaultSinkName,
            [](pa_context *, const pa_sink_info *info, int eol, void *result) {
                if (eol == 0 && info)
                    *static_cast<std::optional<Sink> *>(result) = sinkFrom(*info);
            },
            &sink));
        return sink;
    }

private:
    // Waits, with the loop lock held, until `done` or answerBound; false when the server
    // did not answer in time, which gives the connection up. A connection given up is not
    // waited on again: a write's later steps end at once.
    template<class Done>
    bool waitForServer(Done &&done)
    {
        if (done())
            return true;
        if (m_unanswered)
            return false;
        m_timedOut = false;
        pa_time_event *timer
            = pa_context_rttime_new(m_context, pa_rtclock_now() + answerBound, &PulseConnection::onTimer, this);
        while (!done() && !m_timedOut)
            pa_threaded_mainloop_wait(m_loop);
        if (timer)
            pa_threaded_mainloop_get_api(m_loop)->time_free(timer);
        if (done())
            return true;
        m_unanswered = true;
        return false;
    }
    // On the event thread, once: the connecting begun by connectInBackground.
    static void connectNow(pa_mainloop_api *api, pa_defer_event *event, void *self)
    {
        auto *connection = static_cast<PulseConnection *>(self);
        api->defer_free(event);
        connection->m_connecting = nullptr;
        pa_context_connect(connection->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    }
    static void onTimer(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self)
    {
        auto *connection = static_cast<PulseConnection *>(self);
        connection->m_timedOut = true;
        pa_threaded_mainloop_signal(connection->m_loop, 0);
    }
    static void signal(pa_context *, void *loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
    }
    static void signalOperation(pa_operation *, void *loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
    }

    pa_threaded_mainloop *m_loop;
    pa_context *m_context = nullptr;
    pa_defer_event *m_connecting = nullptr; // connectInBackground's step still to run
    bool m_timedOut = false;   // the wait's time is up (the loop's thread sets it)
    bool m_unanswered = false; // the server once did not answer in time
};

// The process's connection for reads and writes, made on first use and made again when
// the server went away in between; one the server has not answered is waited on again.
class SharedConnection
{
public:
    static SharedConnection &instance()
    {
        static SharedConnection shared;
        return shared;
    }

    // Runs body(connection, sink) with the default sink, under the loop lock. Runs
    // nothing when there is no server or no default sink, or when the server does not
    // answer in time.
    template<class Body>
    SystemVolume::Written withDefaultSink(Body &&body)
    {
        using SystemVolume::Written;
        QMutexLocker guard(&m_mutex);
        if (!m_connection || !isAlive()) {
            m_connection = std::make_unique<PulseConnection>();
            LoopLock lock(m_connection->loop());
            if (!m_connection->connect())
                return m_connection->unanswered() ? Written::unanswered : Written::nowhere;
        } else {
            LoopLock lock(m_connection->loop());
            if (!m_connection->awaitReady())
                return m_connection->unanswered() ? Written::unanswered : Written::nowhere;
        }
        LoopLock lock(m_connection->loop());
        const std::optional<Sink> sink = m_connection->defaultSink();
        if (sink)
            body(*m_connection, *sink);
        if (m_connection->unanswered())
            return Written::unanswered;
        return sink ? Written::done : Written::nowhere;
    }

private:
    bool isAlive()
    {
        LoopLock lock(m_connection->loop());
        return m_connection->isAlive();
    }

    QMutex m_mutex;
    std::unique_ptr<PulseConnection> m_connection;
};

void setMute(PulseConnection &connection, const Sink &sink, bool muted)
{
    connection.finish(pa_context_set_sink_mute_by_index(connection.context(), sink.index,
                                                        muted ? 1 : 0, nullptr, nullptr));
}

std::optional<SystemVolume::Level> readLevel()
{
    std::optional<SystemVolume::Level> level;
    SharedConnection::instance().withDefaultSink([&](PulseConnection &, const Sink &sink) {
        level = SystemVolume::Level{percentOf(sink.volume), sink.muted};
    });
    return level;
}

} // namespace SystemVolume::Pulse

namespace SystemVolume {

using namespace Pulse;

QCoro::Task<std::optional<Level>> read()
{
    co_return co_await QtConcurrent::run(&readLevel);
}

Written setVolume(int percent)
{
    return SharedConnection::instance().withDefaultSink([&](PulseConnection &connection, const Sink &sink) {
        setMute(connection, sink, false);
        const double fraction = std::clamp(percent, 0, 100) / 100.0;
        const auto target = pa_volume_t(std::lround(fraction * PA_VOLUME_NORM));
        // Scaling keeps the balance between the channels, as a main volume control does.
        pa_cvolume volume = sink.volume;
        if (pa_cvolume_max(&volume) > PA_VOLUME_MUTED)
            pa_cvolume_scale(&volume, target);
        else
            pa_cvolume_set(&volume, volume.channels, target);
        connection.finish(pa_context_set_sink_volume_by_index(connection.context(), sink.index,
                                                              &volume, nullptr, nullptr));
    });
}

Written setMuted(bool muted)
{
    return SharedConnection::instance().withDefaultSink([&](PulseConnection &connection, const Sink &sink) {
        setMute(connection, sink, muted);
    });
}

std::optional<QString> outputDeviceName()
{
    std::optional<QString> name;
    SharedConnection::instance().withDefaultSink([&](PulseConnection &, const Sink &sink) {
        name = sink.name;
    });
    return name;
}

// The watcher keeps its own connection and watches on that connection's event thread: it
// connects without waiting, so making it never waits on the sound server, and a server that
// answers late is watched once it answers. Its callbacks run on that event thread, which
// is the only thread that touches the fields below once watching began.
struct Watcher::Private
{
    Watcher *owner = nullptr;
    std::optional<Sink> sink; // the default sink whose volume and mute are watched
    // Declared last, so it is destroyed first: its event thread stops before the fields
    // its callbacks touch go away.
    PulseConnection connection;

    void start()
    {
        LoopLock lock(connection.loop());
        connection.connectInBackground(&Private::onState, this);
        // With no sound server the connection fails: nothing will ever change.
    }

    // Once connected: watches the sinks and the server, and looks the default sink up. Its
    // answer is the first change: the default device was unknown until then.
    static void onState(pa_context *context, void *self)
    {
        if (pa_context_get_state(context) != PA_CONTEXT_READY)
            return;
        pa_context_set_subscribe_callback(context, &Private::onEvent, self);
        if (pa_operation *operation = pa_context_subscribe(
                context, pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                nullptr, nullptr))
            pa_operation_unref(operation);
        if (pa_operation *operation
            = pa_context_get_sink_info_by_name(context, defaultSinkName, &Private::onDefaultSink, self))
            pa_operation_unref(operation);
    }

    void notify()
    {
        QMetaObject::invokeMethod(owner, [watcher = owner] { emit watcher->changed(); },
                                  Qt::QueuedConnection);
    }

    static void onEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index,
                        void *self)
    {
        auto *d = static_cast<Private *>(self);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            // The default sink may have moved: look it up again.
            pa_operation *operation = pa_context_get_sink_info_by_name(
                context, defaultSinkName, &Private::onDefaultSink, d);
            if (operation)
                pa_operation_unref(operation);
        } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_CHANGE
                   && d->sink && d->sink->index == index) {
            pa_operation *operation
                = pa_context_get_sink_info_by_index(context, index, &Private::onWatchedSink, d);
            if (operation)
                pa_operation_unref(operation);
        }
    }

    static void onDefaultSink(pa_context *, const pa_sink_info *info, int eol, void *self)
    {
        auto *d = static_cast<Private *>(self);
        if (eol > 0)
            return;
        const std::optional<Sink> now = (eol == 0 && info) ? std::optional(sinkFrom(*info)) : std::nullopt;
        const bool moved = now.has_value() != d->sink.has_value()
            || (now && now->index != d->sink->index);
        if (!moved)
            return;
        d->sink = now;
        d->notify();
    }

    static void onWatchedSink(pa_context *, const pa_sink_info *info, int eol, void *self)
    {
        auto *d = static_cast<Private *>(self);
        if (eol != 0 || !info || !d->sink || info->index != d->sink->index)
            return;
        const bool changed = !pa_cvolume_equal(&info->volume, &d->sink->volume)
            || (info->mute != 0) != d->sink->muted;
        d->sink->volume = info->volume;
        d->sink->muted = info->mute != 0;
        if (changed)
            d->notify();
    }
};

Watcher::Watcher(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->owner = this;
    d->start();
}

// Destroying the connection ends its requests and stops its event thread before the
// object goes, so no callback can reach a half-destroyed watcher, and nothing waits on the
// server (a connection still being made is dropped); events already posted die with it.
Watcher::~Watcher() = default;

std::unique_ptr<Watcher> changes()
{
    return std::make_unique<Watcher>();
}

} // namespace SystemVolume
