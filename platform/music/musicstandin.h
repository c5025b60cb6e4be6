#pragma once

#include "playermodel.h"
#include "scripthost.h"
#include "scriptinterpreter.h"

#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <expected>
#include <optional>
#include <type_traits>
#include <utility>

class Clock;
class QTimer;

// The Music stand-in in-process: compiles and runs scripts against the simulated player
// and reports what the player does. Scripts may come from one worker thread while the
// owner's thread looks at the model; a mutex guards the model, and is let go while a
// script waits in `delay`, as the real player goes on answering then.
class MusicStandIn : public QObject, public ScriptHost
{
    Q_OBJECT
public:
    explicit MusicStandIn(Clock *clock, QObject *parent = nullptr);
    ~MusicStandIn() override;

    ScriptResult runScript(const QString &source) override;

    // Refusing automation makes every script fail with -1743, as when the user has not
    // allowed the app to control the player.
    void setAutomationAllowed(bool allowed) { m_automationAllowed = allowed; }
    // How long one script may keep working, its delays not counted (see ScriptInterpreter).
    void setScriptTimeLimit(qint64 milliseconds) { m_scriptTimeLimitMs = milliseconds; }
    bool automationAllowed() const { return m_automationAllowed; }

    // The model without the lock: only while no script can run (setting up a test).
    PlayerModel &model() { return m_model; }

    // The model under the lock. Player notifications and library changes the call
    // causes are emitted afterwards, outside the lock.
    template<class F>
    auto withModel(F &&f)
    {
        QMutexLocker locker(&m_mutex);
        if constexpr (std::is_void_v<std::invoke_result_t<F, PlayerModel &>>) {
            std::forward<F>(f)(m_model);
            finishLocked(locker);
        } else {
            auto result = std::forward<F>(f)(m_model);
            finishLocked(locker);
            return result;
        }
    }

    // Brings the player up to the clock's now, emitting what happened meanwhile.
    void catchUp();
    // Milliseconds until the playing song ends; none unless playing.
    std::optional<qint64> msUntilSongEnd();

    // When on, the stand-in notices song ends by itself: with a real clock a timer fires
    // at each song's end, with a virtual clock every advance is followed by a catch-up.
    void setFollowsClock(bool on);

    // A song or playlist the cloud library brings over (see cloudarrival.h); false, with
    // the reason, when the arrival cannot be read.
    bool arriveFromCloud(const QJsonObject &arrival, QString *error = nullptr);

    // The library file's content, and loading one (nothing changes when it is bad).
    QJsonObject toJson();
    bool loadJson(const QJsonObject &json, QString *error);
    // The same from the library file (see LibraryFile::readLibrary).
    bool loadFile(const QString &path, QString *error);

signals:
    // The player's notification: the playing track or the player state changed.
    void playerInfo(const PlayerNotification &info);
    // A script (or a song end) changed tracks or playlists; the library file is stale.
    void libraryChanged();

private:
    struct Pending
    {
        QList<PlayerNotification> notifications;
        bool libraryChanged = false;
    };
    Pending takePendingLocked();
    void emitPending(const Pending &pending);
    void finishLocked(QMutexLocker<QMutex> &locker);
    void armTimer();
    void scheduleTimer();
    // Makes a loaded model the player's, or passes on why it did not load.
    bool install(std::expected<PlayerModel, QString> loaded, QString *error);

    Clock *m_clock;
    QMutex m_mutex;
    PlayerModel m_model;
    std::atomic<bool> m_automationAllowed{true};
    std::atomic<qint64> m_scriptTimeLimitMs{ScriptInterpreter::defaultTimeLimitMs};
    std::atomic<bool> m_followsClock{false};
    QTimer *m_timer;
};
