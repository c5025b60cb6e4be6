/*
 * Runs scripts against the simulated player and turns what the model records into signals.
 * Scripts, timed catch-ups and cloud arrivals all work on the model under the mutex and end in
 * finishLocked, which catches up, takes what is pending, unlocks, emits and sets the timer for the
 * next song end. Loading reads a whole new model first and then swaps it in under the lock.
 */
#include "musicstandin.h"

#include "cloudarrival.h"

#include "clock.h"
#include "libraryfile.h"
#include "libraryjson.h"
#include "scriptfailure.h"
#include "scriptinterpreter.h"
#include "scriptparser.h"

#include <QThread>
#include <QTimer>

MusicStandIn::MusicStandIn(Clock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_model(clock)
    , m_timer(new QTimer(this))
{
    // Starts with the change flag down, so that the first libraryChanged stands for something that
    // happened after construction.
    m_model.takeLibraryChanged();
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &MusicStandIn::catchUp);
    // Queued, so the catch-up runs from this object's event loop and not inside whatever call
    // advanced the clock.
    connect(m_clock, &Clock::advanced, this, [this] {
        if (m_followsClock)
            catchUp();
    }, Qt::QueuedConnection);
}

MusicStandIn::~MusicStandIn() = default;

ScriptResult MusicStandIn::runScript(const QString &source)
{
    if (!m_automationAllowed)
        return std::unexpected(ScriptError{ScriptFailure::notAuthorised,
                                           QStringLiteral("Not authorized to send Apple events to Music.")});
    // Parsed before the lock is taken: a script with a syntax error never touches the model.
    const auto program = ScriptParser::parse(source);
    if (!program)
        return std::unexpected(program.error());

    QMutexLocker locker(&m_mutex);
    // While the script waits, the player goes on: the lock is let go and what happened
    // so far is reported.
    ScriptInterpreter interpreter(m_model, [this, &locker](qint64 ms) {
        m_model.catchUp();
        const Pending pending = takePendingLocked();
        locker.unlock();
        emitPending(pending);
        m_clock->delay(ms);
        locker.relock();
        // Songs may have ended during the wait, and the script must go on with the player as it is
        // now. What this finds is reported at the next delay or at the end of the script.
        m_model.catchUp();
    });
    interpreter.setTimeLimit(m_scriptTimeLimitMs);
    m_model.catchUp();
    // An error is not returned early: what the script changed before it failed still has to be
    // reported.
    ScriptResult result = interpreter.run(*program);
    finishLocked(locker);
    return result;
}

MusicStandIn::Pending MusicStandIn::takePendingLocked()
{
    return Pending{m_model.takeNotifications(), m_model.takeLibraryChanged()};
}

void MusicStandIn::emitPending(const Pending &pending)
{
    for (const PlayerNotification &notification : pending.notifications)
        emit playerInfo(notification);
    if (pending.libraryChanged)
        emit libraryChanged();
}

// The lock must be gone before the signals go out, since a directly connected slot may call back
// into this object and QMutex is not recursive. scheduleTimer needs it free too, because armTimer
// locks again through msUntilSongEnd.
void MusicStandIn::finishLocked(QMutexLocker<QMutex> &locker)
{
    m_model.catchUp();
    const Pending pending = takePendingLocked();
    locker.unlock();
    emitPending(pending);
    scheduleTimer();
}

void MusicStandIn::catchUp()
{
    QMutexLocker locker(&m_mutex);
    finishLocked(locker);
}

std::optional<qint64> MusicStandIn::msUntilSongEnd()
{
    QMutexLocker locker(&m_mutex);
    return m_model.msUntilSongEnd();
}

void MusicStandIn::setFollowsClock(bool on)
{
    m_followsClock = on;
    scheduleTimer();
}

void MusicStandIn::scheduleTimer()
{
    if (!m_followsClock || m_clock->isVirtual())
        return;
    // A QTimer can only be started and stopped from its own thread, so a script's worker thread
    // queues the call.
    if (QThread::currentThread() == thread())
        armTimer();
    else
        QMetaObject::invokeMethod(this, &MusicStandIn::armTimer, Qt::QueuedConnection);
}

// Asks for the time left afresh, as a queued call may run after the player has moved on. With 1500
// ms left the timer gets 1505. A wait cut to one day ends in a catch-up, which arms the timer
// again.
void MusicStandIn::armTimer()
{
    const auto left = msUntilSongEnd();
    if (!m_followsClock || !left) {
        m_timer->stop();
        return;
    }
    // A little after the end, so that the catch-up finds the song over.
    m_timer->start(int(std::min<qint64>(*left + 5, 24 * 3600 * 1000)));
}

QJsonObject MusicStandIn::toJson()
{
    QMutexLocker locker(&m_mutex);
    return LibraryJson::write(m_model);
}

bool MusicStandIn::loadJson(const QJsonObject &json, QString *error)
{
    return install(LibraryJson::read(json, m_clock), error);
}

bool MusicStandIn::loadFile(const QString &path, QString *error)
{
    return install(LibraryFile::readLibrary(path, m_clock), error);
}

bool MusicStandIn::install(std::expected<PlayerModel, QString> loaded, QString *error)
{
    if (!loaded) {
        if (error)
            *error = loaded.error();
        return false;
    }
    {
        QMutexLocker locker(&m_mutex);
        m_model = std::move(*loaded);
    }
    scheduleTimer();
    return true;
}

bool MusicStandIn::arriveFromCloud(const QJsonObject &arrival, QString *error)
{
    return withModel([&](PlayerModel &model) { return CloudArrival::apply(model, arrival, nullptr, error); });
}
